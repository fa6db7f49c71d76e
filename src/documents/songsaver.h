// Saving the main window's song to its document file: the checks of ring-tone mode and the
// save-format sheet, the song text from the score engine, the choice of the file, and a write that
// never costs the user what was on disk. File > Save and File > Save As run it; so does the Save
// answer of the close question.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "mainwindow/windowfeature.h"

class mainWin;

// One save of the window's song. It keeps no state of its own between saves: the document's file,
// name, save format and unsaved changes live in SongDocument.
class SongSaver {
  public:
    explicit SongSaver(mainWin &w) : w_(w) {}

    // Save (false) or Save As (true). True exactly when the song was written; after a refusal, a
    // cancelled sheet or dialog, or a failed write the document is as it was and still modified.
    bool saveFile(bool saveAs);

    // The file name `name` (a name or a path; only the name changes) with the prefix of a mode:
    // "cell_" for ring tones, none for Music.
    static QString setFileName(const QString &name, bool ringMode);
    // The same for the window's current mode.
    QString setFileName(const QString &name) const;

    // The name the save dialog suggests for the document's shown name (empty: "Untitled").
    static QString suggestedName(const QString &theFileName, bool plainText);
    // Where the save dialog starts (empty: the dialog's own choice).
    QString startFolder() const;
    // "Sonaro Prefs"/"Sonaro Archive" in the user's configuration folder (it may not exist).
    static QString archiveFolder();

    // Writes `bytes` to `path` through a temporary file in the same folder that is renamed into
    // place: the old file stays whole until the new one is complete. False with the reason in
    // `why` when anything fails.
    static bool writeSong(const QString &path, const QByteArray &bytes, QString *why);

    // Texts of the save's own messages.
    static QString kNotSaved();
    static QString kReplace();
    static QString kReplaceBtn();

  private:
    void putCaretBack(int caret);
    mainWin &w_;
};

// The File menu's Save and Save As, as handlers of the main window.
class SaveCommands : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);

  private:
    SaveCommands(mainWin &w, HandlerRegistry &r);
    mainWin &w_;
};
