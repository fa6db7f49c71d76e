#include "platform/noteplayer.h"

namespace sonaro {

NotePlayer::NotePlayer() : NotePlayer(Synth::shared()) {}

NotePlayer::NotePlayer(Synth &synth) : synth_(synth), channel_(synth.acquireChannel()) {}

NotePlayer::~NotePlayer() {
    synth_.releaseChannel(channel_);
}

void NotePlayer::setInstrument(int instrument) {
    instrument_ = instrument;
    synth_.selectInstrument(channel_, instrument);
}

void NotePlayer::PlayNote(int note, int velocity) {
    if (velocity <= 0)
        synth_.noteOff(channel_, note);
    else
        synth_.noteOn(channel_, note, velocity);
}

void NotePlayer::allNotesOff() {
    synth_.channelNotesOff(channel_);
}

}  // namespace sonaro
