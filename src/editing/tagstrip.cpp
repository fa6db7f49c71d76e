#include "editing/tagstrip.h"

#include "mainwindow/mainwin.h"

using sonaro::Control;

std::unique_ptr<WindowFeature> TagStrip::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new TagStrip(w, r));
}

TagStrip::TagStrip(mainWin &w, HandlerRegistry &r) : w_(w) {
    r.plain("BasePop_Open", [](Control &c) {
        auto &p = static_cast<sonaro::PopupMenu &>(c);
        p.addRow(mainWin::kkCrot());
        p.addRow(mainWin::kkQuaver());
    });
    // The base note's rewrite of the score and the tag pop-ups' insertions come with their own
    // work; until then a choice changes nothing and a press passes through.
    const auto nothing = [](Control &) {};
    const auto letPass = [](Control &, int, int) { return false; };
    r.plain("BasePop_Change", nothing);
    r.down("BasePop_MouseDown", letPass);
    for (const char *pop : {"volPop", "tempoPop", "instrPop"}) {
        const QByteArray n(pop);
        r.plain((n + "_Change").constData(), nothing);
        r.plain((n + "_MouseEnter").constData(), nothing);
        r.plain((n + "_MouseExit").constData(), nothing);
        r.down((n + "_MouseDown").constData(), letPass);
    }
}
