#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/mplayer.h"

namespace {

struct RecordingHost : ParseHost {
    bool debug = false;
    int cancelAt = 0;  // cancel key seen on this poll (1-based); 0 never
    int polls = 0;
    std::vector<std::pair<std::string, int>> errors;
    std::vector<bool> cursor;
    bool debugMode() const override { return debug; }
    bool userCancelled() override { return ++polls == cancelAt; }
    void errorParsing(const std::string &m, int t) override { errors.emplace_back(m, t); }
    void setWaitCursor(bool on) override { cursor.push_back(on); }
};

std::vector<ToneRow> rows(const mPlayer &p) {
    return {p.toneData.begin() + 1, p.toneData.end()};
}

struct RowsCase {
    const char *song;
    std::vector<ToneRow> rows;
};
void PrintTo(const RowsCase &c, std::ostream *os) {
    *os << '"' << c.song << '"';
}

class ParsedRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(ParsedRows, GiveDurationsAndNoteCodes) {
    mPlayer p;
    ASSERT_TRUE(p.setRingToneText(GetParam().song)) << GetParam().song;
    EXPECT_EQ(p.lastStatus, ParseStatus::Ok);
    EXPECT_EQ(p.toneData.front(), ToneRow{}) << "row 0 is never written";
    EXPECT_EQ(rows(p), GetParam().rows) << GetParam().song;

    // In debugger mode every token is read the long way; the rows must not differ.
    RecordingHost debug;
    debug.debug = true;
    mPlayer q;
    ASSERT_TRUE(q.setRingToneText(GetParam().song, &debug)) << GetParam().song;
    EXPECT_EQ(rows(q), GetParam().rows) << GetParam().song << " in debugger mode";
    EXPECT_EQ(q.tempo, p.tempo);
}

INSTANTIATE_TEST_SUITE_P(
    Notation, ParsedRows,
    ::testing::Values(
        RowsCase{"Test:d=4,o=5,b=120:c,d,e", {{"500000", "72"}, {"500000", "74"}, {"500000", "76"}}},
        // the octave header is never read: the base octave is always 5
        RowsCase{"x:d=8,o=6,b=120:c", {{"250000", "72"}}},
        // fields are read by position: base duration 120, tempo 8
        RowsCase{"x:b=120,o=5,d=8:c", {{"250000", "72"}}},
        RowsCase{"x:d=4,o=5,b=120:1c,2c,8c,16c,32c,64c,64c.",
                 {{"2000000", "72"},
                  {"1000000", "72"},
                  {"250000", "72"},
                  {"125000", "72"},
                  {"62500", "72"},
                  {"31250", "72"},
                  {"46875", "72"}}},
        RowsCase{"x:d=4,o=5,b=92:4a5,8g#6", {{"652173", "69"}, {"326086", "92"}}},
        RowsCase{"x:d=4,o=5,b=190:16c", {{"78947", "72"}}},
        RowsCase{"x:d=4,o=5,b=30:4c.", {{"3000000", "72"}}},
        RowsCase{"x:d=4,o=5,b=120:4c#.6,4c6.,4.c5", {{"750000", "85"}, {"750000", "72"}, {"750000", "72"}}},
        RowsCase{"x:d=4,o=5,b=120:8p.,p7", {{"375000", "0"}, {"500000", "0"}}},
        RowsCase{"x:d=4,o=5,b=120:C,A#4,P", {{"500000", "72"}, {"500000", "58"}, {"500000", "0"}}},
        RowsCase{"x:d=4,o=5,b=120:c,4e*8g,p",
                 {{"500000", "72"}, {"500000*250000*", "76*79*"}, {"500000", "0"}}},
        RowsCase{"x:d=4,o=5,b=100:i41iv+10v4c", {{"600000", "v+10vi41i72"}}},
        RowsCase{"x:d=4,o=5,b=120:v+10v4c*v+20v4e", {{"500000*500000*", "v+10v72*v+20v76*"}}},
        RowsCase{"x:d=8,o=5,b=120:4c,t+20t4d,4e", {{"500000", "72"}, {"428571", "74"}, {"428571", "76"}}},
        RowsCase{"x:d=4,o=5,b=100:t+20t4c,4d,t-20t4e,4f",
                 {{"500000", "72"}, {"500000", "74"}, {"750000", "76"}, {"750000", "77"}}},
        // values do not add up; "t+0t" returns to the header tempo
        RowsCase{"x:d=4,o=5,b=100:t+20t4c,t+20t4d,t+0t4e",
                 {{"500000", "72"}, {"500000", "74"}, {"600000", "76"}}},
        RowsCase{"x:d=4,o=5,b=100:4c*t+20t4e", {{"500000*500000*", "72*76*"}}},
        // a "*" inside the Tempo tag leaves with it: one note, no chord
        RowsCase{"x:d=4,o=5,b=120:t+2*t4c", {{"491803", "72"}}},
        RowsCase{"x:d=4,o=5,b=120:\xE2\x80\xA2"
                 "4c, 4d ",
                 {{"500000", "72"}, {"500000", "74"}}},
        // the highest note MIDI has
        RowsCase{"x:d=4,o=5,b=120:4g9", {{"500000", "127"}}},
        // numbers are read correctly rounded: a duration just under 10, a base duration just under 53
        RowsCase{"x:d=4,o=5,b=100:9.999999999999999c", {{"360000", "72"}}},
        RowsCase{"x:d=52.99999999999999,o=5,b=120:c", {{"38461", "72"}}}));

TEST(Parser, TempoTagLeavesTheLastTempo) {
    mPlayer p;
    ASSERT_TRUE(p.setRingToneText("x:d=8,o=5,b=120:4c,t+20t4d,4e"));
    EXPECT_EQ(p.tempo, 140);
    EXPECT_EQ(p.baseDuration, 8);
    EXPECT_EQ(p.baseOctave, 5);
}

TEST(Parser, MissingTempoFieldKeepsTheHeldTempo) {
    mPlayer p;
    p.tempo = 60;
    ASSERT_TRUE(p.setRingToneText("x:d=4:c"));
    EXPECT_EQ(p.toneData[1][0], "1000000");
    EXPECT_EQ(p.tempo, 60);
}

struct BadCase {
    const char *notes;
    const char *member;
    int token;
};
void PrintTo(const BadCase &c, std::ostream *os) {
    *os << '"' << c.notes << '"';
}

class BadNotes : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadNotes, AreReportedWithMemberAndToken) {
    const BadCase &c = GetParam();
    mPlayer p;
    RecordingHost host;
    EXPECT_FALSE(p.setRingToneText(std::string("x:d=4,o=5,b=120:") + c.notes, &host)) << c.notes;
    EXPECT_EQ(p.lastStatus, ParseStatus::BadNote);
    ASSERT_EQ(host.errors.size(), 1u) << c.notes;
    EXPECT_EQ(host.errors[0].first, c.member);
    EXPECT_EQ(host.errors[0].second, c.token);
    EXPECT_EQ(p.badMember, c.member);
    EXPECT_EQ(p.badToken, c.token);
    // rows from the bad token on stay empty
    for (size_t i = c.token; i < p.toneData.size(); ++i) EXPECT_EQ(p.toneData[i], ToneRow{});
    EXPECT_EQ(host.cursor, (std::vector<bool>{false, true})) << "wait cursor back on";
}

INSTANTIATE_TEST_SUITE_P(Forms, BadNotes,
                         ::testing::Values(BadCase{"4c,4h5,4e", "4h5", 2}, BadCase{"4b#5", "4b#5", 1},
                                           BadCase{"4e#5", "4e#5", 1}, BadCase{"4cc5", "4cc5", 1},
                                           BadCase{"4c..5", "4c..5", 1}, BadCase{"4 c5", "4 c5", 1},
                                           BadCase{"4c*", "", 1},
                                           BadCase{"4c*\xE2\x80\xA2"
                                                   "4e",
                                                   "\xE2\x80\xA2"
                                                   "4e",
                                                   1},
                                           BadCase{"4c,\xE2\x80\xA2v+10v4h5", "\xE2\x80\xA2v+10v4h5", 2},
                                           BadCase{"v+10vv+20v4c", "v+10vv+20v4c", 1}, BadCase{"4", "4", 1},
                                           BadCase{"c,,d", "", 2}, BadCase{"4C5*4B#5", "4B#5", 1},
                                           BadCase{"4x", "4x", 1},
                                           // a duration value of 0 has no length
                                           BadCase{"0c5", "0c5", 1}, BadCase{"c6.", "c6.", 1},
                                           BadCase{"c6#", "c6#", 1}, BadCase{"0p", "0p", 1},
                                           // notes above MIDI's range, and numbers past any integer
                                           BadCase{"4g#9", "4g#9", 1}, BadCase{"4c11", "4c11", 1},
                                           BadCase{"4c99999999999999999999", "4c99999999999999999999", 1},
                                           BadCase{"99999999999c", "99999999999c", 1}));

TEST(Parser, DebuggerKeyListsAreFilledOnlyInDebuggerMode) {
    mPlayer p;
    RecordingHost host;
    host.debug = true;
    ASSERT_TRUE(
        p.setRingToneText("x:d=4,o=5,b=120:\xE2\x80\xA2"
                          "4c,4e*4g*p,p,4c0,4a#7",
                          &host));
    EXPECT_EQ(p.keyboardKey, (std::vector<int>{0, 36, 40, -1, 36, 58}));
    EXPECT_EQ(p.chordboardkey, (std::vector<std::string>{"2*43", "2*-1"}));
    EXPECT_EQ(p.toneData[4][1], "12") << "4c0 sounds octave 0 but lists the key of octave 5";

    host.debug = false;
    ASSERT_TRUE(p.setRingToneText("x:d=4,o=5,b=120:4c,4e*4g", &host));
    EXPECT_TRUE(p.keyboardKey.empty());
    EXPECT_TRUE(p.chordboardkey.empty());
}

TEST(Parser, CancelStopsAtTheTokenAndStillSucceeds) {
    mPlayer p;
    RecordingHost host;
    host.cancelAt = 2;
    EXPECT_TRUE(p.setRingToneText("x:d=4,o=5,b=120:c,d,e", &host));
    EXPECT_EQ(p.lastStatus, ParseStatus::Cancelled);
    ASSERT_EQ(p.toneData.size(), 4u);
    EXPECT_EQ(p.toneData[1][1], "72");
    EXPECT_EQ(p.toneData[2], ToneRow{});
    EXPECT_EQ(p.toneData[3], ToneRow{});

    host.polls = 0;
    host.cancelAt = 1;
    EXPECT_TRUE(p.setRingToneText("x:d=4,o=5,b=120:c,d", &host));
    EXPECT_EQ(p.toneData[1], ToneRow{});
}

TEST(Parser, ShortTextsAndEmptyNotes) {
    mPlayer p;
    for (const char *s : {"", "title only", "x:d=4,o=5,b=120"}) {
        EXPECT_FALSE(p.setRingToneText(s)) << s;
        EXPECT_EQ(p.lastStatus, ParseStatus::Malformed) << s;
        EXPECT_EQ(p.toneData.size(), 1u) << "no rows for " << s;
    }
    for (const char *s : {"x:d=4,o=5,b=120:", "x:d=4,o=5,b=120:  ", "::"}) {
        EXPECT_TRUE(p.setRingToneText(s)) << s;
        EXPECT_EQ(p.toneData.size(), 1u) << "no rows for " << s;
    }
    // pieces after the third are ignored
    EXPECT_TRUE(p.setRingToneText("x:d=4,o=5,b=120:c:junk"));
    EXPECT_EQ(p.toneData.size(), 2u);
}

TEST(Parser, ExtremeTemposSaturateInsteadOfOverflowing) {
    mPlayer p;
    ASSERT_TRUE(p.setRingToneText("x:d=4,o=5,b=0:c"));
    EXPECT_EQ(p.toneData[1][0], "2147483647");
    ASSERT_TRUE(p.setRingToneText("x:d=4,o=5,b=99999999999999:c"));
    EXPECT_EQ(p.tempo, 2147483647);
    EXPECT_EQ(p.toneData[1][0], "0");
}

}  // namespace

namespace {

TEST(Parser, ZeroByteInsideTheNotesIsABadNoteNotTheEnd) {
    mPlayer p;
    const std::string song("x:d=4,o=5,b=120:c,d\0e,f", 24);
    EXPECT_FALSE(p.setRingToneText(song));
    EXPECT_EQ(p.badToken, 2);
    EXPECT_EQ(p.toneData.size(), 4u) << "all three tokens counted";
}

}  // namespace

namespace {

TEST(Parser, BaseDurationOfZeroIsABadNoteForNotesWithoutDigits) {
    for (bool debug : {false, true}) {
        for (const char *song : {"x:d=0,o=5,b=120:c", "x:d=-4,o=5,b=120:4c,c"}) {
            mPlayer p;
            RecordingHost host;
            host.debug = debug;
            EXPECT_FALSE(p.setRingToneText(song, &host)) << song;
            EXPECT_EQ(p.lastStatus, ParseStatus::BadNote) << song;
            EXPECT_EQ(p.badMember, "c") << song;
        }
    }
}

}  // namespace

namespace {

TEST(Parser, EveryBarMarkOfTheFirstMemberIsDropped) {
    const std::string bar = "\xE2\x80\xA2";
    std::string many;
    for (int i = 0; i < 5000; ++i) many += bar;
    for (bool debug : {false, true}) {
        RecordingHost host;
        host.debug = debug;
        mPlayer p;
        ASSERT_TRUE(p.setRingToneText("x:d=4,o=5,b=120:" + many + "v+10v8d," + many + "4c*4e", &host));
        EXPECT_EQ(rows(p), (std::vector<ToneRow>{{"250000", "v+10v74"}, {"500000*500000*", "72*76*"}}));
        // one mark split by another is whole again once the inner one is gone
        ASSERT_TRUE(p.setRingToneText("x:d=4,o=5,b=120:\xE2" + bar + "\x80\xA2" + "4c", &host));
        EXPECT_EQ(rows(p), (std::vector<ToneRow>{{"500000", "72"}}));
    }
}

}  // namespace

namespace {

// Reads a song the usual way with the given player (which keeps what it has read before) and the
// long way in debugger mode, and expects the same outcome.
void expectReadAsTheLongWay(mPlayer &p, const std::string &song) {
    const bool ok = p.setRingToneText(song);
    RecordingHost debug;
    debug.debug = true;
    mPlayer longWay;
    EXPECT_EQ(longWay.setRingToneText(song, &debug), ok) << song;
    EXPECT_EQ(p.lastStatus, longWay.lastStatus) << song;
    EXPECT_EQ(p.badToken, longWay.badToken) << song;
    EXPECT_EQ(p.tempo, longWay.tempo) << song;
    EXPECT_EQ(p.toneData.rows(), longWay.toneData.rows()) << song;
}

TEST(Parser, TokensReadAgainReadAsTheFirstTimeWhateverTheHeaderAndTempo) {
    std::string chords = "x:d=4,o=5,b=120:";
    for (int i = 0; i < 300; ++i) chords += i % 3 ? "8c#6,4e*8g*16b.," : "v+5vi3i4c,";
    chords += "p";
    const std::string zero("x:d=4,o=5,b=120:4c,4c,4c\0,4c,4c", 31);
    mPlayer p;
    for (const std::string &song :
         {std::string("x:d=4,o=5,b=120:c,4c,16c#.6,32a#.5,C,p,8p.,c,4c,16c#.6,32a#.5,C,p,8p.,c"),
          // the same tokens: another base duration and tempo, a tempo tag on the way
          std::string("x:d=8,o=5,b=63:c,4c,16c#.6,t+20tc,32a#.5,C,c,p,8p.,t-30t4c,c,16c#.6"),
          // a base duration of 0 makes the token with no length of its own a bad note
          std::string("x:d=0,o=5,b=120:4c,16c#.6,c,4c,4d,4e,4f,4g"),
          // tokens of seven and eight characters, and ones written at the very end
          std::string("x:d=4,o=5,b=120:032c#.6,0032c#.6,032c#.6,0032c#.6,c,4c"),
          // a fourth piece right after the last token, and a zero byte after a known token
          std::string("x:d=4,o=5,b=120:c,4c,c:4c,4c,4c,4c"), zero,
          // a long song with chords and tags, then a short one in its place
          chords, std::string("x:d=4,o=5,b=120:4c,4c"), chords}) {
        expectReadAsTheLongWay(p, song);
    }
}

// A host whose poll fails: the parse gives the failure back with the rows whole.
struct FailingHost : ParseHost {
    int failAt = 0;
    int polls = 0;
    bool userCancelled() override {
        if (++polls == failAt) throw std::runtime_error("poll failed");
        return false;
    }
};

TEST(Parser, AFailureDuringTheParseLeavesTheRowsReadAndTheRestEmpty) {
    mPlayer p;
    FailingHost host;
    host.failAt = 3;
    EXPECT_THROW(p.setRingToneText("x:d=4,o=5,b=120:4c,4d,4e,4f", &host), std::runtime_error);
    ASSERT_EQ(p.toneData.size(), 5u);
    EXPECT_EQ(p.toneData[2], (ToneRow{"500000", "74"}));
    EXPECT_EQ(p.toneData[3], ToneRow{});
    EXPECT_EQ(p.toneData[4], ToneRow{});
    EXPECT_TRUE(p.setRingToneText("x:d=4,o=5,b=120:4c"));
    EXPECT_EQ(p.toneData.size(), 2u);
}

}  // namespace
