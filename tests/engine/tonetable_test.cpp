// The parsed rows held as numbers: read as text they are the rows of the song, and played they
// sound exactly as those rows of text do.
#include "engine/tonetable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "engine/mplayer.h"
#include "engine/timeline.h"
#include "support/loghost.h"

namespace {

// Songs of every shape the parser reads: plain notes, chords of one and of several lengths, tags
// on first and later members, empty and odd tags, a negative tempo, blanks, bar marks, and songs
// that end in a bad note.
const char *const kSongs[] = {
    "x:d=4,o=5,b=120:c,4e*8g,p",
    "x:d=4,o=5,b=120:v+10vi41i4c*v-20v8e*4g,t-20t2c.,32d#7,p,\xE2\x80\xA2"
    "8a,8g#6.,16p",
    "x:d=4,o=5,b=120:vvc,iic*iie,vv8c*vv4e,v1.5vc,i2.9ic*i3i8e,v-200vc,v+200vc",
    "x:d=4,o=5,b=120:p*c,c*p,8c*4c*8c,4c*8e*16g*4c,c*8e*8g,c*e*g*c",
    "x:d=4,o=5,b=-60:c,8c*4e",
    "x:d=4,o=5,b=120: c , d ,e\t,i7iv-35vc3*g4*c*e,4c0,c9",
    "x:d=4,o=5,b=90:t+20tc,d,t-20t*c,e,t+5t*t+5t,f,t+10tc*t+5td,v+5vt+10ti41ic",
    "x:d=4,o=5,b=120:c,d,h,e",
    "x:d=4,o=5,b=120:c,4e*8g*,d",
};

void expectSameTimeline(const Timeline &a, const Timeline &b, const char *song) {
    EXPECT_EQ(a.events, b.events) << song;
    ASSERT_EQ(a.rows.size(), b.rows.size()) << song;
    for (size_t i = 0; i < a.rows.size(); ++i) {
        EXPECT_EQ(a.rows[i].start, b.rows[i].start) << song << " row " << i;
        EXPECT_EQ(a.rows[i].end, b.rows[i].end) << song << " row " << i;
        EXPECT_EQ(a.rows[i].endEvent, b.rows[i].endEvent) << song << " row " << i;
    }
    for (size_t e = 0; e < a.events.size() && e < b.events.size(); ++e)
        EXPECT_EQ(a.events[e].member, b.events[e].member) << song << " event " << e;
    EXPECT_EQ(a.finalVelocity, b.finalVelocity) << song;
    EXPECT_EQ(a.finalInstrument, b.finalInstrument) << song;
}

TEST(ToneTable, ParsedRowsSoundAsTheirText) {
    for (const char *song : kSongs) {
        mPlayer p;
        p.setRingToneText(song);
        ASSERT_TRUE(p.toneData.numeric()) << song;
        ToneData text;
        for (size_t i = 0; i < p.toneData.size(); ++i) text.push_back(p.toneData.row(i));
        EXPECT_EQ(text, p.toneData.rows()) << song << ": one row at a time as all at once";

        const Timeline fromNumbers = buildTimeline(p.toneData, 90, 41);
        expectSameTimeline(buildTimeline(text, 90, 41), fromNumbers, song);

        LogHost host;
        p.velocity = 90;
        p.instrument = 41;
        p.playTone(host);
        EXPECT_EQ(host.log, fromNumbers.events) << song << ": playing sends the timeline's notes";
        EXPECT_EQ(p.instrument, fromNumbers.finalInstrument) << song;
    }
}

TEST(ToneTable, RowsSetAsTextStayAsTheyAre) {
    mPlayer p;
    p.setRingToneText("x:d=4,o=5,b=120:c,4e*8g");
    const ToneData mine{{}, {"100000", "v+5vi3i60"}, {"", ""}};
    p.toneData = mine;
    EXPECT_FALSE(p.toneData.numeric());
    EXPECT_EQ(p.toneData.rows(), mine);
    EXPECT_EQ(p.toneData.row(1), mine[1]);
    EXPECT_THROW(p.toneData.row(3), std::out_of_range);

    // A new parse replaces them, and rows read before it are not read again after it.
    EXPECT_EQ(p.toneData[1][1], "v+5vi3i60");
    p.setRingToneText("x:d=4,o=5,b=120:d");
    EXPECT_EQ(p.toneData.size(), 2u);
    EXPECT_EQ(p.toneData[1], (ToneRow{"500000", "74"}));
}

TEST(ToneTable, RowsAfterABadNoteOrACancelAreEmpty) {
    struct CancelSecond : ParseHost {
        int polls = 0;
        bool userCancelled() override { return ++polls == 2; }
    } cancel;
    mPlayer p;
    p.setRingToneText("x:d=4,o=5,b=120:4c*8e,d*e,f", &cancel);
    EXPECT_EQ(p.toneData.rows(), (ToneData{{}, {"500000*250000*", "72*76*"}, {"", ""}, {"", ""}}));

    // The bad member is the chord's second: the first member read before it is not kept.
    p.setRingToneText("x:d=4,o=5,b=120:c,4e*8h,d");
    EXPECT_EQ(p.toneData.rows(), (ToneData{{}, {"500000", "72"}, {"", ""}, {"", ""}}));
    const Timeline tl = buildTimeline(p.toneData, 100, 1);
    ASSERT_EQ(tl.rows.size(), 3u);
    EXPECT_EQ(tl.rows[1].start, tl.rows[1].end) << "an empty row lasts nothing";
}

}  // namespace
