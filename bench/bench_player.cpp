// How well songs keep time: real-time onsets against the clock, rendered onsets against the
// timeline, and how fast a song renders offline.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../tests/platform/audio_check.h"
#include "engine/mplayer.h"
#include "engine/timeline.h"
#include "platform/noteplayer.h"
#include "platform/playclock.h"
#include "playback/playhost.h"
#include "playback/render.h"
#include "stampingsink.h"

namespace {

// A sixteenth note at tempo 190, as the parser works it out.
const std::string kSixteenthAt190 = "78947";

ToneData sixteenths(int count, const std::vector<int> &notes) {
    ToneData data(1);
    for (int i = 0; i < count; ++i)
        data.push_back({kSixteenthAt190, std::to_string(notes[i % notes.size()])});
    return data;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t at = std::min(v.size() - 1, static_cast<std::size_t>(std::ceil(p * v.size())) - 1);
    return v[at];
}

// The real host, remembering when the song started (its first clock reading).
class TimedHost : public sonaro::QtPlayHost {
  public:
    using QtPlayHost::QtPlayHost;
    long long start = -1;
    long long nowMicros() override {
        const long long now = QtPlayHost::nowMicros();
        if (start < 0) start = now;
        return now;
    }
};

// (1) A 500-note song of sixteenths at tempo 190 played on the real clock and event loop.
void BM_RealtimeOnsetLateness(benchmark::State &state) {
    sonaro::Synth::shared();  // made once at start-up in the program too
    mPlayer player;
    player.toneData = sixteenths(500, {60, 64, 67, 72});
    const Timeline timeline = buildTimeline(player.toneData, player.velocity, player.instrument);
    std::vector<long long> due;
    for (const TimelineEvent &e : timeline.events)
        if (e.kind == TimelineEvent::Kind::NoteOn) due.push_back(e.time);

    std::vector<double> lateness;
    double lastDrift = 0;
    for (auto _ : state) {
        sonaro::NotePlayer song;
        sonaro::NotePlayerSink synthSink(song);
        StampingSink sink(synthSink);
        TimedHost host(sink);
        player.playTone(host);
        lateness.clear();
        for (std::size_t i = 0; i < sink.onsets.size() && i < due.size(); ++i)
            lateness.push_back(static_cast<double>(sink.onsets[i] - (host.start + due[i])));
        // Drift: how far the last note has moved against the first one, over the whole song.
        lastDrift =
            static_cast<double>((sink.onsets.back() - sink.onsets.front()) - (due.back() - due.front()));
    }
    state.counters["notes"] = static_cast<double>(lateness.size());
    state.counters["late_median_us"] = percentile(lateness, 0.5);
    state.counters["late_p99_us"] = percentile(lateness, 0.99);
    state.counters["late_max_us"] = percentile(lateness, 1.0);
    state.counters["last_drift_us"] = lastDrift;
}
BENCHMARK(BM_RealtimeOnsetLateness)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// (2) Onsets in the rendered audio of the same song against the timeline, in samples.
void BM_RenderedOnsetError(benchmark::State &state) {
    const ToneData rows = sixteenths(500, {75, 76});  // claves and wood block of the standard kit
    const Timeline timeline = buildTimeline(rows, 110, 16385);
    std::vector<float> sound[2];
    for (int k = 0; k < 2; ++k) {
        const sonaro::Audio alone =
            sonaro::renderTimeline(buildTimeline({{}, {kSixteenthAt190, k ? "76" : "75"}}, 110, 16385));
        sound[k].assign(alone.left.begin(), alone.left.begin() + 1024);
    }
    std::vector<double> error;
    for (auto _ : state) {
        const sonaro::Audio audio = sonaro::renderTimeline(timeline);
        error.clear();
        for (const TimelineEvent &e : timeline.events) {
            if (e.kind != TimelineEvent::Kind::NoteOn) continue;
            const long long expected = std::llround(e.time * audio.sampleRate / 1e6);
            const long long found = audiocheck::onsetOf(audio.left, sound[e.value == 76], expected, 256);
            error.push_back(static_cast<double>(found - expected));
        }
    }
    state.counters["notes"] = static_cast<double>(error.size());
    state.counters["err_min_samples"] = error.empty() ? 0 : *std::min_element(error.begin(), error.end());
    state.counters["err_median_samples"] = percentile(error, 0.5);
    state.counters["err_max_samples"] = percentile(error, 1.0);
}
BENCHMARK(BM_RenderedOnsetError)->Iterations(1)->Unit(benchmark::kMillisecond);

// (3) Offline render speed: seconds of song rendered per second of work.
void BM_RenderSpeed(benchmark::State &state) {
    ToneData rows(1);
    for (int i = 0; i < 500; ++i)  // a piano song of sixteenths, every fourth token a triad
        rows.push_back(i % 4 ? ToneRow{kSixteenthAt190, std::to_string(60 + i % 12)}
                             : ToneRow{kSixteenthAt190 + "*" + kSixteenthAt190 + "*" + kSixteenthAt190 + "*",
                                       "60*64*67*"});
    const Timeline timeline = buildTimeline(rows, 100, 1);
    double seconds = 0;
    for (auto _ : state) {
        const sonaro::Audio audio = sonaro::renderTimeline(timeline);
        seconds += static_cast<double>(audio.frames()) / audio.sampleRate;
        benchmark::DoNotOptimize(audio.left.data());
    }
    state.counters["x_realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderSpeed)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);  // the real-time host waits in Qt event loops
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
