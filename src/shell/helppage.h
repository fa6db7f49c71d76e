// The help page: one XHTML page carried as a text, written into the user's private temporary
// folder once a run and opened in the desktop's browser.
#pragma once

#include <QString>

class AppCommands;

namespace App {

// The whole page, lines ending in CR; a translation replaces all of it.
QString kHelpTxt();

// Writes the page when this run has not written it yet (or what it wrote is no longer there as
// written) and opens it. False when the folder or the file could not be made: nothing is opened
// then, and nothing is reported.
bool showHelp();

}  // namespace App

namespace HelpPage {

// The private folder the page goes into: "containerSonaro" under XDG_RUNTIME_DIR when that is
// set, else a folder of this user's own under the system's temporary folder.
QString folderPath();
// The page's file: the help title and ".html".
QString filePath();
// Removes the page this run wrote, and the folder when nothing else is left in it. What another
// program (or a link planted there) put in the folder stays.
void removeWritten();
// Forgets the page written in this run, so that the next request writes it again (for tests that
// change the temporary folder).
void forget();

}  // namespace HelpPage

// The help item of the Help menu and the quit-time clean-up of the page.
void registerHelpCommands(AppCommands &commands);
