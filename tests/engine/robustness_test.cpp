// Random and mutated song texts must never crash, hang or read out of range (run under the
// sanitizer build with `make test SANITIZE=1`). The seed is fixed so a failure repeats.
#include <gtest/gtest.h>

#include <random>

#include "engine/mplayer.h"
#include "engine/scoreengine.h"
#include "fake_window.h"

namespace {

// Fragments joined at random to build songs: note letters, digits, separators, tag letters, the
// bar mark in UTF-8, an oversized number, the mark's first two bytes alone, and header keys.
const std::vector<std::string> kPieces = {
    "a",  "b",           "c",        "d",    "e",  "f",  "g", "h", "p", "C",
    "A",  "0",           "1",        "4",    "5",  "8",  "9", "#", ".", ",",
    "*",  ":",           "t",        "v",    "i",  "+",  "-", " ", "=", "\xE2\x80\xA2",
    "\n", "99999999999", "\xE2\x80", "\xFF", "d=", "b=", "o="};

// Seeds for mutate(), so many inputs stay close to songs the parser accepts, including tags,
// chords and bar marks.
const std::vector<std::string> kSongs = {
    "Test:d=4,o=5,b=92:c,d,e,f,g",
    "x:d=8,o=5,b=120:4c,t+20t4d,4e*8g,p,\xE2\x80\xA2v+10vi41i4a5,8g#6.,16p",
    "x:d=4,o=5,b=100:i41iv+10v4c*v-20v8e*4g,t-20t2c.,32d#7",
};

// Joins 0 to 40 random pieces, so the result can be empty.
std::string randomText(std::mt19937 &rng) {
    std::string s;
    int n = std::uniform_int_distribution<int>(0, 40)(rng);
    for (int i = 0; i < n; ++i) s += kPieces[rng() % kPieces.size()];
    return s;
}

// Makes 1 to 4 edits, each one inserting a piece, erasing 1 to 3 characters (cut short at the end)
// or overwriting one byte with any value.
std::string mutate(std::string s, std::mt19937 &rng) {
    int edits = std::uniform_int_distribution<int>(1, 4)(rng);
    for (int k = 0; k < edits; ++k) {
        // The position may equal size(), so an insert can append; the erase and overwrite branches
        // skip that position. An empty string draws no number here.
        size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (rng() % 3) {
            case 0:
                s.insert(at, kPieces[rng() % kPieces.size()]);
                break;
            case 1:
                if (at < s.size()) s.erase(at, 1 + rng() % 3);
                break;
            default:
                if (at < s.size()) s[at] = static_cast<char>(rng() % 256);
        }
    }
    return s;
}

// Cancels about one call in 50, drawing from the test's generator so that cancellations also
// repeat with the seed.
struct CancellingHost : ParseHost {
    std::mt19937 &rng;
    explicit CancellingHost(std::mt19937 &r) : rng(r) {}
    bool debugMode() const override { return true; }
    bool userCancelled() override { return rng() % 50 == 0; }
};

TEST(Robustness, RandomAndMutatedSongsNeverBreakTheEngine) {
    std::mt19937 rng(20261213);
    mPlayer player;
    CancellingHost host(rng);
    size_t rowsSeen = 0;
    for (int iter = 0; iter < 100000; ++iter) {
        // Odd iterations use random text; even ones mutate the seeds in turn. Every fourth
        // iteration gets a valid header so the note parser is reached.
        std::string song = iter % 2 ? randomText(rng) : mutate(kSongs[iter % kSongs.size()], rng);
        if (iter % 4 == 0) song = "x:d=4,o=5,b=120:" + song;
        // Every third iteration passes no host, so the parse path without a host is covered too.
        const bool ok = player.setRingToneText(song, iter % 3 ? &host : nullptr);
        // The tone data is never empty, even on failure, so the size() - 1 below cannot wrap.
        ASSERT_FALSE(player.toneData.empty());
        if (ok) rowsSeen += player.toneData.size() - 1;
        if (!ok && player.lastStatus == ParseStatus::BadNote) {
            ASSERT_GE(player.badToken, 1);
        }

        // The field-side logic on the same text.
        FakeWindow w;
        w.isPlaying = iter % 2;
        w.ring = iter % 5 == 0;
        w.setScore(song);
        // Any caret from 0 to the text's length, so both ends are tried.
        w.field.caret = static_cast<int>(rng() % (w.field.content.size() + 1));
        ScoreEngine e(w);
        e.volTempoCheck(w.field.content);
        auto runs = tagColorRuns(w.field.content);
        for (const ColorRun &r : runs) {
            ASSERT_GE(r.start, 0);
            ASSERT_LE(r.start + r.length, static_cast<int>(w.field.content.size()));
        }
        noteBarStatus(w.field.content, w.field.caret, 0, false, false, "Bar: ", "Note: ");
        auto [clean, caret] = cleanScore(w.field.content, w.field.caret);
        ASSERT_LE(caret, static_cast<int>(clean.size()));
        // Restores the song and clamps the caret before preSet, since the checks above may have
        // moved them.
        w.setScore(song, std::min<int>(w.field.caret, static_cast<int>(w.field.content.size())));
        // Every seventh call takes the save path, which checks the whole score.
        e.preSet(iter % 7 == 0);
        ASSERT_GE(w.field.caret, 0);
        ASSERT_LE(w.field.caret, static_cast<int>(w.field.content.size()));
    }
    // Fails if no generated text was ever accepted, because then only the rejection paths would
    // have run.
    EXPECT_GT(rowsSeen, 0u) << "the generator must also produce playable songs";
}

}  // namespace
