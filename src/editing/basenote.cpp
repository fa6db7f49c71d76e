#include "editing/basenote.h"

#include "mainwindow/mainwin.h"

using sonaro::Control;

std::unique_ptr<WindowFeature> BaseNote::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new BaseNote(w, r));
}

BaseNote::BaseNote(mainWin &w, HandlerRegistry &r) : w_(w) {
    r.plain("BasePop_Open", [](Control &c) {
        auto &p = static_cast<sonaro::PopupMenu &>(c);
        p.addRow(mainWin::kkCrot());
        p.addRow(mainWin::kkQuaver());
    });
    // The rewrite of the score comes with its own work; until then a choice changes nothing.
    r.plain("BasePop_Change", [](Control &) {});
    r.down("BasePop_MouseDown", [](Control &, int, int) { return false; });
}
