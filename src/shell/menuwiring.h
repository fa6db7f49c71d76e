// The main window's menus kept in step with its state: the bar reads the state before a menu opens,
// before a shortcut runs and before a chosen item acts, and is brought up to date whenever that
// state changes (the score, the song name and its selection, the mode, the modified mark, the focus,
// the front window, playback).
#pragma once

#include <memory>

#include "app/menucommands.h"
#include "mainwindow/windowfeature.h"

class MenuWiring : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);
    ~MenuWiring() override;
    void opened() override;
    // What the enabling rules read, gathered from the window and its rooms.
    MenuState state() const;

  private:
    MenuWiring(mainWin &w, HandlerRegistry &r);
    class Watcher;
    mainWin &w_;
    // The window's own menu commands come with its menus: the bar never shows a command enabled
    // that the window has no handler for.
    std::unique_ptr<WindowFeature> commands_;
    std::unique_ptr<Watcher> watcher_;
};
