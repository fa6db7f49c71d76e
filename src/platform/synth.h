// One FluidSynth synthesizer with a General MIDI SoundFont, shared by the note players that play
// on its channels. It either plays through an audio device or, with no driver asked for, only
// renders on request (offline). Without a SoundFont or a device it stays silent and says why once.
// There is one device at a time, opened on a thread of its own for what it is needed for (a song,
// or keys) and never waited for: what is given meanwhile waits for it. What was given to a device
// goes with it: a device that goes away (its sound server was stopped, or stopped answering) is
// noticed, told once, and opened again at the next Play or key, and nothing it was given is heard
// later on another one. A device that has played nothing for a few seconds is closed, so that an
// idle window costs no processor time, and opened again by the next note or Play.
#pragma once

#include <fluidsynth.h>

#include <QPointer>
#include <QString>
#include <chrono>
#include <cstdint>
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
    // the frames the device has rendered since it took the song's first event, so that the notes of
    // a song keep their spacing to the frame however long the device's blocks. A song's events are
    // given ahead of their time (the play chain's lead); one that comes after its frame was rendered
    // is heard at once. Events are heard in the order they were given either way.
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

    // Before a song or a key: a device for `use`. One found lost is told (once) and let go; one open
    // for the other use is let go (what it still sounds goes on, on the next one). Where none is
    // open nor opening, the drivers are tried in turn on a thread of their own, never waited for: a
    // server that stopped answering holds a PulseAudio connect until it answers. What is given
    // meanwhile waits for the device, and sounds from its first block. True when a device is open.
    bool ensureOutput(OutputUse use = OutputUse::Keys);
    // What the device is open for.
    OutputUse outputUse() const { return use_; }
    // A song plays from beginSong to endSong (the play chain says so; nothing is guessed from its
    // rests): its device is not closed for silence in between.
    void beginSong();
    void endSong();
    bool songPlaying() const { return songPlaying_; }
    // The song's events given ahead and due at or after `from` are never heard (Esc ended the song
    // before them).
    void takeBack(std::chrono::microseconds from);
    // The watch (a timer) calls this. A device that has stopped asking for sound is lost; a stall
    // is taken for a loss only when seen twice in a row, so that a machine waking from sleep, whose
    // audio thread has not run yet, is not taken for one. An open still under way after
    // giveUpOpenMs is given up, and told as a device that cannot be opened. A device that has
    // sounded no note for idleStopMs by `now` is closed.
    void checkOutput(Clock::time_point now = Clock::now());

    // Channels are handed out one per note player; -1 when every channel is taken.
    int acquireChannel();
    void releaseChannel(int channel);

    // General MIDI program 1…128 on a melodic channel, or drum kit 16385…16391 on a drum channel.
    // False for any other number (the channel keeps its sound).
    bool selectInstrument(int channel, int instrument, Due due = {});
    // A note with no time outside a song is a key's: it asks for a device for keys (ensureOutput).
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

    // What is asked of the synthesizer. While a device plays or opens, it goes to the device's
    // thread, which carries it out in order within its blocks; without one it is carried out at
    // once, unheard.
    struct Command {
        // SongStart: the next event with a time sets where the song's time 0 falls. TakeBack: the
        // events with a time at or after its own are dropped.
        enum class Kind { NoteOn, NoteOff, Program, ChannelOff, AllOff, SongStart, TakeBack };
        Kind kind;
        int channel = -1;         // -1: every channel
        int a = 0, b = 0, c = 0;  // note and velocity, or channel type, bank and program
        Due due;
    };
    void post(const Command &command);
    void apply(const Command &command);
    // Carries out what a device was given and will never play (it is gone), but its notes: a note
    // never sounds later than it was given, nor without a device.
    void dropWaitingCommands();
    // A device's way into the synthesizer. It is open from the moment the device starts opening
    // until the device is let go, so that a device plays what it was given from its first block,
    // and a stuck driver that wakes up later plays silence and never touches the synthesizer again.
    // At most one gate is open: while one is, only its device touches the commands it has taken
    // and the frame count; once it is shut, only the window's thread does.
    struct Gate {
        std::mutex mutex;
        bool open = true;
        void shut() {
            std::lock_guard lock(mutex);
            open = false;
        }
    };
    // Between the thread that tries the drivers and the window's thread; that thread is never
    // waited for to its end.
    struct Opening {
        std::mutex mutex;
        std::shared_ptr<Gate> gate = std::make_shared<Gate>();
        OutputUse use = OutputUse::Keys;
        Clock::time_point started = Clock::now();
        std::string tried;  // the drivers tried so far, for the notice
        bool finished = false;
        bool abandoned = false;
        std::unique_ptr<AudioStream> stream;  // null: none opened
        std::string driver;
    };
    // Starts trying the drivers for `use` on a thread of their own.
    void startOpening(OutputUse use);
    // Makes the device the opening found the one that plays, once it is done; with none found, what
    // waited for it goes and the user is told.
    void takeOpened();
    // Stops waiting for an open under way: its device, if one comes, is closed and never plays.
    void abandonOpening();
    // Lets the device go without waiting on it (a driver stuck in a write to a server that stopped
    // answering would hold the window for good), with what it was given and has not played.
    void letGo();
    void lose();
    // Ends whatever sounds, its echo in the reverb and the chorus too, where a device was let go
    // without playing it out and no other plays: the next one starts from silence.
    void silence();
    void tell(const NoSound &why);
    void tellNoDevice(const std::string &tried);
    void startWatch(int ms);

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
    std::shared_ptr<Opening> opening_;
    bool songPlaying_ = false;
    // A device has played since the synthesizer was made, or a server was there and did not answer:
    // keys try again too, not Play alone.
    bool serverSeen_ = false;
    bool stallSeen_ = false;
    bool told_ = false;  // the user has been told there is no sound, and no device has played since
    std::chrono::milliseconds idleStop_{0};
    std::chrono::milliseconds giveUpOpen_{0};
    Clock::time_point lastSound_;
    bool stoppedForSilence_ = false;
    QPointer<QTimer> watch_;
    // What an opened device is handed over through, on the window's thread, as soon as it is open;
    // gone with the synthesizer, and with it whatever was still on its way.
    std::unique_ptr<QObject> handOver_;
    int soundFont_ = -1;
    std::string soundFontPath_;
    std::string noSoundReason_;
    double sampleRate_ = 44100;
    std::vector<bool> channelTaken_;
    std::mutex commandsMutex_;
    std::vector<Command> commands_;  // given to the device, not yet taken by its thread
    // Taken by the device's thread, due in a later block (see Gate for who touches them).
    std::deque<Command> held_;
    // The frames the devices have rendered, and the frame where the song's time 0 falls.
    std::int64_t rendered_ = 0;
    std::optional<std::int64_t> songZero_;
    // Where the song was taken back (takeBack): every note ends there, and nothing due later sounds.
    Due cut_;
    float limiterGain_ = 1.0f;
    float limiterRelease_ = 0.0f;  // share of the way back to full gain per frame
};

// The SoundFont a synthesizer would load from the folder: default-GM.sf2, else the first other
// .sf2 file by name; empty when there is none.
std::string findSoundFont(const std::string &dir);

}  // namespace sonaro
