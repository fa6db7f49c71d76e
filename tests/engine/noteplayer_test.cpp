// The player as a note player of its own: notes and instrument to an attached sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/mplayer.h"
#include "engine/timeline.h"

namespace {

// Records each sink call as text in order, prefixing events of the other voice with "other ".
struct RecordingSink : NoteSink {
    std::vector<std::string> calls;
    void setInstrument(Voice v, int i) override {
        calls.push_back(voice(v) + "instrument " + std::to_string(i));
    }
    void noteOn(Voice v, int n, int vel) override {
        calls.push_back(voice(v) + "on " + std::to_string(n) + " v" + std::to_string(vel));
    }
    void noteOff(Voice v, int n) override { calls.push_back(voice(v) + "off " + std::to_string(n)); }
    void allNotesOff() override { calls.push_back("all off"); }
    static std::string voice(Voice v) { return v == Voice::Other ? "other " : ""; }
};

// Velocity 200 goes out as 127. A velocity of 0 or below sends a note-off. Notes 0, 128 and -3
// send nothing at all.
TEST(NotePlayer, KeysSoundUntilReleasedOnTheSongVoice) {
    mPlayer p;
    RecordingSink sink;
    p.attachNotes(&sink);
    EXPECT_TRUE(sink.calls.empty()) << "attaching alone sends nothing";

    p.PlayNote(60, 100);
    p.PlayNote(64, 200);  // held to 127
    p.PlayNote(60, 0);
    p.PlayNote(64, -5);
    // nothing a synthesizer could sound
    p.PlayNote(0, 100);
    p.PlayNote(128, 100);
    p.PlayNote(-3, 0);
    // The instrument goes out once, just before the first note, and never at attach time.
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"instrument 1", "on 60 v100", "on 64 v127", "off 60", "off 64"}))
        << "the first note carries the instrument in force";
}

TEST(NotePlayer, InstrumentIsKeptAndSent) {
    mPlayer p;
    EXPECT_EQ(p.Instrument(), 1);
    // With no sink the number is still stored and reported.
    p.setInstrument(41);  // nothing attached: kept all the same
    EXPECT_EQ(p.Instrument(), 41);
    EXPECT_EQ(p.instrument, 41);

    RecordingSink sink;
    p.attachNotes(&sink);
    // 16385 reaches the sink as given, with no range check in between.
    p.setInstrument(16385);
    // Writing the field directly changes what Instrument() reports but sends nothing to the sink.
    p.instrument = 7;  // the field still written by the window
    EXPECT_EQ(p.Instrument(), 7);
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"instrument 16385"}));
}

TEST(NotePlayer, NothingSoundsWithoutASink) {
    mPlayer p;
    RecordingSink sink;
    p.attachNotes(&sink);
    // Detaching with nullptr stops all sending, while setInstrument still keeps its number.
    p.attachNotes(nullptr);
    p.PlayNote(60, 100);
    p.setInstrument(5);
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_EQ(p.Instrument(), 5);
}

TEST(NotePlayer, SongTagsChangeTheInstrumentItReports) {
    struct Host : PlayHost {
        RecordingSink sink;
        long long clock = 0;
        NoteSink &notes() override { return sink; }
        long long nowMicros() override { return clock; }
        void waitUntil(long long t) override { clock = std::max(clock, t); }
        void resetCancel() override {}
        bool cancelRequested() override { return false; }
        void playEnded() override {}
        void playCancelled(int) override {}
    } host;
    mPlayer p;
    // The song's i41i tag leaves the player reporting 41 after it plays.
    ASSERT_TRUE(p.setRingToneText("x:d=4,o=5,b=120:i41i4c,4d"));
    p.playTone(host);
    EXPECT_EQ(p.Instrument(), 41);
}

}  // namespace
