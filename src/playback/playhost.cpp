#include "playback/playhost.h"

#include "platform/playclock.h"

namespace sonaro {

void EscLatch::reset() {
    const KeyboardState &keys = keyboard();
    keyboard_ = &keys;
    presses_ = keys.presses(TrackedKey::Esc);
    forced_ = false;
}

bool EscLatch::pressed() const {
    const KeyboardState &keys = keyboard();
    if (forced_ || keys.isDown(TrackedKey::Esc)) return true;
    return &keys == keyboard_ && keys.presses(TrackedKey::Esc) != presses_;
}

long long QtPlayHost::nowMicros() {
    return clockMicros();
}

void QtPlayHost::waitUntil(long long deadlineMicros) {
    // The program being asked to quit stops the song at the end of the row, like Esc.
    if (!waitUntilMicros(deadlineMicros)) esc_.press();
}

}  // namespace sonaro
