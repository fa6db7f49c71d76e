// What a song sounds like, rendered offline with the real SoundFont into a WAV file and measured.
#include "playback/render.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "engine/timeline.h"
#include "platform/audio_check.h"

namespace {

// Samples per second the rendered WAV must have, also used to turn microseconds into samples: a
// note at 1000000 µs starts at sample 44100.
constexpr int kRate = 44100;

// Each test gets its own temporary folder, and every render in a test writes and reads the same
// file in it.
class Render : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // Renders rows 1… through a WAV file and reads it back, as a listener would get it.
    sonaro::Audio render(const ToneData &rows, int instrument = 1, int velocity = 100) {
        // Every call reuses this path, so each render replaces the previous file; the result is
        // read back before the next render.
        const std::string path = dir_.filePath("song.wav").toStdString();
        std::string error;
        // buildTimeline takes velocity before instrument, the reverse of render's own parameter
        // order.
        EXPECT_TRUE(sonaro::renderToWav(buildTimeline(rows, velocity, instrument), path, {}, &error))
            << error;
        auto audio = sonaro::readWav(path, &error);
        EXPECT_TRUE(audio.has_value()) << error;
        // If the read fails, a default Audio comes back, so the caller's own checks fail instead
        // of the test stopping here.
        return audio.value_or(sonaro::Audio{});
    }

    // Row 0 stays empty because rendering starts at row 1, so the one note sits in row 1.
    static ToneData one(const std::string &duration, const std::string &note) {
        return {{}, {duration, note}};
    }

    QTemporaryDir dir_;
};

TEST_F(Render, NotesSoundAtTheirPitch) {
    struct Case {
        const char *name;
        const char *note;
        double hz;
    };
    const Case cases[] = {
        {"a5", "69", 440.0}, {"c5", "72", 523.25}, {"a6", "81", 880.0}, {"c4", "60", 261.63}};
    for (const Case &c : cases) {
        const sonaro::Audio audio = render(one("1000000", c.note));
        ASSERT_EQ(audio.sampleRate, kRate);
        // Measures from a fifth of a second in (8820 samples), past the note's attack, over 4096
        // samples; the 1% tolerance allows ±4.4 Hz at 440 Hz.
        const double hz = audiocheck::pitchHz(audio.left, kRate, kRate / 5, 4096);
        EXPECT_NEAR(hz, c.hz, c.hz * 0.01) << c.name;
    }
}

TEST_F(Render, PauseIsSilent) {
    const sonaro::Audio audio = render({{}, {"500000", "0"}, {"250000", "0"}});
    // The two pauses last 500000 + 250000 µs, which is at least 33075 frames.
    ASSERT_GE(audio.frames(), static_cast<std::size_t>(kRate * 0.75));
    // Any sample that is not exactly zero fails the test.
    EXPECT_EQ(audiocheck::peak(audio.left, 0, audio.frames()), 0.0f);
    EXPECT_EQ(audiocheck::peak(audio.right, 0, audio.frames()), 0.0f);
}

TEST_F(Render, EveryDrumKitSoundsItsNotes) {
    // The loop covers seven instrument numbers, 16385 to 16391 inclusive; each must be audible in
    // its first 0.2 s.
    for (int kit = 16385; kit <= 16391; ++kit) {
        const sonaro::Audio audio = render(one("300000", "38"), kit);  // snare
        EXPECT_GT(audiocheck::rms(audio.left, 0, kRate / 5), 0.003) << "kit " << kit;
    }
}

TEST_F(Render, Instrument41SoundsUnlikeInstrument1) {
    const auto colour = [&](int instrument) {
        const sonaro::Audio audio = render(one("1000000", "69"), instrument);
        return audiocheck::harmonics(audio.left, kRate, kRate / 4, 8192, 440.0);
    };
    const auto piano = colour(1);
    const auto violin = colour(41);
    // Rendering the same instrument twice must measure almost the same, so the 0.2 gap below comes
    // from the instrument and not from render noise.
    EXPECT_LT(audiocheck::distance(piano, colour(1)), 0.01);  // same instrument, same sound
    EXPECT_GT(audiocheck::distance(piano, violin), 0.2);
}

TEST_F(Render, OnsetsOfAHundredNoteSongSitWhereTheTimelinePutsThem) {
    // Short percussive notes of uneven lengths with pauses of uneven lengths between them, so that
    // onsets fall on every phase of the synthesizer's 64-sample blocks.
    ToneData rows(1);
    // Lengths are in microseconds: 78947 µs is about 3481.6 samples, so onsets land on uneven
    // sample positions.
    const char *lengths[] = {"78947", "118421", "157894", "93750", "125000"};
    for (int i = 0; i < 100; ++i) {
        rows.push_back({lengths[i % 5], i % 2 ? "75" : "76"});  // claves, high wood block
        rows.push_back({lengths[(i + 2) % 5], "0"});
    }
    // Built with the same rows, velocity and instrument as the render, so its note times are the
    // ones in the audio.
    const Timeline timeline = buildTimeline(rows, 110, 16385);
    const sonaro::Audio audio = render(rows, 16385, 110);
    // Each note alone, from the song's very first sample, is what to look for in the song.
    std::vector<float> sound[2];
    for (int k = 0; k < 2; ++k) {
        // sound[1] holds note 75 and sound[0] note 76; the lookup below uses e.value == 75 as the
        // index.
        const sonaro::Audio alone = render(one("78947", k ? "75" : "76"), 16385, 110);
        sound[k].assign(alone.left.begin(), alone.left.begin() + 1024);
    }
    int checked = 0;
    for (const TimelineEvent &e : timeline.events) {
        if (e.kind != TimelineEvent::Kind::NoteOn) continue;
        // For example, 78947 µs × 44100 / 1e6 = 3481.56, which rounds to sample 3482.
        const long long expected = std::llround(e.time * kRate / 1e6);
        const long long found = audiocheck::onsetOf(audio.left, sound[e.value == 75], expected, 256);
        // The synthesizer starts a note with its next 64-sample block.
        EXPECT_GE(found, expected) << "note " << checked;
        EXPECT_LT(found, expected + 64) << "note " << checked;
        ++checked;
    }
    // Each of the 100 loop rounds adds one note row; its pause row plays no note.
    EXPECT_EQ(checked, 100);
}

TEST(Wav, RoundTripKeepsTheSamples) {
    QTemporaryDir dir;
    sonaro::Audio audio;
    audio.sampleRate = 22050;
    // The last samples, 2.0 and -3.0, lie outside the range a WAV sample can hold and are checked
    // apart from the others.
    audio.left = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f};
    audio.right = {0.25f, -0.25f, 0.0f, 0.1f, -0.1f, -3.0f};
    const std::string path = dir.filePath("x.wav").toStdString();
    ASSERT_TRUE(sonaro::writeWav(path, audio));
    const auto back = sonaro::readWav(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->sampleRate, 22050);
    ASSERT_EQ(back->frames(), 6u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(back->left[i], audio.left[i], 1.0 / 16384);
        EXPECT_NEAR(back->right[i], audio.right[i], 1.0 / 16384);
    }
    EXPECT_NEAR(back->left[5], 1.0f, 1.0 / 16384);  // clipped, not wrapped
    EXPECT_NEAR(back->right[5], -1.0f, 1.0 / 16384);
}

TEST(Wav, RefusesWhatIsNotAWavFile) {
    QTemporaryDir dir;
    QFile f(dir.filePath("x.wav"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A plausible start followed by junk must make readWav fail and fill in the error text.
    f.write("RIFF....WAVEjunk");
    f.close();
    std::string error;
    EXPECT_FALSE(sonaro::readWav(dir.filePath("x.wav").toStdString(), &error).has_value());
    EXPECT_FALSE(error.empty());
    // A file that does not exist must also fail.
    EXPECT_FALSE(sonaro::readWav(dir.filePath("missing.wav").toStdString(), &error).has_value());
}

}  // namespace
