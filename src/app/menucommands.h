// The menu commands as one table: every menu, item, separator and submenu of the menu bar in order,
// with its name (the binding to a handler), text, shortcut and the rule that enables and checks it.
// A new command is one row here and one handler in the window or feature that owns it.
#pragma once

#include <QString>
#include <optional>
#include <vector>

enum class MenuRowKind {
    Menu,       // a menu of the bar, under its title
    Item,       // a command
    Separator,  // a line; never acts
    Submenu,    // holds the items that name it as their menu; never acts itself
};

// When a row is enabled, as read from a MenuState.
enum class EnableWhen {
    Never,             // separators
    Always,            // the menus, Quit and the application's own items (help, about, update check)
    MainFront,         // the main window is in front
    MainIdle,          // ... and no song is playing: the command replaces the song (the tutorial topics)
    CloseWindow,       // a window that the menu closes is in front: the main window, or one closing itself
    NoUnsavedChanges,  // New, Open: the main window in front, not playing, without unsaved changes
    UnsavedChanges,    // Save: the main window in front, not playing, with unsaved changes
    ScoreNotEmpty,     // Save As, Find: the main window in front, not playing, a score
    FindNext,          // as Find, and a find window is open
    ScoreHasComma,     // Go to: the main window in front, not playing, a score of more than one note
    SelectAll,         // the main window in front, with text in the field the selection is in
    RingToneIdle,      // the Headers submenus and their items: the main window, not playing, ring-tone mode
    CutPaste,          // the main window in front and not playing (its handler decides), or a focused
                       // text field of another window
    TextFocus,         // Copy: a focused text field
    EditFocus,         // Clear: a focused text field, not the main window's while a song plays
    AnyChild,          // a submenu holder: usable while one of its items is enabled
};

// Which value of the state puts the check mark on an item.
enum class CheckBy { None, TextSize, Duration, Octave };

// What a target does with a command that no handler ends: the standard items of the menu system.
enum class StandardAction { None, Cut, Copy, Paste, Clear, Quit };

struct MenuCommand {
    MenuRowKind kind = MenuRowKind::Item;
    const char *menu = "";        // the parent's name: "MenuBar1" for a menu, else its menu or submenu
    const char *name = "";        // the item's name; members of an item array share it
    int index = -1;               // the member's index in its item array, -1 for a single item
    QString (*text)() = nullptr;  // looked up when the bar is built
    const char *shortcut = "";    // as QKeySequence reads it ("Ctrl+Shift+S"); several apart by "; ", the first shown
    EnableWhen when = EnableWhen::Never;
    CheckBy checkBy = CheckBy::None;
    const char *checkValue = "";  // the state's value that checks this item ("12", "d=8", "o=5")
    StandardAction standard = StandardAction::None;

    // "_fileOpen_Action" for the item fileOpen; array members share their array's handler.
    QString handlerName() const;
    // "fileOpen", or "mSize(2)" for an array member, as the item's objectName.
    QString objectName() const;
    bool checkable() const { return checkBy != CheckBy::None; }
};

// Every row of the bar in order: each menu's row comes before its items, a submenu's row before its own.
const std::vector<MenuCommand> &menuCommands();
// The row of that name (and index for array members); null when there is none.
const MenuCommand *findMenuCommand(const QString &name, int index = -1);

// Which window is in front, as far as the menus care.
enum class FrontWindow {
    Main,            // the main window (also while a floating window such as the tutorial is over it)
    ClosableByMenu,  // a window whose own Close Window command closes it (find, go-to, preferences, about)
    Other,
};

// The state the enabling rules read; the window that owns it fills it in.
struct MenuState {
    FrontWindow front = FrontWindow::Main;
    bool playing = false;         // a song is playing, also in debugger mode
    bool textChanged = false;     // the song has unsaved changes
    bool scoreEmpty = true;       // the score field's text is empty
    bool scoreHasComma = false;   // ... holds at least one ","
    bool titleSelected = false;   // the selection was last moved in the song-name field
    bool titleVisible = true;     // the header controls, and the song-name field with them, are shown
    bool titleEmpty = true;       // the song-name field's text is empty
    bool ringToneMode = false;    // ring-tone mode is on (else Music mode)
    bool findWindowOpen = false;  // one of the open windows is a find window
    bool textFocus = false;       // a text field of the front window has the keyboard focus
    int sizeInUse = 12;           // the score field's text size in points
    QString durationHeader;       // the duration header shown, as "d=4"
    QString octaveHeader;         // the octave header shown, as "o=5"
};

// Whether the row is enabled in that state. Menus are always enabled, separators never.
bool enabledIn(const MenuCommand &row, const MenuState &state);
// Whether the row carries the check mark in that state; no value leaves the mark as it was (the
// Headers submenus keep theirs while a song plays, and in Music mode only the matching item is set).
std::optional<bool> checkedIn(const MenuCommand &row, const MenuState &state);
