#include "playback/playhost.h"

#include "platform/playclock.h"

namespace sonaro {

void EscLatch::reset() {
    const KeyboardState &keys = keyboard();
    keyboard_ = &keys;
    presses_ = keys.presses(TrackedKey::Esc);
}

bool EscLatch::pressed() const {
    const KeyboardState &keys = keyboard();
    if (keys.isDown(TrackedKey::Esc)) return true;
    return &keys == keyboard_ && keys.presses(TrackedKey::Esc) != presses_;
}

long long QtPlayHost::nowMicros() {
    return clockMicros();
}

void QtPlayHost::waitUntil(long long deadlineMicros) {
    // The program being asked to quit stops the song at once.
    if (!waitUntilMicros(deadlineMicros)) quitting_ = true;
}

}  // namespace sonaro
