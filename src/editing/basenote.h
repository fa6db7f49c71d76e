// The base note: the BasePop pop-up, the note-duration table that follows it, and the rewrite of
// the score's durations when the base note changes.
#pragma once

#include <memory>

#include "engine/baserewrite.h"
#include "mainwindow/windowfeature.h"

class BaseNote : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);

    // Writes the note-duration table for the base note and the helper box: the eight rows, the
    // base row in blue, and the tempo words under the tempo slider.
    void setTable();

  private:
    BaseNote(mainWin &w, HandlerRegistry &r);
    // BasePop's Change: runs for the user's choice and for a row set from code alike.
    void change();
    void showBase(int row);

    mainWin &w_;
    // The base the score is written in: the row the last change settled on. A rewrite goes from
    // it, so a row that is put straight back (Music mode knows only the crotchet) rewrites nothing.
    baserewrite::Base settled_ = baserewrite::Base::Crotchet;
    // Changes that ran to their end; tells a run whose own row setting already did the work.
    unsigned long settledRuns_ = 0;
};
