// Sonaro's own songs and samples: the store they are kept in and its five groups, the Italian titles,
// and every shipped song and sample loaded, checked, played and rendered as a user would hear it.
#include "documents/builtinsongs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <algorithm>

#include "app/loaderwin.h"
#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "documents/songloader.h"
#include "engine/mplayer.h"
#include "engine/timeline.h"
#include "mainwindow/mainwin.h"
#include "mainwindow/playchain.h"
#include "platform/audio_check.h"
#include "playback/render.h"
#include "shell/app.h"
#include "support/scripteddialogs.h"

namespace {

// Five group titles in menu order; the tests split this string by "," to get the expected title of
// each group.
const QString kGroups = QStringLiteral("Bach,Mozart,Beethoven,Chopin,Others...");
const QString kSampleTitles = QStringLiteral("One,Two,Three,Four,Five");

// A store of n records "T0$S0:...$$T1$S1:...$$", one per line as the shipped one is written.
QString storeOf(int n) {
    QString s;
    for (int i = 0; i < n; ++i) s += QStringLiteral("T%1$S%1:d=4,o=5,b=120:v=100,i=0,c,d$$\n").arg(i);
    return s;
}

// Separators are dropped so that indices count only real items.
QList<QAction *> itemsOf(QMenu *m) {
    QList<QAction *> items = m->actions();
    items.removeIf([](QAction *a) { return a->isSeparator(); });
    return items;
}

// The built-in tree as the user sees it: the Music groups and the samples submenu.
struct Tree {
    QMenu root;
    QMenu *music = nullptr, *rings = nullptr;
    QList<QMenu *> groups;

    // Exactly two top items are expected, Music then the samples; otherwise the pointers stay null
    // and the tests' ASSERT_NE checks catch it.
    Tree(const QString &store, bool italian, const QString &samples = kSampleTitles) {
        builtin::addVelbiTunes(&root, kGroups, store, samples, italian);
        const QList<QAction *> top = itemsOf(&root);
        if (top.size() != 2) return;
        music = top[0]->menu();
        rings = top[1]->menu();
        for (QAction *g : itemsOf(music)) groups.push_back(g->menu());
    }
    // The group's titles, "|" between them (readable in a failure).
    std::string titles(int group) const {
        QStringList t;
        for (QAction *a : itemsOf(groups[group])) t.push_back(a->text());
        return t.join('|').toStdString();
    }
};

// Inclusive on both ends: range(0, 2) gives "T0|T1|T2".
std::string range(int from, int to) {
    QStringList t;
    for (int i = from; i <= to; ++i) t.push_back(QStringLiteral("T%1").arg(i));
    return t.join('|').toStdString();
}

TEST(BuiltinStore, RecordsFallIntoTheFiveGroupsByTheirPosition) {
    struct Case {
        int records;
        std::vector<std::string> groups;
    };
    // Groups are filled by position: records 0–2, 3–6, 7–10, 11–13, and 14 onward in the last
    // group. With 20 records the last group gets 14–19; with 2, both go to the first group and the
    // rest stay empty.
    const Case cases[] = {
        {17, {range(0, 2), range(3, 6), range(7, 10), range(11, 13), range(14, 16)}},
        {20, {range(0, 2), range(3, 6), range(7, 10), range(11, 13), range(14, 19)}},
        {2, {range(0, 1), "", "", "", ""}},
    };
    for (const Case &c : cases) {
        Tree t(storeOf(c.records), false);
        ASSERT_NE(t.music, nullptr);
        EXPECT_EQ(t.root.actions()[0]->text(), tidbits::kMusic());
        EXPECT_EQ(t.root.actions()[1]->text(), tidbits::kCellR());
        ASSERT_EQ(t.groups.size(), 5);
        for (int g = 0; g < 5; ++g) {
            ASSERT_NE(t.groups[g], nullptr);
            EXPECT_EQ(t.groups[g]->title(), kGroups.split(',')[g]);
            EXPECT_EQ(t.titles(g), c.groups[g]) << c.records << " records, group " << g;
        }
        // Each song's item holds its own text, typed as a song.
        const auto tag = builtin::tagOf(itemsOf(t.groups[0])[1]);
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->kind, builtin::Tag::Kind::Song);
        EXPECT_EQ(tag->song, QStringLiteral("S1:d=4,o=5,b=120:v=100,i=0,c,d"));
    }
}

TEST(BuiltinStore, StoreNotEndingWithTheMarkLosesItsLastRecord) {
    // The trailing "C$..." has no closing "$$", so only two records are parsed.
    const QString store = QStringLiteral("A$a:d=4,o=5,b=120:c$$B$b:d=4,o=5,b=120:d$$C$c:d=4,o=5,b=120:e");
    const QList<builtin::Record> records = builtin::parseStore(store);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[1].title, QStringLiteral("B"));
    EXPECT_EQ(records[1].song, QStringLiteral("b:d=4,o=5,b=120:d"));
    // Line breaks go before the split; what follows a second "$" is lost.
    const QList<builtin::Record> cut =
        builtin::parseStore(QStringLiteral("A$a:d=4,\no=5,b=120:c$rest\n$$\n"));
    ASSERT_EQ(cut.size(), 1);
    EXPECT_EQ(cut[0].song, QStringLiteral("a:d=4,o=5,b=120:c"));
}

TEST(BuiltinStore, SamplesAreTypedByNumber) {
    Tree t(storeOf(3), false);
    ASSERT_NE(t.rings, nullptr);
    const QList<QAction *> samples = itemsOf(t.rings);
    ASSERT_EQ(samples.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(samples[i]->text(), kSampleTitles.split(',')[i]);
        const auto tag = builtin::tagOf(samples[i]);
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->kind, builtin::Tag::Kind::Sample);
        // A sample's tag number equals its position in the list, 0 to 4.
        EXPECT_EQ(tag->sample, i);
    }
    QAction other(QStringLiteral("not built in"));
    // An action carrying foreign data ("j1") must give no tag.
    other.setData(QStringLiteral("j1"));
    EXPECT_FALSE(builtin::tagOf(&other)) << "an item of someone else's is not taken for a sample";
}

// Italian titles: pairs written in lower case match capitalised words; the first-occurrence pairs
// change only the first title that holds them; song texts stay as written, even where they hold a
// pair's text.
TEST(BuiltinStore, ItalianSubstitutionsChangeTitlesOnly) {
    const QString store = QStringLiteral(
        "Minuet in G$Minuet:d=4,o=5,b=120:v=100,i=6,c,d$$"
        "Ode to Joy$Ode to Joy:d=4,o=5,b=120:v=100,i=0,e$$"
        "Ode to Joy$Ode:d=4,o=5,b=120:v=100,i=0,f$$"
        "Symphony && Turkish March$March:d=4,o=5,b=120:v=100,i=0,g$$");
    // The sample list repeats titles, so the first-occurrence rule can be seen: "Spring" becomes
    // "La primavera" both times, while only the first "Morning Mood" becomes "Il mattino".
    Tree t(store, true, QStringLiteral("Spring,Morning Mood,Spring,Morning Mood,Frere Jacques"));
    ASSERT_NE(t.music, nullptr);
    // The second "Ode to Joy" keeps its English title because its pair applies only to the first
    // title holding it; "Symphony && Turkish March" becomes "Sinfonia e Marcia turca".
    EXPECT_EQ(t.titles(0), "Minuetto in sol maggiore|Inno alla gioia|Ode to Joy");
    EXPECT_EQ(t.titles(1), "Sinfonia e Marcia turca");
    const QList<QAction *> songs = itemsOf(t.groups[0]) + itemsOf(t.groups[1]);
    const QList<builtin::Record> records = builtin::parseStore(store);
    // Record order equals item order across groups 0 and 1, so songs[i] pairs with records[i]; the
    // song texts must match even where one holds "Ode to Joy".
    for (int i = 0; i < records.size(); ++i)
        EXPECT_EQ(builtin::tagOf(songs[i])->song.toStdString(), records[i].song.toStdString())
            << "song texts are never translated";
    QStringList samples;
    for (QAction *a : itemsOf(t.rings)) samples.push_back(a->text());
    EXPECT_EQ(samples,
              (QStringList{"La primavera", "Il mattino", "La primavera", "Morning Mood", "Fra Martino"}));
}

// ---- the shipped content ----

TEST(BuiltinContent, ShipsSeventeenSongsAndFiveSamplesFitForTheMenu) {
    const QList<builtin::Record> records = builtin::parseStore(builtin::songStore());
    ASSERT_EQ(records.size(), 17);
    Tree t(builtin::songStore(), false, builtin::sampleList());
    std::vector<int> sizes;
    for (QMenu *g : t.groups) sizes.push_back(static_cast<int>(itemsOf(g).size()));
    // Seventeen records split by position into 3, 4, 4, 3 and 3.
    EXPECT_EQ(sizes, (std::vector<int>{3, 4, 4, 3, 3}));
    for (const builtin::Record &r : records) {
        // Each shipped record must have no "_" in its title, a song not starting with "j", and a
        // name part (before the first ":") of at most 10 characters.
        EXPECT_FALSE(r.title.contains('_')) << r.title.toStdString() << ": read as a mode prefix";
        EXPECT_FALSE(r.song.startsWith('j', Qt::CaseInsensitive)) << r.title.toStdString();
        EXPECT_LE(r.song.section(':', 0, 0).size(), 10) << r.title.toStdString();
    }
    EXPECT_EQ(builtin::sampleList().split(',').size(), 5);
    // Sample numbers outside 0–4 give no sample.
    EXPECT_FALSE(builtin::sample(5));
    EXPECT_FALSE(builtin::sample(-1));

    // In Italian some titles change and no song text does.
    Tree it(builtin::songStore(), true, builtin::sampleList());
    int translated = 0;
    for (int g = 0; g < 5; ++g) {
        const QList<QAction *> en = itemsOf(t.groups[g]), ital = itemsOf(it.groups[g]);
        ASSERT_EQ(en.size(), ital.size());
        for (int i = 0; i < en.size(); ++i) {
            EXPECT_EQ(builtin::tagOf(ital[i])->song.toStdString(), builtin::tagOf(en[i])->song.toStdString());
            // Counts items whose Italian title differs from the English one; the song texts must
            // match pairwise in every case.
            translated += ital[i]->text() != en[i]->text();
        }
    }
    EXPECT_GE(translated, 8);
}

// The shipped titles in Italian, each whole: a piece in Italian throughout (its key named the Italian
// way) or under the one title it is known by everywhere, never an Italian word before an English key.
TEST(BuiltinContent, ItalianTitlesAreItalianThroughout) {
    Tree it(builtin::songStore(), true, builtin::sampleList());
    ASSERT_NE(it.rings, nullptr);
    QStringList songs, samples;
    for (QMenu *g : it.groups)
        for (QAction *a : itemsOf(g)) songs << a->text();
    for (QAction *a : itemsOf(it.rings)) samples << a->text();
    EXPECT_EQ(songs, (QStringList{
                         "Minuetto in sol maggiore",
                         "Jesu, Joy of Man's Desiring",
                         "Preludio in do maggiore",
                         "Eine kleine Nachtmusik",
                         "Marcia turca",
                         "Sinfonia n. 40",
                         "Variazioni su Ah vous dirai-je, Maman",
                         "Inno alla gioia",
                         "Per Elisa",
                         "Sinfonia n. 5",
                         "Sonata al chiaro di luna",
                         "Marcia funebre",
                         "Notturno op. 9 n. 2",
                         "Preludio in mi minore",
                         "Greensleeves",
                         "Ninna nanna di Brahms",
                         "Canone in re maggiore",
                     }));
    EXPECT_EQ(samples, (QStringList{"Il mattino", "Toccata e fuga in re minore", "The Entertainer",
                                    "La primavera", "Fra Martino"}));
}

// Notes of a song played from the window, on a clock that moves only when playback waits.
struct Device : PlayHost, NoteSink {
    // The clock advances only through waitUntil, so a whole song plays at once with no real
    // waiting; notesOn counts every note started, and cancellation is never requested.
    long long clock = 0;
    int notesOn = 0;
    NoteSink &notes() override { return *this; }
    long long nowMicros() override { return clock; }
    void waitUntil(long long d) override { clock = std::max(clock, d); }
    void resetCancel() override {}
    bool cancelRequested() override { return false; }
    void playEnded() override {}
    void playCancelled(int) override {}
    void setInstrument(Voice, int) override {}
    void noteOn(Voice, int, int) override { ++notesOn; }
    void noteOff(Voice, int) override {}
    void allNotesOff() override {}
};

class BuiltinInWindow : public ::testing::Test {
  protected:
    // Every played note goes to the fake device instead of real audio; Autoplay is turned off so
    // that loading a song does not start it on its own.
    void SetUp() override {
        oldPlay = tidbits::pPlay;
        w = mainWin::instance();
        App::setUpNewWindow(*w);  // Music mode, Grand Piano, an empty song; Autoplay on
        tidbits::pPlay = false;
        w->playChain().setDevice(&device);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    void TearDown() override {
        LoaderWin::closeIfOpen();
        delete w;
        tidbits::pPlay = oldPlay;
    }
    SongDocument &doc() const { return *w->feature<SongDocument>(); }
    int instrumentRow() const { return w->popup("instrumPop")->listIndex(); }
    // Fires Timer4 when Play started it, as its 100 ms would: the song then plays to its end.
    bool fireTimer4() {
        // Mode 1 means Play armed the timer; a false return tells the caller that Play was
        // refused. The mode is set to 0 before raising, so the timer counts as fired once.
        if (w->timer("Timer4")->mode() != 1) return false;
        w->timer("Timer4")->setMode(0);
        w->timer("Timer4")->raise(QStringLiteral("Action"));
        return true;
    }
    // Presses Play and lets the song play through: true when it was checked, parsed and sounded.
    bool plays(const std::string &what) {
        // Passes only if Play started, at least one note sounded, the parse succeeded, no dialog
        // appeared, and the window returned to Idle, meaning the song ran to its end on the fake
        // clock.
        const int before = device.notesOn;
        QTest::mouseClick(w->PlayBtn(), Qt::LeftButton);
        const bool started = fireTimer4();
        EXPECT_TRUE(started) << what << ": refused before playing";
        EXPECT_EQ(w->thePlayer().lastStatus, ParseStatus::Ok) << what << ": " << w->thePlayer().badMember;
        EXPECT_TRUE(dialogs->messages.empty())
            << what << ": " << (dialogs->messages.empty() ? "" : dialogs->messages[0].message.toStdString());
        dialogs->messages.clear();
        return started && device.notesOn > before && w->playState() == PlayState::Idle;
    }
    // What the parsed song sounds like, on the window's start instrument and volume.
    double renderedRms(const std::string &what) {
        // The program is taken from the comma list at the current instrument row; a row past the
        // list's end gives an empty value and so program 0.
        const QStringList programs = QString::fromLatin1(tidbits::kInstrPrograms).split(',');
        const int program = programs.value(instrumentRow()).toInt();
        std::string error;
        const sonaro::Audio audio = sonaro::renderTimeline(
            buildTimeline(w->thePlayer().toneData, w->VolSlider()->value(), program), {}, &error);
        EXPECT_TRUE(error.empty()) << what << ": " << error;
        // An empty render returns 0, so the caller's loudness check fails instead of measuring
        // zero frames.
        if (audio.frames() == 0) return 0;
        return audiocheck::rms(audio.left, 0, audio.frames());
    }

    // The scripted dialogs live for the whole fixture; plays() clears the collected messages after
    // each check.
    sonaro::ScopedScriptedDialogs dialogs;
    Device device;
    mainWin *w = nullptr;
    bool oldPlay = false;
};

TEST_F(BuiltinInWindow, EveryShippedSongLoadsPassesTheChecksPlaysAndSounds) {
    Tree t(builtin::songStore(), false);
    double quietest = 1;
    for (QMenu *g : t.groups) {
        for (QAction *a : itemsOf(g)) {
            const std::string what = a->text().toStdString();
            ASSERT_TRUE(builtin::openBuiltin(*w, *builtin::tagOf(a), a->text())) << what;
            EXPECT_TRUE(w->targetBtn(0)->value()) << what << ": a Music song";
            EXPECT_EQ(w->title(), a->text());
            EXPECT_FALSE(doc().textChanged());
            EXPECT_TRUE(w->PlayBtn()->isEnabled()) << what;
            EXPECT_TRUE(plays(what)) << what;
            const double rms = renderedRms(what);
            EXPECT_GT(rms, 0.005) << what << ": silent";
            quietest = std::min(quietest, rms);
        }
    }
    // The quietest level found is recorded as a test property, so the margin above the 0.005 limit
    // can be seen.
    RecordProperty("quietest_song_rms", std::to_string(quietest));
}

TEST_F(BuiltinInWindow, SamplesOpenAsRingTonesOnTheirInstrumentAndPlayWithAutoplay) {
    // The expected instrument row for each sample; the row is reset to 1 before each one, so a
    // match shows the sample itself set it.
    const int rows[] = {33, 6, 0, 25, 53};
    const QStringList names = builtin::sampleList().split(',');
    for (int i = 0; i < builtin::kSamples; ++i) {
        const std::string what = names[i].toStdString();
        w->popup("instrumPop")->setListIndex(1);
        ASSERT_TRUE(builtin::playSamples(*w, i, names[i])) << what;
        EXPECT_EQ(instrumentRow(), rows[i]) << what;
        EXPECT_TRUE(w->targetBtn(1)->value()) << what << ": ring-tone mode";
        EXPECT_EQ(w->title(), names[i]);
        EXPECT_FALSE(doc().textChanged());
        EXPECT_TRUE(w->PlayBtn()->isEnabled());
        // A sample's song field must hold between 9 and 27 comma-separated notes.
        const int tokens = static_cast<int>(w->EditField1()->text().split(',').size());
        EXPECT_GE(tokens, 9) << what;
        EXPECT_LE(tokens, 27) << what;
        EXPECT_TRUE(plays(what)) << what;
        EXPECT_GT(renderedRms(what), 0.005) << what << ": silent";
    }

    // With Autoplay the sample plays as it opens.
    tidbits::pPlay = true;
    // This time no Play click is made: the timer already being armed shows that loading started
    // playback.
    const int before = device.notesOn;
    ASSERT_TRUE(builtin::playSamples(*w, 3, names[3]));
    EXPECT_EQ(instrumentRow(), 25);
    ASSERT_TRUE(fireTimer4()) << "Autoplay started the sample";
    EXPECT_GT(device.notesOn, before);
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(BuiltinInWindow, RefusedItemsChangeNothing) {
    // A known instrument row and song text are set so that the refusals below can be checked
    // against them.
    w->popup("instrumPop")->setListIndex(4);
    w->EditField1()->setText(QStringLiteral("C,D"));
    // A sample number without a sample, and a record without "$".
    EXPECT_FALSE(builtin::playSamples(*w, 7, QStringLiteral("Seven")));
    const QList<builtin::Record> records = builtin::parseStore(QStringLiteral("No text here$$"));
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(records[0].song.isEmpty());
    EXPECT_FALSE(builtin::openBuiltin(*w, {builtin::Tag::Kind::Song, records[0].song, -1}, records[0].title));
    // Both refusals, the sample number 7 and the empty song text, show kNoTags, once each.
    ASSERT_EQ(dialogs->messages.size(), 2u);
    for (const auto &m : dialogs->messages) EXPECT_EQ(m.message, mainWin::kNoTags());
    EXPECT_EQ(instrumentRow(), 4);
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("C,D"));
}

// A song whose text begins with "j" is a song: only the item's kind makes a sample.
TEST_F(BuiltinInWindow, SongBeginningWithJIsLoadedAsASong) {
    // A song starting with "j" on instrument 25; the expected results show that the title field
    // takes the song's name part ("jig") while the window title takes the record title ("Jig").
    Tree t(QStringLiteral("Jig$jig:d=4,o=5,b=120:v=90,i=25,c,d,e$$"), false);
    QAction *item = itemsOf(t.groups[0]).value(0);
    ASSERT_NE(item, nullptr);
    const auto tag = builtin::tagOf(item);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->kind, builtin::Tag::Kind::Song);
    ASSERT_TRUE(builtin::openBuiltin(*w, *tag, item->text()));
    EXPECT_EQ(w->TitleFld()->text(), QStringLiteral("jig"));
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("C,D,E"));
    EXPECT_EQ(instrumentRow(), 25);
    EXPECT_TRUE(w->targetBtn(0)->value());
    EXPECT_EQ(w->title(), QStringLiteral("Jig"));
}

}  // namespace
