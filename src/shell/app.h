// The application: wires every feature into the main window, starts up and runs the event loop.
#pragma once

#include <functional>

class QApplication;
class mainWin;

namespace App {

// Wires the main window's features in (once; later calls do nothing). Every main window made
// afterwards has them all.
void wireFeatures();

// Puts a fresh main window into the state of a new, untitled song with the start values.
void setUpNewWindow(mainWin &w);

// Runs Sonaro; `beforeShow` lets a caller (a benchmark) look at the application before the
// window is shown.
int run(int argc, char **argv, const std::function<void(QApplication &)> &beforeShow = {});

}  // namespace App
