// The base note: the BasePop pop-up, the note-duration table that follows it, and the rewrite of
// the score's durations when the base note changes.
#pragma once

#include <memory>

#include "mainwindow/windowfeature.h"

class BaseNote : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);

  private:
    BaseNote(mainWin &w, HandlerRegistry &r);
    mainWin &w_;
};
