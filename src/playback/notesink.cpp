/*
 * Sends playback's notes to two slots, one for the song's voice and one for the Other voice, each
 * holding a NotePlayer that is either borrowed from the caller or made on first use on the
 * synthesizer the stored callback returns. An instrument set on a slot with no player is kept in
 * the slot and applied once a player exists. The immediate calls pass an empty due time; sendDue
 * turns a song time in microseconds into one.
 */
#include "playback/notesink.h"

namespace sonaro {

NotePlayerSink::NotePlayerSink(std::function<Synth &()> synth) : synth_(std::move(synth)) {}

NotePlayerSink::NotePlayerSink(NotePlayer &song) : synth_([&song]() -> Synth & { return song.synth(); }) {
    song_.player = &song;
    song_.instrument = song.Instrument();
}

// Makes the slot's own player only when a note first needs it, so a sink that never sounds never
// calls synth_. The stored instrument, 1 unless set, is applied at creation.
NotePlayer &NotePlayerSink::player(Voice voice) {
    Slot &s = slot(voice);
    if (!s.player) {
        s.own = std::make_unique<NotePlayer>(synth_());
        s.player = s.own.get();
        s.player->setInstrument(s.instrument);
    }
    return *s.player;
}

void NotePlayerSink::setInstrument(Voice voice, int instrument, Synth::Due due) {
    Slot &s = slot(voice);
    s.instrument = instrument;
    if (s.player) s.player->setInstrument(instrument, due);
}

void NotePlayerSink::noteOff(Voice voice, int note, Synth::Due due) {
    // A voice that never sounded has nothing to end.
    if (Slot &s = slot(voice); s.player) s.player->PlayNote(note, 0, due);
}

void NotePlayerSink::sendDue(const TimelineEvent &event, long long songMicros) {
    const Synth::Due due = std::chrono::microseconds(songMicros);
    switch (event.kind) {
        case TimelineEvent::Kind::Instrument:
            setInstrument(event.voice, event.value, due);
            break;
        case TimelineEvent::Kind::NoteOn:
            player(event.voice).PlayNote(event.value, event.velocity, due);
            break;
        case TimelineEvent::Kind::NoteOff:
            noteOff(event.voice, event.value, due);
            break;
    }
}

void NotePlayerSink::allNotesOff() {
    for (Slot *s : {&song_, &other_})
        if (s->player) s->player->allNotesOff();
}

// A live player's instrument wins; without a player, the value kept for the player still to come
// is returned.
int NotePlayerSink::instrument(Voice voice) const {
    const Slot &s = voice == Voice::Other ? other_ : song_;
    return s.player ? s.player->Instrument() : s.instrument;
}

}  // namespace sonaro
