#include "editing/scorefield.h"

#include "app/pictures.h"
#include "mainwindow/mainwin.h"
#include "mainwindow/playcontrols.h"

using sonaro::Control;

std::unique_ptr<WindowFeature> ScoreFieldEvents::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new ScoreFieldEvents(w, r));
}

ScoreFieldEvents::ScoreFieldEvents(mainWin &w, HandlerRegistry &r) : w_(w) {
    r.plain("EditField1_Open", [this](Control &c) { w_.editW = c.width(); });
    r.plain("TitleFld_Open", [](Control &c) { static_cast<sonaro::EditField &>(c).setText(QString()); });
    r.plain("EditField1_SelChange", [this](Control &) { updateTools(); });
    r.plain("EditField1_TextChange", [this](Control &) { afterTextChange(); });
    r.key("EditField1_KeyDown", [this](Control &, const QString &k) {
        // While a song plays in one run every key is swallowed; the space bar plays, or stops a
        // debugger run. The key filter of typed notes comes with note entry.
        if (w_.playState() == PlayState::Playing) return true;
        if (k != QLatin1String(" ")) return false;
        if (auto *play = w_.feature<PlayControls>()) return play->spaceBar();
        return false;
    });
    r.plain("TimerResult_Action", [this](Control &) { w_.setNoteBarResult(); });
    r.plain("TimerForceRefr_Action", [this](Control &) {
        w_.EditField1()->setFocus();
        w_.EditField1()->viewport()->repaint();
    });

    // The filters and the song-name rules come with note entry; until then these change nothing.
    const auto nothing = [](Control &) {};
    const auto letPass = [](Control &, int, int) { return false; };
    for (const char *n : {"EditField1_GotFocus", "TitleFld_TextChange", "TitleFld_SelChange"}) r.plain(n, nothing);
    r.down("EditField1_MouseDown", letPass);
    r.down("TitleFld_MouseDown", letPass);
    r.key("TitleFld_KeyDown", [](Control &, const QString &) { return false; });
}

void ScoreFieldEvents::afterTextChange() {
    const QString score = w_.EditField1()->text();
    sonaro::Control *base = w_.find(QStringLiteral("BasePop"));
    if (w_.targetBtn(0)->value()) {
        base->setEnabled(false);
        w_.canvas("BarBtn")->setEnabled(score.contains(QLatin1Char(',')));
        w_.canvas("ChordBtn")->setEnabled(!score.isEmpty());
    } else {
        base->setEnabled(true);
        w_.canvas("ChordBtn")->setEnabled(false);
        w_.canvas("BarBtn")->setEnabled(false);
    }
    w_.setBtnCaptions();
    w_.setNoteBarResult();
}

void ScoreFieldEvents::updateTools() {
    sonaro::EditField *field = w_.EditField1();
    // The size in use wins over any other change of the field's size.
    if (field->textSize() != w_.sizeInUse) field->setTextSize(w_.sizeInUse);
    if (w_.playing()) {
        w_.canvas("ChordBtn")->setEnabled(false);
        w_.canvas("BarBtn")->setEnabled(false);
        if (!w_.debugBox()->value()) w_.PlayBtn()->setEnabled(false);
        return;
    }
    w_.setNoteBarResult();
    const QString score = field->text();
    w_.PlayBtn()->setEnabled(!score.isEmpty());
    const bool comma = score.contains(QLatin1Char(','));
    const bool commaOrChord = comma || score.contains(QLatin1Char('*'));
    if (w_.targetBtn(1)->value()) {
        for (const char *n : {"ChordBtn", "BarBtn", "volPop", "tempoPop", "instrPop", "colorBtn"})
            w_.find(QLatin1String(n))->setEnabled(false);
        w_.canvas("Canvas2")->setBackdrop(speakerOffDisabled());
        w_.canvas("Canvas8")->setBackdrop(metroDisabled());
        w_.canvas("Canvas9")->setBackdrop(keybrdDisabled());
    } else {
        w_.canvas("ChordBtn")->setEnabled(!score.isEmpty());
        w_.canvas("BarBtn")->setEnabled(comma);
        w_.find(QStringLiteral("volPop"))->setEnabled(commaOrChord);
        w_.find(QStringLiteral("instrPop"))->setEnabled(commaOrChord);
        w_.find(QStringLiteral("tempoPop"))->setEnabled(comma);
        w_.colorBtn()->setEnabled(mainWin::scoreHasTags(score));
        w_.canvas("Canvas2")->setBackdrop(commaOrChord ? speakerOff() : speakerOffDisabled());
        w_.canvas("Canvas8")->setBackdrop(commaOrChord ? metro() : metroDisabled());
        w_.canvas("Canvas9")->setBackdrop(commaOrChord ? keybrd() : keybrdDisabled());
    }
    w_.setBtnCaptions();
}
