// The timeline worked out from parsed rows: what sounds, on which player, and when.
#include "engine/timeline.h"

#include <gtest/gtest.h>

namespace {

using Kind = TimelineEvent::Kind;

// Builds song data the way the parser lays it out: a blank row 0 that buildTimeline skips, then
// the given rows, so the first listed row becomes row 1 (SingleNoteSoundsForItsDuration expects
// rows[0].row == 1). In each row the first string holds durations and the second holds note codes,
// with "*" ending each chord member.
ToneData rows(std::initializer_list<ToneRow> list) {
    ToneData data(1);  // row 0 is never written
    data.insert(data.end(), list);
    return data;
}

// Field order is time, kind, voice, value, velocity; the default voice is Song, which plays every
// member unless a chord needs a second voice.
TimelineEvent on(long long t, int note, int velocity, Voice v = Voice::Song) {
    return {t, Kind::NoteOn, v, note, velocity};
}
// Note-offs carry velocity 0, so expected lists compare equal only if the timeline writes 0 too.
TimelineEvent off(long long t, int note, Voice v = Voice::Song) {
    return {t, Kind::NoteOff, v, note, 0};
}
// The instrument number goes in the note field.
TimelineEvent instr(long long t, int instrument, Voice v = Voice::Song) {
    return {t, Kind::Instrument, v, instrument, 0};
}

// Note events only, for cases where the start instrument does not matter.
std::vector<TimelineEvent> notesOf(const Timeline &tl) {
    // Every timeline opens with the start instrument on the Song voice at time 0, so tests about
    // notes alone drop Instrument events to keep their expected lists short.
    std::vector<TimelineEvent> out;
    for (const auto &e : tl.events)
        if (e.kind != Kind::Instrument) out.push_back(e);
    return out;
}

// The arguments after the data are the start velocity and start instrument. The row spans 0 to
// 500000, and length() equals the end of the last row.
TEST(Timeline, SingleNoteSoundsForItsDuration) {
    const Timeline tl = buildTimeline(rows({{"500000", "69"}}), 100, 1);
    EXPECT_EQ(tl.events, (std::vector<TimelineEvent>{instr(0, 1), on(0, 69, 100), off(500000, 69)}));
    ASSERT_EQ(tl.rows.size(), 1u);
    EXPECT_EQ(tl.rows[0].row, 1);
    EXPECT_EQ(tl.rows[0].start, 0);
    EXPECT_EQ(tl.rows[0].end, 500000);
    EXPECT_EQ(tl.length(), 500000);
}

// Each row starts where the previous one ended: 0 + 500000 = 500000, then + 250000 = 750000, then
// + 125000 = 875000.
TEST(Timeline, RowsFollowEachOtherWithoutGaps) {
    const Timeline tl = buildTimeline(rows({{"500000", "72"}, {"250000", "74"}, {"125000", "76"}}), 90, 1);
    EXPECT_EQ(notesOf(tl),
              (std::vector<TimelineEvent>{on(0, 72, 90), off(500000, 72), on(500000, 74, 90), off(750000, 74),
                                          on(750000, 76, 90), off(875000, 76)}));
    ASSERT_EQ(tl.rows.size(), 3u);
    EXPECT_EQ(tl.rows[2].start, 750000);
    EXPECT_EQ(tl.rows[2].end, 875000);
}

// Note code "0" is a pause: it sends nothing, yet it moves the clock on by its full duration.
TEST(Timeline, PauseIsSilentButLastsItsDuration) {
    const Timeline tl = buildTimeline(rows({{"500000", "0"}, {"250000", "69"}}), 100, 1);
    EXPECT_EQ(notesOf(tl), (std::vector<TimelineEvent>{on(500000, 69, 100), off(750000, 69)}));
    EXPECT_EQ(tl.rows[0].end, 500000);
}

// A pause still applies its tags: instr(0, 41) is sent at the pause's start, and the velocity 100
// + 20 = 120 carries into the next row.
TEST(Timeline, PauseWithTagsChangesVelocityAndInstrument) {
    const Timeline tl = buildTimeline(rows({{"500000", "v+20vi41i0"}, {"500000", "72"}}), 100, 1);
    EXPECT_EQ(tl.events,
              (std::vector<TimelineEvent>{instr(0, 1), instr(0, 41), on(500000, 72, 120), off(1000000, 72)}));
    EXPECT_EQ(tl.finalInstrument, 41);
    EXPECT_EQ(tl.finalVelocity, 120);
}

// With equal lengths both members stay on the Song voice, and their note-offs come in member
// order.
TEST(Timeline, ChordOfEqualLengthsStartsAndEndsTogether) {
    const Timeline tl = buildTimeline(rows({{"250000*250000*", "60*64*"}}), 100, 1);
    EXPECT_EQ(notesOf(tl),
              (std::vector<TimelineEvent>{on(0, 60, 100), on(0, 64, 100), off(250000, 60), off(250000, 64)}));
    EXPECT_EQ(tl.length(), 250000);
}

// A member shorter than the first moves to Voice::Other, which first gets its own instrument event
// (here the start instrument 7). Its off at 250000 comes before the first member's off at 500000,
// and the row lasts as long as the first member.
TEST(Timeline, ShorterMemberSoundsOnItsOwnWhileTheFirstHolds) {
    const Timeline tl = buildTimeline(rows({{"500000*250000*", "60*64*"}}), 100, 7);
    EXPECT_EQ(tl.events, (std::vector<TimelineEvent>{instr(0, 7), on(0, 60, 100), instr(0, 7, Voice::Other),
                                                     on(0, 64, 100, Voice::Other),
                                                     off(250000, 64, Voice::Other), off(500000, 60)}));
    EXPECT_EQ(tl.length(), 500000);
}

// A longer later member stretches the whole row to 500000. At that moment the Other voice's off is
// sent before the Song voice's off, and the next row starts there.
TEST(Timeline, LongerMemberMakesTheRowLonger) {
    const Timeline tl = buildTimeline(rows({{"250000*500000*", "60*64*"}, {"100000", "67"}}), 100, 1);
    EXPECT_EQ(notesOf(tl), (std::vector<TimelineEvent>{on(0, 60, 100), on(0, 64, 100, Voice::Other),
                                                       off(500000, 64, Voice::Other), off(500000, 60),
                                                       on(500000, 67, 100), off(600000, 67)}));
    EXPECT_EQ(tl.rows[0].end, 500000);
}

// Trace: 60 and the 125000 member 64 (on Other) start at 0. The third member, 67, starts only when
// 64 ends at 125000, and it ends at 250000 together with 60.
TEST(Timeline, ThreeMemberChordWaitsForTheShortMiddleOne) {
    const Timeline tl = buildTimeline(rows({{"250000*125000*250000*", "60*64*67*"}}), 100, 1);
    EXPECT_EQ(notesOf(tl), (std::vector<TimelineEvent>{on(0, 60, 100), on(0, 64, 100, Voice::Other),
                                                       off(125000, 64, Voice::Other), on(125000, 67, 100),
                                                       off(250000, 60), off(250000, 67)}));
    EXPECT_EQ(tl.length(), 250000);
}

// A pause as the first member silences the whole row, and the tags on later members are dropped:
// the instrument stays 1 and the next row plays at velocity 100.
TEST(Timeline, ChordBeginningWithPauseIsSilentAndIgnoresLaterTags) {
    const Timeline tl = buildTimeline(rows({{"250000*250000*", "0*v+20vi9i64*"}, {"250000", "60"}}), 100, 1);
    EXPECT_EQ(notesOf(tl), (std::vector<TimelineEvent>{on(250000, 60, 100), off(500000, 60)}));
    EXPECT_EQ(tl.finalInstrument, 1);
    EXPECT_EQ(tl.length(), 500000);
}

// The 400000 pause member holds the row open, and note 60 keeps sounding until the row ends
// instead of stopping after its own 250000.
TEST(Timeline, PauseMemberOfAnotherLengthHoldsTheRow) {
    const Timeline tl = buildTimeline(rows({{"250000*400000*", "60*0*"}}), 100, 1);
    EXPECT_EQ(notesOf(tl), (std::vector<TimelineEvent>{on(0, 60, 100), off(400000, 60)}));
    EXPECT_EQ(tl.length(), 400000);
}

// Each tag is an offset from the start velocity, not from the last velocity: "v-10v" gives 90, not
// 110. The cases also show the ends: 100 + 40 comes out as 127 and 100 - 95 as 10.
TEST(Timeline, VolumeTagsAreRelativeToTheStartVelocityAndHeld) {
    struct Case {
        const char *code;
        int velocity;
    };
    // Start velocity 100; each tag replaces the last one, a row without a tag keeps it.
    const Case cases[] = {{"v+20v72", 120}, {"v-10v72", 90}, {"72", 90},
                          {"v+40v72", 127}, {"v-95v72", 10}, {"v+0v72", 100}};
    ToneData data(1);
    for (const Case &c : cases) data.push_back({"100000", c.code});
    const Timeline tl = buildTimeline(data, 100, 1);
    std::vector<int> got;
    for (const auto &e : tl.events)
        if (e.kind == Kind::NoteOn) got.push_back(e.velocity);
    ASSERT_EQ(got.size(), std::size(cases));
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], cases[i].velocity) << cases[i].code;
}

// A tag on the second member acts from that member on: 64 plays at 100 - 20 = 80, measured from
// the start velocity and not from 110, and row 2 keeps 80.
TEST(Timeline, ChordMemberVolumeTagActsFromThatMemberOn) {
    const Timeline tl =
        buildTimeline(rows({{"250000*250000*", "v+10v60*v-20v64*"}, {"250000", "67"}}), 100, 1);
    EXPECT_EQ(notesOf(tl),
              (std::vector<TimelineEvent>{on(0, 60, 110), on(0, 64, 80), off(250000, 60), off(250000, 64),
                                          on(250000, 67, 80), off(500000, 67)}));
}

// Rows run at 0, 100000, 200000, 300000 and 400000. Row 2 sends no event because the instrument
// does not change. In row 3 the equal-length member's i20i switches the Song voice at 200000. In
// row 4 the shorter second member needs the Other voice, so that voice gets instrument 20 at
// 300000.
TEST(Timeline, InstrumentTagsStayForTheFollowingRows) {
    const Timeline tl = buildTimeline(rows({{"100000", "i41i72"},
                                            {"100000", "74"},
                                            {"100000*100000*", "72*i20i76*"},
                                            {"100000*50000*", "77*79*"},
                                            {"100000", "77"}}),
                                      100, 1);
    std::vector<TimelineEvent> changes;
    for (const auto &e : tl.events)
        if (e.kind == Kind::Instrument) changes.push_back(e);
    EXPECT_EQ(changes, (std::vector<TimelineEvent>{instr(0, 1), instr(0, 41), instr(200000, 20),
                                                   instr(300000, 20, Voice::Other)}));
    EXPECT_EQ(tl.finalInstrument, 20);
}

// Tags on the first member apply before any note-on, so both members play at 110 on instrument 41.
TEST(Timeline, VolumeAndInstrumentTagsOnTheFirstMemberOfAChord) {
    const Timeline tl = buildTimeline(rows({{"250000*250000*", "v+10vi41i60*64*"}}), 100, 1);
    EXPECT_EQ(tl.events, (std::vector<TimelineEvent>{instr(0, 1), instr(0, 41), on(0, 60, 110),
                                                     on(0, 64, 110), off(250000, 60), off(250000, 64)}));
}

// "vv" reads as an offset of 0: note 62 plays at the start velocity 100 rather than keeping 120 or
// going silent, and the i9i after it still takes effect.
TEST(Timeline, EmptyVolumeTagCountsAsNoChangeInsteadOfSilencingTheRow) {
    const Timeline tl =
        buildTimeline(rows({{"100000", "v+20v60"}, {"100000", "vv62"}, {"100000", "vvi9i64"}}), 100, 1);
    EXPECT_EQ(notesOf(tl),
              (std::vector<TimelineEvent>{on(0, 60, 120), off(100000, 60), on(100000, 62, 100),
                                          off(200000, 62), on(200000, 64, 100), off(300000, 64)}));
    EXPECT_EQ(tl.finalInstrument, 9);
}

// "ii" leaves instrument 41 in place, both as a whole row and as a chord member, and every note
// still sounds.
TEST(Timeline, EmptyInstrumentTagKeepsTheInstrumentAndTheNote) {
    const Timeline tl = buildTimeline(
        rows({{"100000", "i41i60"}, {"100000", "ii62"}, {"100000*100000*", "64*ii67*"}}), 100, 1);
    EXPECT_EQ(notesOf(tl), (std::vector<TimelineEvent>{
                               on(0, 60, 100), off(100000, 60), on(100000, 62, 100), off(200000, 62),
                               on(200000, 64, 100), on(200000, 67, 100), off(300000, 64), off(300000, 67)}));
    EXPECT_EQ(tl.finalInstrument, 41);
}

// Rows blanked by a cancel still get timeline entries, but with zero length at the end of the last
// real row.
TEST(Timeline, EmptyRowsOfACancelledParseTakeNoTime) {
    const Timeline tl = buildTimeline(rows({{"100000", "60"}, {"", ""}, {"", ""}}), 100, 1);
    EXPECT_EQ(notesOf(tl), (std::vector<TimelineEvent>{on(0, 60, 100), off(100000, 60)}));
    ASSERT_EQ(tl.rows.size(), 3u);
    EXPECT_EQ(tl.rows[2].start, 100000);
    EXPECT_EQ(tl.rows[2].end, 100000);
}

// Data with no rows at all and data holding only the blank row 0 both give an empty timeline.
TEST(Timeline, NoRowsNoEvents) {
    EXPECT_TRUE(buildTimeline(ToneData{}, 100, 1).events.empty());
    const Timeline tl = buildTimeline(ToneData(1), 100, 1);
    EXPECT_TRUE(tl.events.empty());
    EXPECT_TRUE(tl.rows.empty());
    EXPECT_EQ(tl.length(), 0);
}

// Note 132 is above the MIDI limit of 127, so it sends nothing, but the other member of the chord
// still plays.
TEST(Timeline, NotesBeyondMidiAreNotSentButTheRowStillPlays) {
    const Timeline tl = buildTimeline(rows({{"100000*100000*", "132*64*"}}), 100, 1);
    EXPECT_EQ(notesOf(tl), (std::vector<TimelineEvent>{on(0, 64, 100), off(100000, 64)}));
}

TEST(Timeline, EveryRowOwnsTheEventsInsideIt) {
    const Timeline tl =
        buildTimeline(rows({{"200000*100000*", "60*62*"}, {"100000", "0"}, {"100000", "64"}}), 100, 1);
    // firstEvent..endEvent is a half-open index range into events, and each event in it must fall
    // within the row's start..end.
    for (const TimelineRow &row : tl.rows)
        for (std::size_t i = row.firstEvent; i < row.endEvent; ++i) {
            EXPECT_GE(tl.events[i].time, row.start);
            EXPECT_LE(tl.events[i].time, row.end);
        }
    EXPECT_EQ(tl.rows.back().endEvent, tl.events.size());
    // An empty range (firstEvent == endEvent) is how a row that sends no events is shown.
    EXPECT_EQ(tl.rows[1].firstEvent, tl.rows[1].endEvent);  // the pause row sends nothing
}

}  // namespace
