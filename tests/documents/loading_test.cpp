// Loading a song into the main window: the mode a file's name and content choose, the header, start
// values and score, the refusals that leave the window as it was, the shown name, and song files
// read from disk.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/loaderwin.h"
#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "documents/songloader.h"
#include "engine/mplayer.h"
#include "mainwindow/mainwin.h"
#include "shell/app.h"
#include "support/scripteddialogs.h"

namespace {

// What a load may change, to tell a load that changed nothing.
struct WindowState {
    QString score, title, windowTitle, durations, octave, document, fileName;
    bool ringTone = false, changed = false;
    int base = 0, tempo = 0, volume = 0, instrument = 0;
    bool operator==(const WindowState &) const = default;
};

void PrintTo(const WindowState &s, std::ostream *os) {
    *os << "score «" << s.score.toStdString() << "» title «" << s.title.toStdString() << "» window «"
        << s.windowTitle.toStdString() << "» " << (s.ringTone ? "ring tone" : "Music") << " base " << s.base
        << " " << s.durations.toStdString() << " " << s.octave.toStdString() << " tempo " << s.tempo
        << " volume " << s.volume << " instrument " << s.instrument;
}

class Loading : public ::testing::Test {
  protected:
    void SetUp() override {
        w = mainWin::instance();
        App::setUpNewWindow(*w);  // Music mode, volume 100, tempo 80, Grand Piano, an empty song
        oldPlay = tidbits::pPlay;
        tidbits::pPlay = false;
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    void TearDown() override {
        LoaderWin::closeIfOpen();
        delete w;
        tidbits::pPlay = oldPlay;
    }

    SongDocument &doc() const { return *w->feature<SongDocument>(); }
    sonaro::PopupMenu *pop(const char *name) const { return w->popup(name); }

    WindowState state() const {
        WindowState s;
        s.score = w->EditField1()->text();
        s.title = w->TitleFld()->text();
        s.windowTitle = w->title();
        s.durations = w->Label(14)->text() + QLatin1Char('/') + w->Label(21)->text();
        s.octave = w->Label(22)->text() + QLatin1Char('/') + w->Label(23)->text();
        s.document = doc().document;
        s.fileName = doc().theFileName;
        s.ringTone = w->targetBtn(1)->value();
        s.changed = doc().textChanged();
        s.base = pop("BasePop")->listIndex();
        s.tempo = w->tempoSlider()->value();
        s.volume = w->VolSlider()->value();
        s.instrument = pop("instrumPop")->listIndex();
        return s;
    }
    // A window with a song of its own and unsaved changes, in the mode asked for.
    void someSong(bool ringTone) {
        w->targetBtn(ringTone ? 1 : 0)->setValue(true);
        w->EditField1()->setText(QStringLiteral("C,D,E"));
        w->TitleFld()->setText(QStringLiteral("Before"));
        doc().setTextChanged(true);
    }
    // Fires TimerTempo when it has been started, as its 100 ms would.
    void tickTempo() {
        sonaro::ModeTimer *t = w->timer("TimerTempo");
        if (t->mode() != 1) return;
        t->setMode(0);
        t->raise(QStringLiteral("Action"));
    }
    int warnings() {
        int n = 0;
        for (const auto &m : dialogs->messages) n += m.message == mainWin::kWarningTxt();
        return n;
    }

    sonaro::ScopedScriptedDialogs dialogs;
    mainWin *w = nullptr;
    bool oldPlay = false;
};

// ---- the mode table and the Part's examples ----

struct ModeCase {
    const char *fileName;
    const char *text;
    bool startInRingTone;
    bool ringTone;  // the mode after the load
    bool warning;
    const char *score;
    int instrument;  // -1: as before the load (row 4)
    const char *windowTitle;
};
void PrintTo(const ModeCase &c, std::ostream *os) {
    *os << c.fileName << " \"" << c.text << '"' << (c.startInRingTone ? " from ring tones" : "");
}

class LoadingModes : public Loading, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(LoadingModes, NameAndContentChooseTheModeAndTheWarning) {
    const ModeCase &c = GetParam();
    w->targetBtn(c.startInRingTone ? 1 : 0)->setValue(true);
    pop("instrumPop")->setListIndex(4);
    ASSERT_TRUE(doc().setTags(QString::fromUtf8(c.text), QString::fromUtf8(c.fileName)));
    EXPECT_EQ(w->targetBtn(1)->value(), c.ringTone);
    EXPECT_EQ(w->targetBtn(0)->value(), !c.ringTone);
    EXPECT_EQ(warnings(), c.warning ? 1 : 0);
    EXPECT_EQ(w->EditField1()->text(), QString::fromUtf8(c.score));
    EXPECT_EQ(pop("instrumPop")->listIndex(), c.instrument < 0 ? 4 : c.instrument);
    EXPECT_EQ(w->title(), QString::fromUtf8(c.windowTitle));
    EXPECT_EQ(w->ResultFld()->text(), QString());
    EXPECT_FALSE(LoaderWin::isOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Examples, LoadingModes,
    ::testing::Values(
        // The ring-tone prefix: ring-tone mode, no warning, whatever the window had.
        ModeCase{"cell_Song.qo4c", "Song:d=4,o=6,b=125:8c,d", false, true, false, "8C,D", -1, "Song"},
        // Start values: a Music song.
        ModeCase{"Song.qo4c", "Song:d=4,o=5,b=120:v=100,i=33,c*e,t+10tg", true, false, false, "C*E,t+10tG",
                 33, "Song"},
        // No start values, no prefix, no chord, no tempo tag: an older ring tone.
        ModeCase{"Song.qo4c", "Song:d=4,o=5,b=120:c,d,e", false, true, true, "C,D,E", -1, "Song"},
        // A tempo tag and no start values: the mode stays, either way, and nothing is said.
        ModeCase{"Song.qo4c", "Song:d=4,o=5,b=120:c,t+10td", false, false, false, "C,t+10tD", -1, "Song"},
        ModeCase{"Song.qo4c", "Song:d=4,o=5,b=120:c,t+10td", true, true, false, "C,t+10tD", -1, "Song"},
        // Another prefix: an older Music song; a number there is its instrument row.
        ModeCase{"7_Song.qo4c", "Song:d=4,o=5,b=120:c,d,e", true, false, true, "C,D,E", 7, "Song"},
        ModeCase{"my_song.qo4c", "Song:d=4,o=5,b=120:c,d,e", true, false, true, "C,D,E", -1, "song"},
        // A prefix warns even when a start volume follows.
        ModeCase{"12_Minuet.qo4c", "Minuet:d=4,o=5,b=120:v=90,c", true, false, true, "C", 12, "Minuet"},
        // Start values alone, and a volume that comes after the instrument, which stays a note.
        ModeCase{"Song.qo4c", "Song:d=4,o=5,b=120:v=90,i=20", true, false, false, "", 20, "Song"},
        ModeCase{"Song.qo4c", "Song:d=4,o=5,b=120:i=3,v=90,c", false, false, false, "v=90,C", 3, "Song"},
        // An older field is dropped.
        ModeCase{"Song.qo4c", "Song:d=4,o=5,b=120:v=90,i=2,k=x,c", true, false, false, "C", 2, "Song"}));

TEST_F(Loading, MusicSongTakesTitleHeaderAndStartValues) {
    someSong(true);
    ASSERT_TRUE(doc().setTags(QStringLiteral("Tune:d=4,o=5,b=120:v=100,i=33,c,8d,e6*g"),
                              QStringLiteral("Tune.qo4c")));
    EXPECT_EQ(w->TitleFld()->text(), "Tune");
    EXPECT_EQ(w->Label(21)->text(), "d=4");
    EXPECT_EQ(w->Label(23)->text(), "o=5");
    EXPECT_EQ(w->Label(22)->text(), "o=5");
    EXPECT_EQ(doc().tempBaseOctave, 5);
    tickTempo();
    EXPECT_EQ(w->tempoSlider()->value(), 120);
    EXPECT_EQ(w->Label(1)->text(), "120");
    EXPECT_EQ(w->thePlayer().tempo, 120);
    EXPECT_EQ(w->VolSlider()->value(), 100);
    EXPECT_EQ(w->thePlayer().velocity, 100);
    EXPECT_EQ(pop("instrumPop")->listIndex(), 33);
    EXPECT_EQ(w->EditField1()->text(), "C,8D,E6*G");
    // The caller decides about the modified mark and the document.
    EXPECT_TRUE(doc().textChanged());
    EXPECT_EQ(doc().document, QString());
}

TEST_F(Loading, HeaderIsReadByPosition) {
    ASSERT_TRUE(doc().setTags(QStringLiteral("Song:d=4,b=100,o=5:c"), QStringLiteral("Song.qo4c")));
    EXPECT_EQ(w->Label(22)->text(), "o=100");
    EXPECT_EQ(w->Label(23)->text(), "o=100");
    EXPECT_EQ(doc().tempBaseOctave, 100);
    // The tempo 5 is held at the slider's lowest.
    EXPECT_EQ(w->tempoSlider()->value(), 30);
}

// A field without "=" changes nothing (the octave is then 5); an empty number reads as 0, which
// is no base duration, the octave 0 and the slowest tempo.
TEST_F(Loading, HeaderFieldsWithoutNumbers) {
    w->targetBtn(1)->setValue(true);
    pop("BasePop")->setListIndex(1);
    w->tempoSlider()->setValue(140);
    tickTempo();
    ASSERT_TRUE(doc().setTags(QStringLiteral("Song:d=8,x,y,o=1,b=90:c"), QStringLiteral("cell_Song.qo4c")));
    tickTempo();
    EXPECT_EQ(pop("BasePop")->listIndex(), 1);
    EXPECT_EQ(w->Label(23)->text(), "o=5");
    EXPECT_EQ(w->tempoSlider()->value(), 140);
    ASSERT_TRUE(doc().setTags(QStringLiteral("Song:d=,o=x,b=:c"), QStringLiteral("cell_Song.qo4c")));
    tickTempo();
    EXPECT_EQ(pop("BasePop")->listIndex(), 1);
    EXPECT_EQ(w->Label(21)->text(), "d=8");
    EXPECT_EQ(w->Label(23)->text(), "o=0");
    EXPECT_EQ(w->tempoSlider()->value(), 30);
}

// ---- refusals ----

struct RefusedCase {
    const char *why;
    const char *text;
};

void PrintTo(const RefusedCase &c, std::ostream *os) {
    *os << c.why;
}

class LoadingRefusals : public Loading, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(LoadingRefusals, LeaveTheWindowUntouched) {
    for (const bool ringTone : {false, true}) {
        dialogs->messages.clear();
        someSong(ringTone);
        doc().document = QStringLiteral("/songs/Before.qo4c");
        doc().theFileName = QStringLiteral("Before");
        w->setTitle(QStringLiteral("Before"));
        const WindowState before = state();
        EXPECT_FALSE(doc().setTags(QString::fromUtf8(GetParam().text), QStringLiteral("cell_New.qo4c")));
        EXPECT_EQ(state(), before) << GetParam().why;
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].message, mainWin::kNoTags());
        EXPECT_EQ(dialogs->messages[0].icon, 1);
        EXPECT_FALSE(LoaderWin::isOpen());
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, LoadingRefusals,
                         ::testing::Values(RefusedCase{"no :d=", "Song:b=100,o=5,d=4:c"},
                                           RefusedCase{"no ,o=", "Song:d=4,b=100:c"},
                                           RefusedCase{"no ,b=", "Song:d=4,o=5:c"},
                                           RefusedCase{"a title with a colon", "My:Song:d=4,o=5,b=120:c"},
                                           RefusedCase{"a colon in the notes", "Song:d=4,o=5,b=120:c:d"},
                                           RefusedCase{"one colon", "Song:d=4,o=5,b=120"},
                                           RefusedCase{"no colon", "Song d=4,o=5,b=120 c"},
                                           RefusedCase{"nothing", ""}));

// ---- mended faults ----

// The mode is set before the header: a ring tone's quaver survives a window in Music mode, and a
// Music song's tempo is not snapped in a window in ring-tone mode.
TEST_F(Loading, ModeIsChosenBeforeTheHeader) {
    ASSERT_TRUE(w->targetBtn(0)->value());
    ASSERT_TRUE(doc().setTags(QStringLiteral("Tune:d=8,o=5,b=125:c,d"), QStringLiteral("cell_Tune.qo4c")));
    EXPECT_TRUE(w->targetBtn(1)->value());
    EXPECT_EQ(pop("BasePop")->listIndex(), 1);
    EXPECT_EQ(w->Label(14)->text(), "d=8");
    EXPECT_EQ(w->Label(21)->text(), "d=8");

    ASSERT_TRUE(doc().setTags(QStringLiteral("Song:d=4,o=5,b=120:v=100,i=3,c"), QStringLiteral("Song.qo4c")));
    tickTempo();
    EXPECT_TRUE(w->targetBtn(0)->value());
    EXPECT_EQ(w->tempoSlider()->value(), 120);
    EXPECT_EQ(pop("BasePop")->listIndex(), 0);
    EXPECT_EQ(w->Label(21)->text(), "d=4");
}

// A ring tone whose base the pop-up does not offer keeps it in its labels; the next song's base
// replaces it even when the pop-up's row does not change.
TEST_F(Loading, RingToneKeepsAnyBaseInItsLabels) {
    for (const int d : {1, 2, 16, 32}) {
        const QString header = QStringLiteral("d=") + QString::number(d);
        ASSERT_TRUE(doc().setTags(QStringLiteral("Tune:") + header + QStringLiteral(",o=5,b=125:c,d"),
                                  QStringLiteral("cell_Tune.qo4c")));
        EXPECT_EQ(w->Label(14)->text(), header);
        EXPECT_EQ(w->Label(21)->text(), header);
    }
    ASSERT_TRUE(doc().setTags(QStringLiteral("Tune:d=4,o=5,b=125:c,d"), QStringLiteral("cell_Tune.qo4c")));
    EXPECT_EQ(w->Label(21)->text(), "d=4");
    // In Music mode every song is written on the crotchet.
    ASSERT_TRUE(doc().setTags(QStringLiteral("Tune:d=16,o=5,b=125:c,d"), QStringLiteral("cell_Tune.qo4c")));
    ASSERT_TRUE(doc().setTags(QStringLiteral("Song:d=16,o=5,b=120:v=90,c"), QStringLiteral("Song.qo4c")));
    EXPECT_EQ(w->Label(14)->text(), "d=4");
    EXPECT_EQ(w->Label(21)->text(), "d=4");
}

// Instrument rows that do not exist are ignored; values go to their controls within range.
TEST_F(Loading, RowsThatDoNotExistAreIgnoredAndValuesHeldInRange) {
    sonaro::PopupMenu *instruments = pop("instrumPop");
    const int rows = instruments->listCount();
    ASSERT_GT(rows, 56);
    struct Case {
        QString text, fileName;
    };
    const QString plain = QStringLiteral("Song:d=4,o=5,b=120:c,d");
    const std::vector<Case> ignored = {
        {QStringLiteral("Song:d=4,o=5,b=120:v=90,i=") + QString::number(rows) + QStringLiteral(",c"),
         QStringLiteral("Song.qo4c")},
        {QStringLiteral("Song:d=4,o=5,b=120:v=90,i=999999,c"), QStringLiteral("Song.qo4c")},
        {QStringLiteral("Song:d=4,o=5,b=120:v=90,i=-1,c"), QStringLiteral("Song.qo4c")},
        {QStringLiteral("Song:d=4,o=5,b=120:v=90,i=55,c"), QStringLiteral("Song.qo4c")},  // the separator
        {plain, QString::number(rows) + QStringLiteral("_Song.qo4c")},
        {plain, QStringLiteral("55_Song.qo4c")},
        {plain, QStringLiteral("0_Song.qo4c")},
    };
    for (const Case &c : ignored) {
        instruments->setListIndex(4);
        ASSERT_TRUE(doc().setTags(c.text, c.fileName)) << c.text.toStdString();
        EXPECT_EQ(instruments->listIndex(), 4) << c.text.toStdString() << " " << c.fileName.toStdString();
    }
    // The last drum kit is a row.
    ASSERT_TRUE(doc().setTags(
        QStringLiteral("Song:d=4,o=5,b=120:v=90,i=") + QString::number(rows - 1) + QStringLiteral(",c"),
        QStringLiteral("Song.qo4c")));
    EXPECT_EQ(instruments->listIndex(), rows - 1);

    struct Range {
        const char *text;
        int volume, tempo;
    };
    for (const Range &c :
         {Range{"Song:d=4,o=5,b=500:v=300,c", 127, 190}, Range{"Song:d=4,o=5,b=0:v=0,c", 10, 30},
          Range{"Song:d=4,o=5,b=-40:v=-5,c", 10, 30}}) {
        ASSERT_TRUE(doc().setTags(QString::fromUtf8(c.text), QStringLiteral("Song.qo4c")));
        EXPECT_EQ(w->VolSlider()->value(), c.volume) << c.text;
        EXPECT_EQ(w->thePlayer().velocity, c.volume) << c.text;
        EXPECT_EQ(w->tempoSlider()->value(), c.tempo) << c.text;
    }
}

// ---- the loading notice and Autoplay ----

TEST_F(Loading, NoticeStaysForThePlaybackWithAutoplayOn) {
    tidbits::pPlay = true;
    ASSERT_TRUE(doc().setTags(QStringLiteral("Song:d=4,o=5,b=120:v=90,c"), QStringLiteral("Song.qo4c")));
    EXPECT_TRUE(LoaderWin::isOpen());
    tidbits::pPlay = false;
    ASSERT_TRUE(doc().setTags(QStringLiteral("Song:d=4,o=5,b=120:v=90,c"), QStringLiteral("Song.qo4c")));
    EXPECT_FALSE(LoaderWin::isOpen());
}

TEST_F(Loading, NoticeClosesBeforeAWarning) {
    tidbits::pPlay = true;
    bool openAtWarning = true;
    // The scripted sheet is asked synchronously: look at the notice when the warning comes.
    struct Watch : sonaro::ScriptedDialogs {
        bool *open;
        sonaro::Answer message(QWidget *p, const sonaro::MessageSpec &s) override {
            *open = LoaderWin::isOpen();
            return ScriptedDialogs::message(p, s);
        }
    };
    auto watch = std::make_unique<Watch>();
    watch->open = &openAtWarning;
    auto previous = sonaro::installDialogs(std::move(watch));
    EXPECT_TRUE(doc().setTags(QStringLiteral("Song:d=4,o=5,b=120:c"), QStringLiteral("Song.qo4c")));
    sonaro::installDialogs(std::move(previous));
    EXPECT_FALSE(openAtWarning);
}

// ---- names ----

TEST(ShownName, OfFileNames) {
    const std::pair<const char *, const char *> cases[] = {
        {"cell_Tune.qo4c", "Tune"},
        {"12_Minuet.qo4c", "Minuet"},
        {"Rock && Roll", "Rock & Roll"},
        {"cell_My_Song.txt", "My"},
        {"Tune.qo4c", "Tune"},
        {"Tune.backup.qo4c", "Tune.backup"},
        {"x.txt.qo4c", "x"},
        {"cell_", ""},
        {"  Spaced .qo4c", "Spaced"},
        {"cell_ Night .txt", "Night"},
        {"Tune.QO4C", "Tune"},
    };
    for (const auto &[name, shown] : cases)
        EXPECT_EQ(SongDocument::setName(QString::fromUtf8(name)), QString::fromUtf8(shown)) << name;
}

TEST(ShownName, WarningTextIsTheSameForRingTonesAndSongs) {
    EXPECT_EQ(SongDocument::theWarningText(true), mainWin::kWarningTxt());
    EXPECT_EQ(SongDocument::theWarningText(false), mainWin::kWarningTxt());
}

// A title made from a file name never holds a colon, so its song text is one that opens again.
TEST(ShownName, TitleFromANameHoldsNoColon) {
    const std::pair<const char *, const char *> cases[] = {
        {"My Song.qo4c", "MySong"}, {"Summer Night Waltz.qo4c", "SummerNigh"},
        {"A: B.qo4c", "AB"},        {"cell_Re:mix.txt", "Remix"},
        {"Op.27.qo4c", "Op27"},
    };
    for (const auto &[name, title] : cases) {
        const QString t = songtext::titleFromName(QString::fromUtf8(name));
        EXPECT_EQ(t, QString::fromUtf8(title)) << name;
        EXPECT_TRUE(songtext::accepted(t + QStringLiteral(":d=4,o=5,b=120:c"))) << name;
    }
}

// ---- files ----

class LoadingFiles : public Loading {
  protected:
    QString put(const QString &name, const QByteArray &bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

// The document bytes of a Music song and of a ring tone, opened as File > Open opens them.
TEST_F(LoadingFiles, MusicSongAndRingToneOpenFromTheirBytes) {
    someSong(true);
    const QString song = put(QStringLiteral("Tune.qo4c"), "Tune:d=4,o=5,b=120:v=100,i=33,c,8d,e6*g");
    ASSERT_TRUE(doc().openFile(song));
    EXPECT_FALSE(w->targetBtn(1)->value());
    EXPECT_EQ(w->EditField1()->text(), "C,8D,E6*G");
    EXPECT_EQ(w->VolSlider()->value(), 100);
    EXPECT_EQ(pop("instrumPop")->listIndex(), 33);
    EXPECT_EQ(w->tempoSlider()->value(), 120);
    EXPECT_EQ(w->title(), "Tune");
    EXPECT_EQ(doc().theFileName, "Tune");
    EXPECT_EQ(doc().document, QFileInfo(song).absoluteFilePath());
    EXPECT_FALSE(doc().textChanged());
    EXPECT_FALSE(w->isWindowModified());
    EXPECT_TRUE(dialogs->messages.empty());

    const QString ring = put(QStringLiteral("cell_Tune.qo4c"), "Tune:d=4,o=5,b=125:c,8d,e6");
    ASSERT_TRUE(doc().openFile(ring));
    tickTempo();
    EXPECT_TRUE(w->targetBtn(1)->value());
    EXPECT_EQ(w->EditField1()->text(), "C,8D,E6");
    EXPECT_EQ(w->tempoSlider()->value(), 125);
    EXPECT_EQ(w->Label(21)->text(), "d=4");
    EXPECT_EQ(doc().document, QFileInfo(ring).absoluteFilePath());
    EXPECT_TRUE(dialogs->messages.empty());
}

// A byte-order mark and a line end that an editor added do not reach the score.
TEST_F(LoadingFiles, MarkAndLineEndFromAnEditorAreDropped) {
    const QString path = put(QStringLiteral("cell_Edited.txt"), "\xEF\xBB\xBFTune:d=4,o=5,b=125:c,d\r\n");
    ASSERT_TRUE(doc().openFile(path));
    EXPECT_EQ(w->TitleFld()->text(), "Tune");
    EXPECT_EQ(w->EditField1()->text(), "C,D");
    EXPECT_EQ(w->title(), "Edited");
}

TEST_F(LoadingFiles, WhatIsNoSongIsRefusedAndTheWindowKeptAsItWas) {
    QByteArray large("Big:d=4,o=5,b=120:");
    while (large.size() <= songtext::kMaxSongBytes) large += "c,d,e,f,g,a,b,";
    QDir(dir.path()).mkdir(QStringLiteral("Folder.qo4c"));
    const QString folder = dir.filePath(QStringLiteral("Folder.qo4c"));
    const QString tooLarge = put(QStringLiteral("Big.qo4c"), large);
    const QString notUtf8 = put(QStringLiteral("Latin.qo4c"), "Caf\xE9:d=4,o=5,b=120:c");
    const QString missing = dir.filePath(QStringLiteral("Gone.qo4c"));
    const QString noTags = put(QStringLiteral("Notes.qo4c"), "just some words");
    for (const QString &path : {folder, tooLarge, notUtf8, missing, noTags}) {
        someSong(false);
        doc().document = QStringLiteral("/songs/Before.qo4c");
        doc().theFileName = QStringLiteral("Before");
        w->setTitle(QStringLiteral("Before"));
        w->debugBox()->setValue(true);
        dialogs->messages.clear();
        const WindowState before = state();
        EXPECT_FALSE(doc().openFile(path)) << path.toStdString();
        EXPECT_EQ(state(), before) << path.toStdString();
        EXPECT_TRUE(w->debugBox()->value());
        ASSERT_EQ(dialogs->messages.size(), 1u) << path.toStdString();
        EXPECT_EQ(dialogs->messages[0].icon, 1);
        // The message names the file, or says what a song needs.
        const QString said = dialogs->messages[0].message;
        EXPECT_TRUE(said.contains(QFileInfo(path).fileName()) || said == mainWin::kNoTags())
            << said.toStdString();
        EXPECT_FALSE(LoaderWin::isOpen());
    }
}

TEST_F(LoadingFiles, FileOpenMenuLoadsTheChosenFile) {
    const QString path = put(QStringLiteral("cell_Ring.qo4c"), "Ring:d=8,o=6,b=140:c,d");
    dialogs->files.push_back(path);
    EXPECT_TRUE(w->runMenuHandler(QStringLiteral("_fileOpen_Action"), -1));
    EXPECT_EQ(dialogs->fileRequests.size(), 1u);
    EXPECT_EQ(doc().document, QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(w->title(), "Ring");
    EXPECT_EQ(w->Label(23)->text(), "o=6");
    EXPECT_EQ(w->Label(21)->text(), "d=8");
    // Cancelling the dialog loads nothing.
    w->EditField1()->setText(QStringLiteral("C"));
    EXPECT_TRUE(w->runMenuHandler(QStringLiteral("_fileOpen_Action"), -1));
    EXPECT_EQ(w->EditField1()->text(), "C");
}

}  // namespace
