// The note player on FluidSynth: instruments, notes, velocity 0, loudness, and how it stays silent.
#include "platform/noteplayer.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using sonaro::NotePlayer;
using sonaro::Synth;

int voices(Synth &synth) {
    return fluid_synth_get_active_voice_count(synth.handle());
}

void advance(Synth &synth, double seconds) {
    std::vector<float> l(512), r(512);
    for (int left = static_cast<int>(seconds * synth.sampleRate()); left > 0; left -= 512)
        synth.render(l.data(), r.data(), std::min(left, 512));
}

struct Program {
    int bank;
    int program;
};

Program programOf(Synth &synth, int channel) {
    int sfont = 0, bank = -1, program = -1;
    fluid_synth_get_program(synth.handle(), channel, &sfont, &bank, &program);
    return {bank, program};
}

TEST(NotePlayer, InstrumentsChooseProgramsAndDrumKits) {
    Synth synth(Synth::offline());
    ASSERT_TRUE(synth.hasSoundFont()) << synth.noSoundReason();
    NotePlayer player(synth);
    struct Case {
        int instrument, bank, program;
    };
    const Case cases[] = {{1, 0, 0},        {41, 0, 40},      {128, 0, 127},    {16385, 128, 0},
                          {16386, 128, 8},  {16387, 128, 16}, {16388, 128, 24}, {16389, 128, 25},
                          {16390, 128, 32}, {16391, 128, 40}, {2, 0, 1}};
    for (const Case &c : cases) {
        player.setInstrument(c.instrument);
        const Program p = programOf(synth, player.channel());
        EXPECT_EQ(p.bank, c.bank) << c.instrument;
        EXPECT_EQ(p.program, c.program) << c.instrument;
        EXPECT_EQ(player.Instrument(), c.instrument);
    }
}

TEST(NotePlayer, UnknownInstrumentLeavesTheSoundAsItWas) {
    Synth synth(Synth::offline());
    NotePlayer player(synth);
    player.setInstrument(41);
    for (int bad : {0, 129, 16384, 16392, -1}) {
        player.setInstrument(bad);
        EXPECT_EQ(programOf(synth, player.channel()).program, 40) << bad;
    }
}

TEST(NotePlayer, NotesOutsideMidiAreNotSent) {
    Synth synth(Synth::offline());
    NotePlayer player(synth);
    for (int note : {0, -3, 128, 200}) player.PlayNote(note, 100);
    EXPECT_EQ(voices(synth), 0);
    player.PlayNote(127, 100);
    player.PlayNote(1, 100);
    EXPECT_GT(voices(synth), 0);
}

TEST(NotePlayer, VelocityZeroEndsTheNote) {
    Synth synth(Synth::offline());
    NotePlayer ended(synth), held(synth);
    ended.setInstrument(17);  // organ: sounds as long as the note is held
    held.setInstrument(17);
    ended.PlayNote(60, 100);
    advance(synth, 0.3);
    const int both = voices(synth);
    EXPECT_GT(both, 0);
    held.PlayNote(64, 300);  // held to 127
    advance(synth, 0.3);
    ended.PlayNote(60, 0);
    advance(synth, 2.0);
    EXPECT_GT(voices(synth), 0);  // the held note still sounds
    EXPECT_LT(voices(synth), both * 2);
    held.PlayNote(64, 0);
    advance(synth, 2.0);
    EXPECT_EQ(voices(synth), 0);
}

TEST(NotePlayer, PlayersOnOneSynthKeepTheirOwnInstrumentAndEndTheirNotes) {
    Synth synth(Synth::offline());
    NotePlayer song(synth);
    song.setInstrument(41);
    {
        NotePlayer other(synth);
        EXPECT_NE(other.channel(), song.channel());
        other.setInstrument(16385);
        other.PlayNote(60, 100);
        EXPECT_EQ(programOf(synth, song.channel()).program, 40);
    }
    // A player that goes away ends its notes; nothing keeps sounding.
    advance(synth, 3.0);
    EXPECT_EQ(voices(synth), 0);
}

// The loudest sample of the synthesizer's next seconds, either side.
float peakOver(Synth &synth, double seconds) {
    std::vector<float> l(512), r(512);
    float peak = 0;
    for (int left = static_cast<int>(seconds * synth.sampleRate()); left > 0; left -= 512) {
        const int n = std::min(left, 512);
        synth.render(l.data(), r.data(), n);
        for (int i = 0; i < n; ++i) peak = std::max({peak, std::fabs(l[i]), std::fabs(r[i])});
    }
    return peak;
}

double dBFS(float peak) {
    return 20 * std::log10(peak);
}

TEST(Synth, ANoteIsLoudAndManyLoudNotesTogetherNeverClip) {
    Synth synth(Synth::offline());
    ASSERT_TRUE(synth.hasSoundFont()) << synth.noSoundReason();
    NotePlayer song(synth), other(synth);
    song.PlayNote(60, 100);
    const double alone = dBFS(peakOver(synth, 2.0));
    EXPECT_GT(alone, -20.0);
    song.PlayNote(60, 0);
    peakOver(synth, 2.0);
    // Ten notes at full velocity on each of two players, on quiet and on loud instruments.
    const int chord[] = {36, 43, 48, 52, 55, 60, 64, 67, 72, 76};
    for (int instrument : {1, 49, 82, 16385}) {
        song.setInstrument(instrument);
        other.setInstrument(instrument);
        for (int note : chord) {
            song.PlayNote(note, 127);
            other.PlayNote(note + 1, 127);
        }
        EXPECT_LT(peakOver(synth, 2.0), 1.0f) << "instrument " << instrument;
        song.allNotesOff();
        other.allNotesOff();
        peakOver(synth, 2.0);
    }
    // Once the loud notes have died away, a single note is as loud as ever.
    song.setInstrument(1);
    song.PlayNote(60, 100);
    EXPECT_NEAR(dBFS(peakOver(synth, 2.0)), alone, 0.5);
}

TEST(NotePlayer, WithoutSoundFontItIsSilentAndSaysWhyOnce) {
    QTemporaryDir empty;
    std::vector<std::string> told;
    sonaro::SynthOptions options;
    options.soundFontDir = empty.path().toStdString();
    options.noSoundNotice = [&](const std::string &why) { told.push_back(why); };
    Synth synth(options);
    EXPECT_FALSE(synth.hasSoundFont());
    EXPECT_FALSE(synth.hasDevice());
    for (int i = 0; i < 3; ++i) {
        NotePlayer player(synth);
        player.setInstrument(41);
        player.PlayNote(69, 100);
        player.PlayNote(69, 0);
    }
    EXPECT_EQ(voices(synth), 0);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("SoundFont"), std::string::npos) << told[0];
    EXPECT_EQ(told[0], synth.noSoundReason());
}

TEST(NotePlayer, WithoutSoundDeviceItKeepsWorkingAndSaysWhyOnce) {
    std::vector<std::string> told;
    sonaro::SynthOptions options;
    options.drivers = {"no-such-driver"};
    options.noSoundNotice = [&](const std::string &why) { told.push_back(why); };
    Synth synth(options);
    EXPECT_TRUE(synth.hasSoundFont());
    EXPECT_FALSE(synth.hasDevice());
    ASSERT_EVENTUALLY(told.size() == 1u);  // the device is tried on a thread of its own
    NotePlayer player(synth);
    player.PlayNote(69, 100);
    EXPECT_GT(voices(synth), 0);  // notes are still played, only nobody hears them
    player.PlayNote(69, 0);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("sound device"), std::string::npos) << told[0];
}

// The library and the SoundFont read on one thread, the synthesizer made of them on another: it
// plays as one made in one go, and what is missing is told where it is made, once.
TEST(Synth, LoadedOnAnotherThreadItPlaysOrSaysWhyNot) {
    QTemporaryDir empty;
    struct Case {
        std::string soundFontDir;
        bool plays;
    };
    for (const Case &c :
         {Case{Synth::offline().soundFontDir, true}, Case{empty.path().toStdString(), false}}) {
        SCOPED_TRACE(c.soundFontDir);
        std::vector<std::string> told;
        sonaro::SynthOptions options = Synth::offline();
        options.soundFontDir = c.soundFontDir;
        options.noSoundNotice = [&](const std::string &why) { told.push_back(why); };
        Synth::Loaded loaded;
        std::thread([&] { loaded = Synth::load(options); }).join();
        EXPECT_TRUE(told.empty());  // nothing is told before the synthesizer is made
        Synth synth(options, std::move(loaded));
        EXPECT_EQ(synth.hasSoundFont(), c.plays);
        NotePlayer player(synth);
        player.setInstrument(1);
        player.PlayNote(69, 100);
        if (c.plays) {
            EXPECT_GT(dBFS(peakOver(synth, 0.5)), -20.0);
            EXPECT_TRUE(told.empty());
        } else {
            EXPECT_LT(peakOver(synth, 0.5), 1e-4f);  // silence, give or take the dither
            ASSERT_EQ(told.size(), 1u);
            EXPECT_NE(told[0].find("No SoundFont"), std::string::npos) << told[0];
        }
        player.PlayNote(69, 0);
    }
}

// Loaded ahead, the program's synthesizer is the one read on the loading thread, which has told
// that it is done by the time the synthesizer is first used; a second load ahead starts nothing.
// A window made meanwhile sets where the synthesizer tells why there is no sound: the loading
// thread never reads it (a thread sanitizer sees the two threads apart).
TEST(Synth, TheSharedSynthesizerTakesWhatWasLoadedAhead) {
    std::atomic<int> calls = 0;
    std::atomic<bool> needsLoadingWhenDone = true;
    std::thread::id loadedOn;
    Synth::loadSharedAhead([&] {
        loadedOn = std::this_thread::get_id();
        needsLoadingWhenDone = Synth::sharedNeedsLoading();
        ++calls;
    });
    Synth::setSharedNoSoundNotice({});
    // A tenth of a second of reading has only begun; should it be over already, it has told so.
    const bool needsLoadingAtStart = Synth::sharedNeedsLoading() || calls > 0;
    Synth &shared = Synth::shared();
    const bool doneBeforeUse = calls == 1;
    Synth::finishLoadingAhead();
    if (calls == 0) GTEST_SKIP() << "the shared synthesizer was made before this test";
    EXPECT_TRUE(needsLoadingAtStart);
    EXPECT_FALSE(needsLoadingWhenDone);  // told once the synthesizer can be taken without a wait
    EXPECT_FALSE(Synth::sharedNeedsLoading());
    EXPECT_TRUE(doneBeforeUse);  // its first use waited for the load
    EXPECT_NE(loadedOn, std::this_thread::get_id());
    EXPECT_TRUE(shared.hasSoundFont()) << shared.noSoundReason();
    Synth::loadSharedAhead([&] { ++calls; });
    Synth::finishLoadingAhead();
    EXPECT_EQ(calls, 1);
}

TEST(SoundFont, DefaultFirstThenAnyOtherByName) {
    QTemporaryDir dir;
    const auto touch = [&](const char *name) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    EXPECT_EQ(sonaro::findSoundFont(dir.path().toStdString()), "");
    touch("notes.txt");
    EXPECT_EQ(sonaro::findSoundFont(dir.path().toStdString()), "");
    touch("zeta.sf2");
    touch("Alpha.SF2");
    EXPECT_EQ(sonaro::findSoundFont(dir.path().toStdString()), dir.filePath("Alpha.SF2").toStdString());
    touch("default-GM.sf2");
    EXPECT_EQ(sonaro::findSoundFont(dir.path().toStdString()), dir.filePath("default-GM.sf2").toStdString());
    EXPECT_EQ(sonaro::findSoundFont("/no/such/folder"), "");
}

}  // namespace
