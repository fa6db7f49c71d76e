// Songs that reach the main window from outside its File menu: a file the desktop asks the program
// to open (the command line, a second start, the file manager), and files dropped on the window.
// Also the window's own events that need the song document: the close question, and the Play
// button brought up to date when the window comes to the front.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

#include "mainwindow/windowfeature.h"

class mainWin;

class Opener : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);
    ~Opener() override;

    // The system asks for a song: the song shown already only brings the window to the front;
    // otherwise the file is read, unsaved work is given up only when the user says so, and the
    // song is loaded. A file that cannot be loaded is shown as refused and the window keeps its
    // song. A song under way is stopped first. True when the file is (or already was) shown.
    bool Event_OpenDocument(const QString &path);
    // Loads a song without asking about unsaved work (File > Open has asked). A refusal keeps the
    // window open with the song it had.
    bool commonOpen(const QString &path);
    // Dropped files: the first local file is opened as from the system, without the same-song
    // test (dropping the song's own file loads it again). False when nothing was loaded.
    bool Event_DropObject(const QList<QUrl> &urls);

    // The close request: true cancels it. Closes the tutorial and Find windows, then asks about
    // unsaved changes (Save, Don't Save, Cancel).
    bool Event_CancelClose();
    // The window closes: every other window of the program goes with it.
    void Event_Close();
    // The window came to the front or left it.
    void Event_Activate();
    void Event_Deactivate();

    void opened() override;

  private:
    Opener(mainWin &w, HandlerRegistry &r);
    bool isShown(const QString &path) const;
    void bringToFront();
    // Ends a song under way; false when it has not ended yet (it ends on a later tick).
    bool stopPlaying();
    bool openLater(const QString &path, bool sameSongTest);
    bool openNow(const QString &path, bool sameSongTest);

    mainWin &w_;
    QObject *events_ = nullptr;
};

namespace App {

// The main window (made when none is open) asked to open a song from outside, as above.
bool Event_OpenDocument(const QString &path);
bool commonOpen(const QString &path);

}  // namespace App
