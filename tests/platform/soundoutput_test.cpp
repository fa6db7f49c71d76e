// A sound device that goes away during a song and comes back: told once, heard again at the next
// Play, with the synthesizer and its SoundFont kept; a device closed after a silence and opened
// again by the next note; what a device is asked to hold. The device is a fake that plays when asked.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/audio_check.h"
#include "platform/audiooutput.h"
#include "platform/fluidlib.h"
#include "platform/noteplayer.h"
#include "platform/texts.h"
#include "support/waitfor.h"

namespace {

using sonaro::AudioRender;
using sonaro::AudioStream;
using sonaro::Heartbeat;
using sonaro::NotePlayer;
using sonaro::Synth;

// A device whose server can be taken away and brought back; each stream plays a block when told.
class FakeOutput : public sonaro::AudioOutput, public std::enable_shared_from_this<FakeOutput> {
  public:
    struct Stream : AudioStream {
        Stream(std::shared_ptr<FakeOutput> o, AudioRender r) : owner(std::move(o)), render(std::move(r)) {}
        // Closed by the synthesizer, on a thread of its own that may end after the test; never
        // while the test renders a block on it.
        ~Stream() override {
            std::lock_guard hold(owner->rendering);
            Stream *self = this;
            owner->current.compare_exchange_strong(self, nullptr);
            ++owner->closed;
        }
        bool alive() const override { return !*dead; }
        // The left channel of a block the device asks for at `asked`.
        std::vector<float> block(sonaro::AudioClock::time_point asked, int frames) {
            std::vector<float> l(frames), r(frames);
            float *out[2] = {l.data(), r.data()};
            render(asked, frames, 0, nullptr, 2, out);
            return l;
        }
        std::shared_ptr<FakeOutput> owner;
        AudioRender render;
        std::shared_ptr<bool> dead = std::make_shared<bool>(false);
    };

    std::unique_ptr<AudioStream> open(const std::string &driver, double, sonaro::OutputUse use,
                                      AudioRender render) override {
        ++asking;
        std::lock_guard hold(answering);  // a server that does not answer holds the open here
        tried.push_back(driver);
        uses.push_back(use);
        if (!working.count(driver)) return nullptr;
        auto stream = std::make_unique<Stream>(shared_from_this(), std::move(render));
        current = stream.get();
        currentDead = stream->dead;
        ++opened;
        return stream;
    }

    // The drivers that open from now on; not while a stream is being opened.
    void serve(std::set<std::string> drivers) {
        std::lock_guard hold(answering);
        working = std::move(drivers);
    }

    // The server goes away: the stream stops asking for sound, and no driver opens any more.
    void fail() {
        std::lock_guard hold(answering);  // not while a stream is being opened
        if (currentDead) *currentDead = true;
        current = nullptr;
        working.clear();
    }

    // The left channel of a block of the open stream, asked for at `asked`; empty without one.
    std::vector<float> blockAt(sonaro::AudioClock::time_point asked, int frames) {
        std::lock_guard hold(rendering);
        Stream *stream = current;
        return stream ? stream->block(asked, frames) : std::vector<float>{};
    }

    // The loudest sample of the next tenth of a second on the open stream; 0 without one.
    float playBlock() {
        std::lock_guard hold(rendering);
        Stream *stream = current;
        if (!stream) return 0;
        std::vector<float> l(4410), r(4410);
        float *out[2] = {l.data(), r.data()};
        stream->render(sonaro::AudioClock::now(), 4410, 0, nullptr, 2, out);
        float peak = 0;
        for (std::size_t i = 0; i < l.size(); ++i) peak = std::max({peak, std::fabs(l[i]), std::fabs(r[i])});
        return peak;
    }

    std::mutex answering;
    std::mutex rendering;  // the test renders a block on the open stream
    std::set<std::string> working;
    std::vector<std::string> tried;
    std::vector<sonaro::OutputUse> uses;  // what each try was for
    std::atomic<Stream *> current = nullptr;
    std::shared_ptr<bool> currentDead;
    // The drivers tried so far; opens may be under way on other threads.
    std::vector<std::string> triedNow() {
        std::lock_guard hold(answering);
        return tried;
    }

    std::atomic<int> asking = 0;  // opens begun, answered or not
    std::atomic<int> opened = 0;
    std::atomic<int> closed = 0;
};

// The notes of the synthesizer's voices that `is` says yes to.
std::set<int> keysOf(Synth &synth, int (*is)(const fluid_voice_t *)) {
    fluid_voice_t *voices[64] = {};
    fluid_synth_get_voicelist(synth.handle(), voices, 64, -1);
    std::set<int> keys;
    for (fluid_voice_t *v : voices)
        if (v && is(v)) keys.insert(fluid_voice_get_key(v));
    return keys;
}

// The notes the synthesizer's voices play.
std::set<int> keysSounding(Synth &synth) {
    return keysOf(synth, fluid_voice_is_playing);
}

// The notes held down (started and not ended; a note dying away is not).
std::set<int> keysHeld(Synth &synth) {
    return keysOf(synth, fluid_voice_is_on);
}

struct LostDevice : ::testing::Test {
    std::shared_ptr<FakeOutput> output = std::make_shared<FakeOutput>();
    std::vector<std::string> told;

    std::unique_ptr<Synth> make(int watchMs, int idleStopMs = 0, int giveUpOpenMs = 3000) {
        sonaro::SynthOptions options;
        options.giveUpOpenMs = giveUpOpenMs;
        options.drivers = {"pulseaudio", "alsa", "sdl2"};
        options.output = output;
        options.watchMs = watchMs;
        options.idleStopMs = idleStopMs;
        options.noSoundNotice = [this](const std::string &why) { told.push_back(why); };
        return std::make_unique<Synth>(options);
    }
    // The same, once its first device is open (it opens on a thread of its own).
    std::unique_ptr<Synth> makeOpen(int watchMs, int idleStopMs = 0, int giveUpOpenMs = 3000) {
        auto synth = make(watchMs, idleStopMs, giveUpOpenMs);
        EXPECT_TRUE(sonaro::test::waitFor([&] { return synth->hasDevice(); })) << "no device opened";
        return synth;
    }
    // Asks for a device for `use` and waits until it is open; false when none opens.
    static bool open(Synth &synth, sonaro::OutputUse use = sonaro::OutputUse::Keys) {
        synth.ensureOutput(use);
        return sonaro::test::waitFor([&] { return synth.ensureOutput(use); });
    }
};

TEST_F(LostDevice, TheWatchNoticesTheLossDuringASongTellsOnceAndTheNextPlayReopens) {
    output->serve({"alsa"});
    auto synth = makeOpen(20);
    ASSERT_TRUE(synth->hasSoundFont()) << synth->noSoundReason();
    EXPECT_EQ(output->triedNow(), (std::vector<std::string>{"pulseaudio", "alsa"}));
    EXPECT_EQ(synth->driverName(), "alsa");
    const fluid_synth_t *handle = synth->handle();
    NotePlayer player(*synth);
    player.setInstrument(17);  // an organ holds its note
    player.PlayNote(69, 100);
    EXPECT_GT(output->playBlock(), 0.05f);

    // The server goes away mid-song: the window's event loop runs on, the watch sees it.
    output->fail();
    ASSERT_EVENTUALLY(told.size() == 1u) << told.size();
    EXPECT_NE(told[0].find("next Play"), std::string::npos) << told[0];
    EXPECT_FALSE(synth->hasDevice());
    EXPECT_EQ(synth->noSoundReason(), told[0]);

    // Play while the server is still away: every driver tried in turn, nothing more said.
    {
        std::lock_guard hold(output->answering);
        output->tried.clear();
    }
    EXPECT_FALSE(synth->ensureOutput());
    EXPECT_EQ_EVENTUALLY(output->triedNow(), (std::vector<std::string>{"pulseaudio", "alsa", "sdl2"}));
    QTest::qWait(100);
    EXPECT_EQ(told.size(), 1u);

    // The server is back: the next Play is heard, on the same synthesizer and SoundFont.
    output->serve({"pulseaudio", "alsa"});
    ASSERT_TRUE(open(*synth));
    EXPECT_EQ(synth->driverName(), "pulseaudio");
    EXPECT_EQ(synth->handle(), handle);
    EXPECT_TRUE(synth->hasSoundFont());
    EXPECT_EQ(synth->noSoundReason(), "");
    player.PlayNote(72, 100);
    EXPECT_GT(output->playBlock(), 0.05f);
    const int opened = output->opened;
    EXPECT_TRUE(synth->ensureOutput());
    EXPECT_EQ(output->opened.load(), opened);  // a device that plays is kept
    EXPECT_EQ(told.size(), 1u);

    // A second loss is news again.
    output->fail();
    EXPECT_EVENTUALLY(told.size() == 2u) << told.size();
}

// A device lost with a song's events still waiting for their time, and notes sounding: what sounded
// ends, nothing it was given is heard later on another device, and a key after the song's time is
// heard at once, alone, on a device opened for it.
TEST_F(LostDevice, ASongsEventsGoWithTheirDeviceAndAKeyAfterItIsHeardAlone) {
    using namespace std::chrono_literals;
    output->serve({"pulseaudio"});
    auto synth = makeOpen(0);  // no watch: the key finds the loss
    NotePlayer player(*synth);
    ASSERT_TRUE(open(*synth, sonaro::OutputUse::Song));
    synth->beginSong();
    player.setInstrument(17, 0us);  // an organ holds its note for as long as nothing ends it
    player.PlayNote(60, 100, 0us);
    player.PlayNote(60, 0, 4s);
    player.PlayNote(64, 100, 4s);  // given ahead, due after the loss
    player.PlayNote(64, 0, 8s);
    EXPECT_GT(output->playBlock(), 0.05f);
    EXPECT_EQ(keysSounding(*synth), std::set<int>{60});
    output->fail();
    output->serve({"pulseaudio"});  // a new server at once
    player.PlayNote(67, 100, 8s);   // the rest of the song, given while no device plays it
    synth->endSong();
    player.allNotesOff();

    player.PlayNote(72, 100);  // a key after the song's time
    ASSERT_EVENTUALLY(synth->hasDevice());
    EXPECT_EQ(synth->outputUse(), sonaro::OutputUse::Keys);
    EXPECT_EQ(told.size(), 1u);  // the loss
    EXPECT_GT(output->playBlock(), 0.05f);
    EXPECT_EQ(keysSounding(*synth), std::set<int>{72});
    for (int i = 0; i < 100; ++i) output->playBlock();  // ten seconds
    EXPECT_EQ(keysSounding(*synth), std::set<int>{72});
    player.PlayNote(72, 0);
    for (int i = 0; i < 50; ++i) output->playBlock();
    EXPECT_EQ(fluid_synth_get_active_voice_count(synth->handle()), 0) << "no note is left ringing";
}

// A keys stream whose write failed is dead for good: the next key finds it so, without the watch,
// and is heard on a new device as soon as a server answers.
TEST_F(LostDevice, AKeyGivenOnceAServerAnswersAgainIsHeard) {
    output->serve({"pulseaudio"});
    auto synth = makeOpen(0);
    NotePlayer player(*synth);
    player.setInstrument(17);
    output->fail();  // killed; no server yet
    player.PlayNote(60, 100);
    player.PlayNote(60, 0);
    ASSERT_EVENTUALLY(told.size() == 1u);
    ASSERT_EVENTUALLY(output->triedNow().size() == 4u);  // the first open, then every driver for the key
    synth->checkOutput();              // the open found nothing
    EXPECT_FALSE(synth->hasDevice());
    output->serve({"pulseaudio"});  // back
    player.PlayNote(62, 100);
    ASSERT_EVENTUALLY(synth->hasDevice());
    EXPECT_GT(output->playBlock(), 0.05f);
    EXPECT_EQ(keysSounding(*synth), std::set<int>{62});
}

TEST_F(LostDevice, ALossNotYetSeenIsFoundAtPlayAndTheDeviceOpenedAgainAtOnce) {
    output->serve({"pulseaudio"});
    auto synth = makeOpen(0);  // no watch: only Play looks
    NotePlayer player(*synth);
    player.PlayNote(69, 100);
    output->fail();
    output->serve({"sdl2"});  // another driver works now
    ASSERT_TRUE(open(*synth));
    EXPECT_EQ(synth->driverName(), "sdl2");
    ASSERT_EQ(told.size(), 1u);
    // What sounded into the lost device is not heard on the new one; the next note is.
    EXPECT_LT(output->playBlock(), 1e-3f);
    player.PlayNote(72, 100);
    EXPECT_GT(output->playBlock(), 0.05f);
    EXPECT_EQ(keysSounding(*synth), std::set<int>{72});
}

TEST_F(LostDevice, NoDeviceAtStartIsToldOnceAndFoundAtALaterPlay) {
    auto synth = make(20);
    EXPECT_FALSE(synth->hasDevice());
    ASSERT_EVENTUALLY(told.size() == 1u) << told.size();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(synth->ensureOutput());
    EXPECT_NE(told[0].find("tried pulseaudio, alsa, sdl2"), std::string::npos) << told[0];
    output->serve({"alsa"});
    ASSERT_TRUE(open(*synth));
    NotePlayer player(*synth);
    player.PlayNote(69, 100);
    EXPECT_GT(output->playBlock(), 0.05f);
    EXPECT_EQ(told.size(), 1u);
}

// The window's text of each reason follows the user's language; the log line stays English.
TEST_F(LostDevice, TheReasonShownFollowsTheLanguageAndTheLoggedOneStaysEnglish) {
    struct Italian {
        Italian() { sonaro::texts::setLanguage(QStringLiteral("it")); }
        ~Italian() { sonaro::texts::setLanguage(QString()); }
    } italian;
    std::vector<sonaro::NoSound> notices;
    sonaro::SynthOptions options;
    options.drivers = {"pulseaudio", "alsa"};
    options.output = output;
    options.watchMs = 0;
    options.noSoundNotice = [&](const sonaro::NoSound &why) { notices.push_back(why); };
    auto synth = std::make_unique<Synth>(options);
    ASSERT_EVENTUALLY(notices.size() == 1u);
    EXPECT_EQ(notices[0].reason,
              "There is no sound: No sound device could be opened (tried pulseaudio, alsa).");
    EXPECT_EQ(notices[0].shown, QStringLiteral("Nessun suono: non è stato possibile aprire alcun dispositivo "
                                               "audio (provati: pulseaudio, alsa)."));
    EXPECT_TRUE(notices[0].device);

    output->serve({"alsa"});
    ASSERT_TRUE(open(*synth));
    output->fail();
    EXPECT_FALSE(synth->ensureOutput());
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].reason,
              "There is no sound: the sound device (alsa) stopped playing. It is opened again at the next "
              "Play or key.");
    EXPECT_EQ(notices[1].shown,
              QStringLiteral("Nessun suono: il dispositivo audio (alsa) ha smesso di suonare. "
                             "Verrà riaperto alla prossima riproduzione o al prossimo tasto."));

    sonaro::SynthOptions noFont = options;
    noFont.soundFontDir = "/nonexistent";
    Synth without(noFont);
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[2].shown,
              QStringLiteral("Nessun suono: in /nonexistent non è stato trovato alcun SoundFont (.sf2)."));
    EXPECT_FALSE(notices[2].device);  // a sound server would not mend it
}

// A server that stopped answering holds a connect until it answers: neither the synthesizer's start
// nor Play waits for it. An open that has not ended by its bound is given up and told as a device
// that cannot be opened; what was given for it is never heard later, and once the server answers
// the next key is heard, alone.
TEST_F(LostDevice, AServerThatDoesNotAnswerHoldsNothingAndIsToldOnce) {
    using namespace std::chrono_literals;
    output->serve({"pulseaudio"});
    std::unique_ptr<Synth> synth;
    std::unique_ptr<NotePlayer> player;
    {
        std::unique_lock stopped(output->answering);
        synth = make(0, 0, 1);  // returns while the server does not answer
        ASSERT_EVENTUALLY(output->asking == 1);
        EXPECT_FALSE(synth->hasDevice());
        player = std::make_unique<NotePlayer>(*synth);
        player->setInstrument(17);
        synth->beginSong();  // Play
        player->PlayNote(60, 100, 0us);
        player->PlayNote(60, 0, 2s);
        player->PlayNote(64, 100, 2s);
        EXPECT_FALSE(synth->ensureOutput(sonaro::OutputUse::Song));  // one attempt at a time
        ASSERT_EVENTUALLY(output->asking == 2);  // the first device's, given up for the song's
        EXPECT_TRUE(told.empty());
        synth->checkOutput();  // the watch looks past the open's bound
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], "There is no sound: No sound device could be opened (tried pulseaudio).");
        synth->endSong();
        player->allNotesOff();
    }
    // The server answers again: the given-up opens end, their devices never play; a key opens another.
    ASSERT_EVENTUALLY(output->closed == 2);
    EXPECT_FALSE(synth->hasDevice());
    player->PlayNote(72, 100);
    ASSERT_EVENTUALLY(synth->hasDevice());
    EXPECT_GT(output->playBlock(), 0.05f);
    EXPECT_EQ(keysSounding(*synth), std::set<int>{72});
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(LostDevice, AStreamLetGoNeverRendersAgain) {
    // A driver stuck in a write may wake up after it was dropped; it must play silence and leave
    // the synthesizer to the new stream.
    output->serve({"pulseaudio"});
    auto synth = makeOpen(0);
    NotePlayer player(*synth);
    player.setInstrument(17);
    player.PlayNote(69, 100);
    FakeOutput::Stream *old = output->current;
    AudioRender oldRender = old->render;  // the stuck driver's thread still holds its callback
    output->fail();
    output->serve({"pulseaudio"});
    ASSERT_TRUE(open(*synth));
    std::vector<float> l(512, 1.0f), r(512, 1.0f);
    float *out[2] = {l.data(), r.data()};
    oldRender(sonaro::AudioClock::now(), 512, 0, nullptr, 2, out);
    EXPECT_EQ(*std::max_element(l.begin(), l.end()), 0.0f);
    player.PlayNote(72, 100);
    EXPECT_GT(output->playBlock(), 0.05f);
}

// An open window that plays nothing costs no processor time: after a silence its device is closed,
// and the next note (a piano key, a debugger step) or Play opens it again and is heard.
TEST_F(LostDevice, ADeviceSilentForAWhileIsClosedAndTheNextNoteOpensItAgain) {
    output->serve({"pulseaudio"});
    auto synth = makeOpen(20, 50);
    NotePlayer player(*synth);
    ASSERT_EVENTUALLY(synth->stoppedForSilence());
    EXPECT_FALSE(synth->hasDevice());
    ASSERT_EVENTUALLY(output->closed == 1);
    EXPECT_EQ(output->playBlock(), 0.0f);  // no stream asks for sound
    player.setInstrument(17);
    player.PlayNote(69, 100);  // the note waits for the device, the window does not
    ASSERT_EVENTUALLY(synth->hasDevice());
    EXPECT_FALSE(synth->stoppedForSilence());
    EXPECT_EQ(output->opened.load(), 2);
    EXPECT_GT(output->playBlock(), 0.05f);
    player.PlayNote(69, 0);
    for (int i = 0; i < 100 && fluid_synth_get_active_voice_count(synth->handle()) > 0; ++i)
        output->playBlock();
    // Again, and Play opens it this time.
    ASSERT_EVENTUALLY(synth->stoppedForSilence());
    EXPECT_TRUE(open(*synth));
    EXPECT_EQ(output->opened.load(), 3);
    EXPECT_TRUE(told.empty());  // nothing was missing
    EXPECT_EQ(synth->noSoundReason(), "");
}

// The silence is counted from the end of the last sound: a held note, or one dying away, keeps
// the device open however long it lasts.
TEST_F(LostDevice, TheSilenceIsCountedFromTheEndOfTheLastSound) {
    using namespace std::chrono_literals;
    output->serve({"pulseaudio"});
    auto synth = makeOpen(0, 5000);  // the test looks itself, at the times it gives
    const auto t0 = Synth::Clock::now();
    NotePlayer player(*synth);
    player.setInstrument(17);
    player.PlayNote(69, 100);
    output->playBlock();
    synth->checkOutput(t0 + 60s);  // held for a minute
    EXPECT_TRUE(synth->hasDevice());
    player.PlayNote(69, 0);
    for (int i = 0; i < 100 && fluid_synth_get_active_voice_count(synth->handle()) > 0; ++i)
        output->playBlock();
    ASSERT_EQ(fluid_synth_get_active_voice_count(synth->handle()), 0);
    synth->checkOutput(t0 + 64s);
    EXPECT_TRUE(synth->hasDevice());
    synth->checkOutput(t0 + 65s);
    EXPECT_FALSE(synth->hasDevice());
    EXPECT_TRUE(synth->stoppedForSilence());
    EXPECT_TRUE(told.empty());
}

// A server that went away while the device was closed is told at the next note, once; the next
// key or Play tries again, and a note given while none could open is never heard later.
TEST_F(LostDevice, ADeviceThatCannotBeOpenedAgainAfterASilenceIsToldOnce) {
    output->serve({"pulseaudio"});
    auto synth = makeOpen(20, 50);
    NotePlayer player(*synth);
    player.setInstrument(17);  // an organ holds a note for as long as nothing ends it
    ASSERT_EVENTUALLY(synth->stoppedForSilence());
    output->serve({});
    player.PlayNote(69, 100);
    ASSERT_EVENTUALLY(told.size() == 1u);
    EXPECT_FALSE(synth->hasDevice());
    EXPECT_EQ(told[0], "There is no sound: No sound device could be opened (tried pulseaudio, alsa, sdl2).");
    // The server back, the next key opens a device and is heard on it, without the note before it.
    output->serve({"alsa"});
    player.PlayNote(72, 100);
    ASSERT_EVENTUALLY(synth->hasDevice());
    EXPECT_EQ(synth->driverName(), "alsa");
    EXPECT_GT(output->playBlock(), 0.05f);
    EXPECT_EQ(keysSounding(*synth), std::set<int>{72});
    EXPECT_EQ(told.size(), 1u);
}

// What a device is asked to hold. For keys, enough that busy programs beside it rarely make it run
// dry (FluidSynth's own 64 frames are 1.5 ms; a plain stream with 12 ms runs dry beside two busy
// programs, with 23 ms it mostly holds) and little enough that a key sounds within some 30 ms. For a
// song, whose notes are placed by time, enough that it never runs dry. No setting makes FluidSynth
// change the environment while other threads may read it.
TEST(OutputSettings, KeysGetAFewMillisecondsASongMoreAndTheEnvironmentIsLeftAlone) {
    ASSERT_NE(sonaro::fluid::api(), nullptr);
    using sonaro::OutputUse;
    struct Case {
        const char *driver;
        OutputUse use;
        bool holdsEveryPeriod;  // ALSA's buffer is its periods, and so is our PulseAudio stream's for keys;
                                // FluidSynth's PulseAudio driver and SDL2 hold one
        double leastMs, mostMs;
    };
    const Case cases[] = {
        {"pulseaudio", OutputUse::Keys, true, 20, 25}, {"alsa", OutputUse::Keys, true, 20, 25},
        {"sdl2", OutputUse::Keys, false, 20, 25},       {"pulseaudio", OutputUse::Song, false, 80, 100},
        {"alsa", OutputUse::Song, true, 80, 100},       {"sdl2", OutputUse::Song, false, 80, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.driver) + (c.use == OutputUse::Song ? " song" : " keys"));
        fluid_settings_t *settings = new_fluid_settings();
        ASSERT_TRUE(sonaro::setOutputSettings(settings, c.driver, 44100, c.use));
        int period = 0, periods = 0;
        double rate = 0;
        fluid_settings_getint(settings, "audio.period-size", &period);
        fluid_settings_getint(settings, "audio.periods", &periods);
        fluid_settings_getnum(settings, "synth.sample-rate", &rate);
        EXPECT_EQ(rate, 44100);
        const double blockMs = 1000.0 * period / rate;
        const double heldMs = blockMs * (c.holdsEveryPeriod ? periods : 1);
        EXPECT_EQ(sonaro::bufferingFor(c.driver, c.use).heldFrames, period * (c.holdsEveryPeriod ? periods : 1));
        EXPECT_GE(heldMs, c.leastMs);
        EXPECT_LE(heldMs, c.mostMs);
        EXPECT_EQ(period & (period - 1), 0);  // a power of two, as SDL2 needs
        char *role = nullptr;
        ASSERT_EQ(fluid_settings_dupstr(settings, "audio.pulseaudio.media-role", &role), FLUID_OK);
        EXPECT_STREQ(role, "");
        fluid_free(role);
        delete_fluid_settings(settings);
    }
}

// One device at a time. A song plays on a device opened for it, which the next song keeps; a key
// after the song lets it go and opens one for keys, where what the song still sounds goes on. A
// device opening for one use is never taken for the other.
TEST_F(LostDevice, OneDeviceAtATimeOpenedForWhatItIsFor) {
    using namespace std::chrono_literals;
    using sonaro::OutputUse;
    output->serve({"pulseaudio"});
    auto synth = makeOpen(0, 5000);
    ASSERT_EQ(synth->outputUse(), OutputUse::Keys);
    NotePlayer player(*synth);
    player.setInstrument(17);
    ASSERT_TRUE(open(*synth, OutputUse::Song));
    EXPECT_EQ(synth->outputUse(), OutputUse::Song);
    EXPECT_EQ(output->uses, (std::vector<OutputUse>{OutputUse::Keys, OutputUse::Song}));
    ASSERT_EVENTUALLY(output->closed == 1);  // the keys' device went before the song's opened
    synth->beginSong();
    player.PlayNote(69, 100, 0us);
    player.PlayNote(69, 0, 100ms);
    synth->endSong();
    EXPECT_GT(output->playBlock(), 0.05f);
    EXPECT_TRUE(synth->ensureOutput(OutputUse::Song));
    EXPECT_EQ(output->opened.load(), 2);  // kept for the next song

    // A key while the song's last note dies away: heard on a device for keys, the song's tail too.
    player.PlayNote(72, 100);
    ASSERT_EVENTUALLY(synth->outputUse() == OutputUse::Keys && synth->hasDevice());
    EXPECT_EQ(output->opened.load(), 3);
    EXPECT_GT(output->playBlock(), 0.05f);
    EXPECT_EQ(keysSounding(*synth), (std::set<int>{69, 72}));
    ASSERT_EVENTUALLY(output->closed == 2);

    // Play while a device for keys is still opening: it is given up for one for the song, and the
    // key given for it is not heard.
    player.PlayNote(72, 0);
    for (int i = 0; i < 100 && fluid_synth_get_active_voice_count(synth->handle()) > 0; ++i)
        output->playBlock();
    synth->checkOutput(Synth::Clock::now() + 1h);
    ASSERT_TRUE(synth->stoppedForSilence());
    {
        std::unique_lock slow(output->answering);
        player.PlayNote(74, 100);  // opens one for keys
        EXPECT_FALSE(synth->ensureOutput(OutputUse::Song));
    }
    ASSERT_EVENTUALLY(synth->hasDevice());
    EXPECT_EQ(synth->outputUse(), OutputUse::Song);
    output->playBlock();
    EXPECT_EQ(keysSounding(*synth), std::set<int>{});
    EXPECT_TRUE(told.empty());
}

TEST(Heartbeat, AStreamIsDeadOnceItsCallbackStopsForLongerThanAStall) {
    using namespace std::chrono_literals;
    const auto t0 = Heartbeat::Clock::time_point{} + 100s;
    struct Case {
        std::chrono::milliseconds lastBeat, lookAt;
        bool alive;
    };
    const Case cases[] = {
        {0ms, 0ms, true},      {0ms, 1000ms, true},    {0ms, 1500ms, false},
        {0ms, 60000ms, false}, {5000ms, 6000ms, true}, {5000ms, 6600ms, false},
    };
    for (const Case &c : cases) {
        Heartbeat beat(t0);
        beat.beat(t0 + c.lastBeat);
        EXPECT_EQ(beat.alive(t0 + c.lookAt), c.alive) << c.lastBeat.count() << " " << c.lookAt.count();
    }
}

// FluidSynth starts a note at its next step of 64 frames, and a sample's first frames are near silent.
constexpr long kStartsWithin = 64 + 8;

// The first frame louder than silence; -1 when there is none.
long firstSound(const std::vector<float> &samples) {
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > 1e-4f) return static_cast<long>(i);
    return -1;
}

// A song's event is placed by the frames the synthesizer renders, counted from where the song's
// first event fell, however long the blocks: the notes of a song keep their spacing to the frame
// (FluidSynth starts a note on its own 64-frame steps). A key's note sounds from the start of the
// next block.
TEST_F(LostDevice, ANoteGivenItsTimeSoundsAtThatFrameAndAKeyAtTheNextBlock) {
    using namespace std::chrono;
    output->serve({"pulseaudio"});
    auto synth = makeOpen(0);
    ASSERT_TRUE(open(*synth, sonaro::OutputUse::Song));
    constexpr int kFrames = 1024;
    constexpr double kRate = 44100;
    for (double dueMs : {0.0, 5.0, 17.3, 30.0, 61.9}) {
        SCOPED_TRACE(dueMs);
        NotePlayer player(*synth);
        synth->beginSong();
        player.setInstrument(17, 0us);  // the song's time 0: where the device is now
        player.PlayNote(69, 100, duration_cast<microseconds>(duration<double, std::milli>(dueMs)));
        std::vector<float> heard;
        for (int k = 0; k < 8; ++k) {
            const std::vector<float> b = output->blockAt(Synth::Clock::now(), kFrames);
            heard.insert(heard.end(), b.begin(), b.end());
        }
        const long at = firstSound(heard);
        const long frame = std::lround(dueMs / 1000 * kRate);
        EXPECT_GE(at, frame - 1);
        EXPECT_LE(at, frame + kStartsWithin);
        // Until the note and its reverb have died away. The next case is a song of its own.
        player.allNotesOff();
        for (int i = 0; i < 2000 && firstSound(output->blockAt(Synth::Clock::now(), kFrames)) >= 0; ++i) {
        }
        synth->endSong();
    }
    // A key: from the first frame of the block after it, on its own device.
    NotePlayer key(*synth);
    key.setInstrument(17);
    key.PlayNote(69, 100);
    ASSERT_EVENTUALLY(synth->hasDevice());
    const long at = firstSound(output->blockAt(Synth::Clock::now(), kFrames));
    EXPECT_GE(at, 0);
    EXPECT_LE(at, kStartsWithin);
}

// A song whose device is not open yet starts in the device's very first block, before the window's
// thread has even taken the device, its notes in place to one another.
TEST_F(LostDevice, ASongStartsInItsDevicesFirstBlockItsNotesInPlace) {
    using namespace std::chrono;
    using namespace std::chrono_literals;
    output->serve({"pulseaudio"});
    auto synth = makeOpen(0);
    NotePlayer player(*synth);
    player.setInstrument(116);  // a woodblock: each start stands out
    constexpr double kRate = 44100;
    const int before = output->opened;
    {
        std::unique_lock server(output->answering);  // the song's device is slow to open
        EXPECT_FALSE(synth->ensureOutput(sonaro::OutputUse::Song));
        synth->beginSong();
        player.PlayNote(60, 100, 0us);
        player.PlayNote(60, 0, 50ms);
        player.PlayNote(72, 100, 400ms);
        player.PlayNote(72, 0, 450ms);
    }
    // Opened; the event loop, which takes it, does not run here.
    for (const auto until = Synth::Clock::now() + 30s; output->opened == before;) {
        ASSERT_LT(Synth::Clock::now(), until) << "the song's device never opened";
        std::this_thread::yield();
    }
    std::vector<float> heard;
    for (int k = 0; k < 6; ++k) {
        const std::vector<float> b = output->blockAt(Synth::Clock::now(), 4096);
        heard.insert(heard.end(), b.begin(), b.end());
    }
    synth->endSong();
    const auto startAfter = [&](std::size_t from) {
        for (std::size_t i = from; i < heard.size(); ++i)
            if (std::fabs(heard[i]) > 0.05f) return static_cast<long>(i);
        return -1L;
    };
    const long first = startAfter(0);
    ASSERT_GE(first, 0);
    EXPECT_LE(first, kStartsWithin) << "the first note starts the first block";
    const long second = startAfter(static_cast<std::size_t>(first + 0.3 * kRate));
    ASSERT_GT(second, first);
    EXPECT_NEAR(static_cast<double>(second - first), 0.4 * kRate, kStartsWithin);
}

// Esc ends a song at the end of a row while the next rows' events were given ahead: those are taken
// back, and what sounds ends there, at its frame.
TEST_F(LostDevice, EventsTakenBackAreNeverHeardAndWhatSoundsEndsThere) {
    using namespace std::chrono;
    using namespace std::chrono_literals;
    output->serve({"pulseaudio"});
    auto synth = makeOpen(0);
    ASSERT_TRUE(open(*synth, sonaro::OutputUse::Song));
    NotePlayer player(*synth);
    synth->beginSong();
    player.setInstrument(17, 0us);  // an organ holds its note for as long as nothing ends it
    player.PlayNote(60, 100, 0us);
    player.PlayNote(60, 0, 200ms);
    player.PlayNote(62, 100, 200ms);  // the next row, given ahead
    player.PlayNote(62, 0, 400ms);
    synth->takeBack(200ms);
    synth->endSong();
    std::vector<float> heard;
    for (int k = 0; k < 20; ++k) {
        const std::vector<float> b = output->blockAt(Synth::Clock::now(), 1024);
        heard.insert(heard.end(), b.begin(), b.end());
        EXPECT_EQ(keysSounding(*synth).count(62), 0u) << "block " << k;
    }
    // Sound from the start; the organ's release dies away soon after 200 ms.
    EXPECT_GT(std::fabs(heard[100]), 0.0f);
    float late = 0;
    for (std::size_t i = static_cast<std::size_t>(0.35 * 44100); i < heard.size(); ++i)
        late = std::max(late, std::fabs(heard[i]));
    EXPECT_LT(late, 0.01f);

    // What is given after the take-back and due before it (a chord member later in the row being
    // heard) sounds at its own time, and ends at the cut with the rest.
    synth->beginSong();
    player.setInstrument(17, 0us);
    player.PlayNote(60, 100, 0us);
    player.PlayNote(60, 0, 100ms);
    synth->takeBack(400ms);
    player.PlayNote(64, 100, 200ms);
    synth->endSong();
    std::set<int> at300ms, at500ms;
    for (int k = 0; k < 24; ++k) {
        output->blockAt(Synth::Clock::now(), 1024);
        if (k == 13) at300ms = keysHeld(*synth);  // 14 blocks: 325 ms
        if (k == 21) at500ms = keysHeld(*synth);  // 22 blocks: 511 ms
    }
    EXPECT_EQ(at300ms.count(64), 1u) << "heard at its time, before the cut";
    EXPECT_EQ(at500ms.count(64), 0u) << "ended at the cut";
}

// Whatever is given at once after a note given a later time comes after it: a silence at the end of
// a song is never overtaken by the song's last notes, and a note never stays on.
TEST_F(LostDevice, NothingGivenLaterOvertakesANoteGivenATime) {
    using namespace std::chrono;
    output->serve({"pulseaudio"});
    auto synth = makeOpen(0);
    NotePlayer player(*synth);
    player.setInstrument(17);  // an organ holds its note for as long as nothing ends it
    synth->beginSong();
    player.PlayNote(69, 0, 0ms);                  // the song's time 0
    player.PlayNote(69, 100, milliseconds(300));  // heard several blocks from now
    player.allNotesOff();
    const auto voicesAfter = [&](int blocks) {
        for (int k = 0; k < blocks; ++k) output->blockAt(Synth::Clock::now(), 1024);
        return fluid_synth_get_active_voice_count(synth->handle());
    };
    EXPECT_EQ(voicesAfter(200), 0);

    // A device lost with a note and its end still waiting: neither is heard, nothing stays on.
    player.PlayNote(72, 100, seconds(5));
    player.PlayNote(72, 0, seconds(6));
    output->fail();
    output->serve({"pulseaudio"});
    ASSERT_TRUE(open(*synth));
    EXPECT_EQ(voicesAfter(200), 0);
}

// A device let go without playing out what it sounded takes it along, the echo of it in the reverb
// and the chorus too: the next device starts from silence. An organ F4 sounds on a device that is
// then lost (the next key or Play finds it), stops answering (the watch finds it), or is left for a
// device whose open is given up, finds no driver, or is left in turn for a key's. The next device's
// first 300 ms hold nothing of the F: nothing at all after Play, and none of the F's partials under
// a key. The key is an organ B3 played softly: its partials lie apart from the F's, and what its
// sound spreads around them lies some 50 dB under it, far under what is looked for.
TEST_F(LostDevice, WhatADeviceLetGoSoundedIsNotHeardOnTheNextOneNorItsEcho) {
    using namespace std::chrono_literals;
    enum class Way { Lost, StopsAnswering, OpenGivenUp, OpenFails, OpenLeft };
    struct Case {
        Way way;
        bool key;
        const char *name;
    };
    const Case cases[] = {
        {Way::Lost, true, "lost, then a key"},
        {Way::Lost, false, "lost, then Play"},
        {Way::StopsAnswering, true, "stops answering, then a key"},
        {Way::StopsAnswering, false, "stops answering, then Play"},
        {Way::OpenGivenUp, true, "an open given up, then a key"},
        {Way::OpenGivenUp, false, "an open given up, then Play"},
        {Way::OpenFails, true, "an open that fails, then a key"},
        {Way::OpenFails, false, "an open that fails, then Play"},
        {Way::OpenLeft, true, "an open left for a key's"},
    };
    constexpr int kRate = 44100;
    constexpr double kF4 = 349.23, kB3 = 246.94;
    // The level of a sine at `hz` in `heard`, in dB under full scale.
    const auto levelAt = [](const std::vector<float> &heard, double hz) {
        const double amplitude = 4 * audiocheck::magnitude(heard, kRate, 0, heard.size(), hz) / heard.size();
        return 20 * std::log10(std::max(amplitude, 1e-12));
    };
    // The next device's first 300 ms; empty where the case failed.
    const auto nextDeviceHears = [&](const Case &c) -> std::vector<float> {
        output = std::make_shared<FakeOutput>();
        output->serve({"pulseaudio"});
        told.clear();
        auto synth = makeOpen(0, 0, 1);  // the test is the watch; an open is given up at its first look
        NotePlayer organ(*synth), key(*synth);
        organ.setInstrument(20);
        key.setInstrument(20);
        organ.PlayNote(65, 100);
        for (int i = 0; i < 10; ++i) output->playBlock();  // a second: the reverb and chorus are full of it
        EXPECT_GT(output->playBlock(), 0.05f);
        switch (c.way) {
            case Way::Lost:
                output->fail();
                output->serve({"pulseaudio"});  // a new server at once
                break;
            case Way::StopsAnswering:
                output->fail();
                synth->checkOutput();
                synth->checkOutput();  // a stall seen twice
                output->serve({"pulseaudio"});
                break;
            case Way::OpenGivenUp:
            case Way::OpenLeft: {
                std::unique_lock stopped(output->answering);
                EXPECT_FALSE(synth->ensureOutput(sonaro::OutputUse::Song));  // lets the keys' device go
                if (!sonaro::test::waitFor([&] { return output->asking == 2; })) return {};
                if (c.way == Way::OpenGivenUp)
                    synth->checkOutput(Synth::Clock::now() + 1s);
                else
                    key.PlayNote(59, 20);  // while the song's device is still opening
                // The song's open, left, finds no driver: only the next device ever opens.
                output->working = {"alsa"};
                break;
            }
            case Way::OpenFails:
                output->serve({});  // no driver opens from now on
                EXPECT_FALSE(synth->ensureOutput(sonaro::OutputUse::Song));  // lets the keys' device go
                if (!sonaro::test::waitFor([&] { return told.size() == 1u; })) return {};
                output->serve({"pulseaudio"});
                break;
        }
        if (c.key) {
            if (c.way != Way::OpenLeft) key.PlayNote(59, 20);
            if (!sonaro::test::waitFor([&] { return synth->hasDevice(); })) return {};
        } else if (!open(*synth, sonaro::OutputUse::Song)) {
            return {};
        }
        EXPECT_EQ(told.size(), c.way == Way::OpenLeft ? 0u : 1u) << "a device's end is told once";
        std::vector<float> heard;
        for (int k = 0; k < 13; ++k) {
            const std::vector<float> b = output->blockAt(Synth::Clock::now(), 1024);
            heard.insert(heard.end(), b.begin(), b.end());
        }
        return heard;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> heard = nextDeviceHears(c);
        ASSERT_EQ(heard.size(), 13u * 1024) << "no next device";
        if (c.key) {
            for (int partial = 1; partial <= 4; ++partial)
                EXPECT_LT(levelAt(heard, kF4 * partial), -90) << "the F's partial " << partial;
            EXPECT_GT(levelAt(heard, kB3), -70) << "the key is heard";
        } else {
            EXPECT_LT(audiocheck::peak(heard, 0, heard.size()), 1.0f / 32768) << "nothing is heard";
        }
    }
}

// A song's rests are part of it: however long, its device is not closed for silence until the
// song is over.
TEST_F(LostDevice, ASongWithALongRestKeepsItsDevice) {
    using namespace std::chrono;
    using sonaro::OutputUse;
    output->serve({"pulseaudio"});
    auto synth = makeOpen(0, 5000);
    ASSERT_TRUE(open(*synth, OutputUse::Song));
    synth->beginSong();
    NotePlayer player(*synth);
    player.setInstrument(17);
    player.PlayNote(69, 100, std::chrono::microseconds(0));
    player.PlayNote(69, 0, std::chrono::microseconds(0));
    for (int i = 0; i < 100 && fluid_synth_get_active_voice_count(synth->handle()) > 0; ++i)
        output->playBlock();
    // The watch looks during a 30-second rest.
    for (int s = 1; s <= 30; ++s) synth->checkOutput(Synth::Clock::now() + seconds(s));
    EXPECT_TRUE(synth->hasDevice());
    EXPECT_EQ(synth->outputUse(), OutputUse::Song);
    EXPECT_EQ(output->opened.load(), 2);
    // Over, the song's silence counts towards the idle close from its end.
    synth->endSong();
    synth->checkOutput(Synth::Clock::now() + seconds(6));
    EXPECT_FALSE(synth->hasDevice());
}

}  // namespace
