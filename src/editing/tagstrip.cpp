#include "editing/tagstrip.h"

#include "mainwindow/mainwin.h"

using sonaro::Control;

std::unique_ptr<WindowFeature> TagStrip::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new TagStrip(w, r));
}

TagStrip::TagStrip(mainWin &w, HandlerRegistry &r) : w_(w) {
    // The tag pop-ups' insertions come with their own work; until then a choice changes nothing
    // and a press passes through.
    const auto nothing = [](Control &) {};
    const auto letPass = [](Control &, int, int) { return false; };
    for (const char *pop : {"volPop", "tempoPop", "instrPop"}) {
        const QByteArray n(pop);
        r.plain((n + "_Change").constData(), nothing);
        r.plain((n + "_MouseEnter").constData(), nothing);
        r.plain((n + "_MouseExit").constData(), nothing);
        r.down((n + "_MouseDown").constData(), letPass);
    }
}
