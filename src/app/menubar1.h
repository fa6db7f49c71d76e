// The application's menu bar, built from the menu command table, and the way a chosen item reaches its
// handler: by name, first in the front window, then in the application.
#pragma once

#include <QString>
#include <functional>

class QMenuBar;
class QWidget;
struct MenuState;

// Builds the bar: every menu, item, separator and submenu of menuCommands() in order. Each action's
// objectName is its item's name ("fileOpen", "mSize(2)" for array members), each menu's its menu's
// name ("FileMenu"). The items start enabled as for an empty song in the main window.
QMenuBar *makeMenuBar1(QWidget *parent);

// A window or the application that handles menu commands by handler name ("_fileOpen_Action"); members
// of an item array pass their index, other items -1. True ends the command; false passes it on, also
// when there is no handler of that name.
class MenuTarget {
  public:
    virtual ~MenuTarget();
    virtual bool runMenuHandler(const QString &handlerName, int index) = 0;
};

// The application's target, asked after the front window. Null removes it; whoever sets it clears it
// before the target goes away.
void setApplicationMenuTarget(MenuTarget *target);
MenuTarget *applicationMenuTarget();

// Sets every item's enabled state and, where the table says so, its check mark from the state.
void updateMenuEnabling(QMenuBar *bar, const MenuState &state);

// Where the bar reads the state itself: before a menu opens and before one of its shortcuts runs, so
// that a shortcut never runs a command that its menu would show disabled.
void setMenuStateSource(QMenuBar *bar, std::function<MenuState()> source);

// Reads the state from the bar's source now and updates the items (nothing without a source).
void refreshMenuEnabling(QMenuBar *bar);
// The same once control is back in the event loop: for a change of state, which often comes with
// others.
void scheduleMenuUpdate(QMenuBar *bar);

// Whether the widget with the keyboard focus is a text field (for MenuState::textFocus).
bool textFieldHasFocus();
