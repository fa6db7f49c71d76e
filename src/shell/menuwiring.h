// The main window's menus kept in step with its state: the bar reads the state before a menu opens
// and before a shortcut runs, and is brought up to date whenever playback starts or ends.
#pragma once

#include <memory>

#include "app/menucommands.h"
#include "mainwindow/windowfeature.h"

class MenuWiring : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);
    void opened() override;
    // What the enabling rules read, gathered from the window and its rooms.
    MenuState state() const;

  private:
    explicit MenuWiring(mainWin &w) : w_(w) {}
    mainWin &w_;
};
