// Playback's notes sent to note players: the song's own player, and a second player on the same
// synthesizer for the chord members that sound one after another.
#pragma once

#include <functional>
#include <memory>

#include "engine/timeline.h"
#include "platform/noteplayer.h"

namespace sonaro {

class NotePlayerSink : public NoteSink {
  public:
    // Plays on note players of its own, made on the synthesizer given (the program's shared one
    // unless told otherwise) when the first note needs them. Making the sink costs nothing and
    // loads no SoundFont; an instrument chosen before the first note is kept until then.
    explicit NotePlayerSink(std::function<Synth &()> synth = &Synth::shared);
    // Plays the song's voice on a player the caller owns, the other voice on its synthesizer.
    explicit NotePlayerSink(NotePlayer &song);

    void setInstrument(Voice voice, int instrument) override { setInstrument(voice, instrument, {}); }
    void noteOn(Voice voice, int note, int velocity) override { player(voice).PlayNote(note, velocity); }
    // Ends that one note of the voice; its other notes sound on.
    void noteOff(Voice voice, int note) override { noteOff(voice, note, {}); }
    void allNotesOff() override;
    // The synthesizer keeps a song's device from its start to its end, whatever rests it holds.
    void songStarts() override { synth_().beginSong(); }
    void songEnds() override { synth_().endSong(); }
    // A song's event is heard at its time in the song, counted in the synthesizer's frames.
    void sendDue(const TimelineEvent &event, long long songMicros) override;
    void takeBack(long long songMicros) override { synth_().takeBack(std::chrono::microseconds(songMicros)); }

    // The voice's instrument, chosen or still to be applied.
    int instrument(Voice voice) const;

  private:
    struct Slot {
        NotePlayer *player = nullptr;
        std::unique_ptr<NotePlayer> own;
        int instrument = 1;
    };
    Slot &slot(Voice voice) { return voice == Voice::Other ? other_ : song_; }
    NotePlayer &player(Voice voice);
    void setInstrument(Voice voice, int instrument, Synth::Due due);
    void noteOff(Voice voice, int note, Synth::Due due);

    std::function<Synth &()> synth_;
    Slot song_, other_;
};

}  // namespace sonaro
