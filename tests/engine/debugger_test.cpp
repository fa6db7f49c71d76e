// Debugger mode: one token per tick, the next token selected with its keys grey.
#include "engine/debugger.h"

#include <gtest/gtest.h>

#include "engine/notation.h"
#include "fake_window.h"

namespace {

// A clock that moves only when the step waits; Esc can be latched at a moment.
struct StepHost : PlayHost, NoteSink {
    // The clock starts at one second rather than zero. A pressAt of 0 is then already past when a
    // step first polls.
    long long clock = 1'000'000;
    // Absolute clock time at which Esc goes down, or -1 for never. Once reached, cancelRequested
    // latches it until resetCancel.
    long long pressAt = -1;
    bool latched = false;
    // Each note event as text, such as "on 72 v100" or "other off 76". Tests compare the whole
    // list.
    std::vector<std::string> sent;
    // Counts allNotesOff calls, so a test can check a stopped step silenced what it started.
    int allOff = 0;

    NoteSink &notes() override { return *this; }
    long long nowMicros() override { return clock; }
    // Jumps straight to the deadline with no overshoot, so elapsed time is the exact sum of the
    // waits. A deadline already past leaves the clock alone.
    void waitUntil(long long deadline) override { clock = std::max(clock, deadline); }
    void resetCancel() override { latched = false; }
    bool cancelRequested() override {
        // The latch keeps Esc down after its moment until resetCancel clears it.
        if (pressAt >= 0 && clock >= pressAt) latched = true;
        return latched;
    }
    long long quitAt = -1;
    // A quit is not latched, but the clock never goes back, so it stays true from quitAt on.
    bool quitRequested() override { return quitAt >= 0 && clock >= quitAt; }
    void playEnded() override {}
    void playCancelled(int) override {}
    int instrument = 0;
    // The voice is ignored; only the last instrument number is kept, for the check that a tag
    // lasts into the next step.
    void setInstrument(Voice, int i) override { instrument = i; }
    void noteOn(Voice v, int n, int vel) override {
        sent.push_back(tag(v) + "on " + std::to_string(n) + " v" + std::to_string(vel));
    }
    void noteOff(Voice v, int n) override { sent.push_back(tag(v) + "off " + std::to_string(n)); }
    void allNotesOff() override { ++allOff; }
    // Marks events of the other voice, which carries chord members of another length.
    static std::string tag(Voice v) { return v == Voice::Other ? "other " : ""; }
};

struct DebugWin : FakeWindow {
    // Keys greyed since the last clear, in the order they were greyed.
    std::vector<int> grey;
    bool enabledField = true, timerOn = true;
    void setGrey(int key) override { grey.push_back(key); }
    // Clearing here and in resetCan leaves only the keys greyed after the latest repaint.
    void forceDehighlight() override { grey.clear(); }
    void resetCan() override { grey.clear(); }
    bool fieldEnabled() const override { return enabledField; }
    void setFieldEnabled(bool on) override { enabledField = on; }
    void stopDebugTimer() override { timerOn = false; }
    bool debugBoxOn = false;  // disabled by the window lock while stepping
    void setDebugBoxEnabled(bool on) override { debugBoxOn = on; }
};

// Builds a window in debugger mode with the score in its field and parses the notes from the caret
// on into the player. It then begins the run, so the first token's keys are already grey before
// any step.
struct DebugFixture {
    DebugWin w;
    ScoreEngine engine{w};
    mPlayer player;
    DebugRun run{w, engine, player};
    StepHost host;

    // Reports debugger mode to the parse, which fills the key lists only in that mode.
    struct Host : ParseHost {
        bool debugMode() const override { return true; }
    };

    // The rows are parsed from the field's text, or from other notes when the two are to disagree.
    explicit DebugFixture(const std::string &score, int caret = 0, const char *parsedNotes = nullptr) {
        w.debug = true;
        w.isPlaying = true;
        w.setScore(score, caret);
        Host parse;
        // By default the notes are the field text from the caret, lowered and converted to UTF-8.
        // The fixed header gives quarter notes at 120 beats, so a plain token lasts 500000 µs.
        const std::string notes = parsedNotes
                                      ? std::string(parsedNotes)
                                      : notation::contentLower(text::toUtf8(w.field.content.substr(caret)));
        EXPECT_TRUE(player.setRingToneText("x:d=4,o=5,b=120:" + notes, &parse));
        run.begin();
    }
    // The selected text is `length` characters from the caret.
    std::u32string selected() const { return w.field.content.substr(w.field.caret, w.field.length); }
};

TEST(DebugPeriod, ThreeSpeedsAndOutOfRangeRowsHeld) {
    // Rows 0, 1 and 2 give 100, 1000 and 2000; a row above 2 holds at 2000 and one below 0 holds
    // at 100.
    EXPECT_EQ(DebugRun::setDebugPeriod(0), 100);
    EXPECT_EQ(DebugRun::setDebugPeriod(1), 1000);
    EXPECT_EQ(DebugRun::setDebugPeriod(2), 2000);
    EXPECT_EQ(DebugRun::setDebugPeriod(3), 2000);
    EXPECT_EQ(DebugRun::setDebugPeriod(-1), 100);
}

TEST(Debugger, StepsThroughTheTokensWithTheirSelection) {
    DebugFixture r(
        "4C,\xE2\x80\xA2"
        "4E,4G");
    // before the first tick
    EXPECT_EQ(r.selected(), U"4C");
    // In the field the mark before 4E is a single character: 4C at 0-1, a comma at 2, the mark at
    // 3, 4E at 4-5, a comma at 6 and 4G at 7-8. theStart therefore goes from 3 to 7.
    EXPECT_EQ(r.run.theStart, 3);
    EXPECT_EQ(r.w.grey, (std::vector<int>{36}));

    ASSERT_TRUE(r.run.step(r.host));
    EXPECT_EQ(r.w.field.caret, 4);
    EXPECT_EQ(r.w.field.length, 2);
    EXPECT_EQ(r.run.theStart, 7);
    EXPECT_EQ(r.w.grey, (std::vector<int>{40})) << "the next token's key turns grey";
    EXPECT_FALSE(r.w.enabledField);
    // The mark between the tokens counts as a bar line, so 4E is note 1 of bar 2.
    EXPECT_EQ(r.w.status, "Bar: 2   Note: 1");

    ASSERT_TRUE(r.run.step(r.host));
    EXPECT_EQ(r.w.field.caret, 7);
    EXPECT_EQ(r.selected(), U"4G");
    EXPECT_TRUE(r.w.grey.empty()) << "the last token is never greyed ahead";

    // The third tick plays 4G and keeps its selection. Playing stays on until a tick finds no
    // token left.
    ASSERT_TRUE(r.run.step(r.host));
    EXPECT_EQ(r.selected(), U"4G");
    EXPECT_TRUE(r.w.isPlaying);

    EXPECT_FALSE(r.run.step(r.host)) << "the tick after the last token ends the run";
    EXPECT_FALSE(r.w.timerOn);
    EXPECT_FALSE(r.w.isPlaying);
    EXPECT_TRUE(r.w.called("unlock"));
    EXPECT_TRUE(r.w.called("playPicture"));
    EXPECT_EQ(r.w.field.caret, static_cast<int>(r.w.field.content.size())) << "caret to the end";
    EXPECT_EQ(r.host.sent, (std::vector<std::string>{"on 72 v100", "off 72", "on 76 v100", "off 76",
                                                     "on 79 v100", "off 79"}));
    // Three sounding steps of 500000 µs each; the ending tick waits for nothing.
    EXPECT_EQ(r.host.clock, 1'000'000 + 3 * 500'000);
}

TEST(Debugger, ChordKeysAreGreyAndPausesGreyNothing) {
    DebugFixture chord("4C*4E*4G,P,4D");
    EXPECT_EQ(chord.w.grey, (std::vector<int>{36, 40, 43}));
    ASSERT_TRUE(chord.run.step(chord.host));
    EXPECT_TRUE(chord.w.grey.empty()) << "the next token is a pause";
}

TEST(Debugger, EscCutsTheStepShortAndSkipsLaterMembers) {
    // 4C with an eighth E of another length; Esc held from the start
    DebugFixture r("4C*8E,4D");
    // Esc is down from the first poll. Only 4C's on and off go out, the eighth E never starts, and
    // the step does not wait.
    r.host.pressAt = 0;
    const long long start = r.host.clock;
    ASSERT_TRUE(r.run.step(r.host));
    EXPECT_EQ(r.host.sent, (std::vector<std::string>{"on 72 v100", "off 72"}));
    EXPECT_EQ(r.host.clock, start) << "no wait once Esc is down";
    // Cutting the step short still advances to the next token.
    EXPECT_EQ(r.run.whichNote, 2) << "the next tick plays the next token";
}

TEST(Debugger, VolumeTagsCarryFromStepToStep) {
    // Tags count from the starting velocity 100: +20 gives 120, which 4D keeps. Then -10 gives 90,
    // not 110, so tags are not added to each other.
    DebugFixture r("v+20v4C,4D,v-10v4E");
    ASSERT_TRUE(r.run.step(r.host));
    EXPECT_EQ(r.run.tempVelocity, 120);
    ASSERT_TRUE(r.run.step(r.host));
    ASSERT_TRUE(r.run.step(r.host));
    EXPECT_EQ(r.run.tempVelocity, 90);
    // Each step sends an on then an off, so the even entries are the note-ons of the three steps.
    EXPECT_EQ(r.host.sent[0], "on 72 v120");
    EXPECT_EQ(r.host.sent[2], "on 74 v120");
    EXPECT_EQ(r.host.sent[4], "on 76 v90");
}

TEST(Debugger, MoreTokensThanRowsEndsTheRunCleanly) {
    // The field still holds empty tokens that the clean-up removed before the parse: four tokens
    // in the field, two rows. The second step would grey the keys of a third row that is not there.
    DebugFixture r("4C,,,4D", 0, "4c,4d");
    r.w.keep = true;
    ASSERT_TRUE(r.run.step(r.host));
    const int caret = r.w.field.caret;
    ASSERT_LT(caret, static_cast<int>(r.w.field.content.size()));
    // Clearing the calls lets called() see only what the failing step did.
    r.w.calls.clear();

    EXPECT_FALSE(r.run.step(r.host)) << "the step that fails ends the run";
    EXPECT_FALSE(r.w.timerOn);
    EXPECT_FALSE(r.w.isPlaying);
    EXPECT_TRUE(r.w.debugBoxOn) << "the Debug box is usable again";
    EXPECT_TRUE(r.w.called("playPicture"));
    EXPECT_TRUE(r.w.called("unlock"));
    EXPECT_FALSE(r.w.called("dehighlight")) << "unlike the stop sequence, the keys are not repainted";
    EXPECT_EQ(r.w.field.caret, caret) << "with the keep-caret preference the caret stays";
    EXPECT_EQ(r.w.field.length, 0);
    EXPECT_EQ(r.host.allOff, 1) << "no note of the failed step is left sounding";
    // The run's note counter stops at 2, past the only row it played.
    EXPECT_EQ(r.run.whichNote, 2);

    // Without the preference the caret goes to the end.
    DebugFixture end("4C,,,4D", 0, "4c,4d");
    ASSERT_TRUE(end.run.step(end.host));
    EXPECT_FALSE(end.run.step(end.host));
    EXPECT_EQ(end.w.field.caret, static_cast<int>(end.w.field.content.size()));
}

TEST(Debugger, StopBetweenSteps) {
    DebugFixture r("4C,4D");
    ASSERT_TRUE(r.run.step(r.host));
    const int caret = r.w.field.caret;
    r.run.stop();
    EXPECT_FALSE(r.w.timerOn);
    EXPECT_FALSE(r.w.isPlaying);
    EXPECT_TRUE(r.w.called("playPicture"));
    EXPECT_EQ(r.w.field.caret, caret) << "the selection stays where the last step put it";
}

}  // namespace

namespace {

TEST(Debugger, InstrumentTagsStayAndMembersOfAnotherLengthFollowEachOther) {
    // i41i sets instrument 41 before 4C. The 8E member goes to the other voice, sounds its 250000
    // µs and ends inside 4C's 500000 µs. The step lasts only 4C's time.
    DebugFixture r("i41i4C*8E,4D");
    const long long start = r.host.clock;
    ASSERT_TRUE(r.run.step(r.host));
    EXPECT_EQ(r.player.instrument, 41);
    EXPECT_EQ(r.host.sent,
              (std::vector<std::string>{"on 72 v100", "other on 76 v100", "other off 76", "off 72"}));
    EXPECT_EQ(r.host.clock, start + 500'000) << "the step lasts the first member's time";
    ASSERT_TRUE(r.run.step(r.host));
    // The host's instrument shows the second step still sending 41.
    EXPECT_EQ(r.host.instrument, 41) << "the tag stays for the next token";
}

}  // namespace

namespace {

// A quit (the window closing) ends a step at once, be it in the first member's long note or in a
// long member of another length that Esc would let sound out.
TEST(Debugger, AQuitEndsAStepAtOnceWithNoNoteLeft) {
    // A duration of 0.05 makes a note 2000000 / 0.05 = 40 s long, far past the quit at 2 s. The
    // first score holds the step in the first member, the second in a member of another length.
    for (const char *score : {"0.05C,4D", "4C*0.05E,4D"}) {
        DebugFixture r(score);
        const long long quitAt = r.host.clock + 2'000'000;
        r.host.quitAt = quitAt;
        r.run.step(r.host);
        // The step must end no later than one wait step after the quit.
        EXPECT_LE(r.host.clock, quitAt + kWaitStepMicros) << score;
        int sounding = 0;  // note-ons less note-offs
        // A text with "off" in it is a note-off; any other is a note-on. A sum of 0 leaves no note
        // sounding.
        for (const std::string &e : r.host.sent) sounding += e.find("off") == std::string::npos ? 1 : -1;
        EXPECT_EQ(sounding, 0) << score;
        EXPECT_GE(r.host.sent.size(), 2u) << score << ": the note had started";
    }
}

}  // namespace
