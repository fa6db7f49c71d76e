// Playing rows through a host with a fake clock and a recording note sink.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/mplayer.h"
#include "engine/timeline.h"

namespace {

struct Call {
    long long time;
    std::string what;
    int value;
    int velocity;
    bool operator==(const Call &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Call &c) {
    return os << c.time << " " << c.what << " " << c.value << " " << c.velocity;
}

// A host whose clock only moves when playback waits. Every wait may overshoot by `lateness`, as a
// real wait does; an Esc press can be placed at a moment of the song.
class FakeHost : public PlayHost, public NoteSink {
  public:
    long long clock = 5'000'000;  // the song does not start at 0
    long long lateness = 0;
    long long pressAt = -1;  // when Esc goes down (absolute), -1 for never; the host latches it
    int throwOnNote = -1;    // a note whose note-on fails
    std::vector<Call> calls;
    int allOff = 0;
    int ended = 0;
    std::vector<int> cancelled;

    long long lead = 0;  // how far ahead of their time the song's events are sent
    NoteSink &notes() override { return *this; }
    long long nowMicros() override { return clock; }
    long long leadMicros() override { return lead; }
    void waitUntil(long long deadline) override {
        if (deadline > clock - lateness) clock = std::max(clock, deadline + lateness);
    }
    void resetCancel() override { latched_ = false; }
    bool cancelRequested() override {
        if (pressAt >= 0 && clock >= pressAt) latched_ = true;
        return latched_;
    }
    long long quitAt = -1;  // when the window is closed or the program asked to quit (absolute)
    bool quitRequested() override { return quitAt >= 0 && clock >= quitAt; }
    void playEnded() override { ++ended; }
    void playCancelled(int row) override { cancelled.push_back(row); }

    void setInstrument(Voice v, int instrument) override { record(v, "instrument", instrument, 0); }
    void noteOn(Voice v, int note, int velocity) override {
        if (note == throwOnNote) throw std::runtime_error("synth gone");
        record(v, "on", note, velocity);
    }
    void noteOff(Voice v, int note) override { record(v, "off", note, 0); }
    long long firstAllOffAt = -1;
    void allNotesOff() override {
        if (allOff++ == 0) firstAllOffAt = clock;
    }
    std::vector<long long> dues;  // each event's time in the song, as playback says it
    void sendDue(const TimelineEvent &e, long long dueMicros) override {
        dues.push_back(dueMicros);
        NoteSink::sendDue(e, dueMicros);
    }

    std::vector<long long> takenBack;  // where playback ended, for the events sent ahead of it
    void takeBack(long long songMicros) override { takenBack.push_back(songMicros); }

    std::vector<Call> notesOnly() const {
        std::vector<Call> out;
        for (const Call &c : calls)
            if (c.what != "instrument") out.push_back(c);
        return out;
    }

  private:
    void record(Voice v, const char *what, int value, int velocity) {
        calls.push_back({clock, std::string(v == Voice::Other ? "other " : "") + what, value, velocity});
    }
    bool latched_ = false;
};

ToneData notes(int count, const std::string &duration, int firstNote = 60) {
    ToneData data(1);
    for (int i = 0; i < count; ++i) data.push_back({duration, std::to_string(firstNote + i % 12)});
    return data;
}

TEST(PlayTone, SendsEveryEventAtItsTimeFromTheSongStart) {
    FakeHost host;
    mPlayer player;
    player.velocity = 90;
    player.instrument = 5;
    player.toneData = {{}, {"500000*250000*", "60*64*"}, {"250000", "i41i67"}};
    const long long t0 = host.clock;
    player.playTone(host);
    EXPECT_EQ(host.calls, (std::vector<Call>{{t0, "instrument", 5, 0},
                                             {t0, "on", 60, 90},
                                             {t0, "other instrument", 5, 0},
                                             {t0, "other on", 64, 90},
                                             {t0 + 250000, "other off", 64, 0},
                                             {t0 + 500000, "off", 60, 0},
                                             {t0 + 500000, "instrument", 41, 0},
                                             {t0 + 500000, "on", 67, 90},
                                             {t0 + 750000, "off", 67, 0}}));
    EXPECT_EQ(host.ended, 1);
    EXPECT_TRUE(host.cancelled.empty());
    EXPECT_GE(host.allOff, 1);
    EXPECT_EQ(player.instrument, 41);  // the player keeps the instrument the song left it with
}

TEST(PlayTone, LateWakeUpsDoNotAddUpOverALongSong) {
    FakeHost host;
    host.lateness = 300;  // every wait wakes 0.3 ms late
    mPlayer player;
    player.toneData = notes(400, "78947");
    const long long t0 = host.clock;
    player.playTone(host);
    const auto played = host.notesOnly();
    ASSERT_EQ(played.size(), 800u);
    // The 400th note starts where the rows put it, plus one wake-up's lateness, not 400 of them.
    EXPECT_EQ(played[798].what, "on");
    EXPECT_EQ(played[798].time - t0, 399LL * 78947 + 300);
}

// A sink that can place notes by time hears when each event was due, not when the wait ended.
// Each event goes with its time in the song, however late the wait before it ends, and the host's
// lead ahead of that time; the song still ends, and its notes are silenced, at its own end.
TEST(PlayTone, EachEventIsSentWithItsTimeInTheSongTheLeadAheadOfIt) {
    for (const long long lead : {0LL, 300000LL}) {
        SCOPED_TRACE(lead);
        FakeHost host;
        host.lateness = 4000;
        host.lead = lead;
        mPlayer player;
        player.toneData = {{}, {"500000*250000*", "60*64*"}, {"250000", "67"}};
        const long long t0 = host.clock;
        player.playTone(host);
        ASSERT_EQ(host.calls.size(), host.dues.size());
        const std::vector<long long> due = {0, 0, 0, 0, 250000, 500000, 500000, 750000};
        ASSERT_EQ(host.dues.size(), due.size());
        for (std::size_t i = 0; i < due.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(host.dues[i], due[i]);
            // Sent once the clock reaches the lead before its time, at most one wake-up late.
            EXPECT_GE(host.calls[i].time, t0 + due[i] - lead);
            EXPECT_LE(host.calls[i].time, std::max(t0, t0 + due[i] - lead) + host.lateness);
        }
        // The notes are silenced at the song's end, never before its last ones.
        EXPECT_GE(host.firstAllOffAt, t0 + 750000);
    }
}

TEST(PlayTone, EscInAMiddleRowStopsAtTheEndOfThatRow) {
    FakeHost host;
    mPlayer player;
    player.toneData = notes(4, "500000");
    const long long t0 = host.clock;
    // A press in the middle of row 2.
    host.pressAt = t0 + 600000;
    player.playTone(host);
    EXPECT_EQ(host.notesOnly(), (std::vector<Call>{{t0, "on", 60, 100},
                                                   {t0 + 500000, "off", 60, 0},
                                                   {t0 + 500000, "on", 61, 100},
                                                   {t0 + 1000000, "off", 61, 0}}));
    EXPECT_EQ(host.cancelled, std::vector<int>{2});
    EXPECT_EQ(host.ended, 0);
    EXPECT_GE(host.allOff, 1);
}

// Events go out ahead of their time, so that when Esc is pressed late in a row the next row's first
// events are out already: they are taken back, and playback ends where the row heard at the press
// ends, not where the row being sent does.
TEST(PlayTone, EscLateInARowTakesBackWhatWasSentOfTheNextRows) {
    struct Case {
        const char *name;
        long long lead, pressAt;  // the press from the song's start
        int row;                  // the row heard at the press, where playback ends
    };
    // Rows of 750 ms: row 4 spans 2.25-3.00 s.
    const Case cases[] = {
        {"late in row 4, 300 ms lead", 300'000, 2'770'000, 4},
        {"early in row 4, 300 ms lead", 300'000, 2'300'000, 4},
        {"late in row 4, a lead longer than a row", 1'000'000, 2'900'000, 4},
        {"in the last row, its end sent ahead", 300'000, 11'800'000, 16},
    };
    for (const Case &c : cases) {
        FakeHost host;
        host.lead = c.lead;
        mPlayer player;
        player.toneData = notes(16, "750000");
        const long long t0 = host.clock;
        host.pressAt = t0 + c.pressAt;
        player.playTone(host);
        const long long rowEnd = c.row * 750'000LL;
        EXPECT_EQ(host.cancelled, std::vector<int>{c.row}) << c.name;
        EXPECT_EQ(host.ended, 0) << c.name;
        // Everything sent at or after the row's end is taken back, and nothing is sent after that.
        ASSERT_FALSE(host.takenBack.empty()) << c.name;
        EXPECT_EQ(host.takenBack.front(), rowEnd) << c.name;
        int heard = 0;
        for (std::size_t i = 0; i < host.calls.size(); ++i) {
            if (host.calls[i].what == "on" && host.dues[i] < host.takenBack.front()) ++heard;
            if (host.calls[i].what == "on") {
                EXPECT_LE(host.calls[i].time, host.pressAt) << c.name;
            }
        }
        EXPECT_EQ(heard, c.row) << c.name;
        // The notes are silenced where the row ends as it is heard, not before.
        EXPECT_EQ(host.firstAllOffAt, t0 + rowEnd) << c.name;
    }
}

TEST(PlayTone, EscInTheLastRowGivesTheCancelEnding) {
    FakeHost host;
    mPlayer player;
    player.toneData = notes(3, "100000");
    host.pressAt = host.clock + 250000;
    player.playTone(host);
    EXPECT_EQ(host.cancelled, std::vector<int>{3});
    EXPECT_EQ(host.ended, 0);
}

TEST(PlayTone, EscHeldBeforeTheStartStillPlaysTheFirstRow) {
    FakeHost host;
    mPlayer player;
    player.toneData = notes(3, "100000");
    host.pressAt = 0;
    player.playTone(host);
    EXPECT_EQ(host.notesOnly().size(), 2u);
    EXPECT_EQ(host.cancelled, std::vector<int>{1});
}

TEST(PlayTone, SongWithoutRowsEndsNormally) {
    for (const ToneData &data : {ToneData{}, ToneData(1)}) {
        FakeHost host;
        mPlayer player;
        player.toneData = data;
        player.playTone(host);
        EXPECT_EQ(host.ended, 1);
        EXPECT_TRUE(host.cancelled.empty());
        EXPECT_TRUE(host.notesOnly().empty());
        EXPECT_GE(host.allOff, 1);
    }
}

TEST(PlayTone, EmptyRowsOfACancelledParseEndNormallyAfterTheFilledOnes) {
    FakeHost host;
    mPlayer player;
    player.toneData = {{}, {"100000", "60"}, {"", ""}, {"", ""}};
    const long long t0 = host.clock;
    player.playTone(host);
    EXPECT_EQ(host.ended, 1);
    EXPECT_EQ(host.clock, t0 + 100000);
}

TEST(PlayTone, AFailingNoteSinkSilencesAndGivesTheWindowBack) {
    FakeHost host;
    host.throwOnNote = 62;
    mPlayer player;
    player.toneData = notes(4, "100000");
    EXPECT_THROW(player.playTone(host), std::runtime_error);
    EXPECT_GE(host.allOff, 1);
    EXPECT_EQ(host.cancelled, std::vector<int>{3});
    EXPECT_EQ(host.ended, 0);
}

}  // namespace

namespace {

// A row of 90 s, and a chord whose members of another length follow one after another for
// 10 minutes: neither may hold playback once Esc is down or a quit has been asked for.
TEST(PlayTone, LongRowsAreCutASecondAfterEscAndAtOnceOnAQuit) {
    std::string chordDurations = "500000*", chordNotes = "60*";
    for (int i = 0; i < 2400; ++i) {
        chordDurations += "250000*";
        chordNotes += std::to_string(62 + i % 10) + "*";
    }
    struct Case {
        const char *name;
        ToneRow row;
        bool quit;         // else Esc
        long long stopBy;  // microseconds after the press or quit
    };
    const Case cases[] = {
        {"long note, Esc", {"90000000", "60"}, false, 1'000'000},
        {"long chord, Esc", {chordDurations, chordNotes}, false, 1'000'000},
        {"long note, quit", {"90000000", "60"}, true, kWaitStepMicros},
        {"long chord, quit", {chordDurations, chordNotes}, true, kWaitStepMicros},
    };
    for (const Case &c : cases) {
        FakeHost host;
        mPlayer player;
        player.toneData = ToneData{ToneRow{}, c.row, ToneRow{"500000", "72"}};
        const long long t0 = host.clock, at = t0 + 2'000'000;
        (c.quit ? host.quitAt : host.pressAt) = at;
        player.playTone(host);
        EXPECT_GE(host.clock, at) << c.name;
        EXPECT_LE(host.clock, at + c.stopBy) << c.name;
        EXPECT_EQ(host.cancelled, std::vector<int>{1}) << c.name << ": the caret goes to the cut token";
        EXPECT_EQ(host.ended, 0) << c.name;
        EXPECT_GE(host.allOff, 1) << c.name;
        for (const Call &call : host.calls) EXPECT_NE(call.value, 72) << c.name << ": the next row is silent";
    }
}

}  // namespace
