#include "platform/audiooutput.h"

#include "platform/fluidlib.h"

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

    bool open(const std::string &driver, double sampleRate) {
        const fluid::Api *f = fluid::api();
        if (!f) return false;
        settings_ = f->new_fluid_settings();
        if (!settings_) return false;
        f->fluid_settings_setnum(settings_, "synth.sample-rate", sampleRate);
        if (f->fluid_settings_setstr(settings_, "audio.driver", driver.c_str()) != FLUID_OK) return false;
        heartbeat_.beat();
        driver_ = f->new_fluid_audio_driver2(settings_, &FluidStream::process, this);
        return driver_ != nullptr;
    }

    bool alive() const override { return heartbeat_.alive(); }

  private:
    static int process(void *self, int len, int nfx, float *fx[], int nout, float *out[]) {
        auto *stream = static_cast<FluidStream *>(self);
        stream->heartbeat_.beat();
        return stream->render_(len, nfx, fx, nout, out);
    }

    AudioRender render_;
    Heartbeat heartbeat_;
    fluid_settings_t *settings_ = nullptr;
    fluid_audio_driver_t *driver_ = nullptr;
};

class FluidOutput : public AudioOutput {
  public:
    std::unique_ptr<AudioStream> open(const std::string &driver, double sampleRate,
                                      AudioRender render) override {
        auto stream = std::make_unique<FluidStream>(std::move(render));
        if (!stream->open(driver, sampleRate)) return nullptr;
        return stream;
    }
};

}  // namespace

std::shared_ptr<AudioOutput> fluidAudioOutput() {
    static const std::shared_ptr<AudioOutput> output = std::make_shared<FluidOutput>();
    return output;
}

}  // namespace sonaro
