#include "platform/synth.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/fluidlib.h"
#include "platform/texts.h"

namespace sonaro {

namespace {

constexpr int kChannels = 32;
constexpr int kFirstKit = 16385;
// Standard, Room, Power, Electronic, TR-808, Jazz, Brush.
constexpr std::array<int, 7> kKitPrograms = {0, 8, 16, 24, 25, 32, 40};

// The library's functions; called only once a synthesizer has found the library.
const fluid::Api &fl() {
    return *fluid::api();
}

// FluidSynth reports its errors through a log hook; the last one explains a failed driver or
// SoundFont better than anything we could guess. Its own printing is kept off stderr. Kept to the
// very end, never destroyed: a thread opening a device may still report while the statics go.
struct FluidLog {
    std::mutex mutex;
    std::string last;
};
FluidLog &fluidLogState() {
    static FluidLog *log = new FluidLog;
    return *log;
}

void fluidLog(int level, const char *message, void *) {
    if (level > FLUID_ERR || !message) return;
    FluidLog &log = fluidLogState();
    std::lock_guard lock(log.mutex);
    log.last = message;
}

void installLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        fl().fluid_set_log_function(FLUID_PANIC, fluidLog, nullptr);
        fl().fluid_set_log_function(FLUID_ERR, fluidLog, nullptr);
        fl().fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fl().fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fl().fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    });
}

std::string takeFluidError() {
    FluidLog &log = fluidLogState();
    std::lock_guard lock(log.mutex);
    std::string e;
    e.swap(log.last);
    return e;
}

std::function<void(const NoSound &)> &sharedNotice() {
    static std::function<void(const NoSound &)> notice;
    return notice;
}

}  // namespace

NoSound::NoSound(std::string english) : reason(std::move(english)) {
    shown = QString::fromStdString(reason);
    // A missing SoundFont is not mended by starting a sound server.
    device = !shown.contains(QLatin1String("SoundFont"));
}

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

void Synth::SettingsDeleter::operator()(fluid_settings_t *s) const {
    fl().delete_fluid_settings(s);
}
void Synth::SynthDeleter::operator()(fluid_synth_t *s) const {
    fl().delete_fluid_synth(s);
}

Synth::Loaded Synth::load(const SynthOptions &options) {
    Loaded l;
    if (!fluid::api(&l.libraryFailure)) return l;
    l.library = true;
    installLog();
    l.settings.reset(fl().new_fluid_settings());
    if (!l.settings) return l;
    fl().fluid_settings_setnum(l.settings.get(), "synth.sample-rate", options.sampleRate);
    fl().fluid_settings_setint(l.settings.get(), "synth.midi-channels", kChannels);
    fl().fluid_settings_setnum(l.settings.get(), "synth.gain", kGain);
    l.synth.reset(fl().new_fluid_synth(l.settings.get()));
    if (!l.synth) {
        l.synthWhy = takeFluidError();
        return l;
    }
    l.soundFontPath = findSoundFont(options.soundFontDir);
    if (!l.soundFontPath.empty()) {
        l.soundFont = fl().fluid_synth_sfload(l.synth.get(), l.soundFontPath.c_str(), 1);
        if (l.soundFont < 0) l.soundFontWhy = takeFluidError();
    }
    return l;
}

Synth::Synth(const SynthOptions &options) : Synth(options, load(options)) {}

Synth::Synth(const SynthOptions &options, Loaded loaded)
    : idleStop_(options.idleStopMs),
      giveUpOpen_(options.giveUpOpenMs),
      lastSound_(Clock::now()),
      sampleRate_(options.sampleRate) {
    limiterRelease_ = static_cast<float>(1.0 - std::exp(-1.0 / (0.1 * sampleRate_)));
    channelTaken_.assign(kChannels, false);
    notice_ = options.noSoundNotice;
    drivers_ = options.drivers;
    // Without the library or a synthesizer there is nothing to play on: every call is then a quiet
    // no-op. A sound server would not mend either.
    if (!loaded.library) {
        noSoundReason_ = fluid::english(loaded.libraryFailure);
        tell({noSoundReason_, fluid::shown(loaded.libraryFailure), false});
        return;
    }
    if (!loaded.synth) {
        QString shown;
        const std::string &why = loaded.synthWhy;
        if (!loaded.settings) {
            noSoundReason_ = "There is no sound: FluidSynth could not make its settings.";
            shown = texts::text<"Synth.kNoSettings">(
                QStringLiteral("There is no sound: FluidSynth could not make its settings."));
        } else {
            noSoundReason_ = "There is no sound: FluidSynth could not make a synthesizer" +
                             (why.empty() ? std::string(".") : ": " + why + ".");
            shown =
                why.empty()
                    ? texts::text<"Synth.kNoSynth">(
                          QStringLiteral("There is no sound: FluidSynth could not make a synthesizer."))
                    : texts::text<"Synth.kNoSynthWhy">(
                          QStringLiteral("There is no sound: FluidSynth could not make a synthesizer: %1."))
                          .arg(QString::fromStdString(why));
        }
        tell({noSoundReason_, shown, false});
        return;
    }
    settings_ = std::move(loaded.settings);
    synth_ = std::move(loaded.synth);
    soundFontPath_ = std::move(loaded.soundFontPath);
    soundFont_ = loaded.soundFont;

    // The same reason in the user's language, for the window.
    std::string reason;
    QString shown;
    if (soundFontPath_.empty()) {
        reason = "No SoundFont (.sf2) was found in " + options.soundFontDir + ".";
        shown = texts::text<"Synth.kNoSoundFont">(
                    QStringLiteral("There is no sound: No SoundFont (.sf2) was found in %1."))
                    .arg(QString::fromStdString(options.soundFontDir));
    } else if (soundFont_ < 0) {
        reason = "The SoundFont " + soundFontPath_ + " could not be loaded";
        const std::string &why = loaded.soundFontWhy;
        reason += why.empty() ? "." : ": " + why + ".";
        const QString path = QString::fromStdString(soundFontPath_);
        shown = why.empty()
                    ? texts::text<"Synth.kBadSoundFont">(
                          QStringLiteral("There is no sound: The SoundFont %1 could not be loaded."))
                          .arg(path)
                    : texts::text<"Synth.kBadSoundFontWhy">(
                          QStringLiteral("There is no sound: The SoundFont %1 could not be loaded: %2."))
                          .arg(path, QString::fromStdString(why));
    }

    // Without a SoundFont there is nothing to play, so no device is opened. The first one opens
    // on a thread of its own like every other: the window never waits for a sound server.
    output_ = options.output ? options.output : fluidAudioOutput();
    if (QCoreApplication *app = QCoreApplication::instance();
        app && QThread::currentThread() == app->thread())
        handOver_ = std::make_unique<QObject>();
    if (!drivers_.empty() && reason.empty()) {
        startOpening(OutputUse::Keys);
        if (options.watchMs > 0) startWatch(options.watchMs);
    }
    if (!reason.empty()) {
        noSoundReason_ = "There is no sound: " + reason;
        tell({noSoundReason_, shown, false});
    }
}

void Synth::tellNoDevice(const std::string &tried) {
    noSoundReason_ = "There is no sound: No sound device could be opened (tried " + tried + ").";
    if (told_) return;
    told_ = true;
    tell({noSoundReason_,
          texts::text<"Synth.kNoDevice">(
              QStringLiteral("There is no sound: No sound device could be opened (tried %1)."))
              .arg(QString::fromStdString(tried)),
          true});
}

Synth::~Synth() {
    if (watch_) delete watch_.data();
    abandonOpening();
    handOver_.reset();
    // A running device stops here, before the synth is freed; a dead one may never return from its
    // last write, so it is let go instead.
    if (stream_ && stream_->alive()) {
        gate_->shut();
        stream_.reset();
    }
    letGo();
}

void Synth::startOpening(OutputUse use) {
    auto opening = std::make_shared<Opening>();
    opening->use = use;
    std::thread([opening, synth = this, output = output_, drivers = drivers_, rate = sampleRate_,
                 handOver = handOver_.get()] {
        const std::shared_ptr<Gate> gate = opening->gate;
        // Through the limiter while the gate is open; silence before and after.
        auto render = [synth, gate](Clock::time_point, int len, int nfx, float *fx[], int nout, float *out[]) {
            std::lock_guard lock(gate->mutex);
            if (gate->open) return synth->processForDevice(len, nfx, fx, nout, out);
            for (int i = 0; i < nout; ++i) std::fill(out[i], out[i] + len, 0.0f);
            return static_cast<int>(FLUID_OK);
        };
        std::unique_ptr<AudioStream> stream;
        std::string driver;
        for (const std::string &name : drivers) {
            {
                std::lock_guard lock(opening->mutex);
                if (opening->abandoned) break;
                opening->tried += (opening->tried.empty() ? "" : ", ") + name;
            }
            stream = output->open(name, rate, opening->use, render);
            takeFluidError();
            if (stream) {
                driver = name;
                break;
            }
        }
        std::lock_guard lock(opening->mutex);
        opening->finished = true;
        // A device nobody waits for any more is closed here (its gate is shut: it played silence).
        if (opening->abandoned) return;
        opening->stream = std::move(stream);
        opening->driver = std::move(driver);
        // Taken on the window's thread as soon as it can be. Told under the lock: a synthesizer
        // that goes abandons this first, and its hand-over object goes only after that.
        if (handOver)
            QMetaObject::invokeMethod(
                handOver,
                [synth, opening] {
                    if (opening == synth->opening_) synth->takeOpened();
                },
                Qt::QueuedConnection);
    }).detach();
    opening_ = std::move(opening);
}

void Synth::takeOpened() {
    if (!opening_) return;
    std::shared_ptr<Opening> opening;
    {
        std::lock_guard lock(opening_->mutex);
        if (!opening_->finished) return;
        opening = std::move(opening_);
    }
    if (!opening->stream) {
        opening->gate->shut();
        dropWaitingCommands();
        silence();
        tellNoDevice(opening->tried);
        return;
    }
    stream_ = std::move(opening->stream);
    gate_ = opening->gate;
    driverName_ = opening->driver;
    use_ = opening->use;
    serverSeen_ = true;
    stallSeen_ = false;
    told_ = false;
    noSoundReason_.clear();
}

void Synth::abandonOpening() {
    if (!opening_) return;
    {
        std::lock_guard lock(opening_->mutex);
        opening_->abandoned = true;
        if (opening_->stream)
            std::thread([s = std::move(opening_->stream)]() mutable { s.reset(); }).detach();
    }
    opening_->gate->shut();
    opening_.reset();
    dropWaitingCommands();
}

void Synth::letGo() {
    if (!stream_) return;
    gate_->shut();
    // Freed on a thread of its own: a driver whose thread has ended is gone at once, one stuck in
    // a write waits there without holding anything of ours.
    std::thread([stream = std::move(stream_)]() mutable { stream.reset(); }).detach();
    gate_.reset();
    driverName_.clear();
    dropWaitingCommands();
}

void Synth::lose() {
    const std::string driver = driverName_;
    letGo();
    // What it was playing was heard up to where it stopped, and ends there.
    silence();
    noSoundReason_ = "There is no sound: the sound device (" + driver +
                     ") stopped playing. It is opened again at the next Play or key.";
    if (told_) return;
    told_ = true;
    tell({noSoundReason_,
          texts::text<"Synth.kDeviceLost">(QStringLiteral("There is no sound: the sound device (%1) stopped "
                                                          "playing. It is opened again at the next Play or key."))
              .arg(QString::fromStdString(driver)),
          true});
}

void Synth::silence() {
    fl().fluid_synth_all_sounds_off(synth_.get(), -1);
    // The voices fade out over their next frames, and the reverb and the chorus ring on with what
    // they last heard; both are rendered here, unheard, until they are quiet (a second of a tail
    // in a millisecond or two). Bounded, should anything ring on.
    constexpr int kFrames = 256;
    constexpr float kQuiet = 1e-5f;  // -100 dBFS, under a 16-bit sample's least step
    const auto loud = [](float s) { return std::fabs(s) >= kQuiet; };
    std::array<float, kFrames> left, right;
    for (int block = 0; block < 5 * sampleRate_ / kFrames; ++block) {
        render(left.data(), right.data(), kFrames);
        if (std::none_of(left.begin(), left.end(), loud) && std::none_of(right.begin(), right.end(), loud))
            break;
    }
}

void Synth::tell(const NoSound &why) {
    if (notice_)
        notice_(why);
    else if (!drivers_.empty())
        qWarning("%s", why.reason.c_str());
}

void Synth::startWatch(int ms) {
    // The timer belongs to the application, so that it goes with it whichever of the two ends first.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return;
    auto *timer = new QTimer(app);
    timer->setInterval(ms);
    QObject::connect(timer, &QTimer::timeout, timer, [this] { checkOutput(); });
    timer->start();
    watch_ = timer;
}

void Synth::checkOutput(Clock::time_point now) {
    // A driver that never finishes opening (a server that does not answer) holds no later need back;
    // one that has ended is taken.
    if (opening_ && now - opening_->started >= giveUpOpen_) {
        std::string tried;
        bool finished = false;
        {
            std::lock_guard lock(opening_->mutex);
            tried = opening_->tried;
            finished = opening_->finished;
        }
        if (!finished) {
            abandonOpening();
            silence();
            serverSeen_ = true;
            tellNoDevice(tried);
        }
    }
    takeOpened();
    if (!stream_) return;
    if (!stream_->alive()) {
        if (stallSeen_)
            lose();
        else
            stallSeen_ = true;
        return;
    }
    stallSeen_ = false;
    // A note that has ended still sounds while its voice dies away.
    if (fl().fluid_synth_get_active_voice_count(synth_.get()) > 0) {
        lastSound_ = now;
        return;
    }
    // A rest of a song is part of it: its device stays.
    if (songPlaying_) return;
    if (idleStop_.count() > 0 && now - lastSound_ >= idleStop_) {
        // Nothing is told: nothing is missing.
        letGo();
        stoppedForSilence_ = true;
    }
}

void Synth::beginSong() {
    // A song plays on a device of its own, opened now where need be, and the window does not wait
    // for it: the song's first note comes with the first block of a device just opened.
    ensureOutput(OutputUse::Song);
    songPlaying_ = true;
    post({Command::Kind::SongStart});
    lastSound_ = Clock::now();
}

void Synth::endSong() {
    songPlaying_ = false;
    lastSound_ = Clock::now();  // the idle close counts from the song's end
}

void Synth::takeBack(std::chrono::microseconds from) {
    post({Command::Kind::TakeBack, -1, 0, 0, 0, from});
}

bool Synth::ensureOutput(OutputUse use) {
    if (drivers_.empty() || soundFont_ < 0) return false;
    takeOpened();
    if (stream_ && !stream_->alive()) lose();
    lastSound_ = Clock::now();  // a song or a note is about to sound
    if (opening_ && opening_->use != use) {
        // What the device let go for it still sounded is not heard on the next one either.
        abandonOpening();
        silence();
    }
    if (stream_ && use_ == use) return true;
    if (opening_) return false;
    // A device that takes over from one open for the other use goes on with what that one still
    // sounds; one opened where none played starts from silence: what was started meanwhile was
    // never heard, and is not heard late.
    if (stream_)
        letGo();
    else
        fl().fluid_synth_all_sounds_off(synth_.get(), -1);
    startOpening(use);
    stoppedForSilence_ = false;
    return false;
}

SynthOptions Synth::offline() {
    SynthOptions o;
    o.drivers.clear();
    return o;
}

namespace {
// What the shared synthesizer is made with, but its notice (set on the window's thread).
SynthOptions sharedOptions() {
    return {};
}

SynthOptions withSharedNotice(SynthOptions o) {
    o.noSoundNotice = sharedNotice();
    return o;
}

// The shared synthesizer's load on a thread of its own, until the synthesizer takes it.
struct Ahead {
    std::mutex mutex;
    std::thread thread;
    std::optional<Synth::Loaded> loaded;
    bool started = false;  // by loadSharedAhead, or by the synthesizer made without it
    ~Ahead() {
        if (thread.joinable()) thread.join();
    }
};
Ahead &ahead() {
    static Ahead a;
    return a;
}
std::atomic<bool> &sharedMade() {
    static std::atomic<bool> made = false;
    return made;
}
}  // namespace

void Synth::loadSharedAhead(std::function<void()> loaded) {
    Ahead &a = ahead();
    std::lock_guard lock(a.mutex);
    if (a.started) return;
    a.started = true;
    // The thread gets its own copy of what the load reads, without the notice, which the window's
    // thread may change meanwhile.
    a.thread = std::thread([&a, options = sharedOptions(), loaded = std::move(loaded)] {
        Loaded l = load(options);
        {
            std::lock_guard done(a.mutex);
            a.loaded = std::move(l);
        }
        if (loaded) loaded();
    });
}

void Synth::finishLoadingAhead() {
    Ahead &a = ahead();
    std::thread thread;
    {
        std::lock_guard lock(a.mutex);
        thread = std::move(a.thread);
    }
    if (thread.joinable()) thread.join();
}

bool Synth::sharedNeedsLoading() {
    if (sharedMade()) return false;
    Ahead &a = ahead();
    std::lock_guard lock(a.mutex);
    return !a.loaded;
}

Synth &Synth::shared() {
    static Synth synth(withSharedNotice(sharedOptions()), [] {
        // What a load ahead read is taken, once it is done; without one the load is done here.
        finishLoadingAhead();
        std::optional<Loaded> taken;
        {
            Ahead &a = ahead();
            std::lock_guard lock(a.mutex);
            a.started = true;
            taken.swap(a.loaded);
        }
        return taken ? std::move(*taken) : load(sharedOptions());
    }());
    sharedMade() = true;
    return synth;
}

void Synth::setSharedNoSoundNotice(std::function<void(const NoSound &)> notice) {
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

bool Synth::selectInstrument(int channel, int instrument, Due due) {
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
    post({Command::Kind::Program, channel, type, bank, program, due});
    return true;
}

void Synth::noteOn(int channel, int note, int velocity, Due due) {
    if (!synth_ || channel < 0 || channel >= kChannels || note < 1 || note > 127) return;
    velocity = std::clamp(velocity, 0, 127);
    if (velocity == 0) {
        post({Command::Kind::NoteOff, channel, note, 0, 0, due});
        return;
    }
    // A key (keys do not sound while a song plays) is heard on a device for keys, opened now where
    // none is (closed after a silence, lost, or open for a song); the note waits for it. Where no
    // server was ever seen, Play alone tries again (it says why there is no sound).
    if (!due && !songPlaying_ && (stream_ || serverSeen_)) ensureOutput(OutputUse::Keys);
    post({Command::Kind::NoteOn, channel, note, velocity, 0, due});
    lastSound_ = Clock::now();
}

void Synth::noteOff(int channel, int note, Due due) {
    if (!synth_ || channel < 0 || channel >= kChannels || note < 1 || note > 127) return;
    post({Command::Kind::NoteOff, channel, note, 0, 0, due});
}

void Synth::channelNotesOff(int channel) {
    if (!synth_ || channel < 0 || channel >= kChannels) return;
    post({Command::Kind::ChannelOff, channel});
}

void Synth::allNotesOff() {
    if (synth_) post({Command::Kind::AllOff});
}

void Synth::post(const Command &command) {
    if (!synth_) return;
    // Offline it is rendered on request; with no device nor one opening, nobody hears it, but it
    // is played all the same.
    if (drivers_.empty() || (!stream_ && !opening_)) {
        apply(command);
        return;
    }
    std::lock_guard lock(commandsMutex_);
    commands_.push_back(command);
}

void Synth::apply(const Command &c) {
    fluid_synth_t *s = synth_.get();
    switch (c.kind) {
        case Command::Kind::NoteOn:
            fl().fluid_synth_noteon(s, c.channel, c.a, c.b);
            break;
        case Command::Kind::NoteOff:
            fl().fluid_synth_noteoff(s, c.channel, c.a);
            break;
        case Command::Kind::Program:
            fl().fluid_synth_set_channel_type(s, c.channel, c.a);
            if (soundFont_ >= 0) fl().fluid_synth_program_select(s, c.channel, soundFont_, c.b, c.c);
            break;
        case Command::Kind::ChannelOff:
        case Command::Kind::AllOff:
            fl().fluid_synth_all_notes_off(s, c.channel);
            break;
        case Command::Kind::SongStart:
            songZero_.reset();
            break;
        case Command::Kind::TakeBack:
            break;  // taken as the device takes its commands
    }
}

void Synth::dropWaitingCommands() {
    // Called where no gate is open: the device is gone, or never came.
    std::vector<Command> waiting;
    {
        std::lock_guard lock(commandsMutex_);
        waiting.swap(commands_);
    }
    held_.insert(held_.end(), waiting.begin(), waiting.end());
    for (const Command &c : held_)
        if (c.kind != Command::Kind::NoteOn) apply(c);
    held_.clear();
    cut_.reset();
}

void Synth::render(float *left, float *right, int frames) {
    if (!synth_) {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
        return;
    }
    fl().fluid_synth_write_float(synth_.get(), frames, left, 0, 1, right, 0, 1);
    limit(left, right, frames);
}

int Synth::processForDevice(int len, int nfx, float *fx[], int nout, float *out[]) {
    {
        std::lock_guard lock(commandsMutex_);
        for (const Command &c : commands_) {
            if (c.kind == Command::Kind::TakeBack) {
                // Nothing due from there on is heard, and what sounds then ends there.
                std::erase_if(held_, [&](const Command &h) { return h.due && *h.due >= *c.due; });
                cut_ = std::min(cut_.value_or(*c.due), *c.due);
            } else if (!(c.due && cut_ && *c.due >= *cut_)) {
                if (c.kind == Command::Kind::SongStart) cut_.reset();  // a new song
                held_.push_back(c);
            }
        }
        commands_.clear();
    }
    const auto frameOf = [&](std::chrono::microseconds due) {
        return *songZero_ + std::llround(static_cast<double>(due.count()) * sampleRate_ / 1e6);
    };
    int done = 0;
    int result = FLUID_OK;
    // Renders the block from where it is done up to frame `to`.
    const auto renderTo = [&](int to) {
        if (to > done && renderPart(done, to - done, nfx, fx, nout, out) != FLUID_OK) result = FLUID_FAILED;
        done = std::max(done, to);
    };
    // Renders up to the cut where it falls before `to` in this block, and ends every note there.
    const auto cutBefore = [&](int to) {
        if (!cut_ || !songZero_) return;
        const std::int64_t at = std::max<std::int64_t>(done, frameOf(*cut_) - rendered_);
        if (at > to) return;
        renderTo(static_cast<int>(at));
        fl().fluid_synth_all_notes_off(synth_.get(), -1);
        cut_.reset();
    };
    // Each command is carried out at its frame, the block rendered up to there first. A command
    // never goes before one given earlier. A song's first timed event falls where the device is now.
    while (!held_.empty()) {
        const Command &c = held_.front();
        int at = done;
        if (c.due) {
            if (!songZero_) songZero_ = rendered_ + done;
            const std::int64_t frame = frameOf(*c.due);
            if (frame >= rendered_ + len) break;  // a later block's
            at = static_cast<int>(std::max<std::int64_t>(done, frame - rendered_));
        }
        cutBefore(at - 1);
        renderTo(at);
        apply(c);
        held_.pop_front();
    }
    cutBefore(len - 1);
    renderTo(len);
    for (int i = 0; i + 1 < nout; i += 2) limit(out[i], out[i + 1], len);
    rendered_ += len;
    return result;
}

int Synth::renderPart(int from, int count, int nfx, float *fx[], int nout, float *out[]) {
    // FluidSynth gives a stereo pair per audio channel and two per effects unit: a handful.
    constexpr int kMaxBuffers = 16;
    if (nfx > kMaxBuffers || nout > kMaxBuffers) return FLUID_FAILED;
    float *partOut[kMaxBuffers];
    float *partFx[kMaxBuffers];
    for (int i = 0; i < nout; ++i) partOut[i] = out[i] + from;
    for (int i = 0; i < nfx; ++i) partFx[i] = fx[i] + from;
    if (nfx == 0 && nout >= 2) {
        // Reverb and chorus go into the same two buffers as the dry sound.
        float *mix[4] = {partOut[0], partOut[1], partOut[0], partOut[1]};
        return fl().fluid_synth_process(synth_.get(), count, 4, mix, nout, partOut);
    }
    return fl().fluid_synth_process(synth_.get(), count, nfx, partFx, nout, partOut);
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
