// Real-time playback on Qt: deadlines on the real clock, the event loop running, Esc latched.
#include "playback/playhost.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "engine/mplayer.h"
#include "support/fakekeyboard.h"
#include "platform/noteplayer.h"
#include "platform/playclock.h"

namespace {

struct Call {
    long long at;
    std::string what;
    int note;
};

class RecordingSink : public NoteSink {
  public:
    std::vector<Call> calls;
    int allOff = 0;
    std::function<void(int)> started;
    void setInstrument(Voice, int) override {}
    void noteOn(Voice, int note, int) override {
        calls.push_back({sonaro::clockMicros(), "on", note});
        if (started) started(note);
    }
    void noteOff(Voice, int note) override { calls.push_back({sonaro::clockMicros(), "off", note}); }
    void allNotesOff() override { ++allOff; }
};

ToneData rows(std::initializer_list<int> notes, const std::string &duration) {
    ToneData data(1);
    for (int n : notes) data.push_back({duration, std::to_string(n)});
    return data;
}

TEST(QtPlayHost, PlaysOnTheClockWhileTheEventLoopRuns) {
    RecordingSink sink;
    sonaro::QtPlayHost host(sink);
    int ended = 0;
    host.onEnded = [&] { ++ended; };
    host.onCancelled = [](int) { ADD_FAILURE() << "nobody pressed Esc"; };
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);

    mPlayer player;
    player.toneData = rows({60, 62, 64}, "40000");
    const long long start = sonaro::clockMicros();
    player.playTone(host);

    EXPECT_EQ(ended, 1);
    EXPECT_GT(ticks, 3);  // timers kept firing during the song
    ASSERT_EQ(sink.calls.size(), 6u);
    const long long due[] = {0, 40000, 40000, 80000, 80000, 120000};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_GE(sink.calls[i].at - start, due[i]) << i;  // never early
    EXPECT_GE(sink.allOff, 1);
}

TEST(QtPlayHost, ShortEscPressDuringARowStopsAtItsEnd) {
    RecordingSink sink;
    sonaro::QtPlayHost host(sink);
    std::vector<int> cancelled;
    int ended = 0;
    host.onEnded = [&] { ++ended; };
    host.onCancelled = [&](int row) { cancelled.push_back(row); };
    QWidget window;
    window.show();
    // Pressed and let go again early in row 2, long before the row ends.
    sink.started = [&](int note) {
        if (note != 62) return;
        QTimer::singleShot(0, [&] {
            QTest::keyPress(&window, Qt::Key_Escape);
            QTest::keyRelease(&window, Qt::Key_Escape);
        });
    };

    mPlayer player;
    player.toneData = rows({60, 62, 64, 65}, "250000");
    player.playTone(host);

    EXPECT_EQ(cancelled, std::vector<int>{2});
    EXPECT_EQ(ended, 0);
    std::vector<int> started;
    for (const Call &c : sink.calls)
        if (c.what == "on") started.push_back(c.note);
    EXPECT_EQ(started, (std::vector<int>{60, 62}));
    EXPECT_EQ(sink.calls.back().what, "off");  // row 2 sounded to its end
    EXPECT_GE(sink.allOff, 1);
}

TEST(QtPlayHost, NoNoteKeepsSoundingOnTheSynthesizerAfterEsc) {
    sonaro::Synth synth(sonaro::Synth::offline());
    ASSERT_TRUE(synth.hasSoundFont()) << synth.noSoundReason();
    sonaro::NotePlayer song(synth);
    sonaro::NotePlayerSink notes(song);
    sonaro::QtPlayHost host(notes);
    int cancelledAt = 0;
    host.onCancelled = [&](int row) { cancelledAt = row; };
    // Esc goes down in row 1 and is never let go before the end: the song stops after row 1.
    QWidget window;
    QTimer::singleShot(0, [&] { QTest::keyPress(&window, Qt::Key_Escape); });

    mPlayer player;
    player.instrument = 17;  // organ: a held note would sound for ever
    player.toneData = {{}, {"60000*30000*", "i20i60*64*"}, {"60000", "67"}};
    player.playTone(host);
    QTest::keyRelease(&window, Qt::Key_Escape);

    EXPECT_EQ(cancelledAt, 1);
    EXPECT_EQ(player.instrument, 20);
    EXPECT_EQ(song.Instrument(), 20);
    fluid_voice_t *list[32] = {};
    fluid_synth_get_voicelist(synth.handle(), list, 32, -1);
    for (fluid_voice_t *v : list)
        if (v) {
            EXPECT_FALSE(fluid_voice_is_on(v)) << "key " << fluid_voice_get_key(v) << " still held";
        }
}

TEST(EscLatch, RemembersPressesFromTheResetOn) {
    sonaro::EscLatch latch;
    QWidget window;
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(latch.pressed());
    latch.reset();
    EXPECT_FALSE(latch.pressed());
    QTest::keyClick(&window, Qt::Key_A);
    EXPECT_FALSE(latch.pressed());
    // A key still held at the reset counts; auto-repeat is not a new press.
    QTest::keyPress(&window, Qt::Key_Escape);
    latch.reset();
    EXPECT_TRUE(latch.pressed());
    QTest::keyRelease(&window, Qt::Key_Escape);
    latch.reset();
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(&window, &repeat);
    EXPECT_FALSE(latch.pressed());
}

TEST(EscLatch, ReadsTheKeyboardInUse) {
    sonaro::ScopedFakeKeyboard keys;
    sonaro::EscLatch latch;
    EXPECT_FALSE(latch.pressed());
    // Down and up again between two looks: still a press.
    keys->press(sonaro::TrackedKey::Esc);
    keys->release(sonaro::TrackedKey::Esc);
    EXPECT_TRUE(latch.pressed());
    latch.reset();
    EXPECT_FALSE(latch.pressed());
    keys->press(sonaro::TrackedKey::Z);
    EXPECT_FALSE(latch.pressed());
    keys->press(sonaro::TrackedKey::Esc);
    EXPECT_TRUE(latch.pressed());
}

TEST(WaitUntil, ReturnsAtTheDeadlineAndKeepsEventsFlowing) {
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    const long long deadline = sonaro::clockMicros() + 30000;
    EXPECT_TRUE(sonaro::waitUntilMicros(deadline));
    EXPECT_GE(sonaro::clockMicros(), deadline);
    EXPECT_TRUE(fired);
    EXPECT_TRUE(sonaro::waitUntilMicros(deadline - 1000));  // a past deadline returns at once
}

}  // namespace

// The note sink behind the main window's player: made for nothing, sounding on demand, and a
// piano key's release ending that key's note alone.
namespace {

// The channel on which the key is held down, or -1.
int heldOn(sonaro::Synth &synth, int key) {
    fluid_voice_t *list[64] = {};
    fluid_synth_get_voicelist(synth.handle(), list, 64, -1);
    for (fluid_voice_t *v : list)
        if (v && fluid_voice_is_on(v) && fluid_voice_get_key(v) == key) return fluid_voice_get_channel(v);
    return -1;
}

bool held(sonaro::Synth &synth, int key) {
    return heldOn(synth, key) >= 0;
}

TEST(NotePlayerSink, MadeWithoutTheSynthesizerWhichComesWithTheFirstNote) {
    sonaro::Synth synth(sonaro::Synth::offline());
    int asked = 0;
    sonaro::NotePlayerSink sink([&]() -> sonaro::Synth & {
        ++asked;
        return synth;
    });
    sink.setInstrument(Voice::Song, 41);
    sink.noteOff(Voice::Song, 60);
    sink.allNotesOff();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(sink.instrument(Voice::Song), 41);

    sink.noteOn(Voice::Song, 69, 100);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(held(synth, 69));
    // The instrument chosen before the first note is the one it sounds with.
    int sfont = 0, bank = -1, program = -1;
    fluid_synth_get_program(synth.handle(), heldOn(synth, 69), &sfont, &bank, &program);
    EXPECT_EQ(program, 40);
    sink.noteOn(Voice::Song, 71, 100);
    EXPECT_EQ(asked, 1);  // the player is made once
}

TEST(NotePlayerSink, VelocityZeroEndsExactlyThatNote) {
    sonaro::Synth synth(sonaro::Synth::offline());
    ASSERT_TRUE(synth.hasSoundFont()) << synth.noSoundReason();
    sonaro::NotePlayerSink sink([&]() -> sonaro::Synth & { return synth; });
    sink.setInstrument(Voice::Song, 17);  // organ: a note sounds for as long as it is held
    sink.setInstrument(Voice::Other, 17);
    sink.noteOn(Voice::Song, 60, 100);
    sink.noteOn(Voice::Song, 64, 100);
    sink.noteOn(Voice::Other, 67, 100);
    sink.noteOff(Voice::Song, 60);
    EXPECT_FALSE(held(synth, 60));
    EXPECT_TRUE(held(synth, 64));
    EXPECT_TRUE(held(synth, 67));
    // The same note on the other voice is another note.
    sink.noteOn(Voice::Other, 64, 100);
    sink.noteOff(Voice::Other, 64);
    EXPECT_TRUE(held(synth, 64));
    sink.allNotesOff();
    EXPECT_FALSE(held(synth, 64));
    EXPECT_FALSE(held(synth, 67));
}

}  // namespace
