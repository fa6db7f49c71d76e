// The look of every window: the style the desktop chose, with one change of how, not what, it draws.
#pragma once

class QStyle;

namespace sonaro {

// Wraps the application's style once QApplication exists and before the first window is made. The
// style stays the one the desktop or the user chose (palette, metrics and drawing unchanged); the
// menu bar's extension-button icon is read from the same pictures as the style's own, but by naming
// their format, which spares every start a search through the image plugins (three plugins and
// a JPEG library loaded for one arrow that a window of fixed width never shows).
void installAppStyle();

// That style over `base`, which it takes over; the caller owns it.
QStyle *appStyleOver(QStyle *base);

}  // namespace sonaro
