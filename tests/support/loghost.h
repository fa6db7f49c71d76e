// Playback surroundings whose clock jumps to each deadline at once, writing down every note and
// instrument sent and when: a song "played" this way in no time gives the log it would sound.
// Header only, engine only, so the engine's tests and benchmarks share it.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/timeline.h"

struct LogHost : PlayHost, NoteSink {
    long long now = 0;
    std::vector<TimelineEvent> log;
    NoteSink &notes() override { return *this; }
    long long nowMicros() override { return now; }
    void waitUntil(long long d) override { now = std::max(now, d); }
    void resetCancel() override {}
    bool cancelRequested() override { return false; }
    void playEnded() override {}
    void playCancelled(int) override {}
    void setInstrument(Voice v, int i) override { log.push_back({now, TimelineEvent::Kind::Instrument, v, i, 0}); }
    void noteOn(Voice v, int n, int vel) override { log.push_back({now, TimelineEvent::Kind::NoteOn, v, n, vel}); }
    void noteOff(Voice v, int n) override { log.push_back({now, TimelineEvent::Kind::NoteOff, v, n, 0}); }
    void allNotesOff() override {}
};
