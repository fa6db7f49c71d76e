/*
 * Covers the score editor's engine: snapping ring-tone tempos, the checks run before playing, tag
 * colouring, the bar and note status line, score clean-up, building the song text in preSet, and
 * jumping to or reporting a bad note. FakeWindow stands in for the window and records the field's
 * text, caret, selection, scroll and colours, along with each message shown and each named call
 * made. Most tests follow the same order: fill a FakeWindow, give it a score and caret, build a
 * ScoreEngine or mPlayer on it, call one method, then compare the window's state and messages with
 * the expected values.
 */
#include "engine/scoreengine.h"

#include <gtest/gtest.h>

#include "engine/mplayer.h"
#include "engine/notation.h"
#include "fake_window.h"

namespace {

// Spliced into narrow strings; FakeWindow counts it as one character, so in the caret arithmetic
// below each B advances the index by one, not three.
const std::string B = "\xE2\x80\xA2";  // the bar mark in UTF-8

// ---- ring-tone tempo snap

TEST(SetTempo, SnapsToTheRingToneSet) {
    // Each pair is input and snapped output; e.g. 33 gives 31 but 34 gives 35, anything up to 30
    // gives 0, and 250 is capped at 200.
    const std::pair<int, int> cases[] = {
        {-5, 0},    {30, 0},    {31, 31},   {33, 31},   {34, 35},   {37, 35},   {42, 40},   {43, 45},
        {52, 50},   {59, 56},   {60, 63},   {67, 63},   {68, 70},   {84, 80},   {85, 90},   {104, 100},
        {105, 112}, {117, 125}, {132, 140}, {150, 160}, {169, 160}, {189, 180}, {190, 200}, {250, 200}};
    for (auto [in, out] : cases) {
        EXPECT_EQ(ScoreEngine::setTempo(in), out) << in;
        // A value already in the set must map to itself, so snapping twice changes nothing.
        EXPECT_EQ(ScoreEngine::setTempo(out == 0 ? 0 : out), out == 0 ? 0 : out) << "snapped values stay";
    }
}

// ---- checkStart

struct StartCase {
    std::string score;
    int caret;
    bool ring;
    bool ok;
    // Only a substring, searched for in the single message the refusal shows.
    const char *message;  // key of the refusal text
};

// The caret may sit at the start, at the end or right after a comma; caret 4 in "4C,8D" is inside
// "8D" and is refused. Ring mode refuses bars, chords and instrument tags, while the same bar text
// is accepted when ring mode is off.
TEST(CheckStart, CaretAndRingToneRules) {
    const StartCase cases[] = {
        {"C,D,E", 0, false, true, nullptr},
        {"C,D,E", 5, false, true, nullptr},
        {"C,D,E", 2, false, true, nullptr},
        {"C,D," + B + "E", 5, false, true, nullptr},
        {"4C,8D", 4, false, false, "To play only a part"},
        {"C,D," + B + "E", 0, true, false, "cannot be played in 'Cellphone-Rings' mode"},
        {"C,D*E", 0, true, false, "cannot be played in 'Cellphone-Rings' mode"},
        {"C,iE", 0, true, false, "cannot be played in 'Cellphone-Rings' mode"},
        {"C,D," + B + "E", 0, false, true, nullptr},
    };
    for (const StartCase &c : cases) {
        FakeWindow w;
        w.ring = c.ring;
        w.setScore(c.score, c.caret);
        ScoreEngine e(w);
        EXPECT_EQ(e.checkStart(), c.ok) << c.score << " @" << c.caret;
        if (c.ok) {
            EXPECT_TRUE(w.messages.empty());
            EXPECT_TRUE(w.isPlaying);
        } else {
            // A refusal shows exactly one message, leaves playing off, unlocks the window and
            // leaves the caret where it was.
            ASSERT_EQ(w.messages.size(), 1u);
            EXPECT_NE(w.messages[0].find(c.message), std::string::npos) << w.messages[0];
            EXPECT_FALSE(w.isPlaying);
            EXPECT_TRUE(w.called("unlock"));
            EXPECT_EQ(w.field.caret, c.caret) << "the caret stays";
        }
    }
}

// A selection is reduced to a caret at its start before the position rule is applied, so the
// result depends only on where the selection begins.
TEST(CheckStart, SelectionIsCollapsedToItsStartFirst) {
    FakeWindow w;
    w.isPlaying = false;
    w.setScore("4C,8D,16E", 3);
    w.field.length = 5;
    ScoreEngine e(w);
    EXPECT_TRUE(e.checkStart()) << "index 3 follows a comma";
    EXPECT_EQ(w.field.length, 0);
    w.setScore("4C,8D,16E", 4);
    w.field.length = 5;
    EXPECT_FALSE(e.checkStart()) << "index 4 is inside 8D";
}

// ---- volTempoCheck

struct TagCase {
    std::string notes;
    bool error;
    std::string message;   // whole message when error
    std::string selected;  // the selected text when error
};

// Volume offsets apply to a base of 100 and must land in 10..127, so +27 and -90 pass while +28
// and -91 fail. Tempo offsets apply to 120 and must land in 30..190, so +70 and -90 pass.
// Instrument codes must be 1..128 or 16385..16391, and non-numbers are refused.
TEST(VolTempoCheck, LimitsAndReports) {
    const std::string volTail =
        " in the highlighted place) is not acceptable.\n\nVolume-level must be between the range of 10 and "
        "127.";
    const std::string tempoTail =
        " in the highlighted place) is not acceptable.\n\nTempo must be between the range of 30 and 190.";
    const std::string instrHead = "The code-value of the proposed Instrument (";
    const std::string instrTail =
        " in the highlighted place) is not acceptable.\n\nAcceptable code-value must be between the range of "
        "1 "
        "and 128, and 16385 ans 16391.";
    const TagCase cases[] = {
        {"C,v+27vD,v-90vE", false, "", ""},
        {"C,v+28vD", true, "The value of the proposed Volume-level (100+28" + volTail, "+28"},
        {"C,v-91vD", true, "The value of the proposed Volume-level (100-91" + volTail, "-91"},
        {"t+70tC,t-90tD", false, "", ""},
        {"t+71tC", true, "The value of the proposed Tempo (120+71" + tempoTail, "+71"},
        {"t-91tC", true, "The value of the proposed Tempo (120-91" + tempoTail, "-91"},
        {"i1iC,i128iD,i16385iE,i16391iF", false, "", ""},
        {"i0iC", true, instrHead + "0" + instrTail, "0"},
        {"i-5iC", true, instrHead + "-5" + instrTail, "-5"},
        {"i129iC", true, instrHead + "129" + instrTail, "129"},
        {"i16384iC", true, instrHead + "16384" + instrTail, "16384"},
        {"i16392iC", true, instrHead + "16392" + instrTail, "16392"},
        {"ixiC", true, instrHead + "x" + instrTail, "x"},
        // volume is reported first, whatever the order in the score
        {"t+99tC,v+50vD", true, "The value of the proposed Volume-level (100+50" + volTail, "+50"},
        // a chord whose members each carry a tag is checked member by member
        {"v+50vC*v+60vE", true, "The value of the proposed Volume-level (100+50" + volTail, "+50"},
        {"v+5vC*v+60vE", true, "The value of the proposed Volume-level (100+60" + volTail, "+60"},
        {"i41iC*i200iE", true, instrHead + "200" + instrTail, "200"},
        // a huge value is quoted by its start and end; the selection still marks all of it
        {"i" + std::string(100, '9') + "iC", true,
         instrHead + std::string(29, '9') + "\u2026" + std::string(29, '9') + instrTail, std::string(100, '9')},
        {"", false, "", ""},
    };
    for (const TagCase &c : cases) {
        FakeWindow w;
        w.setScore(c.notes, 0);
        ScoreEngine e(w);
        // The method returns true when it found an error, which means false is the passing result.
        EXPECT_EQ(e.volTempoCheck(text::toU32(c.notes)), c.error) << c.notes;
        if (!c.error) {
            EXPECT_TRUE(w.messages.empty()) << c.notes;
            continue;
        }
        ASSERT_EQ(w.messages.size(), 1u) << c.notes;
        EXPECT_EQ(w.messages[0], c.message);
        // The selection, caret through caret plus length, must cover exactly the offending value
        // and nothing of the tag letters around it.
        EXPECT_EQ(text::toUtf8(w.field.content.substr(w.field.caret, w.field.length)), c.selected) << c.notes;
        EXPECT_FALSE(w.isPlaying);
        EXPECT_TRUE(w.called("unlock"));
    }
}

// Only the tail "D,v+50vE" is checked, yet the selection lands on the first "+50" in the whole
// field: index 1 with length 3, inside the leading tag.
TEST(VolTempoCheck, SelectsTheFirstOccurrenceInTheWholeField) {
    FakeWindow w;
    w.setScore("v+50vC,D,v+50vE", 0);
    ScoreEngine e(w);
    EXPECT_TRUE(e.volTempoCheck(U"D,v+50vE"));
    EXPECT_EQ(w.field.caret, 1);
    EXPECT_EQ(w.field.length, 3);
}

TEST(RingMsg, ShowsTheRingToneMessage) {
    FakeWindow w;
    ScoreEngine e(w);
    e.ringMsg();
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_EQ(
        w.messages[0],
        "In 'Cellphone-Rings' mode chords, volume-changings, Tempo-variations and/or bars are not allowed.");
}

// ---- colouring

TEST(ColorRuns, TagKindsAndBarMarks) {
    // C,v+10vD,i41iE,t+20tF,•G
    const std::u32string s = U"C,v+10vD,i41iE,t+20tF,\u2022G";
    const std::vector<ColorRun> want{
        {9, 4, kInstrumentColor}, {2, 5, kVolumeColor}, {15, 5, kTempoColor}, {22, 1, kBarColor}};
    EXPECT_EQ(tagColorRuns(s), want);
    // green, red, blue, magenta
    EXPECT_EQ(kInstrumentColor, 0x17C713u);
    EXPECT_EQ(kVolumeColor, 0xFF2828u);
    EXPECT_EQ(kTempoColor, 0x1E00FDu);
    EXPECT_EQ(kBarColor, 0xFF00FFu);
}

TEST(ColorRuns, EdgeCases) {
    struct Case {
        std::u32string score;
        std::vector<ColorRun> runs;
    };
    // A v with no closing v pairs with the next v: "v+10C,v" spans 0..6, giving length 7. A lone
    // unclosed tag gets no colour at all.
    const Case cases[] = {
        {U"\u2022C,\u2022D", {{3, 1, kBarColor}}},  // the first character stays black
        {U"C,\u2022\u2022D,\u2022E",
         {{2, 1, kBarColor}, {6, 1, kBarColor}}},      // the second of a pair stays black
        {U"v+10C,i41iD", {{6, 4, kInstrumentColor}}},  // unclosed volume tag: nothing red
        {U"v+10C,v+20vD", {{0, 7, kVolumeColor}}},     // pairs the unclosed v with the next
        {U"", {}},
    };
    for (const Case &c : cases) EXPECT_EQ(tagColorRuns(c.score), c.runs) << text::toUtf8(c.score);
}

TEST(TextColoring, KeepsTheCaretAndScrollsToItsLine) {
    FakeWindow w;
    w.setScore(U"C,v+10vD,\nE,\nF", 11);
    w.field.length = 2;
    ScoreEngine e(w);
    e.textColoring();
    EXPECT_EQ(w.field.colors, (std::vector<ColorRun>{{2, 5, kVolumeColor}}));
    EXPECT_EQ(w.field.caret, 11);
    EXPECT_EQ(w.field.length, 0);
    EXPECT_EQ(w.field.scroll, 1);

    // In ring mode nothing is coloured and neither the caret nor the scroll moves.
    FakeWindow r;
    r.ring = true;
    r.setScore(U"C,v+10vD", 3);
    r.field.scroll = 7;
    ScoreEngine(r).textColoring();
    EXPECT_TRUE(r.field.colors.empty());
    EXPECT_EQ(r.field.caret, 3);
    EXPECT_EQ(r.field.scroll, 7);
}

// ---- status line

TEST(NoteBarStatus, CountsBarsAndNotes) {
    struct Case {
        std::u32string score;
        int caret, length;
        std::string want;
    };
    const Case cases[] = {
        {U"C,D,E", 4, 0, "Note: 3"},
        {U"C,D,E", 0, 0, "Note: 1"},
        {U"C,D,E", 2, 3, ""},  // the selection holds a comma
        {U"C,D,E", 2, 1, "Note: 2"},
        {U"C,D,\u2022E,F", 8, 0, "Bar: 2   Note: 2"},
        {U"C,D,\u2022E,F", 5, 0, "Bar: 2   Note: 1"},
        {U"C,D,\u2022E,F", 4, 0, "Bar: 1   Note: 2"},
        {U"C,D,\u2022E,F", 0, 0, "Bar: 1   Note: 1"},
        {U"C,D,\u2022", 5, 0, "Bar: 2   Note: 0"},
        {U"C,D,E,\u2022F", 3, 0, "Bar: 1   Note: 2"},
        {U"", 0, 0, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(noteBarStatus(c.score, c.caret, c.length, false, false, "Bar: ", "Note: "), c.want)
            << text::toUtf8(c.score) << " @" << c.caret;
    // While playing the status line is empty unless the debugger is on.
    EXPECT_EQ(noteBarStatus(U"C,D", 2, 0, true, false, "Bar: ", "Note: "), "") << "playing";
    EXPECT_EQ(noteBarStatus(U"C,D", 2, 0, true, true, "Bar: ", "Note: "), "Note: 2")
        << "debugger follows caret";
}

// ---- clean-up

TEST(CleanScore, Rounds) {
    struct Case {
        std::u32string in;
        int caret;
        std::u32string out;
        int newCaret;
    };
    const std::u32string twelve(12, U'\u2022');
    // Repeated and trailing commas collapse, a leading comma stays, chord stars next to commas or
    // other stars go, and a bar before a comma moves after it. Tags followed by a comma or a star
    // are joined to the next note. Twelve leading marks leave one, but two leave none.
    const Case cases[] = {
        {U"C,,D,", 0, U"C,D", 0},
        {U",C,D", 0, U",C,D", 0},  // a comma at the very start stays
        {U"C*,D", 0, U"C,D", 0},
        {U"C,*D", 0, U"C,D", 0},
        {U"C**E,D", 0, U"C*E,D", 0},
        {U"C\u2022,D", 0, U"C,\u2022D", 0},
        {U"v+10v,C,i41i*E", 0, U"v+10vC,i41iE", 0},
        {U"C,D,,,,,,,,", 0, U"C,D", 0},
        {U"C,D\u2022*,*", 0, U"C,D", 0},
        {twelve + U"C", 0, U"\u2022C", 0},
        {U"\u2022\u2022C,D", 0, U"C,D", 0},
        // the caret follows what was removed before it
        {U"C,,,D,E", 5, U"C,D,E", 3},
        {U"\u2022\u2022C,,D", 5, U"C,D", 2},
        {U"C\u2022,D", 2, U"C,\u2022D", 2},
        {U"", 0, U"", 0},
    };
    for (const Case &c : cases) {
        auto [out, caret] = cleanScore(c.in, c.caret);
        EXPECT_EQ(text::toUtf8(out), text::toUtf8(c.out)) << text::toUtf8(c.in);
        EXPECT_EQ(caret, c.newCaret) << text::toUtf8(c.in);
    }
}

// ---- preSet

TEST(PreSet, BuildsTheSongTextForPlaying) {
    FakeWindow w;
    w.setScore("4C,8D,,4E,", 0);
    ScoreEngine e(w);
    EXPECT_EQ(e.preSet(false), PresetResult::Built);
    EXPECT_EQ(e.theContent, "Test:d=4,o=5,b=120:4c,8d,4e");
    EXPECT_EQ(w.score(), "4C,8D,4E") << "the field holds the cleaned score";
    EXPECT_TRUE(w.called("timer4"));
    EXPECT_TRUE(w.isPlaying);
}

// The field's text is written only when clean-up changed something, so an already clean or empty
// score records zero writes.
TEST(PreSet, TheFieldsTextIsSetOnlyWhenTheCleanUpChangedIt) {
    const struct {
        const char *score;
        int sets;
    } cases[] = {{"4C,8D,4E", 0}, {"4C,8D,,4E,", 1}, {"", 0}};
    for (const auto &c : cases) {
        FakeWindow w;
        w.setScore(c.score, 0);
        ScoreEngine e(w);
        e.preSet(true);
        EXPECT_EQ(w.field.textSets, c.sets) << c.score;
    }
}

TEST(PreSet, PlaysFromTheCaretAfterTheCleanUp) {
    FakeWindow w;
    // Raw indexes: two bar marks at 0..1, "4C" at 2..3, commas at 4..5, and "8D" at 6. After
    // clean-up "8D" starts at 3, and the song text starts from it.
    w.setScore(B + B + "4C,,8D,v+20v4E,4F", 6);  // caret before "8D" in the raw text
    ScoreEngine e(w);
    EXPECT_EQ(e.preSet(false), PresetResult::Built);
    EXPECT_EQ(w.score(), "4C,8D,v+20v4E,4F");
    EXPECT_EQ(w.field.caret, 3) << "two bar marks and a comma before the caret were removed";
    EXPECT_EQ(e.theContent, "Test:d=4,o=5,b=120:8d,v+20v4e,4f");
}

// Caret at the very end is treated as playing from the start, and the caret is reset to 0.
TEST(PreSet, CaretAtTheEndPlaysTheWholeScore) {
    FakeWindow w;
    w.setScore("4C,8D", 5);
    ScoreEngine e(w);
    EXPECT_EQ(e.preSet(false), PresetResult::Built);
    EXPECT_EQ(e.theContent, "Test:d=4,o=5,b=120:4c,8d");
    EXPECT_EQ(w.field.caret, 0);
}

// v+90 would push volume past 127, but it lies before caret 11, so only "8E" is built and checked.
TEST(PreSet, TagsBeforeTheCaretAreNotChecked) {
    FakeWindow w;
    w.setScore("4C,v+90v4D,8E", 11);
    ScoreEngine e(w);
    EXPECT_EQ(e.preSet(false), PresetResult::Built);
    EXPECT_EQ(e.theContent, "Test:d=4,o=5,b=120:8e");
}

// Saving puts v= and i= start values from the volume slider and instrument row ahead of the notes,
// checks and keeps the whole score whatever the caret, and starts no timer. Outside ring mode the
// header keeps d=4, while in ring mode it takes the window's duration.
TEST(PreSet, SavingCarriesStartValuesAndChecksTheWholeScore) {
    FakeWindow w;
    w.setScore("4C,8D,H", 3);
    w.volSlider = 100;
    w.instrRow = 0;
    w.duration = "d=8";
    ScoreEngine e(w);
    EXPECT_EQ(e.preSet(true), PresetResult::Built);
    EXPECT_EQ(e.theContent, "Test:d=4,o=5,b=120:v=100,i=0,4c,8d,h");
    EXPECT_FALSE(w.called("timer4"));

    FakeWindow r;
    r.ring = true;
    r.duration = "d=8";
    r.setScore("4C,8D", 0);
    ScoreEngine er(r);
    EXPECT_EQ(er.preSet(true), PresetResult::Built);
    EXPECT_EQ(er.theContent, "Test:d=8,o=5,b=120:4c,8d");

    FakeWindow bad;
    bad.setScore("4C,v+90v8D", 3);
    ScoreEngine eb(bad);
    eb.theContent = "previous";
    EXPECT_EQ(eb.preSet(true), PresetResult::Refused) << "saving checks tags before the caret too";
    EXPECT_EQ(eb.theContent, "previous");
}

TEST(PreSet, Refusals) {
    struct Case {
        std::string score;
        int caret;
        bool ring;
        std::string tempo;
        std::string messageStart;  // empty: no message
        std::string fieldAfter;
    };
    // Leading tags and mid-token carets are refused, and so are chords in ring mode and
    // out-of-range tags. The caret refusal still leaves the cleaned text in the field. A tempo
    // text that cannot be read refuses without any message.
    const Case cases[] = {
        {"v+10v4C", 0, false, "120", "Modification of Volume", "v+10v4C"},
        {"t+10t4C", 0, false, "120", "Modification of Volume", "t+10t4C"},
        {"4C,,8D", 5, false, "120", "To play only a part", "4C,8D"},
        {"4C,8D*4E", 0, true, "120", "The present score", "4C,8D*4E"},
        {"4C,v+90v8D", 0, false, "120", "The value of the proposed Volume-level (100+90", "4C,v+90v8D"},
        {"4C,8D", 0, false, "NNNN", "", "4C,8D"},  // no usable start tempo
    };
    for (const Case &c : cases) {
        FakeWindow w;
        w.ring = c.ring;
        w.tempoText = c.tempo;
        w.setScore(c.score, c.caret);
        ScoreEngine e(w);
        e.theContent = "previous";
        EXPECT_EQ(e.preSet(false), PresetResult::Refused) << c.score;
        if (c.messageStart.empty()) {
            EXPECT_TRUE(w.messages.empty());
        } else {
            ASSERT_EQ(w.messages.size(), 1u) << c.score;
            // rfind with position 0 equals 0 only when the message begins with the expected
            // prefix.
            EXPECT_EQ(w.messages[0].rfind(c.messageStart, 0), 0u) << w.messages[0];
        }
        EXPECT_FALSE(w.isPlaying) << c.score;
        EXPECT_TRUE(w.called("unlock")) << c.score;
        EXPECT_FALSE(w.called("timer4")) << c.score;
        EXPECT_EQ(w.score(), c.fieldAfter);
        // The unreadable-tempo case leaves no promise about theContent, so it is compared only in
        // the other cases.
        if (c.tempo != "NNNN") {
            EXPECT_EQ(e.theContent, "previous");
        }
    }
}

// A bar mark before the first tag means the score does not start with a tag, so the leading-tag
// refusal does not fire.
TEST(PreSet, BarThenTagAtTheStartPassesTheFirstCheck) {
    FakeWindow w;
    w.setScore(B + "v+10v4C,4D", 0);
    ScoreEngine e(w);
    EXPECT_EQ(e.preSet(false), PresetResult::Built);
    EXPECT_EQ(e.theContent, "Test:d=4,o=5,b=120:v+10v4c,4d");
}

// With the loader shown, the duration is forced back to d=4, the tempo slider takes the tempo
// text's 92 and the loader is closed exactly once.
TEST(PreSet, MusicModeForcesTheQuarterBaseAndClosesTheNotice) {
    FakeWindow w;
    w.duration = "d=8";
    w.loader = true;
    w.tempoText = "92";
    w.setScore("C", 0);
    ScoreEngine e(w);
    EXPECT_EQ(e.preSet(false), PresetResult::Built);
    EXPECT_EQ(w.duration, "d=4");
    EXPECT_EQ(w.tempoSlider, 92);
    EXPECT_EQ(w.loaderClosed, 1);
}

// Only the note letters a to h change case; p, tag letters, sharps and bar marks keep theirs.
TEST(ContentCase, OnlyNoteLettersChange) {
    EXPECT_EQ(notation::contentLower("ABCDEFGH,P,i41i,#,\xE2\x80\xA2"), "abcdefgh,P,i41i,#,\xE2\x80\xA2");
    EXPECT_EQ(notation::contentUpper("abcdefgh,p,v+1v,t+1t"), "ABCDEFGH,p,v+1v,t+1t");
}

// ---- goToNote and the bad-note report

TEST(GoToNote, PlacesOrSelectsTheToken) {
    struct Case {
        int n;
        bool force;
        int caret, length;
    };
    const Case cases[] = {
        {3, true, 7, 1}, {2, true, 3, 3}, {2, false, 2, 0}, {1, true, 0, 1}, {5, true, -1, -1}};
    for (const Case &c : cases) {
        FakeWindow w;
        w.force = c.force;
        w.setScore(
            "C,\xE2\x80\xA2"
            "D*E,F,G",
            0);
        mPlayer p;
        p.goToNote(c.n, U"", true, w);
        if (c.caret < 0) {
            EXPECT_EQ(w.field.caret, 0);
            EXPECT_FALSE(w.called("timerResult")) << "nothing changes past the last token";
            continue;
        }
        EXPECT_EQ(w.field.caret, c.caret) << c.n;
        EXPECT_EQ(w.field.length, c.length) << c.n;
        EXPECT_TRUE(w.called("timerResult"));
    }
}

TEST(ErrorParsing, SelectsTheMemberAndExplains) {
    struct Case {
        std::string score;
        std::string songNotes;
        std::string shown;
        int caret, length;
    };
    // The message quotes the failing chord member as written in the field, and the selection
    // covers that member: "4H5" at 4 in "4C5,4H5". A 200-character member is quoted as 29
    // characters, an ellipsis and 29 characters, but all 200 are selected.
    const Case cases[] = {
        {"4C5,4H5", "4c5,4h5", "4H5", 4, 3},
        {"4C5*4B#5", "4c5*4b#5", "4B#5", 4, 4},
        {"C," + B + "v+10v4H5", "c," + B + "v+10v4h5", "v+10v4H5", 3, 8},
        // a member not found as written leaves the caret at its token, nothing selected
        {"C,x", "c,X", "X", 2, 0},
        // a huge member is quoted by its start and end; the selection still marks all of it
        {"C," + std::string(200, 'H'), "c," + std::string(200, 'h'),
         std::string(29, 'H') + "\u2026" + std::string(29, 'H'), 2, 200},
    };
    for (const Case &c : cases) {
        FakeWindow w;
        w.debug = true;
        w.setScore(c.score, 0);
        ScoreEngine e(w);
        mPlayer p;
        // Routes the parser's error callback into the engine, so the report acts on the window
        // this test inspects.
        struct Host : ParseHost {
            ScoreEngine &e;
            mPlayer &p;
            Host(ScoreEngine &e, mPlayer &p) : e(e), p(p) {}
            void errorParsing(const std::string &m, int t) override { e.errorParsing(m, t, p); }
        } host(e, p);
        EXPECT_FALSE(p.setRingToneText("x:d=4,o=5,b=120:" + c.songNotes, &host));
        ASSERT_EQ(w.messages.size(), 1u) << c.score;
        EXPECT_EQ(w.messages[0], "You need to make a correction where the highlight (" + c.shown +
                                     ") appears when you press the OK button.");
        EXPECT_EQ(w.field.caret, c.caret) << c.score;
        EXPECT_EQ(w.field.length, c.length) << c.score;
        EXPECT_FALSE(w.isPlaying);
        EXPECT_TRUE(w.called("unlock"));
        EXPECT_TRUE(w.called("playPicture")) << "debugger mode gives the Play picture back";
    }
}

}  // namespace

namespace {

TEST(PlayEndings, NormalEndingMovesTheCaretByThePreference) {
    struct Case {
        int caret;
        bool keep;
        int after;
    };
    // score "4C,8D,4E" (8 characters)
    for (const Case &c : {Case{0, true, 8}, Case{3, true, 3}, Case{3, false, 8}}) {
        FakeWindow w;
        w.keep = c.keep;
        w.setScore("4C,8D,4E", c.caret);
        ScoreEngine(w).playEnded();
        EXPECT_EQ(w.field.caret, c.after) << c.caret << " keep " << c.keep;
        EXPECT_FALSE(w.isPlaying);
        EXPECT_TRUE(w.called("unlock"));
    }
}

TEST(PlayEndings, EscPutsTheCaretAtTheRowsToken) {
    FakeWindow w;
    w.setScore("4C,8D,4E", 3);  // played from the second token on
    mPlayer p;
    // Playing started at index 3, so row 2 counts from "8D" and lands on "4E" at 6.
    ScoreEngine(w).playCancelled(2, p);
    EXPECT_EQ(w.field.caret, 6) << "row 2 of the song is the third token of the field";
    EXPECT_FALSE(w.isPlaying);
    EXPECT_TRUE(w.called("timerForceRefr"));
}

}  // namespace
