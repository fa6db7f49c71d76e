// The play controls: the Play button, the start timer Timer4, the debugger's box, speed button and
// step timer, and the keys that play or stop. Their work goes through the window's play chain.
#pragma once

#include <QString>
#include <memory>

#include "mainwindow/windowfeature.h"

class PlayControls : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);

    // The space bar in the score field: Stop during a debugger run, else Play when the score may
    // be played from the caret. True when the key was used.
    bool spaceBar();

    void opened() override;

    // The Play button's names for a screen reader, as its face shows it: Stop while a debugger
    // run goes on, Play otherwise.
    static QString kPlay();
    static QString kStop();

  private:
    PlayControls(mainWin &w, HandlerRegistry &r);
    void namePlayButton();
    mainWin &w_;
};
