#include "documents/songdocument.h"

#include "app/tidbits.h"
#include "mainwindow/mainwin.h"

std::unique_ptr<WindowFeature> SongDocument::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new SongDocument(w, r));
}

SongDocument::SongDocument(mainWin &w, HandlerRegistry &) : w_(w) {}

void SongDocument::opened() {
    // A new window holds no unsaved work.
    setTextChanged(false);
}

void SongDocument::setTextChanged(bool changed) {
    textChanged_ = changed;
    tidbits::setWindowModified(&w_, changed);
}
