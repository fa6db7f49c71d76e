/*
 * Keeps each tool button's face, a fill and a caption, in faces_ and paints the button from there,
 * so every state change goes through toggleClr and a repaint only redraws what is kept. opened()
 * seeds the faces. The press and release handlers switch between the normal and pressed faces. The
 * hold timers and TimerBtnEnable put on the ON, normal or disabled faces. A button's state is read
 * back from its fill, and a press on Test or Chords counts only on the normal fill. Insert Bar and
 * Insert Pause write through PianoKeys on release, while the other three show a sheet.
 */
#include "editing/toolbuttons.h"

#include <QFontMetrics>
#include <QPainter>

#include "editing/pianokeys.h"
#include "mainwindow/mainwin.h"
#include "platform/fonts.h"
#include "platform/keyboardstate.h"
#include "platform/modetimer.h"

using sonaro::Canvas;
using sonaro::Control;
using sonaro::Rgb;

namespace {
// The five buttons, each with its caption and the face it shows until its state is first painted.
const struct {
    // The canvas name, which is also the prefix of every handler name registered for it, as in
    // "BarBtn_MouseDown".
    const char *name;
    QString (*caption)();
    Rgb firstFace;
} kToolButtons[] = {{"BarBtn", &mainWin::kInsBar, ToolButtons::kDisabledFace},
                    {"ChordBtn", &mainWin::kChordZ, ToolButtons::kDisabledFace},
                    {"testBtn", &ToolButtons::testCaption, ToolButtons::kNormalFace},
                    {"jollyRect", &mainWin::kExtraKeys, ToolButtons::kNormalFace},
                    {"pauseBtn", &mainWin::kInsPause, ToolButtons::kNormalFace}};

// The buttons' messages: sheets with no explanation and no icon.
constexpr int kNoIcon = 0;
}  // namespace

std::unique_ptr<WindowFeature> ToolButtons::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new ToolButtons(w, r));
}

// All five paint handlers share drawFace, which finds the face by the control it is given, so one
// lambda serves every button.
ToolButtons::ToolButtons(mainWin &w, HandlerRegistry &r) : w_(w) {
    for (const char *n :
         {"testBtn_Paint", "jollyRect_Paint", "ChordBtn_Paint", "BarBtn_Paint", "pauseBtn_Paint"})
        r.paint(n, [this](Control &c, QPainter &g) { drawFace(g, c); });
    r.plain("TimerBtnEnable_Action", [this](Control &) { timerBtnEnable(); });
    r.plain("TimerTest_Action", [this](Control &) { timerTest(); });
    r.plain("TimerChord_Action", [this](Control &) { timerChord(); });
    r.plain("ChordBtn_MouseEnter", [this](Control &) { chordEntered(); });

    // Test: only a press on the normal face counts (not while X holds Test ON).
    r.down("testBtn_MouseDown", [this](Control &, int, int) {
        // A false return leaves the face as it is, whether that is Test ON or disabled.
        if (!isNormal("testBtn")) return false;
        face("testBtn", kPressedFace, testCaption());
        return true;
    });
    r.up("testBtn_MouseUp", [this](Control &, int, int) {
        face("testBtn", kNormalFace, testCaption());
        w_.showSheet(mainWin::kHoldX(), QString(), kNoIcon);
    });

    r.down("jollyRect_MouseDown", [this](Control &, int, int) {
        face("jollyRect", kPressedFace, mainWin::kExtraKeys());
        return true;
    });
    r.up("jollyRect_MouseUp", [this](Control &, int, int) {
        face("jollyRect", kNormalFace, mainWin::kExtraKeys());
        w_.showSheet(mainWin::kShouldRange(), QString(), kNoIcon);
    });

    // Chords: a press on any other face (Chords ON, disabled) is ignored.
    r.down("ChordBtn_MouseDown", [this](Control &, int, int) {
        // Kept for the release, which can no longer tell from the face, because the press itself
        // replaces the normal face with the pressed one.
        isZeta_ = isNormal("ChordBtn");
        if (!isZeta_) return false;
        face("ChordBtn", kPressedFace, mainWin::kChordZ());
        return true;
    });
    r.up("ChordBtn_MouseUp", [this](Control &, int, int) {
        face("ChordBtn", kNormalFace, mainWin::kChordZ());
        // Built before isZeta_ is cleared, since the message depends on it.
        const QString message = chordMessage(isZeta_);
        isZeta_ = false;
        w_.showSheet(message, QString(), kNoIcon);
    });

    // Insert Bar leaves a selection to the bar rules of note entry; Insert Pause collapses it first.
    // Both keep the pressed face until note entry has returned (and any refusal was read).
    r.down("BarBtn_MouseDown", [this](Control &, int, int) {
        face("BarBtn", kPressedFace, mainWin::kInsBar());
        return true;
    });
    r.up("BarBtn_MouseUp", [this](Control &, int, int) {
        // Note entry runs while the pressed face is still kept and shown, and the normal face
        // returns only once setNote has returned.
        writeFromButton(PianoKeys::kBarCode);
        face("BarBtn", kNormalFace, mainWin::kInsBar());
    });
    r.down("pauseBtn_MouseDown", [this](Control &, int, int) {
        // Done on the press, so the selection is gone before the release writes the pause.
        w_.dehighlighAll();
        face("pauseBtn", kPressedFace, mainWin::kInsPause());
        return true;
    });
    r.up("pauseBtn_MouseUp", [this](Control &, int, int) {
        writeFromButton(PianoKeys::kPauseCode);
        face("pauseBtn", kNormalFace, mainWin::kInsPause());
    });
}

void ToolButtons::opened() {
    for (const auto &b : kToolButtons) {
        Canvas *c = w_.canvas(b.name);
        // Until this runs, drawFace finds no face and paints nothing.
        faces_[c] = {b.firstFace, b.caption()};
        // A screen reader names a button by its caption at rest; Test and Chords are on or off.
        c->setAccessibleName(b.caption());
        if (c == w_.canvas("testBtn") || c == w_.canvas("ChordBtn")) c->setToggleState(false);
    }
}

void ToolButtons::writeFromButton(int code) {
    // objEntered is set before the note is written, and it stays set even when there is no
    // PianoKeys feature to write it.
    w_.objEntered = true;
    if (PianoKeys *keys = w_.feature<PianoKeys>()) keys->setNote(code);
}

void ToolButtons::face(const char *name, Rgb fill, const QString &caption) {
    if (Canvas *c = w_.canvas(name)) toggleClr(c, fill, caption);
}

bool ToolButtons::isNormal(const char *name) const {
    return faceColor(w_.canvas(name)) == kNormalFace;
}

QString ToolButtons::chordMessage(bool fromNormalFace) const {
    // With an empty score the sheet reads kHoldZ, ".", two carriage returns, kButTxt2 and then
    // kSeeTut; with a non-empty score the middle part is dropped.
    if (!fromNormalFace) return mainWin::kReleaseZ();
    QString m = mainWin::kHoldZ() + QStringLiteral(".");
    if (w_.scoreEmpty()) m += QStringLiteral("\r\r") + mainWin::kButTxt2();
    return m + mainWin::kSeeTut();
}

void ToolButtons::chordEntered() {
    Canvas *c = w_.canvas("ChordBtn");
    // The help tag is rebuilt on each entry, so it follows the face and the score as they are at
    // that moment. Here kButTxt comes before the ".", unlike in the sheet.
    if (!isNormal("ChordBtn")) {
        c->setHelpTag(mainWin::kReleaseZ());
        return;
    }
    QString tip = mainWin::kHoldZ();
    if (w_.scoreEmpty()) tip += mainWin::kButTxt();
    c->setHelpTag(tip + QStringLiteral(".") + mainWin::kSeeTut());
}

void ToolButtons::holdTest() {
    face("testBtn", kTestOnFace, testOnCaption());
    // A missing timer is skipped, so the face still changes without one.
    if (sonaro::ModeTimer *t = w_.timer("TimerTest")) t->setMode(2);
}

void ToolButtons::holdChords() {
    face("ChordBtn", kChordsOnFace, mainWin::kChordsOn());
    if (sonaro::ModeTimer *t = w_.timer("TimerChord")) t->setMode(2);
}

// A tick redraws only when the face is not the ON face yet, so a held key does not repaint the
// button every 100 ms.
void ToolButtons::timerTest() {
    if (sonaro::keyboard().AsyncKeyDown(sonaro::kKeyCodeX)) {
        if (faceColor(w_.canvas("testBtn")) != kTestOnFace) face("testBtn", kTestOnFace, testOnCaption());
        return;
    }
    face("testBtn", kNormalFace, testCaption());
    // Setting mode 0 ends the hold, and only holdTest starts it again.
    w_.timer("TimerTest")->setMode(0);
}

void ToolButtons::timerChord() {
    // Ring-tone mode has no chords: the look ends even with Z still down.
    if (!w_.targetBtn(1)->value() && sonaro::keyboard().AsyncKeyDown(sonaro::kKeyCodeZ)) {
        if (faceColor(w_.canvas("ChordBtn")) != kChordsOnFace)
            face("ChordBtn", kChordsOnFace, mainWin::kChordsOn());
        return;
    }
    face("ChordBtn", kNormalFace, mainWin::kChordZ());
    w_.timer("TimerChord")->setMode(0);
}

void ToolButtons::timerBtnEnable() {
    // This method only disables; nothing in it enables a button again.
    if (w_.targetBtn(1)->value()) {
        w_.canvas("BarBtn")->setEnabled(false);
        w_.canvas("ChordBtn")->setEnabled(false);
    }
    if (w_.playing()) {
        w_.canvas("testBtn")->setEnabled(false);
        w_.canvas("jollyRect")->setEnabled(false);
    }
    // Every face is reset to normal or disabled according to enabled(), which replaces a Test ON
    // or Chords ON face. While the key is still held, the next hold-timer tick finds the face
    // changed and paints the ON face again.
    for (const auto &b : kToolButtons) {
        Canvas *c = w_.canvas(b.name);
        toggleClr(c, c->enabled() ? kNormalFace : kDisabledFace, b.caption());
    }
}

void ToolButtons::toggleClr(Canvas *c, Rgb fill, const QString &caption) {
    faces_[c] = {fill, caption};
    // The toggle state is rewritten only while it is on. It stays on for the two ON faces and is
    // cleared by any other face.
    if (c->toggleState()) c->setToggleState(fill == kTestOnFace || fill == kChordsOnFace);
    c->update();
}

Rgb ToolButtons::faceColor(const Canvas *c) const {
    const auto it = faces_.find(c);
    // A canvas with no kept face reads as 0xFFFFFF, which equals kNormalFace, so isNormal counts
    // it as normal.
    return it == faces_.end() ? Rgb{0xFFFFFF} : it->second.fill;
}

QString ToolButtons::faceCaption(const Canvas *c) const {
    const auto it = faces_.find(c);
    return it == faces_.end() ? QString() : it->second.caption;
}

void ToolButtons::drawFace(QPainter &g, const Control &c) const {
    const auto it = faces_.find(&c);
    if (it == faces_.end()) return;
    const Rgb fill = it->second.fill;
    const int w = c.width(), h = c.height();
    // Normal and disabled faces are drawn raised, with light edges top and left and dark edges
    // bottom and right. Pressed and both ON faces swap the shades and look sunk in.
    const bool raised = fill == kNormalFace || fill == kDisabledFace;
    const QColor light(0xEE, 0xEE, 0xEE), dark(0x90, 0x90, 0x90);
    g.fillRect(0, 0, w, 2, raised ? light : dark);
    g.fillRect(0, 0, 2, h, raised ? light : dark);
    g.setPen(raised ? dark : light);
    g.drawLine(1, h - 2, w, h - 2);
    g.drawLine(0, h - 1, w, h - 1);
    g.drawLine(w - 1, 0, w - 1, h);
    g.drawLine(w - 2, 1, w - 2, h - 2);
    g.fillRect(2, 2, w - 4, h - 4, fill.toQColor());
    // 0xE6E6E6 is kPressedFace, so a pressed button's caption is grey like a disabled one.
    const bool grey = fill == kDisabledFace || fill == Rgb{0xE6E6E6};
    g.setPen(grey ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::black));
    const QFont f = sonaro::fonts::smallSystemFont();
    g.setFont(f);
    const QString caption = it->second.caption;
    // Centres the caption: a 60-pixel button with a 40-pixel caption gives x = 10. The baseline
    // moves from 13 to 14 on a sunken face, so the text shifts down with the press.
    const int x = (w - QFontMetrics(f).horizontalAdvance(caption)) / 2;
    g.drawText(x, raised ? 13 : 14, caption);
}
