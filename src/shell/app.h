// The application: wires every feature into the main window, starts up and runs the event loop.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QApplication;
class mainWin;

namespace App {

// Wires the main window's features in (once; later calls do nothing). Every main window made
// afterwards has them all.
void wireFeatures();

// Puts a fresh main window into the state of a new, untitled song with the start values.
void setUpNewWindow(mainWin &w);

// Whether a start while Sonaro runs for the same user hands its files to the running one and ends
// (the installed program), or runs on its own (test programs that start several at once).
enum class Instances { Many, OnePerUser };

// Runs Sonaro; `beforeShow` lets a caller (a benchmark) look at the application before the
// window is shown. The first song file named on the command line is opened once the window is up.
int run(int argc, char **argv, const std::function<void(QApplication &)> &beforeShow = {},
        Instances instances = Instances::Many);

// Sets a new main window up from the preferences file (a first start writes it) and begins a new
// document; from then on every close request writes the preferences. True on the first start: there
// was no preferences file before.
bool startWithPreferences(mainWin &w);

// The welcome of a first start: a message that start-up waits on until the user dismisses it.
QString kSplash();
void welcome(mainWin &w);

// An item "Sonaro Preferences" in `configFolder` that an earlier version left is removed when it is
// a regular file; a folder, a link, and what a link points to are left alone.
void removeOldPreferences(const QString &configFolder);

}  // namespace App
