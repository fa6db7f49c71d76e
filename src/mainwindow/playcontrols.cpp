/*
 * Registers the handlers of the play controls. The Play button, Timer4 and the debugger's step
 * timer hand their actions to the window's play chain, the debugger box enables the speed menu,
 * and the speed menu shows its chosen row as its caption. A mouse press on any of the three
 * controls first takes the highlight off. Once the window has opened, the Play button's
 * screen-reader name follows the play state.
 */
#include "mainwindow/playcontrols.h"

#include "app/tidbits.h"
#include "mainwindow/mainwin.h"
#include "mainwindow/playchain.h"

using sonaro::Control;

// The constructor is private, so std::make_unique cannot reach it; plain new is used instead.
std::unique_ptr<WindowFeature> PlayControls::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new PlayControls(w, r));
}

PlayControls::PlayControls(mainWin &w, HandlerRegistry &r) : w_(w) {
    r.plain("PlayBtn_Open",
            [](Control &c) { static_cast<sonaro::BevelButton &>(c).setIcon(tidbits::btnStart); });
    r.plain("PlayBtn_Action", [this](Control &) { w_.playChain().playBtnAction(); });
    r.plain("Timer4_Action", [this](Control &) { w_.playChain().timer4Action(); });
    r.plain("TimerDebug_Action", [this](Control &) { w_.playChain().timerDebugAction(); });

    r.plain("debugBox_Open", [](Control &c) {
        // Widens the box by 10 to the left and keeps its right edge: left 100, width 80 becomes
        // left 90, width 90, and the right edge stays at 180.
        if (tidbits::gItalian) c.setRect(QRect(c.left() - 10, c.top(), c.width() + 10, c.height()));
    });
    r.plain("debugBox_Action", [this](Control &) { w_.DebugMenu()->setEnabled(w_.debugBox()->value()); });
    r.plain("DebugMenu_Open", [](Control &c) {
        auto &b = static_cast<sonaro::BevelButton &>(c);
        b.addRow(mainWin::kNormal());
        b.addRow(mainWin::kSlow());
        b.addRow(mainWin::kSlower());
        // The Italian captions are longer: they start nearer the button's edge.
        if (tidbits::gItalian) b.setCaptionDelta(2);
    });
    r.plain("DebugMenu_Action", [](Control &c) {
        auto &b = static_cast<sonaro::BevelButton &>(c);
        b.setCaption(b.list(b.menuValue()));
    });
    // A press on a play control first takes the highlight off the keys and the score.
    const auto dehighlightFirst = [this](Control &, int, int) {
        w_.dehighlighAll();
        return false;
    };
    for (const char *n : {"PlayBtn_MouseDown", "debugBox_MouseDown", "DebugMenu_MouseDown"})
        r.down(n, dehighlightFirst);
}

QString PlayControls::kPlay() {
    return tidbits::text<"PlayControls.kPlay">(QStringLiteral("Play"));
}
QString PlayControls::kStop() {
    return tidbits::text<"PlayControls.kStop">(QStringLiteral("Stop"));
}

void PlayControls::opened() {
    namePlayButton();
    // Passing the button as the context object ends the connection when the button is destroyed.
    QObject::connect(&w_, &mainWin::playStateChanged, w_.PlayBtn(), [this] { namePlayButton(); });
}

void PlayControls::namePlayButton() {
    w_.PlayBtn()->setAccessibleName(w_.playState() == PlayState::Stepping ? kStop() : kPlay());
}

bool PlayControls::spaceBar() {
    if (w_.playState() == PlayState::Stepping) {
        w_.playChain().stopDebugRun();
        return true;
    }
    sonaro::EditField *f = w_.EditField1();
    // Play starts only for a non-empty score with no selection that passes checkStart. The key
    // counts as used even when nothing plays.
    if (!f->text().isEmpty() && f->selLength() == 0 && w_.checkStart()) w_.doPlay();
    return true;
}
