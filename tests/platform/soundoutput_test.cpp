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
        std::lock_guard hold(answering);  // a server that does not answer holds the open here
        tried.push_back(driver);
        uses.push_back(use);
        if (!working.count(driver)) return nullptr;
        auto stream = std::make_unique<Stream>(shared_from_this(), std::move(render));
        // A device's first asks, short ones a tenth of a second apart: it has settled, as a real one
        // does once its server plays it. Only a device for keys needs to have settled to be taken; a
        // song's is taken at once, and its first ask would wait here for that take.
        if (settleOnOpen && use == sonaro::OutputUse::Keys) {
            const auto t = sonaro::AudioClock::now();
            for (int i = 0; i < 3; ++i) stream->block(t + i * std::chrono::milliseconds(100), 64);
        }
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
        *currentDead = true;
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
    bool settleOnOpen = true;             // false: a server that holds new streams back
    std::atomic<Stream *> current = nullptr;
    std::shared_ptr<bool> currentDead;
    std::atomic<int> opened = 0;
    std::atomic<int> closed = 0;
};

// The notes the synthesizer's voices play.
std::set<int> keysSounding(Synth &synth) {
    fluid_voice_t *voices[64] = {};
    fluid_synth_get_voicelist(synth.handle(), voices, 64, -1);
    std::set<int> keys;
    for (fluid_voice_t *v : voices)
        if (v && fluid_voice_is_playing(v)) keys.insert(fluid_voice_get_key(v));
    return keys;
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
};

TEST_F(LostDevice, TheWatchNoticesTheLossDuringASongTellsOnceAndTheNextPlayReopens) {
    output->serve({"alsa"});
    auto synth = make(20);
    ASSERT_TRUE(synth->hasSoundFont()) << synth->noSoundReason();
    EXPECT_EQ(output->tried, (std::vector<std::string>{"pulseaudio", "alsa"}));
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
    output->tried.clear();
    EXPECT_FALSE(synth->ensureOutput());
    EXPECT_EQ(output->tried, (std::vector<std::string>{"pulseaudio", "alsa", "sdl2"}));
    QTest::qWait(100);
    EXPECT_EQ(told.size(), 1u);

    // The server is back: the next Play is heard, on the same synthesizer and SoundFont.
    output->serve({"pulseaudio", "alsa"});
    EXPECT_TRUE(synth->ensureOutput());
    EXPECT_EQ(synth->driverName(), "pulseaudio");
    EXPECT_EQ(synth->handle(), handle);
    EXPECT_TRUE(synth->hasSoundFont());
    EXPECT_EQ(synth->noSoundReason(), "");
    player.PlayNote(72, 100);
    EXPECT_GT(output->playBlock(), 0.05f);
    EXPECT_TRUE(synth->ensureOutput());
    EXPECT_EQ(output->opened.load(), 2);  // a device that plays is kept
    EXPECT_EQ(told.size(), 1u);

    // A second loss is news again.
    output->fail();
    EXPECT_EVENTUALLY(told.size() == 2u) << told.size();
}

TEST_F(LostDevice, ALossNotYetSeenIsFoundAtPlayAndTheDeviceOpenedAgainAtOnce) {
    output->serve({"pulseaudio"});
    auto synth = make(0);  // no watch: only Play looks
    NotePlayer player(*synth);
    player.PlayNote(69, 100);
    output->fail();
    output->serve({"sdl2"});  // another driver works now
    EXPECT_TRUE(synth->ensureOutput());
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
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(synth->ensureOutput());
    ASSERT_EVENTUALLY(told.size() == 1u) << told.size();
    EXPECT_NE(told[0].find("tried pulseaudio, alsa, sdl2"), std::string::npos) << told[0];
    output->serve({"alsa"});
    EXPECT_TRUE(synth->ensureOutput());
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
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].reason,
              "There is no sound: No sound device could be opened (tried pulseaudio, alsa).");
    EXPECT_EQ(notices[0].shown, QStringLiteral("Nessun suono: non è stato possibile aprire alcun dispositivo "
                                               "audio (provati: pulseaudio, alsa)."));
    EXPECT_TRUE(notices[0].device);

    output->serve({"alsa"});
    ASSERT_TRUE(synth->ensureOutput());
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

TEST_F(LostDevice, AServerThatDoesNotAnswerHoldsNeitherPlayNorTheWindow) {
    output->serve({"pulseaudio"});
    auto synth = make(20);
    NotePlayer player(*synth);
    player.setInstrument(17);
    player.PlayNote(69, 100);
    output->fail();
    output->serve({"pulseaudio"});
    {
        std::lock_guard silent(output->answering);
        EXPECT_FALSE(synth->ensureOutput());  // returns, the song plays on unheard
        EXPECT_FALSE(synth->ensureOutput());  // one attempt at a time
        EXPECT_FALSE(synth->hasDevice());
    }
    // The server answers while the song plays: the device is taken as soon as it is open, and the
    // song's next note is heard on it.
    EXPECT_EVENTUALLY(synth->hasDevice());
    EXPECT_EQ(output->opened.load(), 2);
    player.PlayNote(72, 100);
    EXPECT_GT(output->playBlock(), 0.05f);
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(LostDevice, AStreamLetGoNeverRendersAgain) {
    // A driver stuck in a write may wake up after it was dropped; it must play silence and leave
    // the synthesizer to the new stream.
    output->serve({"pulseaudio"});
    auto synth = make(0);
    NotePlayer player(*synth);
    player.setInstrument(17);
    player.PlayNote(69, 100);
    FakeOutput::Stream *old = output->current;
    AudioRender oldRender = old->render;  // the stuck driver's thread still holds its callback
    output->fail();
    output->serve({"pulseaudio"});
    ASSERT_TRUE(synth->ensureOutput());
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
    auto synth = make(20, 50);
    ASSERT_TRUE(synth->hasDevice());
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
    EXPECT_TRUE(synth->ensureOutput());
    EXPECT_EQ(output->opened.load(), 3);
    EXPECT_TRUE(told.empty());  // nothing was missing
    EXPECT_EQ(synth->noSoundReason(), "");
}

// The silence is counted from the end of the last sound: a held note, or one dying away, keeps
// the device open however long it lasts.
TEST_F(LostDevice, TheSilenceIsCountedFromTheEndOfTheLastSound) {
    using namespace std::chrono_literals;
    output->serve({"pulseaudio"});
    auto synth = make(0, 5000);  // the test looks itself, at the times it gives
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
    auto synth = make(20, 50);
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

// A song plays on a device opened for it; the one that played keys hands it what it has not played.
// The song keeps it whatever its rests; after the song a device for keys opens at once, and takes
// over once the song has died away, or at the next key.
TEST_F(LostDevice, ASongGetsADeviceOfItsOwnAndKeysGetTheirsBackAfterIt) {
    using namespace std::chrono;
    using namespace std::chrono_literals;
    using sonaro::OutputUse;
    output->serve({"pulseaudio"});
    auto synth = make(0);
    ASSERT_EQ(synth->outputUse(), OutputUse::Keys);
    NotePlayer player(*synth);
    player.setInstrument(17);
    player.PlayNote(69, 100);  // given to the keys' device, not played yet
    FakeOutput::Stream *keys = output->current;
    ASSERT_TRUE(synth->ensureOutput(OutputUse::Song));
    EXPECT_EQ(synth->outputUse(), OutputUse::Song);
    EXPECT_EQ(output->uses, (std::vector<OutputUse>{OutputUse::Keys, OutputUse::Song}));
    EXPECT_NE(output->current, keys);
    ASSERT_EVENTUALLY(output->closed == 1);
    EXPECT_GT(output->playBlock(), 0.05f);  // the new device plays the note
    EXPECT_TRUE(synth->ensureOutput(OutputUse::Song));
    EXPECT_EQ(output->opened.load(), 2);  // a device open for the song is kept for the next one

    // Once the song is over, a device for keys opens at once; while the song's last note sounds the
    // song's device stays, and once nothing sounds the watch hands over.
    synth->beginSong();
    player.PlayNote(69, 0, 0us);
    FakeOutput::Stream *song = output->current;
    synth->endSong();
    ASSERT_EVENTUALLY(output->opened == 3);
    synth->checkOutput();
    EXPECT_EQ(synth->outputUse(), OutputUse::Song);
    for (int i = 0; i < 100 && fluid_synth_get_active_voice_count(synth->handle()) > 0; ++i)
        song->block(Synth::Clock::now(), 4410);
    ASSERT_EQ(fluid_synth_get_active_voice_count(synth->handle()), 0);
    synth->checkOutput();
    EXPECT_EQ(synth->outputUse(), OutputUse::Keys);
    EXPECT_EQ(output->opened.load(), 3);

    // A key after a song, before the watch has looked, gets a device for keys at once, and is heard
    // on it. A song's own notes, and the ends of notes, leave the device as it is.
    ASSERT_TRUE(synth->ensureOutput(OutputUse::Song));
    ASSERT_EQ(output->opened.load(), 4);
    player.PlayNote(72, 100, 0us);
    player.PlayNote(72, 0);
    EXPECT_EQ(synth->outputUse(), OutputUse::Song);
    player.PlayNote(74, 100);
    ASSERT_EVENTUALLY(synth->outputUse() == OutputUse::Keys);  // the window never waits for it
    EXPECT_EQ(output->opened.load(), 5);
    // The song's note comes first, in the block where it falls due; the key right after it.
    const auto t = Synth::Clock::now();
    float peak = 0;
    for (int k = 0; k < 3; ++k)
        for (float v : output->blockAt(t + k * milliseconds(100), 4410)) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.05f);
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

// A sound server may hold a new stream back before it plays it (a PulseAudio null sink does, for up
// to two seconds after its last stream left). A song's device is taken at once all the same: the
// song waits for it, in place. A device for keys after the song takes over only once it plays, so
// that keys are never sent where nothing is heard yet; Play before that keeps the song's device.
TEST_F(LostDevice, ASongsDeviceIsTakenAtOnceAndOneForKeysOnlyOnceItPlays) {
    using namespace std::chrono;
    using sonaro::OutputUse;
    output->serve({"pulseaudio"});
    auto synth = make(0);
    output->settleOnOpen = false;
    EXPECT_TRUE(synth->ensureOutput(OutputUse::Song));
    EXPECT_EQ(synth->outputUse(), OutputUse::Song);
    ASSERT_EVENTUALLY(output->closed == 1);  // the keys' device
    FakeOutput::Stream *song = output->current;

    synth->beginSong();
    synth->endSong();
    ASSERT_EVENTUALLY(output->opened == 3);
    song->block(sonaro::AudioClock::now(), 4410);  // the song is carried out
    synth->checkOutput();
    EXPECT_EQ(synth->outputUse(), OutputUse::Song);  // the new one has not played yet
    // Its driver's first rush, two blocks asked at once while the server holds the stream back:
    // neither waits for a take, and the stream has not settled.
    for (int i = 0; i < 2; ++i) output->current.load()->block(sonaro::AudioClock::now(), 512);
    synth->checkOutput();
    EXPECT_EQ(synth->outputUse(), OutputUse::Song);
    // One ask held up past half a block is not yet the server playing it.
    output->current.load()->block(sonaro::AudioClock::now() + milliseconds(100), 512);
    synth->checkOutput();
    EXPECT_EQ(synth->outputUse(), OutputUse::Song);
    // The server plays the new stream: its blocks come a block apart; the next look takes it.
    const auto t = sonaro::AudioClock::now() + milliseconds(200);
    for (int i = 0; i < 2; ++i) output->current.load()->block(t + i * milliseconds(100), 4410);
    synth->checkOutput();
    EXPECT_EQ(synth->outputUse(), OutputUse::Keys);
    ASSERT_EVENTUALLY(output->closed == 2);

    // A song, and after it Play again before the device for keys has played: the song keeps its
    // device, and the one for keys never takes over in the middle of it.
    EXPECT_TRUE(synth->ensureOutput(OutputUse::Song));
    ASSERT_EVENTUALLY(output->opened == 4);
    synth->beginSong();
    synth->endSong();
    ASSERT_EVENTUALLY(output->opened == 5);
    EXPECT_TRUE(synth->ensureOutput(OutputUse::Song));
    ASSERT_EVENTUALLY(output->closed == 4);  // the one for keys, never taken
    synth->checkOutput();
    EXPECT_EQ(synth->outputUse(), OutputUse::Song);
    EXPECT_EQ(output->opened.load(), 5);
}

// A song's event is placed by the frames the synthesizer renders, counted from where the song's
// first event fell, however long the blocks: the notes of a song keep their spacing to the frame
// (FluidSynth starts a note on its own 64-frame steps). A key's note sounds from the start of the
// next block.
TEST_F(LostDevice, ANoteGivenItsTimeSoundsAtThatFrameAndAKeyAtTheNextBlock) {
    using namespace std::chrono;
    output->serve({"pulseaudio"});
    auto synth = make(0);
    ASSERT_TRUE(synth->ensureOutput(sonaro::OutputUse::Song));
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
    }
    // A key: from the first frame of the block after it.
    NotePlayer key(*synth);
    key.setInstrument(17);
    key.PlayNote(69, 100);
    const long at = firstSound(output->blockAt(Synth::Clock::now(), kFrames));
    EXPECT_GE(at, 0);
    EXPECT_LE(at, kStartsWithin);
}

// A song whose device is not open yet starts once it is, its notes in place to one another; and
// they stay in place across a change of device, whatever each holds.
TEST_F(LostDevice, ASongsNotesFallAtTheirFramesOnceItsDeviceOpensAndAcrossAChange) {
    using namespace std::chrono;
    using namespace std::chrono_literals;
    output->serve({"pulseaudio"});
    auto synth = make(0);
    NotePlayer player(*synth);
    player.setInstrument(116);  // a woodblock: each start stands out
    constexpr double kRate = 44100;
    std::vector<float> heard;
    const auto play = [&](int blocks, int frames) {
        for (int k = 0; k < blocks; ++k) {
            const std::vector<float> b = output->blockAt(Synth::Clock::now(), frames);
            heard.insert(heard.end(), b.begin(), b.end());
        }
    };
    {
        std::unique_lock server(output->answering);  // the song's device is slow to open
        EXPECT_FALSE(synth->ensureOutput(sonaro::OutputUse::Song));
        synth->beginSong();
        player.PlayNote(60, 100, 0us);
        player.PlayNote(60, 0, 50ms);
        player.PlayNote(72, 100, 400ms);
        player.PlayNote(72, 0, 450ms);
    }
    ASSERT_EVENTUALLY(synth->hasDevice());
    play(4, 4096);  // 370 ms on a song's device
    // A change of device: what is still to come goes to the next one, which holds less.
    output->fail();
    output->serve({"pulseaudio"});
    ASSERT_TRUE(synth->ensureOutput(sonaro::OutputUse::Song));
    play(40, 1024);
    synth->endSong();
    const auto startAfter = [&](std::size_t from) {
        for (std::size_t i = from; i < heard.size(); ++i)
            if (std::fabs(heard[i]) > 0.05f) return static_cast<long>(i);
        return -1L;
    };
    const long first = startAfter(0);
    ASSERT_GE(first, 0);
    const long second = startAfter(static_cast<std::size_t>(first + 0.3 * kRate));
    ASSERT_GT(second, first);
    EXPECT_NEAR(static_cast<double>(second - first), 0.4 * kRate, kStartsWithin);
}

// A driver asks for its first block as soon as its device opens, on its own thread, before the
// window's thread has taken the stream: that ask waits for the take, so that the song's first note
// starts the device's first block instead of following a block of silence.
TEST_F(LostDevice, ADevicesFirstAskWaitsForItsTakeSoThatASongStartsInItsFirstBlock) {
    using namespace std::chrono_literals;
    output->serve({"pulseaudio"});
    output->settleOnOpen = false;  // no asks inside open(): the first comes from the driver's thread below
    auto synth = make(0);
    NotePlayer player(*synth);
    player.setInstrument(17);  // an organ sounds from its first frame
    const int before = output->opened;
    {
        // The song's device opens on a thread of its own once beginSong has returned, and is taken
        // on this one.
        std::unique_lock server(output->answering);
        synth->beginSong();
    }
    // Opened, not yet taken: the event loop, which takes it, does not run here.
    for (const auto until = Synth::Clock::now() + 30s; output->opened == before;) {
        ASSERT_LT(Synth::Clock::now(), until) << "the song's device never opened";
        std::this_thread::yield();
    }
    FakeOutput::Stream *stream = output->current;
    ASSERT_NE(stream, nullptr);
    // A long first block, so that its wait for the take outlasts a slow event loop.
    std::vector<float> left(4 * 44100), right(left.size());
    std::atomic<bool> asking = false, asked = false;
    std::thread driver([&] {
        float *out[2] = {left.data(), right.data()};
        asking = true;
        stream->render(Synth::Clock::now(), static_cast<int>(left.size()), 0, nullptr, 2, out);
        asked = true;
    });
    while (!asking) std::this_thread::yield();
    player.PlayNote(69, 100, 0us);  // the song's first note, given as the device asks
    EXPECT_EVENTUALLY(asked.load());
    driver.join();
    const float start = std::fabs(*std::max_element(left.begin(), left.begin() + 441, [](float a, float b) {
        return std::fabs(a) < std::fabs(b);
    }));
    EXPECT_GT(start, 0.05f) << "the first 10 ms of the device's first block";
    synth->endSong();
}

// Whatever is given at once after a note given a later time comes after it: a silence at the end of
// a song is never overtaken by the song's last notes, and a note never stays on.
TEST_F(LostDevice, NothingGivenLaterOvertakesANoteGivenATime) {
    using namespace std::chrono;
    output->serve({"pulseaudio"});
    auto synth = make(0);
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

    // A device lost with a note and its end still waiting: both are carried out, nothing stays on.
    player.PlayNote(72, 100, seconds(5));
    player.PlayNote(72, 0, seconds(6));
    output->fail();
    output->serve({"pulseaudio"});
    ASSERT_TRUE(synth->ensureOutput());
    EXPECT_EQ(voicesAfter(200), 0);
}

// A song's rests are part of it: however long, its device is neither closed for silence nor given
// back to keys until the song is over.
TEST_F(LostDevice, ASongWithALongRestKeepsItsDevice) {
    using namespace std::chrono;
    using sonaro::OutputUse;
    output->serve({"pulseaudio"});
    auto synth = make(0, 5000);
    ASSERT_TRUE(synth->ensureOutput(OutputUse::Song));
    ASSERT_EVENTUALLY(output->closed == 1);  // the keys' device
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
    EXPECT_EQ(output->closed.load(), 1);
    // Over, the song's silence counts towards the idle close from its end.
    synth->endSong();
    synth->checkOutput(Synth::Clock::now() + seconds(6));
    EXPECT_FALSE(synth->hasDevice());
}

// A device opening for keys is never taken for a song, and an open that never finishes is given up,
// so that the next need opens a device of its own.
TEST_F(LostDevice, APendingOpenIsForItsOwnUseAndOneThatHangsIsGivenUp) {
    using namespace std::chrono;
    using sonaro::OutputUse;
    output->serve({"pulseaudio"});
    auto synth = make(0, 1, 1);
    synth->checkOutput(Synth::Clock::now() + seconds(1));  // closed after a silence
    ASSERT_FALSE(synth->hasDevice());
    {
        std::unique_lock server(output->answering);  // the server stops answering for a while
        NotePlayer player(*synth);
        player.PlayNote(60, 100);                            // a key starts a device for keys
        EXPECT_FALSE(synth->ensureOutput(OutputUse::Song));  // Play: one for the song instead
        synth->checkOutput();                                // that one hangs past its bound, and is given up
        EXPECT_FALSE(synth->ensureOutput(OutputUse::Song));
    }
    ASSERT_EVENTUALLY(synth->hasDevice());  // handed over once open, without waiting for the watch
    EXPECT_EQ(synth->outputUse(), OutputUse::Song);
    ASSERT_EVENTUALLY(output->opened == 4);
    // The first device, then the key's, and two for the song (the hung ones end in any order).
    EXPECT_EQ(std::count(output->uses.begin(), output->uses.end(), OutputUse::Keys), 2);
    EXPECT_EQ(std::count(output->uses.begin(), output->uses.end(), OutputUse::Song), 2);
    ASSERT_EVENTUALLY(output->closed == 3);  // the first, then the two given up; never taken
    EXPECT_EQ(synth->outputUse(), OutputUse::Song);
}

// A device for keys opened after a song that its server never plays is given up like one that never
// opens; the next key opens another.
TEST_F(LostDevice, ADeviceForKeysItsServerNeverPlaysIsGivenUp) {
    using sonaro::OutputUse;
    output->serve({"pulseaudio"});
    auto synth = make(0, 0, 1);
    ASSERT_TRUE(synth->ensureOutput(OutputUse::Song));
    FakeOutput::Stream *song = output->current;
    output->settleOnOpen = false;  // the server holds every new stream back from now on
    synth->beginSong();
    synth->endSong();
    ASSERT_EVENTUALLY(output->opened == 3);
    song->block(sonaro::AudioClock::now(), 4410);  // the song is over
    synth->checkOutput();                          // past its bound, never played: given up
    ASSERT_EVENTUALLY(output->closed == 2);        // the first device, then the one for keys
    EXPECT_EQ(synth->outputUse(), OutputUse::Song);
    output->settleOnOpen = true;
    NotePlayer key(*synth);
    key.PlayNote(60, 100);  // opens another, which plays
    ASSERT_EVENTUALLY(output->opened == 4);
}

}  // namespace
