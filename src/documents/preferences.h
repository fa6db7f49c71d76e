// The preferences file: the user's settings from one run to the next. Read once at start-up into
// the main window and the tidbits globals, written whole (never patched) at every close request of
// the window and when the Preferences window is confirmed.
//
// "Sonaro Preferences21" in "Sonaro Prefs" of the user's config folder: 28 fields, big-endian, no
// header and no version (the layout is tied to the file name). See PrefValues for the fields.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

#include "mainwindow/windowfeature.h"

// The values of the file, in file order, as they are stored (before any range check).
struct PrefValues {
    int top = 0, left = 0, height = 482;  // the main window's place and height
    QByteArray colour = "#e2f3ff";        // the central A key's colour, as text
    int volume = 100, tempo = 80, instrument = 0;
    bool startup = true, literal = false, helper = false, uncheck = true;
    bool play = true, header = false, prompt = false, color = true;
    int sizeInUse = 12;
    bool saveAsText = false;
    int mp3 = 0;
    QByteArray helperAudacity, helperWire, helperOther;  // stored locations, opaque bytes
    bool insert = false, forceHighlight = false;
    int debugMenu = 0;

    bool operator==(const PrefValues &) const = default;
};

namespace prefsfile {

// A file larger than this is no preferences file of ours: even three long paths stay far below.
inline constexpr qint64 kMaxFileSize = 1 << 20;

// The bytes of the file for these values. Integers that do not fit their field are held at the
// field's limits.
QByteArray encode(const PrefValues &v);
// The values in these bytes, or none when the bytes run out before the last field or a byte count
// is negative or longer than what is left. Bytes after the last field are ignored.
std::optional<PrefValues> decode(const QByteArray &bytes);

// "Sonaro Prefs" in the user's config folder, the file in it and the Archive folder beside it.
QString prefsFolder();
QString prefsPath();
QString archiveFolder();
// Makes "Sonaro Prefs" and "Sonaro Archive" in it where they are missing; false when one could
// not be made.
bool makeFolders();

}  // namespace prefsfile

class Preferences : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);

    // The display name of the other recording application, found through its stored location.
    QString mTempOther;

    // Reads the file into the window and the globals (the folders made first); a missing or
    // unreadable file gives the first start's values, which are written at once. Every value is
    // held to its control's range. Ends with a new, empty document (which shows the window).
    void readPref();
    // Writes the whole file from the window and the globals, replacing the old one only once the
    // new one is complete. False when it could not be written (the old file stays as it was).
    bool writePref();

    // The values the window and the globals hold now, as writePref stores them.
    PrefValues current() const;
    // Applies stored values: each held to its control's range, then the window brought in line.
    void apply(const PrefValues &v);
    // The values of a first start: the window centred on the main screen.
    PrefValues defaults() const;

    // Shows or hides the note names over the piano keys; the ring-tone range bracket is shorter and
    // higher while they show, clear of the black keys' names.
    static void showNoteNames(mainWin &w, bool show);

    // Has the preferences written as the first step of every close request of the window, before
    // any question about unsaved changes, so also when the close is then cancelled.
    static void writeAtEveryCloseRequest(mainWin &w);

  private:
    explicit Preferences(mainWin &w) : w_(w) {}
    mainWin &w_;
};
