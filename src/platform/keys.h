// Key codes as the key handlers see them: one-character strings with the classic codes.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

namespace sonaro {

// Esc 27, Return 13, Enter 3, Tab 9, Backspace 8, Delete 127, arrows left 28, right 29, up 30,
// down 31; other keys give their text. Empty when the key has no text (a lone modifier).
QString keyString(const QKeyEvent &e);

// Full keyboard access: whether Tab moves the focus through every control of a dialog (buttons,
// pop-ups, check boxes, sliders...) or only through its text fields and lists.
namespace fullKeyboard {

// The result of the last reading that succeeded; false before the first.
extern bool isFullKeyboard;

// Reads the setting anew. A reading that fails counts as off and leaves isFullKeyboard as it was.
bool getMode();

// Puts the window's push, bevel and tool buttons, check boxes, radio buttons, pop-ups, sliders and
// tab bars into the Tab order (full) or takes them out of it; bevel buttons then take no focus at
// all. Text fields, lists, static texts and canvases are left as they are.
void setControls(QWidget &window, bool full);

// Where the setting comes from: no value is a failed reading. Linux desktops move the focus
// through every control, so the setting is on unless a source says otherwise; tests set one
// (an empty function puts the usual source back).
using Source = std::function<std::optional<bool>()>;
void setSource(Source source);

}  // namespace fullKeyboard

}  // namespace sonaro
