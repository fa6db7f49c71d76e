// tidbits::playOther: one note on a player of its own, held for its duration, the program running.
#include <gtest/gtest.h>

#include <QTimer>
#include <vector>

#include "app/tidbits.h"
#include "platform/noteplayer.h"
#include "platform/playclock.h"
#include "support/waitfor.h"

namespace {

using sonaro::Synth;

// Keys of the voices that are still held (not released) on the shared synthesizer.
std::vector<int> heldKeys() {
    fluid_voice_t *list[64] = {};
    fluid_synth_get_voicelist(Synth::shared().handle(), list, 64, -1);
    std::vector<int> keys;
    for (fluid_voice_t *v : list)
        if (v && fluid_voice_is_on(v)) keys.push_back(fluid_voice_get_key(v));
    return keys;
}

// The program makes its synthesizer once; loading the SoundFont is not part of a note's time.
class PlayOther : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Synth::shared().hasSoundFont()) << Synth::shared().noSoundReason();
        // Its first device opens on a thread of its own: a note given meanwhile waits for it.
        ASSERT_EVENTUALLY(Synth::shared().hasDevice() || !Synth::shared().noSoundReason().empty());
    }
};

TEST_F(PlayOther, HoldsTheNoteForItsDurationThenEndsIt) {
    std::vector<int> during;
    // At the first turn of the event loop inside the wait, however late the machine gets there.
    QTimer::singleShot(0, [&] { during = heldKeys(); });
    const long long start = sonaro::clockMicros();
    tidbits::playOther(69, 17, 100, 200000);
    EXPECT_GE(sonaro::clockMicros() - start, 200000);
    EXPECT_FALSE(during.empty());  // the timer fired while the note was held
    for (int key : during) EXPECT_EQ(key, 69);
    EXPECT_TRUE(heldKeys().empty());
}

TEST_F(PlayOther, NoteZeroOnlyWaits) {
    bool checked = false;
    std::vector<int> during{-1};
    QTimer::singleShot(0, [&] {
        during = heldKeys();
        checked = true;
    });
    const long long start = sonaro::clockMicros();
    tidbits::playOther(0, 1, 100, 60000);
    EXPECT_GE(sonaro::clockMicros() - start, 60000);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(during.empty());
}

TEST_F(PlayOther, LeavesOtherPlayersInstrumentAlone) {
    sonaro::NotePlayer song;
    song.setInstrument(41);
    tidbits::playOther(60, 16385, 100, 0);  // a zero duration ends the note at once
    int sfont = 0, bank = -1, program = -1;
    fluid_synth_get_program(Synth::shared().handle(), song.channel(), &sfont, &bank, &program);
    EXPECT_EQ(bank, 0);
    EXPECT_EQ(program, 40);
    EXPECT_TRUE(heldKeys().empty());
}

}  // namespace
