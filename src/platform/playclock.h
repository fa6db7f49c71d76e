// The microsecond clock of playback and the wait for a deadline that keeps the event loop turning.
#pragma once

namespace sonaro {

// Monotonic microseconds.
long long clockMicros();

// Returns once clockMicros() has reached the deadline, handling events meanwhile (without a
// QCoreApplication it simply sleeps). False when another event loop's exit (the application
// quitting) disturbed the wait; the deadline is still awaited.
bool waitUntilMicros(long long deadline);

}  // namespace sonaro
