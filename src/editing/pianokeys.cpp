#include "editing/pianokeys.h"

#include "app/tidbits.h"
#include "mainwindow/mainwin.h"

using sonaro::Control;

std::unique_ptr<WindowFeature> PianoKeys::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new PianoKeys(w, r));
}

PianoKeys::PianoKeys(mainWin &w, HandlerRegistry &r) : w_(w) {
    r.plain("can_Open", [](Control &c) {
        if (tidbits::pColor && c.index() == 33)
            static_cast<sonaro::Rectangle &>(c).setFillColor(tidbits::theAclr);
    });
    // Note entry from the keys and their labels comes with its own work; until then a press
    // passes through and changes nothing.
    const auto letPass = [](Control &, int, int) { return false; };
    const auto noUp = [](Control &, int, int) {};
    const auto nothing = [](Control &) {};
    r.down("can_MouseDown", letPass);
    r.up("can_MouseUp", noUp);
    r.down("Statics_MouseDown", letPass);
    r.up("Statics_MouseUp", noUp);
    r.plain("Statics_MouseEnter", nothing);
    r.plain("Statics_MouseExit", nothing);
}
