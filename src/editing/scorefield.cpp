#include "editing/scorefield.h"

#include <QEvent>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

#include "app/pictures.h"
#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "mainwindow/mainwin.h"
#include "platform/keyboardstate.h"
#include "platform/keys.h"

using sonaro::Control;

namespace {
constexpr int kTitleLength = 10;  // a phone shows no more of a ring tone's name

void setEnabledIfNot(Control *c, bool on) {
    if (c && c->enabled() != on) c->setEnabled(on);
}
void setBackdropIfNot(sonaro::Canvas *c, const sonaro::Picture *p) {
    if (c && c->backdrop() != p) c->setBackdrop(p);
}
}  // namespace

std::unique_ptr<WindowFeature> ScoreFieldEvents::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new ScoreFieldEvents(w, r));
}

ScoreFieldEvents::~ScoreFieldEvents() = default;

ScoreFieldEvents::ScoreFieldEvents(mainWin &w, HandlerRegistry &r) : w_(w), keys_(w) {
    r.plain("EditField1_Open", [this](Control &c) {
        w_.editW = c.width();
        c.widget()->setAccessibleName(tidbits::text<"ScoreFieldEvents.kScore">(QStringLiteral("Score")));
    });
    r.plain("EditField1_SelChange", [this](Control &) { updateTools(); });
    r.plain("EditField1_TextChange", [this](Control &) {
        factsStale_ = true;
        afterTextChange();
    });
    r.plain("EditField1_GotFocus", [this](Control &) { titleSelected_ = false; });
    r.down("EditField1_MouseDown", [this](Control &, int, int) {
        w_.dehighlighAll();
        // The status line follows once the click has moved the caret.
        w_.timer("TimerResult")->setMode(1);
        return false;
    });
    r.key("EditField1_KeyDown", [this](Control &, const QString &k) { return keys_.scoreKeyDown(k); });
    // Keys that no control took come up to the window (the space bar ends a debugger run there,
    // while the score field is locked).
    r.windowKeyDown([this](const QString &k) { return keys_.windowKeyDown(k); });

    r.plain("TitleFld_Open", [this](Control &c) {
        c.widget()->setAccessibleName(
            tidbits::text<"ScoreFieldEvents.kSongName">(QStringLiteral("Song Name")));
        static_cast<sonaro::EditField &>(c).setText(QString());
        markChanged(false);
    });
    r.key("TitleFld_KeyDown", [this](Control &, const QString &k) { return titleKeyDown(k); });
    r.down("TitleFld_MouseDown", [this](Control &, int, int) {
        w_.dehighlighAll();
        w_.objEntered = true;
        return false;
    });
    r.plain("TitleFld_SelChange", [this](Control &) { titleSelChange(); });
    r.plain("TitleFld_TextChange", [this](Control &) { titleTextChange(); });

    r.plain("TimerResult_Action", [this](Control &) { w_.setNoteBarResult(); });
    r.plain("TimerForceRefr_Action", [this](Control &) {
        sonaro::EditField *f = w_.EditField1();
        f->setFocus();
        f->viewport()->repaint();
        w_.repaint();  // every redraw still due, before the handler returns
    });
}

void ScoreFieldEvents::opened() {
    sonaro::EditField *score = w_.EditField1();
    // Whatever way text comes into the score, it keeps to the rules of typing, and the user's
    // changes mark the song changed.
    score->setInsertFilter([this](const QString &t) { return keys_.filterScoreInsert(t); });
    score->setUserEditHook([this] { markChanged(true); });
    // The detailed signal comes before the field tells of its change, so the facts are stale by
    // the time the TextChange and SelChange handlers ask.
    QObject::connect(score->document(), &QTextDocument::contentsChange, score,
                     [this](int, int, int) { factsStale_ = true; });
    factsStale_ = true;
    w_.TitleFld()->setInsertFilter([](const QString &t) { return scorekeys::filterTitle(t); });
}

void ScoreFieldEvents::markChanged(bool changed) {
    if (auto *doc = w_.feature<SongDocument>()) doc->setTextChanged(changed);
}

const ScoreFieldEvents::Facts &ScoreFieldEvents::facts() {
    if (factsStale_) {
        const QString score = w_.EditField1()->toPlainText();
        facts_.empty = score.isEmpty();
        facts_.comma = score.contains(QLatin1Char(','));
        facts_.chord = score.contains(QLatin1Char('*'));
        facts_.tags = mainWin::scoreHasTags(score);
        factsStale_ = false;
    }
    return facts_;
}

void ScoreFieldEvents::afterTextChange() {
    const Facts &f = facts();
    Control *base = w_.find(QStringLiteral("BasePop"));
    if (w_.targetBtn(0)->value()) {
        setEnabledIfNot(base, false);
        w_.canvas("BarBtn")->setEnabled(f.comma);
        w_.canvas("ChordBtn")->setEnabled(!f.empty);
    } else {
        setEnabledIfNot(base, true);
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
        w_.setBtnCaptions();
        return;
    }
    w_.setNoteBarResult();
    const Facts &f = facts();
    setEnabledIfNot(w_.PlayBtn(), !f.empty);
    // The state each control is given is set only where it differs: a caret move changes none.
    const bool ring = w_.targetBtn(1)->value();
    const bool commaOrChord = !ring && (f.comma || f.chord);
    setEnabledIfNot(w_.canvas("ChordBtn"), !ring && !f.empty);
    setEnabledIfNot(w_.canvas("BarBtn"), !ring && f.comma);
    setEnabledIfNot(w_.find(QStringLiteral("volPop")), commaOrChord);
    setEnabledIfNot(w_.find(QStringLiteral("tempoPop")), !ring && f.comma);
    setEnabledIfNot(w_.find(QStringLiteral("instrPop")), commaOrChord);
    setEnabledIfNot(w_.colorBtn(), !ring && f.tags);
    setBackdropIfNot(w_.canvas("Canvas2"), commaOrChord ? speakerOff() : speakerOffDisabled());
    setBackdropIfNot(w_.canvas("Canvas8"), commaOrChord ? metro() : metroDisabled());
    setBackdropIfNot(w_.canvas("Canvas9"), commaOrChord ? keybrd() : keybrdDisabled());
    w_.setBtnCaptions();
}

bool ScoreFieldEvents::titleKeyDown(const QString &key) {
    // No blank and no ":" in a song name: the saved song text is "name:header:notes".
    if (key.size() == 1 && scorekeys::titleRefuses(key.front())) return true;
    w_.objEntered = true;
    w_.dehighlighAll();
    const bool selectAll = key.compare(QLatin1String("a"), Qt::CaseInsensitive) == 0 || key == QChar(1);
    if (selectAll && sonaro::keyboard().AsyncCommandKey()) {
        w_.TitleFld()->selectAll();
        return true;
    }
    return false;
}

void ScoreFieldEvents::titleSelChange() {
    sonaro::EditField *title = w_.TitleFld();
    if (title->document()->characterCount() - 1 > kTitleLength) {
        title->programEdit([&] {
            QTextCursor c(title->document());
            c.setPosition(kTitleLength);
            c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        });
    }
    titleSelected_ = true;
}

void ScoreFieldEvents::titleTextChange() {
    if (!w_.objEntered) return;
    auto *doc = w_.feature<SongDocument>();
    if (!doc) return;
    if (!w_.EditField1()->document()->isEmpty()) doc->setTextChanged(true);
    doc->setTextChanged(doc->textChanged());
}
