// Playback's notes sent to note players: the song's own player, and a second player on the same
// synthesizer for the chord members that sound one after another.
#pragma once

#include "engine/timeline.h"
#include "platform/noteplayer.h"

namespace sonaro {

class NotePlayerSink : public NoteSink {
  public:
    explicit NotePlayerSink(NotePlayer &song) : song_(song), other_(song.synth()) {}

    void setInstrument(Voice voice, int instrument) override { player(voice).setInstrument(instrument); }
    void noteOn(Voice voice, int note, int velocity) override { player(voice).PlayNote(note, velocity); }
    void noteOff(Voice voice, int note) override { player(voice).PlayNote(note, 0); }
    void allNotesOff() override {
        song_.allNotesOff();
        other_.allNotesOff();
    }

  private:
    NotePlayer &player(Voice voice) { return voice == Voice::Other ? other_ : song_; }
    NotePlayer &song_;
    NotePlayer other_;
};

}  // namespace sonaro
