#include "platform/synth.h"

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace sonaro {

namespace {

constexpr int kChannels = 32;
constexpr int kFirstKit = 16385;
// Standard, Room, Power, Electronic, TR-808, Jazz, Brush.
constexpr std::array<int, 7> kKitPrograms = {0, 8, 16, 24, 25, 32, 40};

// FluidSynth reports its errors through a log hook; the last one explains a failed driver or
// SoundFont better than anything we could guess. Its own printing is kept off stderr.
std::mutex logMutex;
std::string lastFluidError;

void fluidLog(int level, const char *message, void *) {
    if (level > FLUID_ERR || !message) return;
    std::lock_guard lock(logMutex);
    lastFluidError = message;
}

void installLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        fluid_set_log_function(FLUID_PANIC, fluidLog, nullptr);
        fluid_set_log_function(FLUID_ERR, fluidLog, nullptr);
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    });
}

std::string takeFluidError() {
    std::lock_guard lock(logMutex);
    std::string e;
    e.swap(lastFluidError);
    return e;
}

std::function<void(const std::string &)> &sharedNotice() {
    static std::function<void(const std::string &)> notice;
    return notice;
}

}  // namespace

std::string findSoundFont(const std::string &dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path preferred = fs::path(dir) / "default-GM.sf2";
    if (fs::is_regular_file(preferred, ec)) return preferred.string();
    std::vector<std::string> found;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path &p = it->path();
        std::string ext = p.extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == ".sf2" && fs::is_regular_file(p, ec)) found.push_back(p.string());
    }
    std::sort(found.begin(), found.end());
    return found.empty() ? std::string() : found.front();
}

Synth::Synth(const SynthOptions &options) : sampleRate_(options.sampleRate) {
    installLog();
    settings_.reset(new_fluid_settings());
    fluid_settings_setnum(settings_.get(), "synth.sample-rate", sampleRate_);
    fluid_settings_setint(settings_.get(), "synth.midi-channels", kChannels);
    fluid_settings_setnum(settings_.get(), "synth.gain", kGain);
    limiterRelease_ = static_cast<float>(1.0 - std::exp(-1.0 / (0.1 * sampleRate_)));
    synth_.reset(new_fluid_synth(settings_.get()));
    channelTaken_.assign(kChannels, false);

    std::string reason;
    soundFontPath_ = findSoundFont(options.soundFontDir);
    if (soundFontPath_.empty()) {
        reason = "No SoundFont (.sf2) was found in " + options.soundFontDir + ".";
    } else {
        soundFont_ = fluid_synth_sfload(synth_.get(), soundFontPath_.c_str(), 1);
        if (soundFont_ < 0) {
            reason = "The SoundFont " + soundFontPath_ + " could not be loaded";
            const std::string why = takeFluidError();
            reason += why.empty() ? "." : ": " + why + ".";
        }
    }

    // Without a SoundFont there is nothing to play, so no device is opened.
    if (!options.drivers.empty() && reason.empty()) {
        // A missing JACK server must not be started behind the user's back.
        setenv("JACK_NO_START_SERVER", "1", 0);
        std::string tried;
        for (const std::string &name : options.drivers) {
            tried += (tried.empty() ? "" : ", ") + name;
            if (fluid_settings_setstr(settings_.get(), "audio.driver", name.c_str()) != FLUID_OK) continue;
            // Through the limiter where the driver lets us in between; else straight out.
            driver_.reset(new_fluid_audio_driver2(settings_.get(), &Synth::processForDevice, this));
            if (!driver_) driver_.reset(new_fluid_audio_driver(settings_.get(), synth_.get()));
            if (driver_) break;
        }
        takeFluidError();
        if (!driver_) reason = "No sound device could be opened (tried " + tried + ").";
    }
    if (!reason.empty()) {
        noSoundReason_ = "There is no sound: " + reason;
        if (options.noSoundNotice)
            options.noSoundNotice(noSoundReason_);
        else if (!options.drivers.empty())
            qWarning("%s", noSoundReason_.c_str());
    }
}

Synth::~Synth() {
    // The driver goes first (member order), so the audio thread stops before the synth is freed.
    driver_.reset();
}

SynthOptions Synth::offline() {
    SynthOptions o;
    o.drivers.clear();
    return o;
}

Synth &Synth::shared() {
    static Synth synth([] {
        SynthOptions o;
        o.noSoundNotice = sharedNotice();
        return o;
    }());
    return synth;
}

void Synth::setSharedNoSoundNotice(std::function<void(const std::string &)> notice) {
    sharedNotice() = std::move(notice);
}

int Synth::acquireChannel() {
    for (int c = 0; c < kChannels; ++c) {
        if (!channelTaken_[c]) {
            channelTaken_[c] = true;
            selectInstrument(c, 1);
            return c;
        }
    }
    return -1;
}

void Synth::releaseChannel(int channel) {
    if (channel < 0 || channel >= kChannels) return;
    channelNotesOff(channel);
    channelTaken_[channel] = false;
}

bool Synth::selectInstrument(int channel, int instrument) {
    if (channel < 0 || channel >= kChannels) return false;
    int bank = 0;
    int program = 0;
    int type = CHANNEL_TYPE_MELODIC;
    if (instrument >= 1 && instrument <= 128) {
        program = instrument - 1;
    } else if (instrument >= kFirstKit && instrument < kFirstKit + static_cast<int>(kKitPrograms.size())) {
        bank = 128;
        program = kKitPrograms[instrument - kFirstKit];
        type = CHANNEL_TYPE_DRUM;
    } else {
        return false;
    }
    fluid_synth_set_channel_type(synth_.get(), channel, type);
    if (soundFont_ >= 0) fluid_synth_program_select(synth_.get(), channel, soundFont_, bank, program);
    return true;
}

void Synth::noteOn(int channel, int note, int velocity) {
    if (channel < 0 || channel >= kChannels || note < 1 || note > 127) return;
    velocity = std::clamp(velocity, 0, 127);
    if (velocity == 0)
        fluid_synth_noteoff(synth_.get(), channel, note);
    else
        fluid_synth_noteon(synth_.get(), channel, note, velocity);
}

void Synth::noteOff(int channel, int note) {
    if (channel < 0 || channel >= kChannels || note < 1 || note > 127) return;
    fluid_synth_noteoff(synth_.get(), channel, note);
}

void Synth::channelNotesOff(int channel) {
    if (channel < 0 || channel >= kChannels) return;
    fluid_synth_all_notes_off(synth_.get(), channel);
}

void Synth::allNotesOff() {
    fluid_synth_all_notes_off(synth_.get(), -1);
}

void Synth::render(float *left, float *right, int frames) {
    fluid_synth_write_float(synth_.get(), frames, left, 0, 1, right, 0, 1);
    limit(left, right, frames);
}

int Synth::processForDevice(void *self, int len, int nfx, float *fx[], int nout, float *out[]) {
    auto *synth = static_cast<Synth *>(self);
    int result;
    if (nfx == 0 && nout >= 2) {
        // Reverb and chorus go into the same two buffers as the dry sound.
        float *mix[4] = {out[0], out[1], out[0], out[1]};
        result = fluid_synth_process(synth->synth_.get(), len, 4, mix, nout, out);
    } else {
        result = fluid_synth_process(synth->synth_.get(), len, nfx, fx, nout, out);
    }
    for (int i = 0; i + 1 < nout; i += 2) synth->limit(out[i], out[i + 1], len);
    return result;
}

void Synth::limit(float *left, float *right, int frames) {
    float g = limiterGain_;
    for (int i = 0; i < frames; ++i) {
        const float peak = std::max(std::fabs(left[i]), std::fabs(right[i]));
        g += (1.0f - g) * limiterRelease_;
        if (peak * g > kCeiling) g = kCeiling / peak;
        left[i] *= g;
        right[i] *= g;
    }
    limiterGain_ = g;
}

}  // namespace sonaro
