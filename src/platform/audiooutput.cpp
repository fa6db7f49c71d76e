#include "platform/audiooutput.h"

#include <algorithm>
#include <cstdlib>

#include "platform/fluidlib.h"
#include "platform/pulsestream.h"

namespace sonaro {

namespace {

class FluidStream : public AudioStream {
  public:
    explicit FluidStream(AudioRender render) : render_(std::move(render)) {}
    ~FluidStream() override {
        // The driver's thread stops before the settings it reads go.
        if (driver_) fluid::api()->delete_fluid_audio_driver(driver_);
        if (settings_) fluid::api()->delete_fluid_settings(settings_);
    }
    FluidStream(const FluidStream &) = delete;
    FluidStream &operator=(const FluidStream &) = delete;

    bool open(const std::string &driver, double sampleRate, OutputUse use) {
        const fluid::Api *f = fluid::api();
        if (!f) return false;
        settings_ = f->new_fluid_settings();
        if (!settings_) return false;
        if (!setOutputSettings(settings_, driver, sampleRate, use)) return false;
        heartbeat_.beat();
        driver_ = f->new_fluid_audio_driver2(settings_, &FluidStream::process, this);
        return driver_ != nullptr;
    }

    bool alive() const override { return heartbeat_.alive(); }

  private:
    static int process(void *self, int len, int nfx, float *fx[], int nout, float *out[]) {
        auto *stream = static_cast<FluidStream *>(self);
        const AudioClock::time_point now = AudioClock::now();
        stream->heartbeat_.beat(now);
        return stream->render_(now, len, nfx, fx, nout, out);
    }

    AudioRender render_;
    Heartbeat heartbeat_;
    fluid_settings_t *settings_ = nullptr;
    fluid_audio_driver_t *driver_ = nullptr;
};

class FluidOutput : public AudioOutput {
  public:
    std::unique_ptr<AudioStream> open(const std::string &driver, double sampleRate, OutputUse use,
                                      AudioRender render) override {
        if (ownPulseStream(driver, use))
            return openPulseStream(sampleRate, bufferingFor(driver, use), std::move(render));
        auto stream = std::make_unique<FluidStream>(std::move(render));
        if (!stream->open(driver, sampleRate, use)) return nullptr;
        return stream;
    }
};

}  // namespace

bool ownPulseStream(const std::string &driver, OutputUse use) {
    return driver == "pulseaudio" && use == OutputUse::Keys;
}

Buffering bufferingFor(const std::string &driver, OutputUse use) {
    // At 44.1 kHz: ALSA's buffer is its periods together, four of 256 frames (23 ms) for keys, in
    // blocks of 5.8 ms, four of 1024 for a song; our own PulseAudio stream for keys holds the same
    // four. FluidSynth's PulseAudio driver is asked to hold one period, and SDL2 holds one, a power
    // of two: 1024 frames (23 ms) for keys, 4096 (93 ms) for a song.
    if (driver == "alsa" || ownPulseStream(driver, use)) {
        const int period = use == OutputUse::Song ? 1024 : 256;
        return {period, 4, 4 * period};
    }
    const int period = use == OutputUse::Song ? 4096 : 1024;
    return {period, 2, period};
}

bool setOutputSettings(fluid_settings_t *settings, const std::string &driver, double sampleRate,
                       OutputUse use) {
    const fluid::Api *f = fluid::api();
    if (!f) return false;
    const Buffering b = bufferingFor(driver, use);
    f->fluid_settings_setnum(settings, "synth.sample-rate", sampleRate);
    f->fluid_settings_setint(settings, "audio.period-size", b.periodFrames);
    f->fluid_settings_setint(settings, "audio.periods", b.periods);
    // The role comes from the environment (setSoundEnvironment): FluidSynth would set it there
    // itself, on the thread that opens the device, for any other value.
    f->fluid_settings_setstr(settings, "audio.pulseaudio.media-role", "");
    return f->fluid_settings_setstr(settings, "audio.driver", driver.c_str()) == FLUID_OK;
}

void setSoundEnvironment() {
    setenv("JACK_NO_START_SERVER", "1", 0);
    setenv("PULSE_PROP_media.role", "music", 0);
}

std::shared_ptr<AudioOutput> fluidAudioOutput() {
    static const std::shared_ptr<AudioOutput> output = std::make_shared<FluidOutput>();
    return output;
}

}  // namespace sonaro
