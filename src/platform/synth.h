// One FluidSynth synthesizer with a General MIDI SoundFont, shared by the note players that play
// on its channels. It either plays through an audio device or, with no driver asked for, only
// renders on request (offline). Without a SoundFont or a device it stays silent and says why once.
// A device that goes away (its sound server was stopped) is noticed, told once, and opened again
// at the next Play; the synthesizer and its SoundFont stay as they are. A device that has played
// nothing for a few seconds is closed, so that an idle window costs no processor time, and opened
// again by the next note or Play.
#pragma once

#include <fluidsynth.h>

#include <QPointer>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/audiooutput.h"
#include "platform/fluidlib.h"

class QObject;
class QTimer;

namespace sonaro {

// Why nothing can be heard: the English line that goes to the log, and the same in the user's
// language for the window. `device` is set when a sound server started by the user mends it.
struct NoSound {
    std::string reason;
    QString shown;
    bool device = true;
    NoSound(std::string english, QString inLanguage, bool deviceMissing)
        : reason(std::move(english)), shown(std::move(inLanguage)), device(deviceMissing) {}
    // A line given as it is (from a test, say): shown unchanged.
    NoSound(std::string english);
    NoSound(const char *english) : NoSound(std::string(english)) {}
    operator const std::string &() const { return reason; }
};

struct SynthOptions {
    // Where the SoundFont is looked for: default-GM.sf2 first, then any other .sf2 file there.
    std::string soundFontDir = "/usr/share/sounds/sf2";
    // Audio drivers tried in turn; none means offline rendering only.
    std::vector<std::string> drivers = {"pulseaudio", "alsa", "sdl2", "jack"};
    double sampleRate = 44100;
    // Told once, when the synthesizer is made, why it cannot be heard, and once each time the
    // device is lost. Empty: a warning on stderr.
    std::function<void(const NoSound &)> noSoundNotice;
    // Where the drivers' streams come from; FluidSynth's own unless a test brings another.
    std::shared_ptr<AudioOutput> output;
    // How often a running device is looked at while the event loop runs; 0: only at Play.
    int watchMs = 1000;
    // How long a device may go without a sounding note before the watch closes it (the next note
    // or Play opens it again); 0: it stays open.
    int idleStopMs = 5000;
    // A device still opening after this long is given up at the watch's next look (its thread is
    // left to end on its own), so that the next need starts a new one.
    int giveUpOpenMs = 3000;
};

class Synth {
    struct SettingsDeleter {
        void operator()(fluid_settings_t *s) const;
    };
    struct SynthDeleter {
        void operator()(fluid_synth_t *s) const;
    };

  public:
    using Clock = AudioClock;
    // When a note or an instrument change is heard. Empty: at once, at the start of the device's
    // next block (a piano key). A time from the song's start (beginSong): a song's event, placed by
    // the frames the synthesizer has rendered, counted from where the song's first event was taken,
    // so that the notes of a song keep their spacing to the frame on any device, however long its
    // blocks, and across a change of device. A song's events are given ahead of their time (the
    // play chain's lead); one that comes after its frame was rendered is heard at once. Events are
    // heard in the order they were given either way.
    using Due = std::optional<std::chrono::microseconds>;

    // The slow part of making a synthesizer: the library found, the synthesizer made and its
    // SoundFont read (a tenth of a second and more). It touches nothing shared, so it may be done
    // on any thread, and the synthesizer then made from it on another.
    struct Loaded {
        bool library = false;
        fluid::Failure libraryFailure;  // why the library is unusable
        std::unique_ptr<fluid_settings_t, SettingsDeleter> settings;
        std::unique_ptr<fluid_synth_t, SynthDeleter> synth;
        std::string synthWhy;       // the library's word on a synthesizer it could not make
        std::string soundFontPath;  // empty: none found
        int soundFont = -1;
        std::string soundFontWhy;  // the library's word on a SoundFont it could not read
    };
    static Loaded load(const SynthOptions &options);

    explicit Synth(const SynthOptions &options = {});
    Synth(const SynthOptions &options, Loaded loaded);
    ~Synth();
    Synth(const Synth &) = delete;
    Synth &operator=(const Synth &) = delete;

    // Options for rendering to memory: the same SoundFont search, no audio device.
    static SynthOptions offline();

    // The program's real-time synthesizer, made on first use and kept to the end.
    static Synth &shared();
    // Loads the shared synthesizer's library and SoundFont on a thread of its own, so that its
    // first use only opens the device; a use before the thread is done waits for it. `loaded` is
    // called on that thread once it is done. Only the first call starts anything.
    static void loadSharedAhead(std::function<void()> loaded);
    // Waits for a load started by loadSharedAhead to end (before the program closes down).
    static void finishLoadingAhead();
    // True while the first use of shared() would wait for the SoundFont to be read: by itself, or by
    // a load started by loadSharedAhead and not yet done.
    static bool sharedNeedsLoading();
    // Where the shared synthesizer tells why there is no sound (set before its first use).
    static void setSharedNoSoundNotice(std::function<void(const NoSound &)> notice);

    bool hasSoundFont() const { return soundFont_ >= 0; }
    bool hasDevice() const { return stream_ != nullptr; }
    // The device was closed after a silence; the next note or Play opens it again.
    bool stoppedForSilence() const { return stoppedForSilence_; }
    // The driver the device was opened with; empty without one.
    const std::string &driverName() const { return driverName_; }
    const std::string &soundFontPath() const { return soundFontPath_; }
    // Why nothing can be heard (no SoundFont, or no device could be opened); empty otherwise.
    const std::string &noSoundReason() const { return noSoundReason_; }
    double sampleRate() const { return sampleRate_; }
    fluid_synth_t *handle() const { return synth_.get(); }

    // Before a song plays: a device found lost is told (once) and every driver is tried again in
    // turn, as they are for a device closed after a silence. True when there is a device to hear
    // the song on. The drivers are tried on a thread of their own, waited for at most kOpenWait: a
    // server that stopped answering (not gone, just not answering) holds a PulseAudio connect until
    // it answers, and the window must not wait on that. A device that opens later is taken at the
    // next look (the watch, or the next Play).
    // A device open for the other use is opened again for this one the same way; the one playing
    // goes on until the new one takes over, and hands it what it has not played yet.
    // A song's events wait for a device that is not open yet, and fall in place once it is; a key's
    // note waits for it too (a key asks with no wait at all). The window waits at most kOpenWaitMs.
    bool ensureOutput(OutputUse use = OutputUse::Keys, int waitMs = kOpenWaitMs);
    static constexpr int kOpenWaitMs = 50;
    // What the device is open for. After a song, a device for keys is opened at once; it takes over
    // once the song's last notes have died away (the watch looks), or at the next key.
    OutputUse outputUse() const { return use_; }
    // A song plays from beginSong to endSong (the play chain says so; nothing is guessed from its
    // rests): its device is neither closed for silence nor switched in between.
    void beginSong();
    void endSong();
    // The song's device still has some of it to play, or to let die away.
    bool songFading() const;
    bool songPlaying() const { return songPlaying_; }
    // Tells a device that has stopped asking for sound (the watchdog timer calls this). A stall is
    // taken as a loss only when seen twice in a row, so that a machine waking from sleep, whose
    // audio thread has not run yet, is not taken for one. A device that has sounded no note for
    // idleStopMs by `now` is closed.
    void checkOutput(Clock::time_point now = Clock::now());

    // Channels are handed out one per note player; -1 when every channel is taken.
    int acquireChannel();
    void releaseChannel(int channel);

    // General MIDI program 1…128 on a melodic channel, or drum kit 16385…16391 on a drum channel.
    // False for any other number (the channel keeps its sound).
    bool selectInstrument(int channel, int instrument, Due due = {});
    void noteOn(int channel, int note, int velocity, Due due = {});
    void noteOff(int channel, int note, Due due = {});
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
    int processForDevice(int len, int nfx, float *fx[], int nout, float *out[]);
    // Renders frames [from, from + count) of the device's buffers.
    int renderPart(int from, int count, int nfx, float *fx[], int nout, float *out[]);

    // What is asked of the synthesizer. While a device plays, it goes to the device's thread, which
    // carries it out in order within its blocks; without one it is carried out at once.
    struct Command {
        // SongStart: the next event with a time sets where the song's time 0 falls. SongEnd: all of
        // the song has been carried out.
        enum class Kind { NoteOn, NoteOff, Program, ChannelOff, AllOff, SongStart, SongEnd };
        Kind kind;
        int channel = -1;         // -1: every channel
        int a = 0, b = 0, c = 0;  // note and velocity, or channel type, bank and program
        Due due;
    };
    void post(const Command &command);
    void apply(const Command &command);
    // Carries out, in order, every command a device was given and has not carried out (its gate is
    // shut: it never will), so that no note stays on and no change is lost.
    void applyWaitingCommands();
    // A stream's way into the synthesizer, open only while the stream is ours: shut before it is
    // taken and once it is dropped, so that a stuck driver that wakes up later plays silence and
    // never touches the synthesizer again.
    struct Gate {
        std::mutex mutex;
        bool open = false;
        std::condition_variable opened;  // told when the gate opens
        // A device asks for its first blocks in a rush while it fills its buffer; it has settled
        // once two blocks in a row are each asked for at least half a block's time after the one
        // before (one late ask may be no more than its thread held up while its server still holds
        // the stream back).
        std::atomic<bool> settled = false;
        std::optional<Clock::time_point> lastAsk;
        bool lastAskPaced = false;
        void asked(Clock::time_point at, int frames, double sampleRate) {
            const bool paced =
                lastAsk && std::chrono::duration<double>(at - *lastAsk).count() >= 0.5 * frames / sampleRate;
            if (paced && lastAskPaced) settled = true;
            lastAskPaced = paced;
            lastAsk = at;
        }
        // A driver asks for its first block as soon as it opens, before the window's thread has
        // taken the stream: the silence it fills its buffer with then goes ahead of the first
        // note. Where the stream is taken as soon as it is open, the first ask waits for the take,
        // at most the time of what the device holds (after that the silence would cost no more).
        // A stream for keys opened while another plays is taken only once it has settled, which its
        // asks tell: it never waits.
        std::chrono::duration<double> takeWait{0};  // zero: never waits
        void waitForTake(std::unique_lock<std::mutex> &lock) {
            if (takeWait.count() <= 0 || open || lastAsk) return;
            opened.wait_for(lock, takeWait, [this] { return open; });
        }
    };
    // A stream opened by a driver, not yet playing: its gate stays shut until it is taken.
    struct Opened {
        std::unique_ptr<AudioStream> stream;
        std::shared_ptr<Gate> gate;
        std::string driver;
        OutputUse use = OutputUse::Keys;
    };
    // Tries the drivers in turn; `tried` lists them for the notice. Touches nothing of the
    // synthesizer but what the render callback does once its gate is open, so it may run on
    // another thread.
    // `takenAtOnce`: the stream is taken as soon as it is open (its first ask waits for that).
    static Opened openFirst(Synth *synth, AudioOutput &output, const std::vector<std::string> &drivers,
                            double sampleRate, OutputUse use, bool takenAtOnce, std::string &tried);
    // Makes an opened stream the one that plays; one playing before stops where it is.
    void take(Opened opened);
    // Starts trying the drivers for `use` on a thread of their own, unless that is under way.
    // False when it was under way already.
    bool startOpening(OutputUse use);
    // Lets the drivers' thread finish on its own; whatever it opens is closed, never taken.
    void abandonReopen();
    // Takes what the drivers' thread opened, if it is done; waits for it at most `waitMs`.
    void takeReopened(int waitMs);
    struct Reopen;
    // The drivers' thread is done with `reopen`: what it opened is taken if nothing holds it back,
    // else looked at again after kLookAgainMs, until it is taken or given up.
    void takeOpened(const std::shared_ptr<Reopen> &reopen);
    static constexpr int kLookAgainMs = 100;
    // Lets a dead stream go without waiting on it: a driver stuck in a write to a server that
    // stopped answering would hold the window for good. What it was given and has not played is
    // carried out at once.
    void dropOutput();
    // Shuts the stream's gate and lets it go as dropOutput does, leaving what it has not played to
    // the stream that takes over.
    void letGo();
    // Closes the device after a silence, and opens it again for a note.
    void stopForSilence();
    void lose();
    void tell(const NoSound &why);
    void tellNoDevice(const std::string &tried);
    void startWatch(int ms);

    // Between the drivers' thread and the synthesizer; the thread is never waited for to its end.
    struct Reopen {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool abandoned = false;   // the synthesizer went first
        bool tellIfNone = false;  // nothing has said yet that no device can be opened
        std::string tried;
        Opened opened;
        OutputUse use = OutputUse::Keys;
        Clock::time_point started = Clock::now();
    };

    // Declared in this order so that the device stops before the synth and the settings go.
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings_;
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth_;
    std::shared_ptr<AudioOutput> output_;
    std::vector<std::string> drivers_;
    std::function<void(const NoSound &)> notice_;
    std::unique_ptr<AudioStream> stream_;
    std::shared_ptr<Gate> gate_;
    std::string driverName_;
    OutputUse use_ = OutputUse::Keys;
    bool songPlaying_ = false;
    bool hadDevice_ = false;  // a device has played since the synthesizer was made
    bool stallSeen_ = false;
    bool lossTold_ = false;
    std::chrono::milliseconds idleStop_{0};
    std::chrono::milliseconds giveUpOpen_{0};
    Clock::time_point lastSound_;
    bool stoppedForSilence_ = false;
    std::shared_ptr<Reopen> reopen_;
    QPointer<QTimer> watch_;
    // What a device opened on the drivers' thread is handed over through, on the window's thread,
    // as soon as it is open; gone with the synthesizer, and with it whatever was still on its way.
    std::unique_ptr<QObject> handOver_;
    int soundFont_ = -1;
    std::string soundFontPath_;
    std::string noSoundReason_;
    double sampleRate_ = 44100;
    std::vector<bool> channelTaken_;
    std::mutex commandsMutex_;
    std::vector<Command> commands_;  // given to the device, not yet taken by its thread
    // Taken by the device's thread, due in a later block. Only that thread touches it while the gate
    // is open, only the window's thread once it is shut.
    std::deque<Command> held_;
    // The frames rendered for devices, across every device, and the frame where the song's time 0
    // falls. Only the device's thread touches them while a gate is open, only the window's thread
    // otherwise.
    std::int64_t rendered_ = 0;
    std::optional<std::int64_t> songZero_;
    // The song's SongEnd has been carried out: what is left of it is dying away.
    std::atomic<bool> songDone_ = true;
    float limiterGain_ = 1.0f;
    float limiterRelease_ = 0.0f;  // share of the way back to full gain per frame
};

// The SoundFont a synthesizer would load from the folder: default-GM.sf2, else the first other
// .sf2 file by name; empty when there is none.
std::string findSoundFont(const std::string &dir);

}  // namespace sonaro
