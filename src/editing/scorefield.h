// The score field EditField1 and the song-name field TitleFld: their events, the tools that the
// score's content makes sensible, and the status line's refresh timers.
#pragma once

#include <memory>

#include "mainwindow/windowfeature.h"

class ScoreFieldEvents : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);

    // Enables the editing tools that the mode and the score's content make sensible (the score
    // field's selection-change rule); nothing is enabled while a song plays.
    void updateTools();
    // The score's text changed: the base note and the chord and bar tools follow the mode.
    void afterTextChange();

  private:
    ScoreFieldEvents(mainWin &w, HandlerRegistry &r);
    mainWin &w_;
};
