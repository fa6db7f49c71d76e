// The note player: one channel of a synthesizer, with an instrument and notes started and ended
// by number. Several note players on one synthesizer sound together, each with its own instrument.
#pragma once

#include "platform/synth.h"

namespace sonaro {

class NotePlayer {
  public:
    // Plays on the program's real-time synthesizer unless given another one (offline rendering).
    NotePlayer();
    explicit NotePlayer(Synth &synth);
    // Ends the player's notes and frees its channel.
    ~NotePlayer();
    NotePlayer(const NotePlayer &) = delete;
    NotePlayer &operator=(const NotePlayer &) = delete;

    // General MIDI program 1…128 or drum kit 16385…16391 (Standard, Room, Power, Electronic,
    // TR-808, Jazz, Brush). Another number is kept but leaves the sound as it was.
    // The change is heard at once, or when it is due (Synth::Due).
    int Instrument() const { return instrument_; }
    void setInstrument(int instrument, Synth::Due due = {});

    // Starts a note at a velocity (held to 127); velocity 0 ends it. Notes outside 1…127 are
    // not sent. It is heard at once, or when it is due (Synth::Due).
    void PlayNote(int note, int velocity, Synth::Due due = {});

    // Ends every note this player has started.
    void allNotesOff();

    int channel() const { return channel_; }
    Synth &synth() const { return synth_; }

  private:
    Synth &synth_;
    int channel_;
    int instrument_ = 1;
};

}  // namespace sonaro
