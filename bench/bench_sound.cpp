// Playback through the sound server as a listener hears it: the program's real synthesizer plays
// on the default PulseAudio sink while parec records that sink's monitor, each recorded block
// stamped as it arrives. From the recording it tells the runs of digital silence inside the notes
// (the stream ran dry), the time from a note-on to its first sound, and the CPU time the program
// spends while it plays nothing.
//
// It needs a PulseAudio server whose default sink is a null sink, e.g.
//   pulseaudio -D -n --exit-idle-time=-1 --load=module-native-protocol-unix
//       --load="module-null-sink sink_name=rec"
//   pactl set-default-sink rec
// and is run as
//   bench_sound play N   N takes of «c,d,e,a»: silent runs inside the notes, the first note's delay
//   bench_sound keys N   N piano keys, one every 1.5 s: each key's delay
//   bench_sound idle S   S seconds with nothing played (the CPU time while the device is open and
//                        in the last 10 s), then a key and its delay
//   bench_sound rhythm N N takes of short notes 75 ms apart: how far each heard note's start is
//                        from where the song puts it, counted from the take's first note
// The recorder's own blocks are 2 ms, so a delay is at most that much longer than the true one;
// a null sink passes sound to its monitor as it mixes it, before a sound card would play it.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/mplayer.h"
#include "platform/noteplayer.h"
#include "platform/playclock.h"
#include "playback/notesink.h"
#include "playback/playhost.h"
#include "stampingsink.h"

namespace {

constexpr double kRate = 44100;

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
                std::lock_guard lock(mutex_);
                samples_.insert(samples_.end(), block.begin(), block.begin() + got / 2);
                stamps_.push_back({samples_.size() / 2, at});
            }
        });
    }
    ~Recorder() {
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

// The first sound after a note-on: ms from the call to the arrival of the block that holds it.
double delayMs(Recorder &recorder, long long noteOn) {
    Recorder::Sound s;
    for (int i = 0; i < 200 && s.at < 0; ++i) {
        idle(5);
        s = recorder.firstSoundAfter(noteOn, 200);
    }
    return s.at < 0 ? -1 : (s.at - noteOn) / 1000.0;
}

double key(Recorder &recorder) {
    sonaro::NotePlayer piano;
    const long long on = now();
    piano.PlayNote(60, 100);
    const double ms = delayMs(recorder, on);
    idle(250);
    piano.PlayNote(60, 0);
    return ms;
}

// A song played as Play plays it: the device is made sure of for a song, then the song plays on the
// window's note players, on its own instrument unless 0.
struct Played {
    bool parsed = false;
    std::size_t before = 0;         // the frames recorded before it
    std::vector<long long> onsets;  // when each note-on was sent
};
Played playSong(Recorder &recorder, const char *text, int instrument = 0) {
    Played p;
    sonaro::Synth::shared().ensureOutput(sonaro::OutputUse::Song);
    mPlayer player;
    if (!player.setRingToneText(text)) return p;
    if (instrument != 0) player.setInstrument(instrument);
    sonaro::NotePlayer song;
    sonaro::NotePlayerSink synthSink(song);
    StampingSink sink(synthSink);
    sonaro::QtPlayHost host(sink);
    p.parsed = true;
    p.before = recorder.frames();
    player.playTone(host);
    idle(400);  // the last note's release and the recorder catch up
    p.onsets = std::move(sink.onsets);
    return p;
}

// Takes of a short song as Play plays it, each followed by a piano key.
int play(Recorder &recorder, int takes) {
    int silentTakes = 0;
    for (int take = 1; take <= takes; ++take) {
        const long long pressed = now();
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
        const Recorder::Runs runs = recorder.silentRuns(start.frame, end, 16);
        std::printf(
            "take %d: %d silent runs of 16+ samples in %.2f s, longest %.1f ms; first note after %.1f ms "
            "(%.1f ms after Play)",
            take, runs.count, (end - start.frame) / kRate, runs.longest * 1000 / kRate,
            (start.at - first) / 1000.0, (start.at - pressed) / 1000.0);
        std::printf("; then a key after %.1f ms\n", key(recorder));
        std::fflush(stdout);
        idle(1000);
    }
    return silentTakes ? 1 : 0;
}

// Short notes, each 150 ms after the one before (not a whole number of any device's blocks), with a
// rest between them so that each start stands out.
int rhythm(Recorder &recorder, int takes) {
    constexpr int kNotes = 12;
    constexpr double kSpacingMs = 150;
    double worstAll = 0;
    for (int take = 1; take <= takes; ++take) {
        // Every other take starts as Play does after a silence, with the device closed.
        sonaro::Synth &synth = sonaro::Synth::shared();
        if (take % 2 == 0) synth.checkOutput(sonaro::Synth::Clock::now() + std::chrono::hours(1));
        std::printf("take %d: the device was %s\n", take, synth.hasDevice() ? "open" : "closed");
        // A woodblock: each note has died away before the next.
        const Played played =
            playSong(recorder, "take:d=32,o=6,b=100:c,p,d,p,e,p,f,p,g,p,a,p,b,p,c7,p,b,p,a,p,g,p,f", 116);
        if (!played.parsed) return 1;
        const std::vector<std::size_t> starts = recorder.onsets(played.before, recorder.frames(), 6000);
        if (starts.size() != kNotes) {
            std::printf("take %d: %zu note starts heard, %d played\n", take, starts.size(), kNotes);
            continue;
        }
        double worst = 0;
        std::string offs;
        for (int i = 0; i < kNotes; ++i) {
            const double off = (starts[i] - starts[0]) * 1000.0 / kRate - i * kSpacingMs;
            worst = std::max(worst, std::abs(off));
            char b[16];
            std::snprintf(b, sizeof b, " %+.1f", off);
            offs += b;
        }
        worstAll = std::max(worstAll, worst);
        std::printf("take %d: starts off by (ms)%s; worst %.1f ms\n", take, offs.c_str(), worst);
        std::fflush(stdout);
        idle(500);
    }
    std::printf("worst over all takes: %.1f ms\n", worstAll);
    return 0;
}

int keys(Recorder &recorder, int count) {
    sonaro::Synth::shared();
    idle(1000);
    for (int i = 1; i <= count; ++i) {
        std::printf("key %d: sounds after %.1f ms\n", i, key(recorder));
        std::fflush(stdout);
        idle(1250);
    }
    return 0;
}

// CPU time per 10 s over `ms` of idling.
double idleCpu(int ms) {
    const double cpu0 = cpuSeconds();
    const long long t0 = now();
    idle(ms);
    return 10 * (cpuSeconds() - cpu0) / ((now() - t0) / 1e6);
}

int idleThenKey(Recorder &recorder, int seconds) {
    sonaro::Synth &synth = sonaro::Synth::shared();
    idle(500);
    const double open = idleCpu(4000);
    std::printf("idle with the device open: %.2f CPU-s per 10 s\n", open);
    idle(std::max(0, seconds - 14) * 1000);
    const double later = idleCpu(std::min(seconds, 10) * 1000);
    std::printf("idle after %d s: %.2f CPU-s per 10 s; device %s\n", seconds, later,
                synth.stoppedForSilence() ? "closed" : "open");
    std::printf("then a key sounds after %.1f ms\n", key(recorder));
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s play|keys|idle N\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const int n = std::atoi(argv[2]);
    Recorder recorder;
    if (!recorder.waitForStart()) {
        std::fprintf(stderr, "parec records nothing: is a PulseAudio server running?\n");
        return 1;
    }
    if (mode == "play") return play(recorder, n);
    if (mode == "keys") return keys(recorder, n);
    if (mode == "idle") return idleThenKey(recorder, n);
    if (mode == "rhythm") return rhythm(recorder, n);
    return 2;
}
