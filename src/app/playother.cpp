// One note on a note player of its own, held for its duration while the program keeps running.
#include <algorithm>

#include "app/tidbits.h"
#include "platform/noteplayer.h"
#include "platform/playclock.h"

namespace tidbits {

void playOther(int note, int instrument, int velocity, long long duration) {
    // The duration counts from the call, so making the player is part of it.
    const long long start = sonaro::clockMicros();
    sonaro::NotePlayer player;
    player.setInstrument(instrument);
    if (note != 0) player.PlayNote(note, velocity);
    sonaro::waitUntilMicros(start + std::max(0LL, duration));
    if (note != 0) player.PlayNote(note, 0);
}

}  // namespace tidbits
