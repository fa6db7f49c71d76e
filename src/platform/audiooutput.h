// The sound device behind the real-time synthesizer. It sits behind an interface so that a device
// that goes away and comes back can be tried without a sound server.
#pragma once

#include <fluidsynth.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace sonaro {

using AudioClock = std::chrono::steady_clock;

// Fills `nout` buffers of `frames` samples (left, right, ...) on the device's own thread; `fx`
// are the effects buffers as FluidSynth hands them (none when they go into `out`). `asked` is
// when the device asked for the block.
using AudioRender = std::function<int(AudioClock::time_point asked, int frames, int nfx, float *fx[],
                                      int nout, float *out[])>;

// One open stream to a sound device.
class AudioStream {
  public:
    virtual ~AudioStream() = default;
    // False once the device has stopped asking for sound: its server went away or its driver gave
    // up. A dead stream is never asked again; another one is opened.
    virtual bool alive() const = 0;
};

// What a stream is opened for. A piano key must be heard at once, so its device holds little. A
// song's notes are placed by the time they are due and may be heard a little later, all alike, so
// its device holds enough to play on while busy programs keep the processor from it.
enum class OutputUse { Keys, Song };

// Opens streams through a driver by name.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // Null when the driver cannot open a device now.
    virtual std::unique_ptr<AudioStream> open(const std::string &driver, double sampleRate, OutputUse use,
                                              AudioRender render) = 0;
};

// FluidSynth's own drivers (pulseaudio, alsa, sdl2, jack, ...).
std::shared_ptr<AudioOutput> fluidAudioOutput();

// How much sound a device holds ahead of the synthesizer. FluidSynth's own default (64 frames,
// 1.5 ms with PulseAudio) runs dry as soon as other programs keep the processor busy, and each time
// it does the stream plays a stretch of silence: a click. A piano key must sound at once: it waits
// for the block being made, then for what the device holds. FluidSynth's PulseAudio driver holds
// one block, so the block is both, and a key waited up to 46 ms on 23 ms blocks (smaller ones ran
// dry: 12 ms blocks in about one key in 7 beside two busy programs, 6 ms in one in 4). Keys get
// 23 ms in blocks of 6 ms instead: ALSA's periods, and on PulseAudio a stream of our own
// (pulsestream.h). A song gets 93 ms, which held in every take: its notes are placed in their
// blocks by the frames rendered since the song began, so the longer block does not move them.
struct Buffering {
    int periodFrames;  // the block the synthesizer renders at a time
    int periods;       // ALSA's periods (FluidSynth's other drivers take no such setting)
    int heldFrames;    // all the device holds: ALSA's periods and our own stream's; one block elsewhere
};
Buffering bufferingFor(const std::string &driver, OutputUse use);

// Keys on PulseAudio play on a stream of our own, filled in small blocks, rather than through
// FluidSynth's driver.
bool ownPulseStream(const std::string &driver, OutputUse use);

// Sets a driver's settings for a stream: the sample rate and the buffering above. False when
// FluidSynth does not take the driver's name.
bool setOutputSettings(fluid_settings_t *settings, const std::string &driver, double sampleRate,
                       OutputUse use);

// Sets, once at start and before any thread runs, the environment the sound libraries read when
// a device is opened: JACK never starts a server of its own behind the user's back, and PulseAudio
// hears that the stream is music (FluidSynth would otherwise set that on the thread that opens the
// device, while other threads may read the environment).
void setSoundEnvironment();

// Tells a running stream from a dead one. FluidSynth has no word for a driver that died: its
// thread simply ends (PulseAudio: a write that failed when the server went away) or hangs in a
// write that never returns (a server that stopped answering). Either way the render callback is
// no longer called, and the audio thread calls it at every block, tens of times a second, while all
// is well, even in silence.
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
