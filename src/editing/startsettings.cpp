#include "editing/startsettings.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "app/pictures.h"
#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "editing/basenote.h"
#include "editing/tagstrip.h"
#include "engine/mplayer.h"
#include "mainwindow/mainwin.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"

using sonaro::Control;
using sonaro::Rgb;

namespace {

// What ring tones cannot hold: chords, the three tag kinds and bar marks, in either case.
bool holdsMusicNotation(const QString &score) {
    for (const QChar c : {QChar(u'*'), QChar(u'v'), QChar(u't'), QChar(u'i'), QChar(u'•')})
        if (score.contains(c, Qt::CaseInsensitive)) return true;
    return false;
}

// The ring-tone tempo for the slider's value. The set ends in 0 and 200, outside what the slider
// can show: those are held at its ends.
int ringToneTempo(const sonaro::Slider &s) {
    return std::clamp(mainWin::setTempo(s.value()), s.minimum(), s.maximum());
}

}  // namespace

std::unique_ptr<WindowFeature> StartSettings::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new StartSettings(w, r));
}

StartSettings::StartSettings(mainWin &w, HandlerRegistry &r) : w_(w) {
    // The designer's text of the playback hint is never shown: playback writes its own.
    r.plain("Label_Open", [](Control &c) {
        auto &l = static_cast<sonaro::StaticText &>(c);
        if (c.index() == 15) {
            l.setTextColor(Rgb{0x1E00FD});
            l.setText(QString());
        } else if (c.index() == 16) {
            l.setText(QString());
        }
    });
    r.plain("instrumPop_Open",
            [](Control &c) { TagStrip::fillInstruments(static_cast<sonaro::PopupMenu &>(c)); });
    r.plain("targetBtn_Open", [](Control &c) {
        if (c.index() == 1 && tidbits::gItalian) c.setLeft(c.left() - 4);
    });
    r.plain("targetBtn_Action", [this](Control &c) { modeChosen(c.index()); });
    r.plain("VolSlider_ValueChanged", [this](Control &) { volumeChanged(); });
    r.plain("tempoSlider_ValueChanged", [this](Control &) { tempoChanged(); });
    r.plain("TimerTempo_Action", [this](Control &) { snapTempo(); });
    r.plain("instrumPop_Change", [this](Control &) { instrumentChanged(); });
    r.plain("helperBox_Action", [this](Control &) {
        if (auto *base = w_.feature<BaseNote>()) base->setTable();
    });
    r.plain("colorBtn_Action", [this](Control &) { w_.doColoring(); });
    r.paint("ringCanvas_Paint", [](Control &c, QPainter &g) {
        const int w = c.width(), h = c.height(), arm = tidbits::gItalian ? 40 : 28;
        g.setPen(QColor(0x1E, 0x00, 0xFD));
        g.drawLine(0, 7, arm, 7);
        g.drawLine(w - arm, 7, w, 7);
        g.drawLine(0, 7, 0, h);
        g.drawLine(w - 1, 7, w - 1, h);
        const QFont f = sonaro::fonts::smallSystemFont();
        g.setFont(f);
        const QString t = mainWin::kUsual();
        g.drawText((w - QFontMetrics(f).horizontalAdvance(t)) / 2, 10, t);
    });

    // A press on a start value is the user's own change; every press first drops the score's
    // selection, and each lets the control go on as usual.
    r.down("VolSlider_MouseDown", [this](Control &, int, int) {
        w_.objEntered = true;
        w_.dehighlighAll();
        return false;
    });
    for (const char *n : {"tempoSlider_MouseDown", "instrumPop_MouseDown"})
        r.down(n, [this](Control &, int, int) {
            w_.dehighlighAll();
            w_.objEntered = true;
            return false;
        });
    // The mode buttons and the helper box change no song value, so a press on them is not an edit.
    for (const char *n : {"targetBtn_MouseDown", "helperBox_MouseDown"})
        r.down(n, [this](Control &, int, int) {
            w_.dehighlighAll();
            return false;
        });
}

// What a screen reader calls the start values, the sliders with their values, and the colour
// button, which shows only a picture.
void StartSettings::opened() {
    w_.VolSlider()->setAccessibleName(
        tidbits::text<"StartSettings.kStartVolume">(QStringLiteral("Start Volume")));
    w_.tempoSlider()->setAccessibleName(
        tidbits::text<"StartSettings.kStartTempo">(QStringLiteral("Start Tempo")));
    w_.popup("instrumPop")
        ->setAccessibleName(
            tidbits::text<"StartSettings.kStartInstrument">(QStringLiteral("Start Instrument")));
    w_.colorBtn()->setAccessibleName(tidbits::text<"StartSettings.kColorTags">(QStringLiteral("Color Tags")));
}

SongDocument *StartSettings::document() const {
    return w_.feature<SongDocument>();
}

void StartSettings::markIfScore() {
    if (!w_.objEntered) return;
    if (SongDocument *doc = document()) doc->setTextChanged(doc->textChanged() || !w_.scoreEmpty());
}

void StartSettings::volumeChanged() {
    const int v = w_.VolSlider()->value();
    w_.thePlayer().velocity = v;
    w_.Label(26)->setText(QString::number(v));
    if (auto *tags = w_.feature<TagStrip>()) {
        // The volume list marks the new start value; selecting that row is no tag to insert.
        tags->volDefaultModify = true;
        tags->setVolPop();
        w_.popup("volPop")->setListIndex(v - 10);
        tags->volDefaultModify = false;
    }
    markIfScore();
}

void StartSettings::tempoChanged() {
    const int t = w_.tempoSlider()->value();
    // Ring tones know only a few tempi: the value snaps once the slider has rested a moment.
    if (w_.targetBtn(1)->value()) w_.timer("TimerTempo")->setMode(1);
    w_.thePlayer().tempo = t;
    w_.Label(1)->setText(QString::number(t));
    if (auto *tags = w_.feature<TagStrip>()) {
        tags->tempoDefaultModify = true;
        tags->setTempoPop();
        w_.popup("tempoPop")->setListIndex(t - 30);
        tags->tempoDefaultModify = false;
    }
    markIfScore();
}

void StartSettings::snapTempo() {
    // A switch to Music mode between the change and the tick leaves the tempo as it was set.
    if (!w_.targetBtn(1)->value()) return;
    // A snapped value maps to itself, so the change this raises starts no further change.
    w_.tempoSlider()->setValue(ringToneTempo(*w_.tempoSlider()));
}

void StartSettings::instrumentChanged() {
    sonaro::PopupMenu *pop = w_.popup("instrumPop");
    const int r = pop->listIndex();
    const int instrument = r < 0 ? 0 : pop->rowTag(r).toInt();
    if (instrument <= 0) return;  // no row, or the separator: no instrument to give
    sonaro::EditField *field = w_.EditField1();
    if (field->text().isEmpty()) previousInstr = r;
    w_.thePlayer().setInstrument(instrument);
    if (auto *tags = w_.feature<TagStrip>()) {
        // The flag stays set: the tag list's own pointer-enter clears it.
        tags->instrDefaultModify = true;
        tags->setInstrPop();
        w_.popup("instrPop")->setListIndex(r);
    }
    // In ring-tone mode the start instrument only sounds: the song holds no instrument to change.
    if (!w_.objEntered || w_.targetBtn(1)->value()) return;
    markIfScore();

    const auto tagOf = [](int code) { return QStringLiteral("i%1i").arg(code); };
    const QString oldTag = tagOf(pop->rowTag(previousInstr).toInt());
    const QString newTag = tagOf(instrument);
    QString score = field->text();
    if (!score.contains(oldTag, Qt::CaseInsensitive)) return;
    sonaro::MessageSpec ask;
    ask.message =
        mainWin::kDoYouWant() + pop->list(previousInstr) + mainWin::kInto() + pop->list(r) + QLatin1Char('?');
    ask.explanation = mainWin::kInstrCode();
    ask.actionCaption = mainWin::kChange();
    ask.cancelCaption = QStringLiteral("No");
    ask.cancelVisible = true;
    if (sonaro::dialogs().message(&w_, ask) != sonaro::Answer::Action) return;
    field->setText(score.replace(oldTag, newTag, Qt::CaseInsensitive));
    w_.doColoring();
}

void StartSettings::modeChosen(int mode) {
    if (puttingBack_) return;
    const QString score = w_.EditField1()->text();
    if (mode == 1 && holdsMusicNotation(score)) {
        w_.showSheet(mainWin::kPresentTarget(), QString(), 1);
        if (mode_ == 0) {
            // The window is still set up for Music: putting its button back changes nothing, and
            // must neither run the switch again nor mark the untouched song as changed.
            puttingBack_ = true;
            w_.targetBtn(0)->setValue(true);
            puttingBack_ = false;
        } else {
            w_.targetBtn(0)->setValue(true);  // no mode set up yet: Music is set up now
        }
        return;
    }
    mode_ = mode;
    const bool ring = mode == 1;
    w_.canvas("ringCanvas")->setVisible(ring);
    w_.canvas("Canvas2")->setBackdrop(speakerOffDisabled());
    w_.canvas("Canvas8")->setBackdrop(metroDisabled());
    w_.canvas("Canvas9")->setBackdrop(keybrdDisabled());
    sonaro::PopupMenu *base = w_.popup("BasePop");
    if (ring) {
        w_.tempoSlider()->setValue(ringToneTempo(*w_.tempoSlider()));
        for (const char *n : {"ChordBtn", "BarBtn", "volPop", "tempoPop", "instrPop"})
            w_.find(QLatin1String(n))->setEnabled(false);
        base->setEnabled(true);
    } else {
        const bool comma = score.contains(QLatin1Char(','));
        for (const char *n : {"BarBtn", "volPop", "tempoPop", "instrPop"})
            w_.find(QLatin1String(n))->setEnabled(comma);
        w_.canvas("ChordBtn")->setEnabled(!score.isEmpty());
        if (comma) {
            w_.canvas("Canvas2")->setBackdrop(speakerOff());
            w_.canvas("Canvas8")->setBackdrop(metro());
            w_.canvas("Canvas9")->setBackdrop(keybrd());
        }
        // Music is written on the crotchet: the base note's own change rewrites a quaver score.
        base->setListIndex(0);
        base->setEnabled(false);
    }
    w_.setBtnCaptions();
    // A song changes mode with its notes: that is a change to save, whoever made it.
    if (SongDocument *doc = document()) doc->setTextChanged(doc->textChanged() || !w_.scoreEmpty());
    w_.setNoteBarResult();
}
