// Key codes as the key handlers see them: one-character strings with the classic codes.
#pragma once

#include <QString>

class QKeyEvent;

namespace sonaro {

// Esc 27, Return 13, Enter 3, Tab 9, Backspace 8, Delete 127, arrows left 28, right 29, up 30,
// down 31; other keys give their text. Empty when the key has no text (a lone modifier).
QString keyString(const QKeyEvent &e);

}  // namespace sonaro
