// The interface fonts "System" and "smallSystem" and the mapping of a control's font settings.
// Sizes in the layouts are the classic 72-dpi points, so one point is one pixel here.
#pragma once

#include <QFont>
#include <QString>

namespace sonaro::fonts {

// Pixel size of "System" at its standard size; "smallSystem" is two smaller.
inline constexpr int kSystemPixels = 12;
inline constexpr int kSmallSystemPixels = 10;

QFont systemFont();
QFont smallSystemFont();

// The font of a control: TextFont ("System", "smallSystem" in any case, or a family name),
// TextSize (0 is the font's standard size) and the three styles.
QFont controlFont(const QString &family, int size, bool bold, bool italic, bool underline);

}  // namespace sonaro::fonts
