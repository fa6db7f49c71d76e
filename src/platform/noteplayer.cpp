/*
 * Forwards each request to the synthesizer on the channel taken at construction; the destructor
 * gives that channel back.
 */
#include "platform/noteplayer.h"

namespace sonaro {

NotePlayer::NotePlayer() : NotePlayer(Synth::shared()) {}

NotePlayer::NotePlayer(Synth &synth) : synth_(synth), channel_(synth.acquireChannel()) {}

NotePlayer::~NotePlayer() {
    synth_.releaseChannel(channel_);
}

void NotePlayer::setInstrument(int instrument, Synth::Due due) {
    instrument_ = instrument;
    synth_.selectInstrument(channel_, instrument, due);
}

void NotePlayer::PlayNote(int note, int velocity, Synth::Due due) {
    // A velocity of 0 or below sends a note-off.
    if (velocity <= 0)
        synth_.noteOff(channel_, note, due);
    else
        synth_.noteOn(channel_, note, velocity, due);
}

void NotePlayer::allNotesOff() {
    synth_.channelNotesOff(channel_);
}

}  // namespace sonaro
