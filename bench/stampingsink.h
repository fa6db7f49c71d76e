// A note sink between a song and the real synthesizer that stamps each note-on as it is sent, for
// the benchmarks that time what a listener hears against when the note was given.
#pragma once

#include <vector>

#include "engine/timeline.h"
#include "platform/playclock.h"

class StampingSink : public NoteSink {
  public:
    explicit StampingSink(NoteSink &next) : next_(next) {}
    std::vector<long long> onsets;  // clockMicros() of each note-on
    std::vector<long long> due;     // where the song puts each of its note-ons (a key has none)
    void setInstrument(Voice v, int instrument) override { next_.setInstrument(v, instrument); }
    void noteOn(Voice v, int note, int velocity) override {
        onsets.push_back(sonaro::clockMicros());
        next_.noteOn(v, note, velocity);
    }
    void noteOff(Voice v, int note) override { next_.noteOff(v, note); }
    void allNotesOff() override { next_.allNotesOff(); }
    void songStarts() override { next_.songStarts(); }
    void songEnds() override { next_.songEnds(); }
    void sendDue(const TimelineEvent &e, long long dueMicros) override {
        if (e.kind == TimelineEvent::Kind::NoteOn) {
            onsets.push_back(sonaro::clockMicros());
            due.push_back(dueMicros);
        }
        next_.sendDue(e, dueMicros);
    }

  private:
    NoteSink &next_;
};
