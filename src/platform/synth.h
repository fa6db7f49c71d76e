// One FluidSynth synthesizer with a General MIDI SoundFont, shared by the note players that play
// on its channels. It either plays through an audio device or, with no driver asked for, only
// renders on request (offline). Without a SoundFont or a device it stays silent and says why once.
#pragma once

#include <fluidsynth.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sonaro {

struct SynthOptions {
    // Where the SoundFont is looked for: default-GM.sf2 first, then any other .sf2 file there.
    std::string soundFontDir = "/usr/share/sounds/sf2";
    // Audio drivers tried in turn; none means offline rendering only.
    std::vector<std::string> drivers = {"pulseaudio", "alsa", "sdl2", "jack"};
    double sampleRate = 44100;
    // Told once, when the synthesizer is made, why it cannot be heard. Empty: a warning on stderr.
    std::function<void(const std::string &)> noSoundNotice;
};

class Synth {
  public:
    explicit Synth(const SynthOptions &options = {});
    ~Synth();
    Synth(const Synth &) = delete;
    Synth &operator=(const Synth &) = delete;

    // Options for rendering to memory: the same SoundFont search, no audio device.
    static SynthOptions offline();

    // The program's real-time synthesizer, made on first use and kept to the end.
    static Synth &shared();
    // Where the shared synthesizer tells why there is no sound (set before its first use).
    static void setSharedNoSoundNotice(std::function<void(const std::string &)> notice);

    bool hasSoundFont() const { return soundFont_ >= 0; }
    bool hasDevice() const { return driver_ != nullptr; }
    const std::string &soundFontPath() const { return soundFontPath_; }
    // Why nothing can be heard (no SoundFont, or no device could be opened); empty otherwise.
    const std::string &noSoundReason() const { return noSoundReason_; }
    double sampleRate() const { return sampleRate_; }
    fluid_synth_t *handle() const { return synth_.get(); }

    // Channels are handed out one per note player; -1 when every channel is taken.
    int acquireChannel();
    void releaseChannel(int channel);

    // General MIDI program 1…128 on a melodic channel, or drum kit 16385…16391 on a drum channel.
    // False for any other number (the channel keeps its sound).
    bool selectInstrument(int channel, int instrument);
    void noteOn(int channel, int note, int velocity);
    void noteOff(int channel, int note);
    void channelNotesOff(int channel);
    void allNotesOff();

    // Renders frames into two float buffers (offline use; a device renders by itself). What comes
    // out is what a device would play: the same gain, the same limiter.
    void render(float *left, float *right, int frames);

    // The output level: FluidSynth's own default leaves a single note some 30 dB under full scale.
    static constexpr double kGain = 1.6;
    // The limiter keeps every sample within this, so that many loud notes together never clip.
    static constexpr float kCeiling = 0.97f;

  private:
    // Holds the peaks of a block of stereo frames under kCeiling: the gain drops at once where a
    // sample would pass it and comes back smoothly over a tenth of a second.
    void limit(float *left, float *right, int frames);
    static int processForDevice(void *self, int len, int nfx, float *fx[], int nout, float *out[]);

    struct SettingsDeleter {
        void operator()(fluid_settings_t *s) const { delete_fluid_settings(s); }
    };
    struct SynthDeleter {
        void operator()(fluid_synth_t *s) const { delete_fluid_synth(s); }
    };
    struct DriverDeleter {
        void operator()(fluid_audio_driver_t *d) const { delete_fluid_audio_driver(d); }
    };

    // Declared in this order so that the driver stops before the synth and the settings go.
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings_;
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth_;
    std::unique_ptr<fluid_audio_driver_t, DriverDeleter> driver_;
    int soundFont_ = -1;
    std::string soundFontPath_;
    std::string noSoundReason_;
    double sampleRate_ = 44100;
    std::vector<bool> channelTaken_;
    float limiterGain_ = 1.0f;
    float limiterRelease_ = 0.0f;  // share of the way back to full gain per frame
};

// The SoundFont a synthesizer would load from the folder: default-GM.sf2, else the first other
// .sf2 file by name; empty when there is none.
std::string findSoundFont(const std::string &dir);

}  // namespace sonaro
