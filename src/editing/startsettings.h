// The start settings of a song and the mode: start volume, tempo and instrument, the Music /
// RTTTL Ringtones switch with its range bracket, the helper box and the colour button.
#pragma once

#include <memory>

#include "mainwindow/windowfeature.h"

class StartSettings : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);

  private:
    StartSettings(mainWin &w, HandlerRegistry &r);
    mainWin &w_;
};
