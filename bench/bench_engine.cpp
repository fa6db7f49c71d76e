// Score engine speed: song parsing throughput, and colour runs plus the status line for a
// long score.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/mplayer.h"
#include "engine/notation.h"
#include "engine/scoreengine.h"
#include "engine/textutil.h"

namespace {

// A note of realistic shape: mostly plain RTTTL, some dotted, sharps, pauses.
std::string plainNote(std::mt19937 &rng) {
    static const char *letters[] = {"c", "d", "e", "f", "g", "a", "b", "c#", "d#", "f#", "g#", "a#", "p"};
    static const char *durs[] = {"", "4", "8", "16", "2", "32"};
    std::string n = durs[rng() % 6];
    n += letters[rng() % 13];
    if (rng() % 8 == 0) n += ".";
    if (rng() % 3 == 0) n += std::to_string(4 + rng() % 3);
    return n;
}

std::string makeSong(std::mt19937 &rng) {
    std::string s =
        "Song" + std::to_string(rng() % 1000) + ":d=4,o=5,b=" + std::to_string(60 + rng() % 120) + ":";
    const bool extended = rng() % 4 == 0;  // a quarter of the songs use chords and tags
    int notes = 20 + static_cast<int>(rng() % 80);
    for (int i = 0; i < notes; ++i) {
        if (i) s += ",";
        if (extended && rng() % 10 == 0) s += "\xE2\x80\xA2";
        if (extended && rng() % 15 == 0) s += "t+10t";
        if (extended && rng() % 12 == 0) s += "v-10v";
        if (extended && rng() % 20 == 0) s += "i41i";
        s += plainNote(rng);
        if (extended && rng() % 6 == 0) s += "*" + plainNote(rng);
    }
    return s;
}

void BM_ParseSongs(benchmark::State &state) {
    std::mt19937 rng(7);
    std::vector<std::string> songs;
    size_t bytes = 0;
    for (int i = 0; i < 10000; ++i) {
        songs.push_back(makeSong(rng));
        bytes += songs.back().size();
    }
    mPlayer p;
    size_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (const std::string &s : songs) {
            p.setRingToneText(s);
            rows += p.toneData.size() - 1;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["notes/s"] =
        benchmark::Counter(static_cast<double>(rows) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) * state.iterations() / 1e6,
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseSongs)->Unit(benchmark::kMillisecond);

std::u32string longScore() {
    std::mt19937 rng(11);
    std::string s;
    for (int i = 0; i < 10000; ++i) {
        if (i) s += ",";
        if (rng() % 8 == 0) s += "\xE2\x80\xA2";
        if (rng() % 10 == 0) s += "v+10v";
        if (rng() % 15 == 0) s += "t-10t";
        if (rng() % 20 == 0) s += "i41i";
        s += notation::contentUpper(plainNote(rng));
    }
    return text::toU32(s);
}

void BM_ColorRunsAndStatusLine(benchmark::State &state) {
    const std::u32string score = longScore();
    const int caret = static_cast<int>(score.size() / 2);
    for (auto _ : state) {
        auto runs = tagColorRuns(score);
        auto status = noteBarStatus(score, caret, 0, false, false, "Bar: ", "Note: ");
        benchmark::DoNotOptimize(runs.data());
        benchmark::DoNotOptimize(status.data());
    }
    state.counters["tokens"] = 10000;
}
BENCHMARK(BM_ColorRunsAndStatusLine)->Unit(benchmark::kMicrosecond);

void BM_CleanScore(benchmark::State &state) {
    const std::u32string score = longScore();
    for (auto _ : state) {
        auto cleaned = cleanScore(score, static_cast<int>(score.size() / 2));
        benchmark::DoNotOptimize(cleaned.first.data());
    }
}
BENCHMARK(BM_CleanScore)->Unit(benchmark::kMicrosecond);

// One member carrying many bar marks (a pasted run of them before a note): the parser drops
// them all, and the time must grow with their number, not with its square.
void BM_ParseBarMarksInOneMember(benchmark::State &state) {
    const int marks = static_cast<int>(state.range(0));
    std::string song = "x:d=4,o=5,b=120:";
    for (int i = 0; i < marks; ++i) song += text::kBarUtf8;
    song += "4c,4d";
    mPlayer p;
    for (auto _ : state) {
        p.setRingToneText(song);
        benchmark::DoNotOptimize(p.toneData.data());
    }
    state.counters["marks"] = marks;
    state.SetComplexityN(marks);
}
BENCHMARK(BM_ParseBarMarksInOneMember)
    ->RangeMultiplier(10)
    ->Range(4000, 400000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
