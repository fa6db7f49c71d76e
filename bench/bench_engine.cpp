// Score engine speed: song parsing throughput (today's parser beside the previous one, after a
// check that both read every song of the corpus alike and that the songs sound the same), and
// colour runs plus the status line for a long score.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/mplayer.h"
#include "engine/notation.h"
#include "engine/scoreengine.h"
#include "engine/textutil.h"
#include "engine/timeline.h"
#include "previous/parser.h"
#include "previous/timeline.h"
#include "support/loghost.h"

namespace {

// A note of realistic shape: mostly plain RTTTL, some dotted, sharps, pauses.
std::string plainNote(std::mt19937 &rng) {
    // Thirteen note names, the last one "p" a pause, drawn by rng() % 13; six durations, the empty
    // one leaving the song's default duration in force.
    static const char *letters[] = {"c", "d", "e", "f", "g", "a", "b", "c#", "d#", "f#", "g#", "a#", "p"};
    static const char *durs[] = {"", "4", "8", "16", "2", "32"};
    // Built in RTTTL order: duration, letter, an optional dot (one note in eight), an optional
    // octave of 4 to 6 (one note in three). For example, draws giving "8", "c#", a dot and octave
    // 5 yield "8c#.5".
    std::string n = durs[rng() % 6];
    n += letters[rng() % 13];
    if (rng() % 8 == 0) n += ".";
    if (rng() % 3 == 0) n += std::to_string(4 + rng() % 3);
    return n;
}

// A header with a name number below 1000, default duration 4, octave 5 and a tempo of 60 to 179,
// then 20 to 99 comma-separated members.
std::string makeSong(std::mt19937 &rng) {
    std::string s =
        "Song" + std::to_string(rng() % 1000) + ":d=4,o=5,b=" + std::to_string(60 + rng() % 120) + ":";
    const bool extended = rng() % 4 == 0;  // a quarter of the songs use chords and tags
    int notes = 20 + static_cast<int>(rng() % 80);
    for (int i = 0; i < notes; ++i) {
        if (i) s += ",";
        // Extended members may carry a leading mark and t, v or i tags (one member in 10, 15, 12
        // and 20), and one member in six joins a second note with "*".
        if (extended && rng() % 10 == 0) s += "\xE2\x80\xA2";
        if (extended && rng() % 15 == 0) s += "t+10t";
        if (extended && rng() % 12 == 0) s += "v-10v";
        if (extended && rng() % 20 == 0) s += "i41i";
        s += plainNote(rng);
        if (extended && rng() % 6 == 0) s += "*" + plainNote(rng);
    }
    return s;
}

// The parser benchmark's corpus: 10,000 songs of realistic shape.
const std::vector<std::string> &corpus() {
    // Built once, on the first call, from the fixed seed 7, so the benchmarks and the agreement
    // check all see the same songs on every run.
    static const std::vector<std::string> songs = [] {
        std::mt19937 rng(7);
        std::vector<std::string> out;
        for (int i = 0; i < 10000; ++i) out.push_back(makeSong(rng));
        return out;
    }();
    return songs;
}

// Player must offer setRingToneText and a toneData with size(). One player is reused, each parse
// replacing the last, and the count taken per song is toneData's size less one.
template <class Player>
void parseSongs(benchmark::State &state) {
    const std::vector<std::string> &songs = corpus();
    size_t bytes = 0;
    // The byte total is summed once, outside the timed loop.
    for (const std::string &s : songs) bytes += s.size();
    Player p;
    size_t rows = 0;
    for (auto _ : state) {
        // Reset on each pass so that rows holds one pass's count, which the counters then multiply
        // by the iteration count.
        rows = 0;
        for (const std::string &s : songs) {
            p.setRingToneText(s);
            rows += p.toneData.size() - 1;
        }
        benchmark::DoNotOptimize(rows);
    }
    // kIsRate counters are divided by the elapsed time, so these read as notes and megabytes per
    // second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["notes/s"] =
        benchmark::Counter(static_cast<double>(rows) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) * state.iterations() / 1e6,
                                                benchmark::Counter::kIsRate);
}
// The shared corpus parsed by today's player; the next benchmark runs the previous one on the same
// songs.
void BM_ParseSongs(benchmark::State &state) {
    parseSongs<mPlayer>(state);
}
BENCHMARK(BM_ParseSongs)->Unit(benchmark::kMillisecond);

void BM_ParseSongsPrevious(benchmark::State &state) {
    parseSongs<previous::Player>(state);
}
BENCHMARK(BM_ParseSongsPrevious)->Unit(benchmark::kMillisecond);

// What Play does with a long score before its first note: today the parse and the first row's
// events (each further row is worked out as playback reaches it); before, the parse and the
// whole timeline.
std::string longSong() {
    // Seed 5: the note sections (after the last colon) of generated songs are appended, each
    // followed by a comma, until the text reaches 1,000,000 bytes; the closing "c" keeps it from
    // ending on an empty member.
    std::mt19937 rng(5);
    std::string s = "Long:d=4,o=5,b=120:";
    while (s.size() < 1'000'000) {
        const std::string song = makeSong(rng);
        s += song.substr(song.rfind(':') + 1);
        s += ',';
    }
    s += "c";
    return s;
}

// The song is made outside the loop. Each pass parses it and builds only the events of row 1, with
// the same start values the previous benchmark passes as 100, 1, 100.
void BM_BeforeFirstNoteLongSong(benchmark::State &state) {
    const std::string song = longSong();
    mPlayer p;
    for (auto _ : state) {
        p.setRingToneText(song);
        TimelineBuilder builder(100, 1, 100);
        Timeline first;
        builder.start(first);
        builder.row(first, p.toneData, 1);
        benchmark::DoNotOptimize(first.events.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * song.size()));
}
BENCHMARK(BM_BeforeFirstNoteLongSong)->Unit(benchmark::kMillisecond);

void BM_BeforeFirstNoteLongSongPrevious(benchmark::State &state) {
    const std::string song = longSong();
    previous::Player p;
    for (auto _ : state) {
        p.setRingToneText(song);
        // The previous way builds the timeline of every row before returning.
        const Timeline tl = previous::buildTimeline(p.toneData, 100, 1, 100);
        benchmark::DoNotOptimize(tl.events.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * song.size()));
}
BENCHMARK(BM_BeforeFirstNoteLongSongPrevious)->Unit(benchmark::kMillisecond);

std::u32string longScore() {
    // Seed 11: 10,000 members with tags and marks, each note passed through contentUpper, then
    // turned into UTF-32 for the colour and status functions.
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
    // The status line is worked out for a caret halfway through the score.
    const int caret = static_cast<int>(score.size() / 2);
    for (auto _ : state) {
        auto runs = tagColorRuns(score);
        auto status = noteBarStatus(score, caret, 0, false, false, "Bar: ", "Note: ");
        benchmark::DoNotOptimize(runs.data());
        benchmark::DoNotOptimize(status.data());
    }
    // Matches the member count that longScore builds.
    state.counters["tokens"] = 10000;
}
BENCHMARK(BM_ColorRunsAndStatusLine)->Unit(benchmark::kMicrosecond);

void BM_CleanScore(benchmark::State &state) {
    const std::u32string score = longScore();
    for (auto _ : state) {
        // Cleaned with the caret halfway; only the cleaned text, the pair's first part, is kept
        // from being optimised away.
        auto cleaned = cleanScore(score, static_cast<int>(score.size() / 2));
        benchmark::DoNotOptimize(cleaned.first.data());
    }
}
BENCHMARK(BM_CleanScore)->Unit(benchmark::kMicrosecond);

// One member carrying many bar marks (a pasted run of them before a note): the parser drops
// them all, and the time must grow with their number, not with its square.
void BM_ParseBarMarksInOneMember(benchmark::State &state) {
    // state.range(0) is the number of marks, between 4,000 and 400,000 as the registration sets;
    // all of them go before the first note.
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
    // With Complexity() on the registration, the library fits the times over the mark counts to a
    // growth curve, which shows whether parsing stays linear.
    state.SetComplexityN(marks);
}
BENCHMARK(BM_ParseBarMarksInOneMember)
    ->RangeMultiplier(10)
    ->Range(4000, 400000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// ---- the check that today's parser and player agree with the previous ones ----

std::string readFile(const std::string &path) {
    // Read in binary mode, so the bytes pass unchanged; a file that cannot be opened gives an
    // empty string, which leaves the song lists built from it empty.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A song as saved, with the start volume and instrument ("v=90,i=20,") before its notes: the
// notes alone, as the program plays them.
std::string withoutStartValues(std::string song) {
    // The notes begin after the second colon. For example, "T:d=4,o=5,b=120:v=90,i=20,4c" has "v="
    // there, ",i=" is found, and the comma after "20" ends the values, so "v=90,i=20," is erased
    // to leave "T:d=4,o=5,b=120:4c". Without ",i=" or a comma after it, the song is returned as it
    // came.
    const size_t notes = song.find(':', song.find(':') + 1) + 1;
    if (song.compare(notes, 2, "v=") == 0) {
        const size_t i = song.find(",i=", notes);
        const size_t end = i == std::string::npos ? i : song.find(',', i + 1);
        if (end != std::string::npos) song.erase(notes, end + 1 - notes);
    }
    return song;
}

// The built-in sample songs: records "title$song$$".
std::vector<std::string> builtinSongs() {
    std::vector<std::string> out;
    const std::string all = readFile(SONARO_SOURCE_DIR "/resources/songs/builtin.txt");
    // Each record ends at "$$"; the song is what follows its first "$". Records without one are
    // skipped, and text after the last "$$" is ignored.
    for (size_t from = 0;;) {
        const size_t end = all.find("$$", from);
        if (end == std::string::npos) break;
        const std::string record = all.substr(from, end - from);
        const size_t d = record.find('$');
        if (d != std::string::npos) out.push_back(withoutStartValues(record.substr(d + 1)));
        from = end + 2;
    }
    return out;
}

// The tutorial's example songs, read from the string literals of its table, in the song text's
// lower case.
std::vector<std::string> tutorialSongs() {
    std::vector<std::string> out;
    const std::string src = readFile(SONARO_SOURCE_DIR "/src/shell/tutorialwin.cpp");
    // Only the text between "kExamples[]" and the next "};" is read.
    size_t at = src.find("kExamples[]");
    const size_t end = at == std::string::npos ? at : src.find("};", at);
    std::string song;
    while (at != std::string::npos && at < end) {
        const size_t q = src.find('"', at);
        if (q == std::string::npos || q > end) break;
        const size_t q2 = src.find('"', q + 1);
        // Adjacent literals are joined into one song. It is pushed only when the first character
        // after a closing quote, past spaces and newlines, is a comma.
        song += src.substr(q + 1, q2 - q - 1);
        at = q2 + 1;
        const size_t next = src.find_first_not_of(" \n", at);
        if (next != std::string::npos && src[next] == ',') {
            out.push_back(withoutStartValues(notation::contentLower(song)));
            song.clear();
        }
    }
    return out;
}

// Odd and broken songs: tags of every shape, empty members, bad notes, no notes.
std::vector<std::string> edgeSongs() {
    // Cases: empty and doubled tags, fractional and out-of-range tag values, chords with pauses
    // and with leading or trailing "*", a negative tempo, zero duration, empty members, an unknown
    // letter, no notes section, spaces and tabs, and huge numbers.
    return {
        "x:d=4,o=5,b=120:c,4e*8g,p",
        "x:d=4,o=5,b=120:v+10vi41i4c*v-20v8e*4g,t-20t2c.,32d#7,p,\xE2\x80\xA2"
        "8a,8g#6.,16p",
        "x:d=4,o=5,b=120:vvc,iic*iie,vv8c*vv4e,v1.5vc,i2.9ic*i3i8e,v-200vc,v+200vc",
        "x:d=4,o=5,b=120:p*c,c*p,8c*4c*8c,4c*8e*16g*4c,c*8e*8g,c*e*g*c",
        "x:d=4,o=5,b=-60:c,8c*4e",
        "x:d=0,o=5,b=120:c",
        "x:d=4,o=5,b=120:c,,d",
        "x:d=4,o=5,b=120:c,h,d",
        "x:d=4,o=5,b=120:c*e*,d",
        "x:d=4,o=5,b=120:",
        "x:d=4,o=5",
        "x:d=4,o=5,b=120: c , d ,e\t",
        "x:d=4,o=5,b=120:t+10tc,t1t2t3tc,tt*c,t*tc*e",
        "x:d=4,o=5,b=120:4c0,4c10,c9,c.#,c#.,1000000000c,c1000",
        "x:d=4,o=5,b=120:i41iv+10vc*v-10vi42i8e*i43i4g,v+5vp*c",
        "x:d=4,o=5,b=120:t+10tc*t+5td,v+5vt+10ti41ic,i1iv2vi3ic,4c*v+5v8e,t-5t8c*8e,c,t1.5tc,tt4c,d",
        "x:d=4,o=5,b=120:\xE2\x80\xA2t+10t\xE2\x80\xA2"
        "c,c\xE2\x80\xA2,\xE2\x80\xA2\xE2\x80\xA2"
        "d,v+10v,vv,ii,v+1vv",
        "x:d=4,o=5,b=120:v1v2vc,iv3vic,vi3ivc,v+10vcv,c*8ev+1v,t+10t,c*t+1t,4c*,*c,c**e,4c*p*8p",
        "x:d=4,o=5,b=90:t+20tc,d,t-20t*c,e,t+5t*t+5t,f",
    };
}

// Tallies compared parses and differences; only the first ten differences are printed, each song
// cut to 200 characters.
struct SameSong {
    int songs = 0;
    int differences = 0;
    void differ(const std::string &song, const char *what) {
        if (++differences <= 10) std::fprintf(stderr, "differs (%s): %.200s\n", what, song.c_str());
    }
};

// Passed to both parsers for the second comparison of each song, so that the debug-mode parse is
// compared too.
struct DebugHost : ParseHost {
    bool debugMode() const override { return true; }
};

bool sameTimeline(const Timeline &a, const Timeline &b) {
    if (a.events != b.events || a.rows.size() != b.rows.size() || a.finalVelocity != b.finalVelocity ||
        a.finalInstrument != b.finalInstrument)
        return false;
    for (size_t i = 0; i < a.rows.size(); ++i) {
        const TimelineRow &x = a.rows[i], &y = b.rows[i];
        if (x.row != y.row || x.start != y.start || x.end != y.end || x.firstEvent != y.firstEvent ||
            x.endEvent != y.endEvent)
            return false;
        // firstEvent..endEvent index both event lists, which the first check has already found
        // equal.
        for (size_t e = x.firstEvent; e < x.endEvent; ++e)
            if (a.events[e].member != b.events[e].member) return false;
    }
    return true;
}

void compare(const std::string &song, bool debug, SameSong &same) {
    DebugHost host;
    previous::Player old;
    mPlayer now;
    // Both parse the same text with the same host choice, so every field read after this must
    // match.
    const bool okOld = old.setRingToneText(song, debug ? &host : nullptr);
    const bool okNew = now.setRingToneText(song, debug ? &host : nullptr);
    ++same.songs;
    if (okOld != okNew || old.lastStatus != now.lastStatus || old.badMember != now.badMember ||
        old.badToken != now.badToken || old.tempo != now.tempo || old.baseDuration != now.baseDuration ||
        old.baseOctave != now.baseOctave || old.keyboardKey != now.keyboardKey ||
        old.chordboardkey != now.chordboardkey)
        same.differ(song, "parse result");
    // A count mismatch is recorded, yet the shared leading rows are still compared one by one.
    if (old.toneData.size() != now.toneData.size()) same.differ(song, "row count");
    for (size_t i = 0; i < old.toneData.size() && i < now.toneData.size(); ++i)
        if (old.toneData[i] != now.toneData.row(i)) {
            same.differ(song, "row");
            // One differing row is enough; the break limits a song to one "row" report.
            break;
        }
    // rows() is also compared whole against the previous row list.
    if (old.toneData != now.toneData.rows()) same.differ(song, "rows");

    // Two start settings are tried: velocity 100 with instrument 1, and velocity 60 with
    // instrument 41.
    for (auto [velocity, instrument] : {std::pair{100, 1}, std::pair{60, 41}}) {
        // The previous builder takes the velocity twice. Today's builder is fed both its row data
        // and the text form of its rows, and both results must match this one.
        const Timeline before = previous::buildTimeline(old.toneData, velocity, instrument, velocity);
        if (!sameTimeline(before, buildTimeline(now.toneData, velocity, instrument)))
            same.differ(song, "timeline");
        if (!sameTimeline(before, buildTimeline(now.toneData.rows(), velocity, instrument)))
            same.differ(song, "timeline of the rows as text");
        // What playing sends: the events in their order, each at its time.
        LogHost play;
        // playTone starts from these fields, so they are set to the pair under test. Its log must
        // equal the previous timeline's events, and the instrument it leaves must be that
        // timeline's final one.
        now.velocity = velocity;
        now.instrument = instrument;
        now.playTone(play);
        if (play.log != before.events) same.differ(song, "note log");
        if (now.instrument != before.finalInstrument) same.differ(song, "instrument after playing");
    }
}

// False (after saying where) when the two parsers or players disagree on a song.
bool checkSameAsPrevious() {
    SameSong same;
    // A copy of the corpus, with the built-in, tutorial and odd songs and the long song added;
    // extra counts everything past the corpus.
    std::vector<std::string> songs = corpus();
    for (auto *more : {&builtinSongs, &tutorialSongs, &edgeSongs})
        for (const std::string &s : more()) songs.push_back(s);
    songs.push_back(longSong());
    const size_t extra = songs.size() - corpus().size();
    for (const std::string &s : songs) {
        // Each song is compared without and then with the debug host, so same.songs ends at twice
        // the song count.
        compare(s, false, same);
        compare(s, true, same);
    }
    std::fprintf(
        stderr,
        "previous parser and player: %d parses compared (%zu songs: %zu of the corpus, %zu built-in, "
        "tutorial, odd and long), %d differences\n",
        same.songs, songs.size(), corpus().size(), extra, same.differences);
    // The check also fails when fewer than eleven built-in songs, or other than seven tutorial
    // songs, were read, which catches an unreadable file or a changed table.
    return same.differences == 0 && builtinSongs().size() > 10 && tutorialSongs().size() == 7;
}

}  // namespace

int main(int argc, char **argv) {
    // No benchmark runs unless the check passes; a failure exits with status 1.
    if (!checkSameAsPrevious()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
