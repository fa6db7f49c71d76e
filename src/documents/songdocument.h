// The song document of the main window: which file holds the song, whether the score has unsaved
// changes, and how and in what form it is saved. The window's modified mark follows textChanged.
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
    QString theContent;  // the song text built for saving

    bool textChanged() const { return textChanged_; }
    // Sets whether the score has unsaved changes; the window's modified mark follows.
    void setTextChanged(bool changed);

    void opened() override;

  private:
    SongDocument(mainWin &w, HandlerRegistry &r);
    mainWin &w_;
    bool textChanged_ = false;
};
