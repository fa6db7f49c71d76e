// The tag strip: the Volume, Tempo and Instrument pop-ups that insert change tags at the caret.
#pragma once

#include <memory>

#include "mainwindow/windowfeature.h"

class TagStrip : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);

  private:
    TagStrip(mainWin &w, HandlerRegistry &r);
    mainWin &w_;
};
