// The song document of the main window: which file holds the song, whether the score has unsaved
// changes, and how and in what form it is saved. The window's modified mark follows textChanged.
// It also loads songs into the window (setTags), starts new ones (openNew) and asks before unsaved
// work is replaced (preOpener).
#pragma once

#include <QString>
#include <memory>

#include "mainwindow/windowfeature.h"

class SongDocument : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);

    QString theFileName;  // the shown name of the song's file
    QString document;     // the file the song was loaded from or saved to; empty for a new song
    bool saving = false;  // the song text is being built for saving, not for playing
    bool saveAsText = false;
    int saveFormat = 0;
    QString theContent;      // the song text built for saving
    int tempBaseOctave = 5;  // the octave of the song last loaded

    bool textChanged() const { return textChanged_; }
    // Sets whether the score has unsaved changes; the window's modified mark follows.
    void setTextChanged(bool changed);

    // Loads a song text into the window: title, header, mode, start values, score, status line and
    // window title. The mode is chosen from the file name (with its extension) and the content
    // before the header is applied. False when the text is refused: the message has been shown and
    // nothing in the window has changed. Leaves document, theFileName and the modified mark to the
    // caller, and does not play.
    bool setTags(const QString &songText, const QString &fileName);
    // The name the window title and the Archive menu show for a file name.
    static QString setName(const QString &fileName);
    // The warning about documents of older versions (the same text for ring tones and songs).
    static QString theWarningText(bool ringTone);

    // Loads a song file as File > Open does: refused files (not a song, a folder, too large, not
    // UTF-8) leave the window as it was, with a message. Asks nothing about unsaved changes.
    bool openFile(const QString &path);
    // A file that comes from outside the window's own menu (a drop, the command line): asks
    // first when the score has unsaved changes, then starts from a new document and loads it.
    bool openDocument(const QString &path);

    // Turns the window into a new, empty, untitled document in the start mode of the preferences.
    void openNew();
    // The save-first question: true when the user chose to go on (Open), false for Cancel.
    bool preOpener();

    void opened() override;

  private:
    SongDocument(mainWin &w, HandlerRegistry &r);
    bool fileNew();
    bool fileOpen();
    // Shows why a file was not taken.
    void refuse(const QString &why);

    mainWin &w_;
    bool textChanged_ = false;
};
