// The microsecond clock of playback and the wait for a deadline that keeps the event loop turning.
#pragma once

namespace sonaro {

// Monotonic microseconds.
long long clockMicros();

// Returns once clockMicros() has reached the deadline. Events are handled meanwhile; only the last
// millisecond or so is slept without them, for precision. False when the wait was cut short by
// another event loop's exit (the application quitting); the deadline is still awaited.
bool waitUntilMicros(long long deadline);

}  // namespace sonaro
