// Audio files through a recording application: Sonaro makes no audio itself, it starts the
// recorder the user chose (Audacity, WireTap or another program) and tells how to record its own
// playback; a recorded file can then be marked for iTunes.
//
// A recorder's stored location is the full path of its program. Nothing is started unless that
// path names a regular executable file, and it is started detached, with no shell and no
// arguments.
#pragma once

#include <QString>
#include <QUrl>
#include <memory>

#include "mainwindow/windowfeature.h"
#include "platform/dialogs.h"

class QWidget;

namespace recording {

// Starts programs and opens web pages. The real one is the desktop's; tests install a fake so that
// nothing is started.
class Launcher {
  public:
    virtual ~Launcher() = default;
    // Starts the program detached, with no arguments; false when it could not be started.
    virtual bool start(const QString &program) = 0;
    // False when nothing on the desktop took the page or folder (no browser, no file manager).
    virtual bool openPage(const QUrl &page) = 0;
};

class DesktopLauncher : public Launcher {
  public:
    bool start(const QString &program) override;
    bool openPage(const QUrl &page) override;
};

// The launcher in use, and installing another (the one replaced is returned; null for the
// built-in real one).
Launcher &launcher();
std::unique_ptr<Launcher> installLauncher(std::unique_ptr<Launcher> l);

// The three recorders, as tidbits::pMP3 numbers them.
enum Choice { Audacity = 0, WireTap = 1, Other = 2 };
// A choice outside 0 to 2 (only a damaged preferences file holds one) counts as the other program.
int clampChoice(int choice);

// Whether `path` may be started: an absolute path to a regular file (links followed) that we may
// execute. A bare name would be looked up on the PATH by the launcher, so it is refused.
bool isProgram(const QString &path);

// The stored location of a recorder, and storing one (tidbits::pHelperAudacity, ...).
QString &storedLocation(int choice);

// The folder that locating a program starts in: where programs are installed.
QString programsFolder();

// Asks for a program with an open dialog until the user picks one that isProgram accepts or
// gives up: a pick that is not a program shows `refusal` and, when its action button (Locate) is
// pressed, asks again. Empty when the user gave up. `answer` gets the last answer of `refusal`
// (Action when it was never shown).
QString locateProgram(QWidget *parent, const QString &title, const QString &filter,
                      const sonaro::MessageSpec &refusal, sonaro::Answer *answer = nullptr);

// The missing-application message for a recorder (0 to 2): Locate, Cancel and (unless it is the
// other program) Download.
sonaro::MessageSpec missingMessage(int choice, const QString &otherName);

// The pages Download opens.
QUrl downloadPage(int choice);

// The extended attribute that stands for the file's creator code: "hook" makes a file one of
// iTunes.
inline constexpr const char *kCreatorAttribute = "user.creator";
inline constexpr const char *kITunesCreator = "hook";
// Gives a regular file the creator code of iTunes; its name and content stay as they are. False
// when the file system would not keep it.
bool markForITunes(const QString &path);

}  // namespace recording

// File > "Create MP3/AIFF audio-file" and File > "Match file to iTunes".
class Recording : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);

    // Both return True on every path, as menu handlers that took the command.
    bool _fileAudacity_Action();
    bool _fileiTunes_Action();

  private:
    Recording(mainWin &w, HandlerRegistry &r);
    QString otherName() const;
    void setOtherName(const QString &name);
    void showInstructions(int choice);
    mainWin &w_;
};
