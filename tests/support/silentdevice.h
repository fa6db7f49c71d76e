// A sound device for tests of the window: playback and the piano's notes reach it and go no
// further, so that no test loads the real synthesizer. A test that wants to hear what reached it
// overrides the notes it cares about. Header only.
#pragma once

#include "engine/timeline.h"

struct SilentDevice : PlayHost, NoteSink {
    NoteSink &notes() override { return *this; }
    long long nowMicros() override { return 0; }
    void waitUntil(long long) override {}
    void resetCancel() override {}
    bool cancelRequested() override { return false; }
    void playEnded() override {}
    void playCancelled(int) override {}
    void setInstrument(Voice, int) override {}
    void noteOn(Voice, int, int) override {}
    void noteOff(Voice, int) override {}
    void allNotesOff() override {}
};
