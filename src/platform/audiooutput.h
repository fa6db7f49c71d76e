// The sound device behind the real-time synthesizer. It sits behind an interface so that a device
// that goes away and comes back can be tried without a sound server.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace sonaro {

// Fills `nout` buffers of `frames` samples (left, right, ...) on the device's own thread; `fx`
// are the effects buffers as FluidSynth hands them (none when they go into `out`).
using AudioRender = std::function<int(int frames, int nfx, float *fx[], int nout, float *out[])>;

// One open stream to a sound device.
class AudioStream {
  public:
    virtual ~AudioStream() = default;
    // False once the device has stopped asking for sound: its server went away or its driver gave
    // up. A dead stream is never asked again; another one is opened.
    virtual bool alive() const = 0;
};

// Opens streams through a driver by name.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // Null when the driver cannot open a device now.
    virtual std::unique_ptr<AudioStream> open(const std::string &driver, double sampleRate,
                                              AudioRender render) = 0;
};

// FluidSynth's own drivers (pulseaudio, alsa, sdl2, jack, ...).
std::shared_ptr<AudioOutput> fluidAudioOutput();

// Tells a running stream from a dead one. FluidSynth has no word for a driver that died: its
// thread simply ends (PulseAudio: a write that failed when the server went away) or hangs in a
// write that never returns (a server that stopped answering). Either way the render callback is
// no longer called, and the audio thread calls it every few milliseconds while all is well, even
// in silence.
class Heartbeat {
  public:
    using Clock = std::chrono::steady_clock;
    // Longer than any driver's buffer and any scheduling hiccup.
    static constexpr std::chrono::milliseconds kStall{1500};

    explicit Heartbeat(Clock::time_point now = Clock::now()) { beat(now); }
    // From the audio thread, at each block.
    void beat(Clock::time_point now = Clock::now()) {
        last_.store(now.time_since_epoch().count(), std::memory_order_relaxed);
    }
    bool alive(Clock::time_point now = Clock::now()) const {
        const Clock::time_point last{Clock::duration(last_.load(std::memory_order_relaxed))};
        return now - last < kStall;
    }

  private:
    std::atomic<Clock::rep> last_{0};
};

}  // namespace sonaro
