// Playback through the sound server as a listener hears it: the program's real synthesizer plays
// on the default PulseAudio sink while parec records that sink's monitor, each recorded block
// stamped as it arrives. From the recording it tells the runs of digital silence inside the notes
// (the stream ran dry), the time from a note-on or Play to its first sound, where each note of a
// song is heard against where the song puts it, and the CPU time the program spends while it
// plays nothing. Two busy processes (`yes` into /dev/null) run beside it in every mode but idle, as
// other programs would (BENCH_SOUND_BUSY sets how many); each mode ends with the minimum, median
// and maximum of its figures over its takes, and the load average at its start and end.
//
// It needs a PulseAudio server whose default sink is a null sink, e.g.
//   pulseaudio -D -n --exit-idle-time=-1 --load=module-native-protocol-unix
//       --load="module-null-sink sink_name=rec"
//   pactl set-default-sink rec
// and is run as
//   bench_sound play N      N takes of «c,d,e,a»: silent runs inside the notes, the first note's delay
//   bench_sound keys N      N piano keys, one every 1.5 s: each key's delay, and the silent runs
//                           inside its note's first 200 ms (as for every key below)
//   bench_sound idle S      S seconds with nothing played (the CPU time while the device is open for
//                           keys, for a song, and in the last 10 s), then a key and its delay; the
//                           recorder's own thread is not counted
//   bench_sound rhythm N    N takes of short notes 150 ms apart: how far each heard note's start is
//                           from where the song puts it, counted from the take's first note
//   bench_sound rest N      the same for «4c,1p,1p,4d,4e,4f» at tempo 80 (a 6 s rest)
//   bench_sound longrest N  the same with ten whole rests (30 s) instead of two
//   bench_sound start N     N takes of Play to its first sound, with the device closed after a
//                           silence, open for a song (Play again just after one) and open for keys
//   bench_sound window N    the same with Play clicked in the real window (off screen unless
//                           QT_QPA_PLATFORM names a platform), its start timer and all
//   bench_sound stream N    N streams opened for keys and N for a song, with no synthesizer: the
//                           time to open one, to its first ask and past its first rush of asks,
//                           and from an ask to its block heard, at the open and once settled
//   bench_sound aftersong N N songs, each followed by four keys 1.5 s apart, the first 1.5 s after
//                           the song's end
//   bench_sound lost N      N times: the server stopped and, once the program has seen the device
//                           gone, started again with the same null sink; then two keys, Play and a
//                           key. It stops the server it plays on: run it on a private one as above.
//   bench_sound esc N       N takes of 16 quarter notes at tempo 80 on the woodblock (rows of 0.75 s),
//                           Esc pressed 2.77 s after the first note is heard, late in the fourth row:
//                           the notes heard, the row playback stopped at, and where the sound ends (its
//                           last sample that is not silent) after the first note; a listener expects 4
//                           notes and the end at 3.0 s and the woodblock's short tail
//   bench_sound killsong N  N times an organ song (23.3 s) played as Play plays it, its server killed
//                           (SIGKILL, as a crash) 4 s after Play and a new one started at once with the
//                           same null sink; once the song's time is over, a piano key: its delay,
//                           whether any of the song is heard after the kill (a sound before the key, or
//                           the organ's notes, told by their pitch), and how long sound goes on after
//                           the key's release (past 2 s a note rings; waited for 25 s at most)
//   bench_sound stopsong N  the same with the server stopped (SIGSTOP) 0.5 s before Play and let go on
//                           (SIGCONT) once the song's time is over, then a key; also whether the shared
//                           no-sound notice was told while the server was stopped, and when
//   bench_sound restartkeys N  keys every 250 ms (150 ms each, C4 and F#4 in turn) while the server
//                           is killed after the eighth (1.9 s in) and a new one started, and for 8.5 s
//                           after it answers: how long until a key is heard again, the first key given
//                           after the restart that sounds and its delay, the keys given after it never
//                           heard, and the silent runs inside their sound
//   bench_sound debugger N  the window in debugger mode stepping at its normal speed through eight
//                           quarter notes of piano (the steps sound as keys do): the silent runs inside
//                           the stepped notes, on the server as it was and 3 s after that server was
//                           killed and a new one started
//   bench_sound tone S      S seconds of a steady tone on a stream opened for keys, then on one for a
//                           song, with no synthesizer behind them: the silent runs inside the tone,
//                           which the stream, the server and the machine make by themselves
// The modes that stop or kill the server refuse to run unless every sink of the server is a null sink
// (the default one among them) and its pid file lies beside its socket: start it as above with
// XDG_RUNTIME_DIR set to a folder of its own. With BENCH_SOUND_SAVE=DIR each recording is also
// written there as raw 16-bit stereo at 44.1 kHz.
// The songs whose notes are placed play on a woodblock, so that each note has died away before the
// next and its start stands out. The recorder's own blocks are 2 ms, so a delay is at most that
// much longer than the true one; a null sink passes sound to its monitor as it mixes it, before a
// sound card would play it.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "benchwindow.h"
#include "editing/tagstrip.h"
#include "engine/mplayer.h"
#include "mainwindow/playchain.h"
#include "platform/audiooutput.h"
#include "platform/noteplayer.h"
#include "platform/playclock.h"
#include "playback/notesink.h"
#include "playback/playhost.h"
#include "stampingsink.h"
#include "support/scripteddialogs.h"

namespace {

constexpr double kRate = 44100;
// How long after playback returns a song's sound is over: its lead, and 400 ms.
constexpr int kAfterSong = static_cast<int>(sonaro::QtPlayHost::kSongLead / 1000) + 400;

long long now() {
    return sonaro::clockMicros();
}

// parec on the default sink's monitor, read as it comes.
class Recorder {
  public:
    Recorder() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            execlp("sh", "sh", "-c",
                   "exec parec -d \"$(pactl get-default-sink).monitor\" --raw --format=s16le --channels=2 "
                   "--rate=44100 --latency-msec=2",
                   static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        fd_ = fds[0];
        reader_ = std::thread([this] {
            std::vector<int16_t> block(512);
            for (;;) {
                const ssize_t got = read(fd_, block.data(), block.size() * sizeof(int16_t));
                if (got <= 0) break;
                const long long at = now();
                timespec cpu{};
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
                cpuMicros_ = cpu.tv_sec * 1'000'000LL + cpu.tv_nsec / 1000;
                std::lock_guard lock(mutex_);
                samples_.insert(samples_.end(), block.begin(), block.begin() + got / 2);
                stamps_.push_back({samples_.size() / 2, at});
            }
        });
    }
    ~Recorder() {
        if (const char *dir = getenv("BENCH_SOUND_SAVE")) {
            static int n = 0;
            save(std::string(dir) + "/rec-" + std::to_string(++n) + ".raw");
        }
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) close(fd_);
    }
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    // Waits until the recorder hears the server.
    bool waitForStart() {
        for (int i = 0; i < 1000; ++i) {
            if (frames() > 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    std::size_t frames() {
        std::lock_guard lock(mutex_);
        return samples_.size() / 2;
    }
    // The processor time the recorder's own thread has used in this process.
    double cpuSeconds() const { return cpuMicros_ / 1e6; }
    struct Sound {
        std::size_t frame = 0;
        long long at = -1;  // when its block arrived; -1: none
    };
    // The first frame of a block that arrived after `from` whose level passes `threshold`.
    Sound firstSoundAfter(long long from, int threshold) {
        std::lock_guard lock(mutex_);
        std::size_t frame = 0;
        for (const auto &[end, at] : stamps_) {
            if (at >= from)
                for (; frame < end; ++frame)
                    if (loud(frame, threshold)) return {frame, at};
            frame = end;
        }
        return {};
    }
    // The last frame whose level passes `threshold`.
    std::size_t lastSound(int threshold) {
        std::lock_guard lock(mutex_);
        for (std::size_t f = samples_.size() / 2; f-- > 0;)
            if (loud(f, threshold)) return f;
        return 0;
    }
    // The frames where a sound starts in [from, to): a 1 ms stretch whose peak passes `threshold`
    // within 3 ms of 20 ms under a quarter of it; the start is the first sample over that quarter.
    std::vector<std::size_t> onsets(std::size_t from, std::size_t to, int threshold) {
        std::lock_guard lock(mutex_);
        constexpr std::size_t kStep = 44;
        std::vector<std::size_t> found;
        std::vector<int> quiet;  // stretches under the quarter that end at each one
        for (std::size_t f = from; f + kStep <= to && 2 * (f + kStep) <= samples_.size(); f += kStep) {
            int peak = 0;
            for (std::size_t i = f; i < f + kStep; ++i)
                peak = std::max({peak, std::abs(int(samples_[2 * i])), std::abs(int(samples_[2 * i + 1]))});
            const std::size_t k = quiet.size();
            quiet.push_back(peak < threshold / 4 ? (k ? quiet[k - 1] : 0) + 1 : 0);
            if (peak <= threshold || k < 3 || quiet[k - 3] < 20) continue;
            if (!found.empty() && found.back() + 20 * kStep > f) continue;
            std::size_t i = f - 2 * kStep;
            while (i < f + kStep && !loud(i, threshold / 4)) ++i;
            found.push_back(i);
        }
        return found;
    }
    struct Runs {
        int count = 0;
        std::size_t longest = 0;
    };
    // Runs of `minRun` or more all-zero frames in [from, to).
    Runs silentRuns(std::size_t from, std::size_t to, std::size_t minRun) {
        std::lock_guard lock(mutex_);
        Runs r;
        std::size_t run = 0;
        for (std::size_t f = from; f < to && 2 * f + 1 < samples_.size(); ++f) {
            if (samples_[2 * f] == 0 && samples_[2 * f + 1] == 0) {
                ++run;
                continue;
            }
            if (run >= minRun) ++r.count;
            r.longest = std::max(r.longest, run);
            run = 0;
        }
        return r;
    }

    // When the block that holds `frame` arrived; -1 while it has not.
    long long arrivalOf(std::size_t frame) {
        std::lock_guard lock(mutex_);
        const auto it = std::upper_bound(stamps_.begin(), stamps_.end(), frame,
                                         [](std::size_t f, const auto &s) { return f < s.first; });
        return it == stamps_.end() ? -1 : it->second;
    }
    // The frames of the blocks that had arrived by `at`.
    std::size_t frameAt(long long at) {
        std::lock_guard lock(mutex_);
        const auto it = std::upper_bound(stamps_.begin(), stamps_.end(), at,
                                         [](long long t, const auto &s) { return t < s.second; });
        return it == stamps_.begin() ? 0 : std::prev(it)->first;
    }
    // The highest level in [from, to).
    int peak(std::size_t from, std::size_t to) {
        std::lock_guard lock(mutex_);
        int p = 0;
        for (std::size_t f = from; f < to && 2 * f + 1 < samples_.size(); ++f)
            p = std::max({p, std::abs(int(samples_[2 * f])), std::abs(int(samples_[2 * f + 1]))});
        return p;
    }
    // The first frame in [from, to) whose level passes `threshold`.
    std::optional<std::size_t> firstLoud(std::size_t from, std::size_t to, int threshold) {
        std::lock_guard lock(mutex_);
        for (std::size_t f = from; f < to && 2 * f + 1 < samples_.size(); ++f)
            if (loud(f, threshold)) return f;
        return std::nullopt;
    }
    // The amplitude of a tone of `hz` in the two channels' mean over [from, from + count), through
    // a Hann window: a sine of amplitude A there gives A. Zero where not all of it is recorded.
    double tone(std::size_t from, std::size_t count, double hz) {
        std::lock_guard lock(mutex_);
        if (2 * (from + count) > samples_.size() || count < 2) return 0;
        const double pi = std::acos(-1.0);
        const double coeff = 2 * std::cos(2 * pi * hz / kRate);
        double s1 = 0, s2 = 0, weights = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * pi * double(i) / double(count - 1));
            const std::size_t f = from + i;
            const double x = w * (samples_[2 * f] + samples_[2 * f + 1]) / 2.0;
            const double s0 = x + coeff * s1 - s2;
            s2 = s1;
            s1 = s0;
            weights += w;
        }
        return 2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coeff * s1 * s2)) / weights;
    }
    // Writes what was recorded as raw 16-bit stereo, for a closer look.
    void save(const std::string &path) {
        std::lock_guard lock(mutex_);
        if (FILE *f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(samples_.data(), sizeof(int16_t), samples_.size(), f);
            std::fclose(f);
        }
    }

  private:
    bool loud(std::size_t f, int threshold) const {
        return std::abs(samples_[2 * f]) > threshold || std::abs(samples_[2 * f + 1]) > threshold;
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::vector<int16_t> samples_;
    std::vector<std::pair<std::size_t, long long>> stamps_;  // frames recorded so far, arrival time
    std::atomic<long long> cpuMicros_ = 0;
};

// Processes that keep the processor busy beside the benchmark, as other programs would.
class Busy {
  public:
    explicit Busy(int count) {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGTERM);  // gone with the benchmark, however it ends
                execlp("sh", "sh", "-c", "exec yes > /dev/null", static_cast<char *>(nullptr));
                _exit(127);
            }
            if (pid > 0) pids_.push_back(pid);
        }
    }
    ~Busy() {
        for (const pid_t pid : pids_) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;
    int count() const { return static_cast<int>(pids_.size()); }

  private:
    std::vector<pid_t> pids_;
};

// The load average over the last minute; -1 when the system does not tell it.
double loadAverage() {
    double load = -1;
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = -1;
        std::fclose(f);
    }
    return load;
}

// One figure over several takes: its minimum, median and maximum. A take that gave none (a sound
// never heard) is counted apart.
class Figures {
  public:
    explicit Figures(std::string what, std::string unit = "ms")
        : what_(std::move(what)), unit_(std::move(unit)) {}
    void add(std::optional<double> value) {
        if (value)
            values_.push_back(*value);
        else
            ++none_;
    }
    bool empty() const { return values_.empty() && none_ == 0; }
    void print() const {
        std::vector<double> v = values_;
        std::sort(v.begin(), v.end());
        std::printf("%s: ", what_.c_str());
        if (v.empty()) {
            std::printf("no figure");
        } else {
            const std::size_t n = v.size();
            const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
            std::printf("min %.1f, median %.1f, max %.1f%s%s over %zu takes", v.front(), median, v.back(),
                        unit_.empty() ? "" : " ", unit_.c_str(), n);
        }
        if (none_) std::printf("; %d take%s gave none", none_, none_ == 1 ? "" : "s");
        std::printf("\n");
    }

  private:
    std::string what_, unit_;
    std::vector<double> values_;
    int none_ = 0;
};

// Runs the event loop (the synthesizer's watch among it) for a while.
void idle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Milliseconds until something was heard; none: silence.
using Heard = std::optional<double>;

std::string said(Heard ms) {
    char b[48];
    if (ms)
        std::snprintf(b, sizeof b, "after %.1f ms", *ms);
    else
        std::snprintf(b, sizeof b, "never (silent for 1 s)");
    return b;
}

// The first sound after `from`: ms from then to the arrival of the block that holds it, waited for
// a second.
Heard delayMs(Recorder &recorder, long long from) {
    for (int i = 0; i < 200; ++i) {
        idle(5);
        const Recorder::Sound s = recorder.firstSoundAfter(from, 200);
        if (s.at >= 0) return (s.at - from) / 1000.0;
    }
    return std::nullopt;
}

// A piano key, let go 250 ms after its press: when it was heard, and how long the press held the
// window's thread.
struct Key {
    Heard heard;
    double heldMs = 0;
    int gaps = 0;  // silent runs inside the note (the stream ran dry)
    double longestGapMs = 0;
};
Key key(Recorder &recorder) {
    sonaro::NotePlayer piano;
    const long long on = now();
    piano.PlayNote(60, 100);
    const double held = (now() - on) / 1000.0;
    const Heard heard = delayMs(recorder, on);
    idle(250);
    piano.PlayNote(60, 0);
    Key k{heard, held};
    // The note's first 200 ms, recorded by now: the piano is loud all through them.
    if (heard) {
        const std::size_t from = recorder.firstSoundAfter(on, 200).frame;
        const Recorder::Runs r = recorder.silentRuns(from, from + static_cast<std::size_t>(0.2 * kRate), 16);
        k.gaps = r.count;
        k.longestGapMs = r.longest * 1000 / kRate;
    }
    return k;
}

std::string said(const Key &k) {
    char b[96];
    std::snprintf(b, sizeof b, " (the window held %.1f ms; %d silent runs, the longest %.1f ms)", k.heldMs, k.gaps,
                  k.longestGapMs);
    return "sounds " + said(k.heard) + b;
}

struct KeyFigures {
    Figures heard, held, gaps;
    explicit KeyFigures(const std::string &what)
        : heard(what + ", press to sound"),
          held(what + ", the window held by the press"),
          gaps(what + ", silent runs of 16+ samples in its first 200 ms", "runs") {}
    void add(const Key &k) {
        heard.add(k.heard);
        held.add(k.heldMs);
        gaps.add(k.gaps);
    }
    void print() const {
        heard.print();
        held.print();
        gaps.print();
    }
};

// What the device is doing, as Play or a key finds it.
std::string deviceState() {
    const sonaro::Synth &synth = sonaro::Synth::shared();
    if (!synth.hasDevice()) return synth.stoppedForSilence() ? "closed after a silence" : "closed";
    return synth.outputUse() == sonaro::OutputUse::Song ? "open for a song" : "open for keys";
}

// Runs the event loop until the synthesizer's watch has closed the device after its silence, at
// most twice as long as that should take.
bool waitForIdleClose() {
    const sonaro::SynthOptions options;
    const long long until = now() + 2000LL * (options.idleStopMs + options.watchMs);
    while (!sonaro::Synth::shared().stoppedForSilence() && now() < until) idle(50);
    return sonaro::Synth::shared().stoppedForSilence();
}

// A short song whose notes die away at once, so that the next sound heard is its own.
constexpr const char *kShortSong = "take:d=16,o=6,b=120:c,p,e,p,g,p,c7";
constexpr int kWoodblock = 116;

// A song played as Play plays it, on the window's note players, on its own instrument unless 0: the
// song's start opens a device for it where need be, and nothing waits for that.
struct Played {
    bool parsed = false;
    long long pressed = 0;          // Play
    std::size_t before = 0;         // the frames recorded before it
    std::vector<long long> onsets;  // when each note-on was sent
    std::vector<long long> due;     // where the song put each note-on
};
Played playSong(Recorder &recorder, const char *text, int instrument = 0) {
    Played p;
    // From before Play: a device opened for the song may sound its first note within milliseconds.
    p.before = recorder.frames();
    p.pressed = now();
    mPlayer player;
    if (!player.setRingToneText(text)) return p;
    if (instrument != 0) player.setInstrument(instrument);
    sonaro::NotePlayer song;
    sonaro::NotePlayerSink synthSink(song);
    StampingSink sink(synthSink);
    sonaro::QtPlayHost host(sink, sonaro::QtPlayHost::kSongLead);
    p.parsed = true;
    player.playTone(host);
    // The song's last events were sent its lead ahead of their time; then the last note's release,
    // and the recorder catches up.
    idle(kAfterSong);
    p.onsets = std::move(sink.onsets);
    p.due = std::move(sink.due);
    return p;
}

// How far each heard note's start is from where the song puts it, in ms, counted from the take's
// first note; none (and said) when the starts heard are not one to each note played.
std::optional<std::vector<double>> places(Recorder &recorder, const Played &played) {
    // An onset is found after 20 ms of quiet: the scan starts 50 ms before Play, for a first note
    // heard within milliseconds of it.
    const std::size_t from = played.before > 2205 ? played.before - 2205 : 0;
    const std::vector<std::size_t> starts = recorder.onsets(from, recorder.frames(), 6000);
    if (starts.size() != played.due.size() || starts.empty()) {
        std::printf("%zu note starts heard, %zu played", starts.size(), played.due.size());
        return std::nullopt;
    }
    std::vector<double> off;
    for (std::size_t i = 0; i < starts.size(); ++i)
        off.push_back((starts[i] - starts[0]) * 1000.0 / kRate - (played.due[i] - played.due[0]) / 1000.0);
    return off;
}

// Takes of a song on the woodblock: where each of its notes is heard against where the song puts
// it. With `closeEveryOther`, every other take starts as Play does after a silence, device closed.
int placeTakes(Recorder &recorder, int takes, const char *song, bool closeEveryOther) {
    std::vector<Figures> notes;  // from the second note on
    Figures worst("the take's note furthest from its place (|off|)");
    sonaro::Synth &synth = sonaro::Synth::shared();
    for (int take = 1; take <= takes; ++take) {
        if (closeEveryOther && take % 2 == 0)
            synth.checkOutput(sonaro::Synth::Clock::now() + std::chrono::hours(1));
        const std::string state = deviceState();
        const Played played = playSong(recorder, song, kWoodblock);
        if (!played.parsed) return 1;
        std::printf("take %d (device %s at Play): ", take, state.c_str());
        const std::optional<std::vector<double>> off = places(recorder, played);
        if (off) {
            while (notes.size() + 1 < off->size())
                notes.emplace_back("note " + std::to_string(notes.size() + 2));
            double w = 0;
            std::printf("starts off by (ms)");
            for (std::size_t i = 0; i < off->size(); ++i) {
                std::printf(" %+.1f", (*off)[i]);
                w = std::max(w, std::abs((*off)[i]));
                if (i > 0) notes[i - 1].add((*off)[i]);
            }
            std::printf("; worst %.1f ms", w);
            worst.add(w);
        } else {
            worst.add(std::nullopt);
        }
        std::printf("\n");
        std::fflush(stdout);
        idle(500);
    }
    for (const Figures &f : notes) f.print();
    worst.print();
    return 0;
}

// Takes of a short song as Play plays it, each followed by a piano key.
int play(Recorder &recorder, int takes) {
    Figures runs("silent runs of 16+ samples inside the notes", "runs");
    Figures longest("longest silent run inside the notes");
    Figures firstNote("first note sent to its sound"), afterPlay("Play to the first note's sound");
    KeyFigures keys("a key 0.4 s after the song");
    int silentTakes = 0;
    for (int take = 1; take <= takes; ++take) {
        const Played played = playSong(recorder, "take:d=4,o=5,b=120:c,d,e,a");
        if (!played.parsed) return 1;
        const std::size_t before = played.before;
        const long long first = played.onsets.empty() ? now() : played.onsets.front();
        const Recorder::Sound start = recorder.firstSoundAfter(first, 200);
        const std::size_t end = recorder.lastSound(1000);
        if (start.at < 0 || start.frame < before) {
            std::printf("take %d: no sound recorded\n", take);
            ++silentTakes;
            continue;
        }
        const Recorder::Runs r = recorder.silentRuns(start.frame, end, 16);
        std::printf(
            "take %d: %d silent runs of 16+ samples in %.2f s, longest %.1f ms; first note after %.1f ms "
            "(%.1f ms after Play)",
            take, r.count, (end - start.frame) / kRate, r.longest * 1000 / kRate, (start.at - first) / 1000.0,
            (start.at - played.pressed) / 1000.0);
        runs.add(r.count);
        longest.add(r.longest * 1000 / kRate);
        firstNote.add((start.at - first) / 1000.0);
        afterPlay.add((start.at - played.pressed) / 1000.0);
        const Key k = key(recorder);
        keys.add(k);
        std::printf("; then a key %s\n", said(k).c_str());
        std::fflush(stdout);
        idle(1000);
    }
    for (const Figures *f : {&runs, &longest, &firstNote, &afterPlay}) f->print();
    keys.print();
    return silentTakes ? 1 : 0;
}

// A press of Play: when it came, when it gave the window back, and when the song's first note was
// sent (none: not seen from outside), the song over and its sound recorded.
struct Press {
    long long pressed = 0, ready = 0;
    std::optional<long long> firstSent;
};

// Play's way to its first sound: how long the press holds the window (making sure of the device),
// from there to the first note sent, and from that to its sound.
struct StartFigures {
    Figures total, held, lead, sound;
    explicit StartFigures(const std::string &state)
        : total("Play to the first sound, device " + state),
          held("  the press holds the window"),
          lead("  then to the first note sent"),
          sound("  first note sent to its sound") {}
    void print() const {
        total.print();
        held.print();
        if (!lead.empty()) lead.print();
        if (!sound.empty()) sound.print();
    }
};

void startTake(Recorder &recorder, int take, const std::function<Press()> &play,
               std::map<std::string, StartFigures> &figures) {
    const std::string state = deviceState();
    const Press p = play();
    const Heard heard = delayMs(recorder, p.pressed);
    StartFigures &f = figures.try_emplace(state, state).first->second;
    const double held = (p.ready - p.pressed) / 1000.0;
    f.total.add(heard);
    f.held.add(held);
    std::printf("take %d, device %s: first sound %s; the press held the window %.1f ms", take, state.c_str(),
                said(heard).c_str(), held);
    if (p.firstSent) {
        const double lead = (*p.firstSent - p.ready) / 1000.0;
        f.lead.add(lead);
        f.sound.add(heard ? std::optional(*heard - held - lead) : std::nullopt);
        std::printf(", the first note was sent %.1f ms later", lead);
    }
    std::printf("\n");
    std::fflush(stdout);
}

// Takes of Play with the device closed after a silence, open for a song (Play again just after
// one) and open for keys (a key just before).
int startTakes(Recorder &recorder, int takes, const std::function<Press()> &play) {
    std::map<std::string, StartFigures> figures;
    for (int take = 1; take <= takes; ++take) {
        if (!waitForIdleClose()) std::printf("take %d: the device stayed open\n", take);
        startTake(recorder, take, play, figures);
        idle(600);  // the song's device is kept for a while after it
        startTake(recorder, take, play, figures);
        key(recorder);
        idle(1000);
        startTake(recorder, take, play, figures);
    }
    for (const auto &[state, f] : figures) f.print();
    return 0;
}

// Play as playSong plays it: the song starts on the press, with nothing before it.
int start(Recorder &recorder, int takes) {
    return startTakes(recorder, takes, [&recorder] {
        const Played played = playSong(recorder, kShortSong, kWoodblock);
        Press p{played.pressed, played.pressed, std::nullopt};
        if (!played.onsets.empty()) p.firstSent = played.onsets.front();
        return p;
    });
}

// Play pressed in the real window, whose start timer and score handling come before the song.
int windowStart(Recorder &recorder, int takes) {
    const sonaro::ScopedScriptedDialogs dialogs;
    mainWin *w = bench::window();
    // The pop-up has no woodblock; a xylophone's notes die away nearly as soon.
    constexpr int kXylophone = 14;
    sonaro::PopupMenu *instruments = w->popup("instrumPop");
    TagStrip::fillInstruments(*instruments);  // as the pop-up's opening does
    for (int row = 0; row < instruments->listCount(); ++row)
        if (instruments->rowTag(row).toInt() == kXylophone) instruments->setListIndex(row);
    w->EditField1()->setText(QStringLiteral("16C6,16P,16E6,16P,16G6,16P,16C7"));
    const int result = startTakes(recorder, takes, [w] {
        w->EditField1()->setSelStart(0);
        Press p;
        p.pressed = now();
        w->PlayBtn()->click();
        p.ready = now();
        // The song plays within this loop once the start timer fires.
        while (w->playing()) idle(10);
        idle(kAfterSong);
        return p;
    });
    delete w;
    return result;
}

// A stream of the program's audio output with no synthesizer behind it, silent but for one loud
// block, the first asked for after a given time: when it opens, where its first rush of asks ends,
// and how long a block takes from its ask to the listener.
class Probe {
  public:
    explicit Probe(sonaro::OutputUse use) {
        stream_ = sonaro::fluidAudioOutput()->open(
            "pulseaudio", kRate, use,
            [this](sonaro::AudioClock::time_point asked, int len, int, float *[], int nout, float *out[]) {
                const long long at =
                    std::chrono::duration_cast<std::chrono::microseconds>(asked.time_since_epoch()).count();
                std::lock_guard lock(mutex_);
                asks_.push_back(at);
                const bool loud = loudAsk_ < 0 && at >= loudFrom_;
                if (loud) loudAsk_ = at;
                for (int i = 0; i < nout; ++i)
                    for (int f = 0; f < len; ++f) out[i][f] = loud ? ((f / 50) % 2 ? 0.5f : -0.5f) : 0.0f;
                return 0;
            });
    }
    bool open() const { return stream_ != nullptr; }
    void loudFrom(long long from) {
        std::lock_guard lock(mutex_);
        loudFrom_ = from;
        loudAsk_ = -1;
    }
    // The loud block's ask; none yet.
    std::optional<long long> loudAsk() {
        std::lock_guard lock(mutex_);
        return loudAsk_ < 0 ? std::nullopt : std::optional(loudAsk_);
    }
    // The ask after the first rush (one at least half a block after the one before), and how many
    // came before it; none while the rush goes on.
    std::optional<std::pair<long long, std::size_t>> settled(int frames) {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 1; i < asks_.size(); ++i)
            if (asks_[i] - asks_[i - 1] >= 500'000LL * frames / kRate) return std::pair(asks_[i], i);
        return std::nullopt;
    }
    std::optional<long long> firstAsk() {
        std::lock_guard lock(mutex_);
        return asks_.empty() ? std::nullopt : std::optional(asks_.front());
    }

  private:
    std::mutex mutex_;
    std::vector<long long> asks_;
    long long loudFrom_ = std::numeric_limits<long long>::max(), loudAsk_ = -1;
    std::unique_ptr<sonaro::AudioStream> stream_;  // last: its thread stops before the rest goes
};

// Milliseconds from `from` to `to`, when there is a `to`.
std::optional<double> since(long long from, std::optional<long long> to) {
    return to ? std::optional((*to - from) / 1000.0) : std::nullopt;
}

// The device's own part in a first sound, without the synthesizer: a stream opened for keys and one
// for a song, each loud from its first block, then once more when it has settled.
int streamTakes(Recorder &recorder, int takes) {
    for (const sonaro::OutputUse use : {sonaro::OutputUse::Keys, sonaro::OutputUse::Song}) {
        const int frames = sonaro::bufferingFor("pulseaudio", use).periodFrames;
        const std::string name = std::string(use == sonaro::OutputUse::Song ? "song" : "keys") + " stream (" +
                                 std::to_string(frames) + "-frame blocks)";
        Figures open(name + ": open() returns"), firstAsk("  open to its first ask"),
            rush("  open to the ask after its first rush"), first("  open to its first block heard"),
            wait("  settled: a sound given to the next ask"), heard("  settled: an ask to its block heard");
        for (int take = 1; take <= takes; ++take) {
            const long long t0 = now();
            Probe probe(use);
            const long long t1 = now();
            if (!probe.open()) {
                std::fprintf(stderr, "no stream opens\n");
                return 1;
            }
            probe.loudFrom(t0);
            const Heard atOpen = delayMs(recorder, t0);
            std::optional<std::pair<long long, std::size_t>> settled;
            for (int i = 0; i < 400 && !(settled = probe.settled(frames)); ++i) idle(5);
            idle(500);
            const long long t2 = now();
            probe.loudFrom(t2);
            const Heard later = delayMs(recorder, t2);
            const std::optional<double> toAsk = since(t2, probe.loudAsk());
            open.add((t1 - t0) / 1000.0);
            firstAsk.add(since(t0, probe.firstAsk()));
            rush.add(since(t0, settled ? std::optional(settled->first) : std::nullopt));
            first.add(atOpen);
            wait.add(toAsk);
            heard.add(later && toAsk ? std::optional(*later - *toAsk) : std::nullopt);
            std::printf(
                "%s take %d: opened in %.1f ms, %zu asks in its first rush; first block heard %s; "
                "settled, a sound heard %s\n",
                name.c_str(), take, (t1 - t0) / 1000.0, settled ? settled->second : 0, said(atOpen).c_str(),
                said(later).c_str());
            std::fflush(stdout);
            idle(500);
        }
        for (const Figures *f : {&open, &firstAsk, &rush, &first, &wait, &heard}) f->print();
    }
    return 0;
}

int keys(Recorder &recorder, int count) {
    sonaro::Synth::shared();
    idle(1000);
    KeyFigures figures("a key");
    for (int i = 1; i <= count; ++i) {
        const Key k = key(recorder);
        figures.add(k);
        std::printf("key %d: %s\n", i, said(k).c_str());
        std::fflush(stdout);
        idle(1250);
    }
    figures.print();
    return 0;
}

// Keys after a song: four, 1.5 s apart, the first 1.5 s after the song's end.
int afterSong(Recorder &recorder, int takes) {
    KeyFigures first("the first key 1.5 s after a song"), later("the three keys after it");
    for (int take = 1; take <= takes; ++take) {
        if (!playSong(recorder, kShortSong, kWoodblock).parsed) return 1;
        idle(1100);
        std::printf("take %d: the device %s; keys", take, deviceState().c_str());
        for (int i = 0; i < 4; ++i) {
            if (i > 0) idle(1250);
            const Key k = key(recorder);
            (i == 0 ? first : later).add(k);
            std::printf("%s %s", i ? "," : "", said(k).c_str());
        }
        std::printf("\n");
        std::fflush(stdout);
        idle(1000);
    }
    first.print();
    later.print();
    return 0;
}

// CPU time per 10 s over `ms` of idling, less the recorder's, which the program does not spend.
double idleCpu(Recorder &recorder, int ms) {
    const double cpu0 = cpuSeconds() - recorder.cpuSeconds();
    const long long t0 = now();
    idle(ms);
    return 10 * (cpuSeconds() - recorder.cpuSeconds() - cpu0) / ((now() - t0) / 1e6);
}

int idleThenKey(Recorder &recorder, int seconds) {
    sonaro::Synth &synth = sonaro::Synth::shared();
    idle(500);
    const std::string keys = deviceState();
    const double open = idleCpu(recorder, 4000);
    std::printf("idle with the device %s: %.2f CPU-s per 10 s\n", keys.c_str(), open);
    // A song's device goes back to keys once the song has died away: measured before that.
    synth.ensureOutput(sonaro::OutputUse::Song);
    idle(300);
    const std::string song = deviceState();
    const double songOpen = idleCpu(recorder, 1500);
    std::printf("idle with the device %s: %.2f CPU-s per 10 s\n", song.c_str(), songOpen);
    idle(std::max(0, seconds - 16) * 1000);
    const double later = idleCpu(recorder, std::min(seconds, 10) * 1000);
    std::printf("idle after %d s: %.2f CPU-s per 10 s; device %s\n", seconds, later, deviceState().c_str());
    std::printf("then a key %s\n", said(key(recorder)).c_str());
    return 0;
}

// A shell command's output; none when it failed.
std::optional<std::string> shell(const std::string &command) {
    FILE *p = popen(command.c_str(), "r");
    if (!p) return std::nullopt;
    std::string out;
    char b[256];
    while (std::fgets(b, sizeof b, p)) out += b;
    if (pclose(p) != 0) return std::nullopt;
    return out;
}

// The default sink's name when it is a null sink: the only server `lost` stops and starts again.
std::optional<std::string> nullSink() {
    std::optional<std::string> name = shell("pactl get-default-sink 2>/dev/null");
    if (!name) return std::nullopt;
    while (!name->empty() && std::isspace(static_cast<unsigned char>(name->back()))) name->pop_back();
    const std::optional<std::string> modules = shell("pactl list short modules 2>/dev/null");
    const std::string line = "\tmodule-null-sink\tsink_name=" + *name + "\t";
    if (name->empty() || !modules || modules->find(line) == std::string::npos) return std::nullopt;
    return name;
}

// Asks the server to exit and waits until it is gone.
bool stopServer() {
    if (!shell("pactl exit 2>/dev/null")) return false;
    for (int i = 0; i < 100; ++i) {
        if (!shell("pactl info >/dev/null 2>&1")) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool startServer(const std::string &sink) {
    return shell(
               "pulseaudio -D -n --exit-idle-time=-1 --load=module-native-protocol-unix "
               "--load='module-null-sink sink_name=" +
               sink + "' >/dev/null 2>&1 && pactl set-default-sink '" + sink + "' 2>/dev/null")
        .has_value();
}

// The server lost and back: whether the first keys after it are heard, then Play and a key.
int lost(std::unique_ptr<Recorder> &recorder, int takes) {
    const std::optional<std::string> sink = nullSink();
    if (!sink) {
        std::fprintf(
            stderr,
            "lost stops the sound server: it needs a private one whose default sink is a null sink\n");
        return 2;
    }
    static std::vector<std::string> told;  // outlives the shared synthesizer's last word
    sonaro::Synth::setSharedNoSoundNotice([](const sonaro::NoSound &why) { told.push_back(why.reason); });
    sonaro::Synth &synth = sonaro::Synth::shared();
    idle(1000);
    Figures seen("server stopped to the device found gone");
    KeyFigures firstKey("the first key after the server came back"), secondKey("a key 1.5 s later");
    Figures played("then Play to the first sound");
    Figures piled("  of which heard before the song's first note was sent");
    KeyFigures keyAfter("a key after that Play");
    for (int take = 1; take <= takes; ++take) {
        const Key before = key(*recorder);
        recorder.reset();
        const long long stopped = now();
        if (!stopServer()) {
            std::fprintf(stderr, "the server would not stop\n");
            return 1;
        }
        const std::size_t toldBefore = told.size();
        while (synth.hasDevice() && now() - stopped < 10'000'000) idle(50);
        const double gone = (now() - stopped) / 1000.0;
        if (synth.hasDevice()) {
            std::printf("take %d: the device still plays 10 s after the server stopped\n", take);
            seen.add(std::nullopt);
        } else {
            seen.add(gone);
        }
        if (!startServer(*sink)) {
            std::fprintf(stderr, "the server would not start again\n");
            return 1;
        }
        recorder = std::make_unique<Recorder>();
        if (!recorder->waitForStart()) {
            std::fprintf(stderr, "parec records nothing after the server came back\n");
            return 1;
        }
        const Key k1 = key(*recorder);
        idle(1250);
        const Key k2 = key(*recorder);
        idle(1000);
        const Played song = playSong(*recorder, kShortSong, kWoodblock);
        const Heard heard = delayMs(*recorder, song.pressed);
        // A sound before the song's first note was even sent is what was given while nothing played.
        const long long sent = song.onsets.empty() ? now() : song.onsets.front();
        const bool early = heard && song.pressed + *heard * 1000 < sent;
        std::printf(
            "take %d: a key before %s; device gone %.0f ms after the server stopped, %zu notice(s): %s\n",
            take, said(before).c_str(), gone, told.size() - toldBefore,
            told.size() > toldBefore ? told.back().c_str() : "");
        std::printf(
            "  server back: a key %s; another %s; then Play's first sound %s, %s the song's first note was "
            "sent (%.1f ms after Play; ",
            said(k1).c_str(), said(k2).c_str(), said(heard).c_str(), early ? "before" : "after",
            (sent - song.pressed) / 1000.0);
        if (const auto off = places(*recorder, song))
            std::printf("each of its %zu notes heard once", off->size());
        std::printf(")");
        idle(1000);
        const Key k3 = key(*recorder);
        std::printf("; then a key %s\n", said(k3).c_str());
        std::fflush(stdout);
        firstKey.add(k1);
        secondKey.add(k2);
        played.add(heard);
        piled.add(early ? heard : std::nullopt);
        keyAfter.add(k3);
        idle(1000);
    }
    seen.print();
    firstKey.print();
    secondKey.print();
    played.print();
    piled.print();
    keyAfter.print();
    return 0;
}

// ---- Esc, and the server lost under a song, under keys and under the debugger ----

// Runs the event loop until the clock reaches `at`.
void idleUntil(long long at) {
    const long long left = at - now();
    if (left <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(left / 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// A host as Play's whose Esc is pressed a given time after the song's first note is heard, as a
// listener presses it at a point of the song they hear.
class EscHost : public sonaro::QtPlayHost {
  public:
    EscHost(NoteSink &sink, Recorder &recorder, std::size_t from, long long afterMicros)
        : QtPlayHost(sink, kSongLead), recorder_(recorder), next_(from), after_(afterMicros) {
        watch_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&watch_, &QTimer::timeout, &watch_, [this] { look(); });
        watch_.start(2);
    }
    bool cancelRequested() override { return pressAt_ >= 0 && now() >= pressAt_; }
    long long firstHeard() const { return heard_; }
    long long pressAt() const { return pressAt_; }

  private:
    void look() {
        const std::size_t end = recorder_.frames();
        if (const std::optional<std::size_t> f = recorder_.firstLoud(next_, end, 200)) {
            heard_ = recorder_.arrivalOf(*f);
            pressAt_ = heard_ + after_;
            watch_.stop();
            return;
        }
        next_ = end;
    }

    Recorder &recorder_;
    std::size_t next_;
    long long after_;
    long long heard_ = -1, pressAt_ = -1;
    QTimer watch_;
};

// 16 rows of 0.75 s; the fourth spans 2.25-3.00 s.
constexpr const char *kEscSong = "take:d=4,o=5,b=80:c,d,e,f,g,a,b,c6,d6,e6,f6,g6,a6,b6,c7,d7";
constexpr long long kEscAfter = 2'770'000;

int escTakes(Recorder &recorder, int takes) {
    sonaro::Synth::shared();
    idle(1000);
    Figures notes("notes heard (4 expected)", "notes"),
        end("the sound's end after the first note (~3.0 s and a tail expected)", "s"),
        row("the row playback stopped at (4 expected)", "");
    for (int take = 1; take <= takes; ++take) {
        const std::size_t before = recorder.frames();
        const long long pressed = now();
        mPlayer player;
        if (!player.setRingToneText(kEscSong)) return 1;
        player.setInstrument(kWoodblock);
        sonaro::NotePlayer song;
        sonaro::NotePlayerSink synthSink(song);
        EscHost host(synthSink, recorder, before, kEscAfter);
        int stoppedAt = 0;
        host.onCancelled = [&stoppedAt](int r) { stoppedAt = r; };
        player.playTone(host);
        const long long back = now();
        idle(1500);  // the last note's tail, a second at most
        const std::size_t from = before > 2205 ? before - 2205 : 0;
        const std::vector<std::size_t> starts = recorder.onsets(from, recorder.frames(), 6000);
        if (starts.empty() || host.firstHeard() < 0) {
            std::printf("take %d: nothing heard\n", take);
            notes.add(0);
            end.add(std::nullopt);
            continue;
        }
        const double last = (double(recorder.lastSound(0)) - double(starts.front())) / kRate;
        std::printf(
            "take %d: Esc %.0f ms after the first note was heard (%.0f ms after Play); %zu notes heard (at",
            take, (host.pressAt() - host.firstHeard()) / 1000.0, (host.pressAt() - pressed) / 1000.0,
            starts.size());
        for (const std::size_t s : starts) std::printf(" %.2f", (double(s) - double(starts.front())) / kRate);
        std::printf(
            " s); stopped at row %d, the window back %.2f s after the first note was heard; the sound ends "
            "%.2f s after the first note\n",
            stoppedAt, (back - host.firstHeard()) / 1e6, last);
        std::fflush(stdout);
        notes.add(double(starts.size()));
        end.add(last);
        row.add(stoppedAt);
        idle(500);
    }
    notes.print();
    row.print();
    end.print();
    return 0;
}

// What the shared synthesizer told, and when.
struct Told {
    long long at;
    std::string reason;
};
std::mutex toldMutex;
std::vector<Told> toldList;  // outlives the shared synthesizer's last word

void hearNotices() {
    sonaro::Synth::setSharedNoSoundNotice([](const sonaro::NoSound &why) {
        std::lock_guard lock(toldMutex);
        toldList.push_back({now(), why.reason});
    });
}

// The notices told in [from, to).
std::vector<Told> toldBetween(long long from, long long to) {
    std::lock_guard lock(toldMutex);
    std::vector<Told> found;
    for (const Told &t : toldList)
        if (t.at >= from && t.at < to) found.push_back(t);
    return found;
}

// The sound server the benchmark plays on, when it may be stopped or killed: its default sink is a
// null sink, it has no sink of any other kind (no sound card of the user's is on it), and its
// process is found through the pid file beside its socket.
struct Server {
    std::string sink;
    std::string pidFile;
    pid_t pid = -1;
};

pid_t readPid(const std::string &file) {
    pid_t pid = -1;
    if (FILE *f = std::fopen(file.c_str(), "r")) {
        if (std::fscanf(f, "%d", &pid) != 1) pid = -1;
        std::fclose(f);
    }
    return pid;
}

std::optional<Server> privateServer() {
    const std::optional<std::string> sink = nullSink();
    const std::optional<std::string> sinks = shell("pactl list short sinks 2>/dev/null");
    const std::optional<std::string> info = shell("pactl info 2>/dev/null");
    if (!sink || !sinks || !info) return std::nullopt;
    for (std::size_t at = 0; at < sinks->size();) {
        const std::size_t eol = std::min(sinks->find('\n', at), sinks->size());
        const std::string line = sinks->substr(at, eol - at);
        if (!line.empty() && line.find("\tmodule-null-sink.c\t") == std::string::npos) return std::nullopt;
        at = eol + 1;
    }
    const std::string key = "Server String: ";
    const std::size_t k = info->find(key);
    if (k == std::string::npos) return std::nullopt;
    std::string socket = info->substr(k + key.size(), info->find('\n', k) - k - key.size());
    if (socket.rfind("unix:", 0) == 0) socket = socket.substr(5);
    const std::string name = "/native";
    if (socket.size() <= name.size() || socket.compare(socket.size() - name.size(), name.size(), name) != 0)
        return std::nullopt;
    Server s{*sink, socket.substr(0, socket.size() - name.size()) + "/pid"};
    s.pid = readPid(s.pidFile);
    std::string comm;
    if (s.pid > 0) {
        if (FILE *f = std::fopen(("/proc/" + std::to_string(s.pid) + "/comm").c_str(), "r")) {
            char b[64] = {};
            if (std::fgets(b, sizeof b, f)) comm = b;
            std::fclose(f);
        }
    }
    if (comm != "pulseaudio\n") return std::nullopt;
    return s;
}

std::optional<Server> serverToStop(const char *mode) {
    std::optional<Server> s = privateServer();
    if (!s)
        std::fprintf(
            stderr,
            "%s stops the sound server it plays on: it needs a private PulseAudio server whose sinks are "
            "null sinks, the default one among them, with its pid file beside its socket\n",
            mode);
    return s;
}

// Kills the server at once, as a crash would, and waits until it no longer answers. Its pid file
// is removed: nothing here reaps the dead server, which would keep the next one from starting.
bool killServer(Server &s) {
    if (kill(s.pid, SIGKILL) != 0) return false;
    for (int i = 0; i < 250; ++i) {
        if (!shell("pactl info >/dev/null 2>&1")) {
            unlink(s.pidFile.c_str());
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A new server with the same null sink; true once it answers.
bool restartServer(Server &s) {
    if (!startServer(s.sink)) return false;
    s.pid = readPid(s.pidFile);
    return s.pid > 0;
}

// The server killed and a new one started on a thread of its own, while the window's thread goes on
// as it would; the new server's recorder is handed over at the end.
class Restart {
  public:
    explicit Restart(Server &server) : server_(server) {}
    ~Restart() {
        if (thread_.joinable()) thread_.join();
    }
    Restart(const Restart &) = delete;
    Restart &operator=(const Restart &) = delete;
    void start() {
        thread_ = std::thread([this] {
            killed = now();
            if (!killServer(server_)) {
                failed_ = "the server would not die";
            } else if (!restartServer(server_)) {
                failed_ = "the server would not start again";
            } else {
                back = now();
                auto r = std::make_unique<Recorder>();
                if (r->waitForStart())
                    recorder_ = std::move(r);
                else
                    failed_ = "parec records nothing after the server came back";
            }
            done = true;
        });
    }
    bool started() const { return thread_.joinable(); }
    // Waits for the thread; the new server's recorder, none when something failed (said on stderr).
    std::unique_ptr<Recorder> finish() {
        if (thread_.joinable()) thread_.join();
        if (!recorder_)
            std::fprintf(stderr, "%s\n", failed_.empty() ? "the server was not killed" : failed_.c_str());
        return std::move(recorder_);
    }
    std::atomic<long long> killed = -1, back = -1;  // the kill, and the new server answering
    std::atomic<bool> done = false;

  private:
    Server &server_;
    std::thread thread_;
    std::string failed_;
    std::unique_ptr<Recorder> recorder_;
};

// A key held for a while, as a hand would: when it went down and up.
struct Pressed {
    long long on = 0, off = 0;
    int note = 60;
};
Pressed press(sonaro::NotePlayer &piano, int note, int holdMs) {
    Pressed p{now(), 0, note};
    piano.PlayNote(note, 100);
    idleUntil(p.on + holdMs * 1000LL);
    piano.PlayNote(note, 0);
    p.off = now();
    return p;
}

double hzOf(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// The song the server is lost under: an organ whose notes sound until their end.
constexpr const char *kOrganSong = "take:d=4,o=5,b=63:8p,i20i1d,1f,1a,1d6,1f,1a";
constexpr double kOrganSongSeconds = 60.0 / 63 * 24.5;
// Its notes (D5, F5, A4, D6), through a window of this many frames: the key below gives 120 there at
// most, 300 in its attack; the organ's notes give twice kOrganLevel and more.
constexpr double kOrganHz[] = {587.33, 698.46, 440.0, 1174.66};
constexpr std::size_t kToneFrames = 2048;
constexpr double kOrganLevel = 800;
// The key given after the server is back: a piano's C5 gives 4000 and more at its pitch, even when
// its release comes with it; the organ's notes 50 at most, 450 in an attack.
constexpr int kKeyNote = 72;
constexpr double kKeyLevel = 1000;

// The first time the organ song is heard in [from, to) (two windows in a row a twentieth of a
// second apart); -1: never.
long long organHeard(Recorder &recorder, std::size_t from, std::size_t to) {
    bool last = false;
    for (std::size_t f = from; f + kToneFrames <= to; f += 2205) {
        double level = 0;
        for (const double hz : kOrganHz) level = std::max(level, recorder.tone(f, kToneFrames, hz));
        const bool now = level > kOrganLevel;
        if (now && last) return recorder.arrivalOf(f - 2205);
        last = now;
    }
    return -1;
}

// When a key given while other sounds may be heard is heard: where the sound before it was quiet, its
// first sound, provided its pitch is there; else the first window where its pitch passes
// kKeyLevel (told by `byPitch`). None: not within `withinMs`.
Heard keyHeard(Recorder &recorder, const Pressed &key, int withinMs, bool &byPitch) {
    const std::size_t at = recorder.frameAt(key.on);
    const std::size_t to = std::min(recorder.frames(), recorder.frameAt(key.on + withinMs * 1000LL));
    const double hz = hzOf(key.note);
    byPitch = false;
    if (recorder.peak(at > 4410 ? at - 4410 : 0, at) <= 200) {
        const Recorder::Sound s = recorder.firstSoundAfter(key.on, 200);
        if (s.at >= 0 && s.frame < to) {
            for (std::size_t f = s.frame; f < s.frame + 4410; f += 441)
                if (recorder.tone(f, kToneFrames, hz) > kKeyLevel) return (s.at - key.on) / 1000.0;
        }
    }
    byPitch = true;
    for (std::size_t f = at > kToneFrames / 2 ? at - kToneFrames / 2 : 0; f + kToneFrames <= to; f += 220)
        if (recorder.tone(f, kToneFrames, hz) > kKeyLevel) {
            const long long heard = recorder.arrivalOf(f + kToneFrames / 2);
            return (std::max(heard, key.on) - key.on) / 1000.0;
        }
    return std::nullopt;
}

// How long sound goes on after `from`: ms from then to the arrival of the last sample that is not
// silent, once all has been silent for 1.5 s (2.5 s after `from` at the least), or capMs have passed
// (capped). A piano key's sound is over 1.1 s after its release, an organ's 1 s.
// Also how long it stays over 100 (-50 dB).
struct Ring {
    double ms = 0;
    bool capped = false;
    double loudMs = 0;
};
Ring ringAfter(Recorder &recorder, long long from, int capMs) {
    for (;;) {
        idle(250);
        const long long t = now();
        const long long lastAt = std::max(recorder.arrivalOf(recorder.lastSound(0)), from);
        const bool quiet = t - lastAt > 1'500'000;
        if ((quiet && t - from > 2'500'000) || t - from > capMs * 1000LL) {
            const long long loudAt = std::max(recorder.arrivalOf(recorder.lastSound(100)), from);
            return {(lastAt - from) / 1000.0, !quiet, (loudAt - from) / 1000.0};
        }
    }
}
constexpr int kRingCapMs = 25'000;

// A yes or no over several takes: how many said yes.
class Count {
  public:
    explicit Count(std::string what) : what_(std::move(what)) {}
    void add(bool yes) {
        yes_ += yes;
        ++takes_;
    }
    void print() const { std::printf("%s: %d of %d takes\n", what_.c_str(), yes_, takes_); }

  private:
    std::string what_;
    int yes_ = 0, takes_ = 0;
};

// What is heard once the server is back, to the end of the recording: the song before a key, the
// organ at all, the key, and how long sound goes on after its release.
struct AfterOutage {
    Pressed key;
    long long songBeforeKey = -1;  // the first sound (not silent) before the key
    long long organ = -1;          // the organ first heard
    Heard keyHeard;
    bool keyByPitch = false;
    Ring ring;

    bool songHeard() const { return songBeforeKey >= 0 || organ >= 0; }
    bool rings() const { return ring.ms > 2000; }
};

// A piano key, then the event loop until sound has stopped (at most kRingCapMs after its release).
AfterOutage keyAfterOutage(Recorder &recorder) {
    AfterOutage a;
    sonaro::NotePlayer piano;
    a.key = press(piano, kKeyNote, 250);
    a.ring = ringAfter(recorder, a.key.off, kRingCapMs);
    if (const std::optional<std::size_t> f = recorder.firstLoud(0, recorder.frameAt(a.key.on), 0))
        a.songBeforeKey = recorder.arrivalOf(*f);
    a.organ = organHeard(recorder, 0, recorder.frames());
    a.keyHeard = keyHeard(recorder, a.key, 10'000, a.keyByPitch);
    return a;
}

std::string said(const AfterOutage &a, long long back) {
    std::string out =
        "the key sounds " + (a.keyHeard ? said(a.keyHeard) : std::string("never (silent for 10 s)"));
    if (a.keyByPitch && a.keyHeard) out += " (told by its pitch)";
    char b[160];
    if (!a.songHeard()) {
        out += "; none of the song heard after it";
    } else {
        out += "; the song heard after it:";
        if (a.songBeforeKey >= 0) {
            std::snprintf(b, sizeof b, " a sound %.2f s after the server was back, before the key;",
                          (a.songBeforeKey - back) / 1e6);
            out += b;
        }
        if (a.organ >= 0) {
            std::snprintf(b, sizeof b, " the organ %.2f s after the server was back (%+.2f s from the key)",
                          (a.organ - back) / 1e6, (a.organ - a.key.on) / 1e6);
            out += b;
        }
    }
    std::snprintf(b, sizeof b, "; sound goes on %.1f s after the key's release%s, over -50 dB %.1f s%s",
                  a.ring.ms / 1000, a.ring.capped ? " (still sounding)" : "", a.ring.loudMs / 1000,
                  a.rings() ? ": a note rings" : "");
    return out + b;
}

struct OutageFigures {
    Figures key{"the key, press to sound"};
    Count song{"the song heard after the server was lost"};
    Count rings{"a note left ringing (sound 2 s and more after the key's release)"};
    Figures ring{"sound after the key's release", "s"}, loud{"  of which over -50 dB", "s"};
    void add(const AfterOutage &a) {
        key.add(a.keyHeard);
        song.add(a.songHeard());
        rings.add(a.rings());
        ring.add(a.ring.ms / 1000);
        loud.add(a.ring.loudMs / 1000);
    }
    void print() const {
        key.print();
        song.print();
        rings.print();
        ring.print();
        loud.print();
    }
};

// The organ song as Play plays it; its server killed 4 s into it and a new one started at once. Then,
// once the song's time is over, a piano key.
int killSong(std::unique_ptr<Recorder> &recorder, int takes) {
    std::optional<Server> server = serverToStop("killsong");
    if (!server) return 2;
    hearNotices();
    sonaro::Synth::shared();
    idle(1000);
    OutageFigures figures;
    Figures restart("the kill to the new server answering");
    for (int take = 1; take <= takes; ++take) {
        const Key before = key(*recorder);
        idle(1000);
        Restart restarting(*server);
        QTimer killer;
        killer.setSingleShot(true);
        killer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&killer, &QTimer::timeout, &killer, [&restarting] { restarting.start(); });
        killer.start(4000);
        const Played song = playSong(*recorder, kOrganSong);
        if (!song.parsed) return 1;
        if (!restarting.started()) {
            std::fprintf(stderr, "the song ended before the kill\n");
            return 1;
        }
        std::unique_ptr<Recorder> next = restarting.finish();
        if (!next) return 1;
        recorder = std::move(next);
        const long long back = restarting.back;
        const std::string state = deviceState();
        const AfterOutage a = keyAfterOutage(*recorder);
        const std::vector<Told> told = toldBetween(song.pressed, now());
        std::printf(
            "take %d: a key before %s; the server killed %.2f s into the song, a new one answered %.0f ms "
            "later; the song's time over, the device %s at the key, %zu notice(s); %s\n",
            take, said(before).c_str(), (restarting.killed - song.pressed) / 1e6,
            (back - restarting.killed) / 1000.0, state.c_str(), told.size(), said(a, back).c_str());
        std::fflush(stdout);
        figures.add(a);
        restart.add((back - restarting.killed) / 1000.0);
        idle(1000);
    }
    restart.print();
    figures.print();
    return 0;
}

// Sends SIGCONT to a stopped server when it goes, whatever happens meanwhile, or after `limitMs`.
class Stopped {
  public:
    Stopped(pid_t pid, int limitMs) : pid_(pid) {
        kill(pid_, SIGSTOP);
        at = now();
        guard_ = std::thread([this, limitMs] {
            std::unique_lock lock(mutex_);
            if (!cv_.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return over_; })) {
                kill(pid_, SIGCONT);
                std::fprintf(stderr, "the server was let go on after %d ms stopped\n", limitMs);
            }
        });
    }
    ~Stopped() { resume(); }
    Stopped(const Stopped &) = delete;
    Stopped &operator=(const Stopped &) = delete;
    void resume() {
        {
            std::lock_guard lock(mutex_);
            if (over_) return;
            over_ = true;
        }
        cv_.notify_all();
        guard_.join();
        kill(pid_, SIGCONT);
    }
    long long at = 0;

  private:
    pid_t pid_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool over_ = false;
    std::thread guard_;
};

// The server stopped (not answering) before Play of the organ song, and let go on once the song's time
// is over; then a piano key.
int stopSong(std::unique_ptr<Recorder> &recorder, int takes) {
    std::optional<Server> server = serverToStop("stopsong");
    if (!server) return 2;
    hearNotices();
    sonaro::Synth::shared();
    idle(1000);
    OutageFigures figures;
    Figures told("the stop to its first notice");
    Count toldAny("a notice told while the server was stopped");
    Figures played("Play to the window back", "s");
    for (int take = 1; take <= takes; ++take) {
        const Key before = key(*recorder);
        idle(1000);
        const std::string state = deviceState();
        Stopped stopped(server->pid, static_cast<int>(kOrganSongSeconds * 1000) + 30'000);
        idle(500);
        const Played song = playSong(*recorder, kOrganSong);
        if (!song.parsed) return 1;
        const long long returned = now();
        idleUntil(song.pressed + static_cast<long long>(kOrganSongSeconds * 1e6) + 1'000'000);
        const long long resumed = now();
        stopped.resume();
        const std::vector<Told> said1 = toldBetween(stopped.at, resumed);
        recorder = std::make_unique<Recorder>();
        if (!recorder->waitForStart()) {
            std::fprintf(stderr, "parec records nothing after the server went on\n");
            return 1;
        }
        idleUntil(resumed + 1'000'000);
        const AfterOutage a = keyAfterOutage(*recorder);
        std::printf(
            "take %d: a key before %s; the server stopped 0.5 s before Play (device %s); Play gave the "
            "window back after %.2f s (the song lasts %.2f s); ",
            take, said(before).c_str(), state.c_str(), (returned - song.pressed) / 1e6, kOrganSongSeconds);
        if (said1.empty())
            std::printf("no notice while stopped");
        else
            std::printf("%zu notice(s) while stopped, the first %.2f s after the stop: %s", said1.size(),
                        (said1.front().at - stopped.at) / 1e6, said1.front().reason.c_str());
        std::printf("; let go on %.2f s after the stop, a key %.2f s later: %s\n",
                    (resumed - stopped.at) / 1e6, (a.key.on - resumed) / 1e6, said(a, resumed).c_str());
        std::fflush(stdout);
        figures.add(a);
        toldAny.add(!said1.empty());
        told.add(said1.empty() ? std::nullopt : std::optional((said1.front().at - stopped.at) / 1000.0));
        played.add((returned - song.pressed) / 1e6);
        idle(1000);
    }
    played.print();
    toldAny.print();
    told.print();
    figures.print();
    return 0;
}

// Where keys of two pitches are heard: each onset of either pitch (its level there passes half a
// key's and has been under 0.4 of it since the last), placed at its first sample over 0.6 of the
// attack's peak. The pitches' tones are far enough apart to tell them in 46 ms.
struct Onset {
    std::size_t frame;
    long long at;
    int note;
};
std::vector<Onset> keyOnsets(Recorder &recorder, std::size_t from, std::size_t to,
                             const std::map<int, double> &full) {
    std::vector<Onset> found;
    for (const auto &[note, level] : full) {
        bool armed = true;
        for (std::size_t f = from; f + kToneFrames <= to; f += 220) {
            const double t = recorder.tone(f, kToneFrames, hzOf(note));
            if (armed && t > 0.5 * level) {
                const std::size_t end = f + kToneFrames + 2205;
                const int top = recorder.peak(f, end);
                const std::size_t start =
                    recorder.firstLoud(f, end, top * 6 / 10).value_or(f + kToneFrames / 2);
                found.push_back({start, recorder.arrivalOf(start), note});
                armed = false;
            } else if (!armed && t < 0.4 * level) {
                armed = true;
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const Onset &a, const Onset &b) { return a.frame < b.frame; });
    return found;
}

// Keys every 250 ms, 150 ms each, two pitches in turn, while the server is killed after the eighth
// and a new one started; they go on 8.5 s after it answers.
int restartKeys(std::unique_ptr<Recorder> &recorder, int takes) {
    std::optional<Server> server = serverToStop("restartkeys");
    if (!server) return 2;
    sonaro::Synth::shared();
    idle(1000);
    // A key's level at its pitch through the tone window, as it sounds (measured once).
    const std::map<int, double> full = {{60, 2100}, {66, 3500}};
    Figures again("the restart to a key heard again"),
        first("the first key given after the restart that sounds, its delay"),
        nth("  which key it was (1: the first given after the restart)", ""),
        lostKeys("keys given after the restart never heard", "keys"),
        gaps("silent runs of 2 ms and more inside the keys' sound after the restart", "runs"),
        shortGaps("silent runs of 16 samples and more there", "runs"), longest("the longest of them");
    for (int take = 1; take <= takes; ++take) {
        sonaro::NotePlayer piano;
        Restart restarting(*server);
        std::vector<Pressed> keys;
        const long long start = now();
        for (int k = 0;; ++k) {
            const long long at = start + k * 250'000LL;
            if (!restarting.started() && at >= start + 2'000'000) restarting.start();
            if (restarting.done && restarting.back >= 0 && at > restarting.back + 8'500'000) break;
            if (restarting.done && restarting.back < 0) break;
            idleUntil(at);
            keys.push_back(press(piano, k % 2 ? 66 : 60, 150));
        }
        std::unique_ptr<Recorder> next = restarting.finish();
        if (!next) return 1;
        recorder = std::move(next);
        idle(2500);
        const long long back = restarting.back;
        const std::vector<Onset> onsets = keyOnsets(*recorder, 0, recorder->frames(), full);
        // Each onset is the latest key of its pitch given before it.
        std::vector<long long> heard(keys.size(), -1);
        for (const Onset &o : onsets) {
            for (std::size_t i = keys.size(); i-- > 0;) {
                if (keys[i].note != o.note || keys[i].on >= o.at) continue;
                if (heard[i] < 0) heard[i] = o.at;
                break;
            }
        }
        int after = 0, lost = 0;
        std::optional<std::size_t> firstAfter;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i].on < back) continue;
            ++after;
            if (heard[i] < 0)
                ++lost;
            else if (!firstAfter)
                firstAfter = i;
        }
        const std::size_t soundFrom = onsets.empty() ? recorder->frames() : onsets.front().frame;
        const std::size_t soundTo = recorder->frameAt(keys.back().off);
        const Recorder::Runs r2 = recorder->silentRuns(soundFrom, soundTo, 88);
        const Recorder::Runs r16 = recorder->silentRuns(soundFrom, soundTo, 16);
        const Heard againMs =
            onsets.empty() ? std::nullopt : std::optional((onsets.front().at - back) / 1000.0);
        std::printf(
            "take %d: killed %.2f s after the first key, a new server answered %.0f ms later; a key heard "
            "again %s",
            take, (restarting.killed - start) / 1e6, (back - restarting.killed) / 1000.0,
            againMs ? ("after " + std::to_string(int(*againMs)) + " ms").c_str() : "never");
        if (firstAfter)
            std::printf(
                "; the first key given after the restart that sounds is the %zu. of them, %.1f ms late",
                *firstAfter - (keys.size() - after) + 1,
                (heard[*firstAfter] - keys[*firstAfter].on) / 1000.0);
        std::printf(
            "; %d of the %d keys given after it never heard; %d silent runs of 2 ms+ (%d of 16+ samples) in "
            "%.1f s "
            "of their sound, the longest %.1f ms\n",
            lost, after, r2.count, r16.count, soundTo > soundFrom ? (soundTo - soundFrom) / kRate : 0.0,
            r16.longest * 1000 / kRate);
        std::fflush(stdout);
        again.add(againMs);
        first.add(firstAfter ? std::optional((heard[*firstAfter] - keys[*firstAfter].on) / 1000.0)
                             : std::nullopt);
        nth.add(firstAfter ? std::optional(double(*firstAfter - (keys.size() - after) + 1)) : std::nullopt);
        lostKeys.add(lost);
        gaps.add(r2.count);
        shortGaps.add(r16.count);
        longest.add(r16.longest * 1000 / kRate);
        idle(1000);
    }
    for (const Figures *f : {&again, &first, &nth, &lostKeys, &gaps, &shortGaps, &longest}) f->print();
    return 0;
}

// The debugger's steps through a song in the real window: each step's note-on and note-off, and what
// is heard inside its note.
struct Steps {
    int played = 0, heard = 0;
    int runs = 0, runs2ms = 0;
    double longestMs = 0, latestMs = 0;
};

// Steps of the debugger at its normal speed through the field's song, from Play to the end.
Steps stepThrough(Recorder &recorder, mainWin *w, long long rowMicros) {
    std::vector<long long> ends;  // each step's note-off: the step ends and the row moves on there
    DebugRun &run = w->playChain().debugRun();
    int seen = run.whichNote;
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        if (run.whichNote != seen) {
            if (run.whichNote > seen && seen > 0) ends.push_back(now());
            seen = run.whichNote;
        }
    });
    watch.start(1);
    w->EditField1()->setSelStart(0);
    w->PlayBtn()->click();
    const long long until = now() + 60'000'000;
    while (w->playing() && now() < until) idle(10);
    idle(500);
    watch.stop();
    Steps s;
    s.played = static_cast<int>(ends.size());
    for (const long long end : ends) {
        const long long on = end - rowMicros;
        const std::size_t from = recorder.frameAt(on), to = recorder.frameAt(end);
        // A step's attack passes 3500; what is left of the step before is under it by then.
        const std::optional<std::size_t> start = recorder.firstLoud(from, to, 3500);
        if (!start) continue;
        ++s.heard;
        s.latestMs = std::max(s.latestMs, (recorder.arrivalOf(*start) - on) / 1000.0);
        const Recorder::Runs r = recorder.silentRuns(*start, to, 16);
        s.runs += r.count;
        s.runs2ms += recorder.silentRuns(*start, to, 88).count;
        s.longestMs = std::max(s.longestMs, r.longest * 1000 / kRate);
    }
    return s;
}

struct StepFigures {
    Figures runs, runs2ms, longest, latest, lost;
    explicit StepFigures(const std::string &what)
        : runs(what + ": silent runs of 16+ samples inside the stepped notes", "runs"),
          runs2ms(what + ": of 2 ms and more", "runs"),
          longest(what + ": the longest"),
          latest(what + ": the latest step's note-on to its sound"),
          lost(what + ": steps not heard", "steps") {}
    void add(const Steps &s) {
        runs.add(s.runs);
        runs2ms.add(s.runs2ms);
        longest.add(s.longestMs);
        latest.add(s.heard ? std::optional(s.latestMs) : std::nullopt);
        lost.add(s.played - s.heard);
    }
    void print() const {
        for (const Figures *f : {&runs, &runs2ms, &longest, &latest, &lost}) f->print();
    }
};

std::string said(const Steps &s) {
    char b[200];
    std::snprintf(
        b, sizeof b,
        "%d of %d steps heard, the latest %.1f ms after its note-on; %d silent runs of 16+ samples inside "
        "their notes (%d of 2 ms+), the longest %.1f ms",
        s.heard, s.played, s.latestMs, s.runs, s.runs2ms, s.longestMs);
    return b;
}

// The window in debugger mode stepping through a song of piano notes, on the server it has played on,
// then 3 s after that server was killed and a new one started.
int debuggerTakes(std::unique_ptr<Recorder> &recorder, int takes) {
    std::optional<Server> server = serverToStop("debugger");
    if (!server) return 2;
    const sonaro::ScopedScriptedDialogs dialogs;
    mainWin *w = bench::window();
    w->EditField1()->setText(QStringLiteral("4C5,4D5,4E5,4F5,4G5,4A5,4B5,4C6"));
    w->debugBox()->setValue(true);
    w->DebugMenu()->setMenuValue(0);  // Normal: a tick every 100 ms
    const long long row = 60'000'000LL / w->tempoSlider()->value();
    StepFigures before("on the server as it was"), after("3 s after a restart");
    idle(1500);
    for (int take = 1; take <= takes; ++take) {
        const Steps s1 = stepThrough(*recorder, w, row);
        std::printf("take %d, on the server as it was: %s\n", take, said(s1).c_str());
        std::fflush(stdout);
        Restart restarting(*server);
        restarting.start();
        std::unique_ptr<Recorder> next = restarting.finish();
        if (!next) return 1;
        recorder = std::move(next);
        idle(3000);
        const Steps s2 = stepThrough(*recorder, w, row);
        std::printf("take %d, 3 s after a restart (the new server answered %.0f ms after the kill): %s\n",
                    take, (restarting.back - restarting.killed) / 1000.0, said(s2).c_str());
        std::fflush(stdout);
        before.add(s1);
        after.add(s2);
        idle(1000);
    }
    before.print();
    after.print();
    delete w;
    return 0;
}

// A steady tone on the program's own streams, with nothing of the synthesizer behind them: what the
// stream, the server and the machine do by themselves. The runs of silence inside the tone are the
// times the stream ran dry.
int tone(Recorder &recorder, int seconds) {
    for (const sonaro::OutputUse use : {sonaro::OutputUse::Keys, sonaro::OutputUse::Song}) {
        std::atomic<double> phase = 0;
        auto stream = sonaro::fluidAudioOutput()->open(
            "pulseaudio", kRate, use,
            [&phase](sonaro::AudioClock::time_point, int len, int, float *[], int nout, float *out[]) {
                const double step = 2 * std::acos(-1.0) * 440 / kRate;
                double p = phase;
                for (int f = 0; f < len; ++f, p += step)
                    for (int i = 0; i < nout; ++i) out[i][f] = 0.3f * static_cast<float>(std::sin(p));
                phase = std::fmod(p, 2 * std::acos(-1.0));
                return 0;
            });
        if (!stream) {
            std::fprintf(stderr, "no stream opens\n");
            return 1;
        }
        const long long start = now();
        while (now() < start + seconds * 1'000'000LL) idle(50);
        const long long end = now();
        stream.reset();
        idle(200);
        // From the tone's first sound to its end, but the last 50 ms (the stream closing).
        const Recorder::Sound first = recorder.firstSoundAfter(start, 3000);
        if (first.at < 0) {
            std::fprintf(stderr, "the tone was never heard\n");
            return 1;
        }
        const Recorder::Runs runs = recorder.silentRuns(first.frame, recorder.frameAt(end - 50'000), 16);
        std::printf(
            "%d s of a tone on a stream for %s (%d-frame blocks, %d frames held): %d silent runs of 16+ "
            "samples inside it, the longest %.1f ms\n",
            seconds, use == sonaro::OutputUse::Song ? "a song" : "keys",
            sonaro::bufferingFor("pulseaudio", use).periodFrames,
            sonaro::bufferingFor("pulseaudio", use).heldFrames, runs.count, runs.longest * 1000 / kRate);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    const std::string mode = argc >= 3 ? argv[1] : "";
    // Only the window needs a GUI, shown off screen unless a platform is named.
    const bool window = mode == "window" || mode == "debugger";
    if (window && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app =
        window ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    if (window)
        App::wireFeatures();  // the start timer and the rest are the window's features  // the start timer
                              // and the rest are the window's features
    const int n = argc >= 3 ? std::atoi(argv[2]) : 0;
    const std::map<std::string, std::function<int(std::unique_ptr<Recorder> &)>> modes = {
        {"play", [n](auto &r) { return play(*r, n); }},
        {"keys", [n](auto &r) { return keys(*r, n); }},
        {"idle", [n](auto &r) { return idleThenKey(*r, n); }},
        {"rhythm",
         [n](auto &r) {
             return placeTakes(*r, n, "take:d=32,o=6,b=100:c,p,d,p,e,p,f,p,g,p,a,p,b,p,c7,p,b,p,a,p,g,p,f",
                               true);
         }},
        {"rest", [n](auto &r) { return placeTakes(*r, n, "take:d=4,o=5,b=80:4c,1p,1p,4d,4e,4f", false); }},
        {"longrest",
         [n](auto &r) {
             return placeTakes(*r, n, "take:d=4,o=5,b=80:4c,1p,1p,1p,1p,1p,1p,1p,1p,1p,1p,4d,4e,4f", false);
         }},
        {"start", [n](auto &r) { return start(*r, n); }},
        {"window", [n](auto &r) { return windowStart(*r, n); }},
        {"stream", [n](auto &r) { return streamTakes(*r, n); }},
        {"aftersong", [n](auto &r) { return afterSong(*r, n); }},
        {"lost", [n](auto &r) { return lost(r, n); }},
        {"esc", [n](auto &r) { return escTakes(*r, n); }},
        {"killsong", [n](auto &r) { return killSong(r, n); }},
        {"stopsong", [n](auto &r) { return stopSong(r, n); }},
        {"restartkeys", [n](auto &r) { return restartKeys(r, n); }},
        {"debugger", [n](auto &r) { return debuggerTakes(r, n); }},
        {"tone", [n](auto &r) { return tone(*r, n); }},
    };
    const auto chosen = modes.find(mode);
    if (chosen == modes.end() || n <= 0) {
        std::fprintf(
            stderr,
            "usage: %s "
            "play|keys|idle|rhythm|rest|longrest|start|window|stream|aftersong|lost|esc|killsong|stopsong|"
            "restartkeys|debugger|tone N\n",
            argv[0]);
        return 2;
    }
    // An idle window's CPU time is its own, measured with nothing beside it.
    // BENCH_SOUND_BUSY sets how many (a quiet machine: 0).
    const char *busyCount = getenv("BENCH_SOUND_BUSY");
    const Busy busy(busyCount ? std::atoi(busyCount) : mode == "idle" ? 0 : 2);
    auto recorder = std::make_unique<Recorder>();
    if (!recorder->waitForStart()) {
        std::fprintf(stderr, "parec records nothing: is a PulseAudio server running?\n");
        return 1;
    }
    const double load = loadAverage();
    const int result = chosen->second(recorder);
    std::printf("load average (1 min): %.2f at the start, %.2f at the end; %d busy processes beside it\n",
                load, loadAverage(), busy.count());
    return result;
}
