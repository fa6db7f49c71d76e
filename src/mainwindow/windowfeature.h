// A feature of the main window: one room that owns the handlers of its controls and their state.
// Features are wired in from above before the window is made; each registers its handlers by the
// names the controls' bindings use ("can_MouseDown", "PlayBtn_Action"), so a grep for a control's
// name still finds every handler.
#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

#include "mainwindow/layoutbuilder.h"

class mainWin;

class WindowFeature {
  public:
    virtual ~WindowFeature() = default;
    // Once every control exists and has run its Open event.
    virtual void opened() {}
};

// Where features put their handlers. A name given twice is a wiring fault and throws, so two
// rooms can never silently fight over one control's event.
class HandlerRegistry {
  public:
    using MenuFn = std::function<bool(int index)>;  // index: an item array's member, else -1
    using WindowKeyFn = std::function<bool(const QString &key)>;
    HandlerRegistry(sonaro::HandlerTable &controls, QHash<QString, MenuFn> &menus, WindowKeyFn &windowKey)
        : controls_(controls), menus_(menus), windowKey_(windowKey) {}

    void plain(const char *name, sonaro::Control::Plain fn) { put(name, std::move(fn)); }
    void down(const char *name, sonaro::Control::MouseDownFn fn) { put(name, std::move(fn)); }
    void up(const char *name, sonaro::Control::MouseUpFn fn) { put(name, std::move(fn)); }
    void key(const char *name, sonaro::Control::KeyDownFn fn) { put(name, std::move(fn)); }
    void paint(const char *name, sonaro::Control::PaintFn fn) { put(name, std::move(fn)); }
    // A menu command's handler, by its handler name ("_fileOpen_Action"); false passes the command
    // on (to the application, then the standard action).
    void menu(const char *name, MenuFn fn);
    // The window's own KeyDown: keys that no control took (True consumes the key).
    void windowKeyDown(WindowKeyFn fn);

  private:
    void put(const char *name, sonaro::Handler h);
    sonaro::HandlerTable &controls_;
    QHash<QString, MenuFn> &menus_;
    WindowKeyFn &windowKey_;
};

// Makes a feature for a new main window and lets it register its handlers. Called while the window
// is being made, before its controls exist: the feature reaches controls from opened() on.
using FeatureFactory = std::function<std::unique_ptr<WindowFeature>(mainWin &, HandlerRegistry &)>;
