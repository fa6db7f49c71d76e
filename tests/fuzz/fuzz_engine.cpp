// libFuzzer target for the score engine, from the score field to the notes: the checks before
// playing (checkStart, volTempoCheck), the preparation of the song text (preSet), the parser, the
// timeline and an offline render of it into a sink that drops every note, in one run or step by
// step as the debugger plays it. The clock is fake and jumps straight to each deadline, so a
// song of hours costs no more than its events. Build and run with scripts/fuzz.sh.
//
// Input: four bytes of window settings, then the score as the field holds it.
//   byte 0: bits 0 ring mode, 1 debugger, 2 saving, 3 keep caret, 4 force highlight, 5 loader
//           open, 6 the sink throws, 7 Esc is pressed during the song
//   byte 1: the caret, as a fraction of the score's length (255: past the end)
//   byte 2: the volume slider (and start velocity), 10…127; its top bit closes the window during
//           the song
//   byte 3: the tempo slider, 30…190; its low bits also pick the instrument and the Esc moment
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "../engine/fake_window.h"
#include "engine/debugger.h"
#include "engine/mplayer.h"
#include "engine/scoreengine.h"
#include "engine/textutil.h"
#include "engine/timeline.h"

namespace {

// A song is played for at most this much song time; past it Esc is held down, so the render
// ends at the end of the row being played (a single row may still last longer).
constexpr long long kSongTimeCap = 2LL * 3600 * 1000 * 1000;

// The most debugger ticks played of one song.
constexpr int kDebugSteps = 300;

// A broken promise of the engine: stop here so that libFuzzer keeps the input.
[[noreturn]] void broken(const char *what) {
    fprintf(stderr, "engine invariant broken: %s\n", what);
    abort();
}

struct Host : ParseHost {
    bool debug = false;
    bool debugMode() const override { return debug; }
};

// Drops every note, keeping only what is needed to check that none is left sounding.
struct NullSink : NoteSink {
    std::map<std::pair<int, int>, int> sounding;  // (voice, note) -> note-ons not yet ended
    long long calls = 0;
    long long throwAt = -1;  // the call that throws, as a device that fails mid-song would

    void tick() {
        if (calls++ == throwAt) throw std::runtime_error("sink failed");
    }
    void setInstrument(Voice, int) override { tick(); }
    void noteOn(Voice voice, int note, int velocity) override {
        tick();
        if (note < 1 || note > 127) broken("a note-on outside 1…127");
        if (velocity < 1 || velocity > 127) broken("a velocity outside 1…127");
        ++sounding[{static_cast<int>(voice), note}];
    }
    void noteOff(Voice voice, int note) override {
        tick();
        auto it = sounding.find({static_cast<int>(voice), note});
        if (it != sounding.end() && --it->second == 0) sounding.erase(it);
    }
    void allNotesOff() override { sounding.clear(); }
};

// A clock that jumps to each deadline, and an Esc key pressed at a chosen moment of song time.
struct RenderHost : PlayHost {
    NullSink sink;
    long long now = 1'000'000;
    long long songStart = -1;
    long long escAt = -1;   // song time of the Esc press, -1 for none
    long long quitAt = -1;  // song time of a close or quit request, -1 for none
    int ended = 0, cancelledRow = 0;
    ScoreEngine *engine = nullptr;
    mPlayer *player = nullptr;

    NoteSink &notes() override { return sink; }
    long long nowMicros() override { return now; }
    void waitUntil(long long deadline) override {
        if (songStart < 0) songStart = now;
        now = std::max(now, deadline);
    }
    void resetCancel() override {
        if (songStart < 0) songStart = now;
    }
    long long songTime() const { return songStart < 0 ? 0 : now - songStart; }
    bool cancelRequested() override {
        return songTime() >= kSongTimeCap || (escAt >= 0 && songTime() >= escAt);
    }
    bool quitRequested() override { return quitAt >= 0 && songTime() >= quitAt; }
    void playEnded() override {
        ++ended;
        if (engine) engine->playEnded();
    }
    void playCancelled(int row) override {
        ++ended;
        cancelledRow = row;
        if (engine && player) engine->playCancelled(row, *player);
    }
};

// What the timeline promises: events in time order, rows back to back, each row's events inside it.
void checkTimeline(const Timeline &tl, std::size_t rows) {
    if (tl.rows.size() != (rows > 1 ? rows - 1 : 0)) broken("one timeline row per song row");
    for (std::size_t i = 1; i < tl.events.size(); ++i)
        if (tl.events[i].time < tl.events[i - 1].time) broken("timeline events out of time order");
    long long at = 0;
    std::size_t next = tl.rows.empty() ? 0 : tl.rows.front().firstEvent;
    for (const TimelineRow &r : tl.rows) {
        if (r.start != at || r.end < r.start) broken("timeline rows not back to back");
        if (r.firstEvent != next || r.endEvent < r.firstEvent || r.endEvent > tl.events.size())
            broken("timeline row events out of range");
        for (std::size_t e = r.firstEvent; e < r.endEvent; ++e)
            if (tl.events[e].time < r.start || tl.events[e].time > r.end) broken("an event outside its row");
        at = r.end;
        next = r.endEvent;
    }
}

void render(mPlayer &player, ScoreEngine &engine, FakeWindow &win, uint8_t flags, bool quit, int pick) {
    RenderHost host;
    host.engine = &engine;
    host.player = &player;
    if (flags & 0x40) host.sink.throwAt = pick * 7;
    if (flags & 0x80) host.escAt = static_cast<long long>(pick) * 250'000;
    if (quit) host.quitAt = static_cast<long long>(pick) * 300'000;

    const Timeline tl = buildTimeline(player.toneData, player.velocity, player.instrument);
    checkTimeline(tl, player.toneData.size());

    try {
        if (win.debug) {
            // The debugger plays the same rows one tick at a time. Each tick also rewrites the
            // status line from the whole score, so a run of tens of thousands of ticks costs
            // seconds: a few hundred show the same code.
            DebugRun run(win, engine, player);
            run.begin();
            for (int steps = 0; steps < kDebugSteps && run.step(host); ++steps) {
            }
        } else {
            player.playTone(host);
            if (host.ended != 1) broken("playTone must end exactly once");
            if (host.cancelledRow < 0 || host.cancelledRow >= static_cast<int>(player.toneData.size()))
                broken("cancelled at a row the song does not have");
        }
    } catch (const std::runtime_error &) {
        if (host.sink.throwAt < 0) throw;
    }
    if (!host.sink.sounding.empty()) broken("a note left sounding after playback");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 4) return 0;
    const uint8_t flags = data[0];
    const std::string score(reinterpret_cast<const char *>(data) + 4, size - 4);
    const int pick = data[3] & 0x0F;

    // The parser alone on the raw text, headers included, and the field-side helpers.
    {
        mPlayer p;
        Host host;
        host.debug = flags & 0x02;
        p.setRingToneText(score, &host);
        std::u32string u = text::toU32(score);
        tagColorRuns(u);
        const int caret = static_cast<int>(data[1] % (u.size() + 1));
        noteBarStatus(u, caret, 0, false, false, "Bar: ", "Note: ");
        cleanScore(u, caret);
    }

    // The window's path: checks, preparation, parse, play.
    FakeWindow win;
    win.ring = flags & 0x01;
    win.debug = flags & 0x02;
    win.keep = flags & 0x08;
    win.force = flags & 0x10;
    win.loader = flags & 0x20;
    win.isPlaying = true;
    win.volSlider = win.velocity = 10 + data[2] % 118;
    win.tempoSlider = 30 + data[3] % 161;
    win.tempoText = std::to_string(win.tempoSlider);
    win.instrRow = (data[3] >> 4) == 15 ? 16385 : 1 + (data[3] >> 4) * 8;
    win.setScore(score);
    const int n = static_cast<int>(win.field.content.size());
    win.field.caret = data[1] == 255 ? n : n * data[1] / 255;

    ScoreEngine engine(win);
    const bool saving = flags & 0x04;
    if (!saving && !engine.checkStart()) return 0;  // Play checks first, as the Play button does
    if (engine.preSet(saving) != PresetResult::Built) return 0;

    mPlayer player;
    player.velocity = win.volSlider;
    player.instrument = win.instrRow;
    Host host;
    host.debug = win.debug;
    if (!player.setRingToneText(engine.theContent, &host)) {
        if (player.lastStatus == ParseStatus::BadNote)
            engine.errorParsing(player.badMember, player.badToken, player);
        return 0;
    }
    render(player, engine, win, flags, data[2] & 0x80, pick);
    return 0;
}
