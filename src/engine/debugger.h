// Debugger mode: the song is played one token per tick of the debugger timer. Between two ticks
// the next token is selected in the score field and its piano keys are grey.
#pragma once

#include <string>
#include <vector>

#include "engine/mplayer.h"
#include "engine/scoreengine.h"
#include "engine/scorewindow.h"
#include "engine/timeline.h"

class DebugRun {
  public:
    DebugRun(ScoreWindow &win, ScoreEngine &engine, mPlayer &player)
        : win_(win), engine_(engine), player_(player) {}

    // The timer period of a speed row: Normal, Slow, Slower. Rows outside the three (a damaged
    // preferences file) are held to the nearest speed.
    static int setDebugPeriod(int menuValue);

    int whichNote = 0;                      // the row the next step plays
    std::vector<std::u32string> songArray;  // the tokens from the play start on
    int theStart = 0;                       // where the token after the next one begins in the field
    int tempVelocity = 0;                   // the velocity in force, carried from step to step

    // The start of a run, once the song has been parsed: selects the first token, greys its
    // keys and sets the step state. The tokens are taken from the score field as it is now,
    // from the caret on, so they are the tokens that were parsed.
    void begin();

    // One tick. Returns false when the run has ended (the stop sequence or the error recovery
    // ran and the timer is off).
    bool step(PlayHost &host);

    // Ends a run between two steps (the Play button showing Stop, or the space bar).
    void stop();

  private:
    void stopSequence();
    void errorRecovery();
    void greyToken(int token);
    // Plays row whichNote: returns when its time is up or Esc cut it short.
    void soundRow(PlayHost &host, long long stepStart);

    ScoreWindow &win_;
    ScoreEngine &engine_;
    mPlayer &player_;
};
