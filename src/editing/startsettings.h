// The start settings of a song and the mode: start volume, tempo and instrument, the Music /
// RTTTL Ringtones switch with its range bracket, the helper box and the colour button.
#pragma once

#include <memory>

#include "mainwindow/windowfeature.h"

class SongDocument;

class StartSettings : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);

    // The row of instrumPop when its change last ran on an empty score: the instrument whose tags
    // a later change of the start instrument offers to rewrite.
    int previousInstr = 0;

    void opened() override;

  private:
    StartSettings(mainWin &w, HandlerRegistry &r);
    void volumeChanged();
    void tempoChanged();
    void snapTempo();
    void instrumentChanged();
    void modeChosen(int mode);
    // The start values' own rule for the modified mark: a non-empty score counts as changed.
    void markIfScore();
    SongDocument *document() const;

    mainWin &w_;
    // The mode whose controls are set up now: -1 until a mode button was first switched on.
    int mode_ = -1;
    // Set while a refused ring-tone switch puts the Music button back: that is no mode change.
    bool puttingBack_ = false;
};
