// Saving songs: the names a save gives and suggests, the bytes it writes, and that a refused,
// cancelled or failed save leaves the file on disk whole and the song still marked unsaved.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "app/tidbits.h"
#include "documents/savewin.h"
#include "documents/songdocument.h"
#include "documents/songloader.h"
#include "documents/songsaver.h"
#include "mainwindow/mainwin.h"
#include "shell/app.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"

namespace {

using sonaro::writeFile;

// ---- a child that saves over one file again and again until it is killed ----

const char *const kSaveForever = "SONARO_SAVE_FOREVER";

// Two complete songs, each big enough that a kill often lands inside its write.
QByteArray bigSong(char which) {
    // Song A holds 1,000,000 "c," (2,000,000 bytes of notes) and song B 1,000,000 "8d#,"
    // (4,000,000 bytes), so a file mixing the two compares equal to neither.
    QByteArray notes;
    for (int i = 0; i < 1000000; ++i) notes += which == 'A' ? "c," : "8d#,";
    return QByteArray("Song") + which + ":d=4,o=5,b=120:" + notes + "g";
}

// Run as the child (the test program started again with kSaveForever set), before any test.
[[maybe_unused]] const bool childRun = [] {
    // In a normal test run the variable is unset and nothing happens; in the child this
    // initializer runs before main and never returns, so no test runs there.
    const QByteArray path = qgetenv(kSaveForever);
    if (path.isEmpty()) return false;
    const QByteArray songs[2] = {bigSong('A'), bigSong('B')};
    // i starts at 1, so the first write is songs[1] (B), then A, B, and so on until the parent
    // kills the process.
    for (unsigned i = 1;; ++i) {
        SongSaver::writeSong(QString::fromLocal8Bit(path), songs[i % 2], nullptr);
        // The parent waits for the first line before it chooses when to kill.
        if (i == 1) {
            // Printed only after the first write has finished, so the file already holds a whole
            // song before any kill can land.
            std::fputs("saving\n", stdout);
            std::fflush(stdout);
        }
    }
}();

// ---- helpers ----

QByteArray readAll(const QString &path) {
    QFile f(path);
    // A missing file reads as a marker that equals no song, so comparisons fail visibly instead of
    // against empty content.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

// The dialogs answered by script, remembering the names the save dialog suggested.
class RecordingDialogs : public sonaro::ScriptedDialogs {
  public:
    // In call order; tests compare its size to count how many times the save dialog was opened.
    std::vector<QString> suggested;
    QString saveFile(QWidget *parent, const QString &title, const QString &suggestion, const QString &filter,
                     const QString &suffix) override {
        suggested.push_back(suggestion);
        // The answer itself comes from the base script, that is, from the scripted `files`.
        return ScriptedDialogs::saveFile(parent, title, suggestion, filter, suffix);
    }
};

// Takes away, for the calling thread, root's right to write where the file modes say no; a plain
// user has no such right to begin with.
class ScopedFileModesApply {
  public:
    ScopedFileModesApply() {
        // If the capabilities cannot be read, nothing is lowered and changed_ stays false, so the
        // destructor restores nothing.
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2];
        std::memcpy(lowered, saved_, sizeof lowered);
        // Each capability is bit cap % 32 of word cap / 32. Only the effective set is lowered; the
        // permitted set keeps them, which lets the destructor raise them again.
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lowered[cap / 32].effective &= ~(1u << (cap % 32));
        // With pid 0 in the header, capset acts on the calling thread only.
        changed_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~ScopedFileModesApply() {
        if (changed_) syscall(SYS_capset, &header_, saved_);
    }

  private:
    // Version 3 of the interface uses two data words, hence the two-element arrays.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool changed_ = false;
};

// Files may grow to `bytes` at most while it lives, as on a disk that is full.
class ScopedFileSizeLimit {
  public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        // The current limits are kept to be restored whole in the destructor.
        getrlimit(RLIMIT_FSIZE, &saved_);
        // A write past the limit raises SIGXFSZ, which ends the process by default; while ignored,
        // the write fails with EFBIG instead, as on a full disk.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = saved_;
        // Only the soft limit is lowered, so restoring it later needs no privilege.
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~ScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

// A main window with a new song, the user's configuration in a folder of its own, and the dialogs
// answered by script.
class Saving : public ::testing::Test {
  protected:
    void SetUp() override {
        // The configuration goes to a temporary folder, so preference and Archive lookups never
        // see the user's own files.
        ASSERT_TRUE(config_.isValid() && dir_.isValid());
        oldConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
        // dialogs_ keeps a raw pointer while installDialogs owns the object; previous_ is put back
        // in TearDown.
        previous_ = sonaro::installDialogs(std::unique_ptr<sonaro::Dialogs>(dialogs_ = new RecordingDialogs));
        oldPrompt_ = tidbits::pPrompt;
        // With pPrompt false, startFolder gives the Desktop, as
        // StartFolderFollowsThePreferenceTheArchiveAndTheDocument shows.
        tidbits::pPrompt = false;
        w_ = mainWin::instance();
        App::setUpNewWindow(*w_);
        oldPlay_ = tidbits::pPlay;
        tidbits::pPlay = false;  // an opened song is not played
        doc_ = w_->feature<SongDocument>();
        ASSERT_NE(doc_, nullptr);
    }
    void TearDown() override {
        delete w_;
        tidbits::pPrompt = oldPrompt_;
        tidbits::pPlay = oldPlay_;
        sonaro::installDialogs(std::move(previous_));
        // Unset when it was unset before, so the test leaves the environment as it found it.
        if (oldConfig_.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig_);
    }

    QString path(const QString &name) const { return dir_.filePath(name); }

    // A Music song as the user would have it: title, tempo, volume, instrument, score, unsaved.
    void musicSong(const QString &title, const QString &score, int tempo = 120, int volume = 100,
                   int instrument = 33) {
        // targetBtn(0) is Music mode, targetBtn(1) ring-tone mode.
        w_->targetBtn(0)->setValue(true);
        w_->TitleFld()->setText(title);
        w_->tempoSlider()->setValue(tempo);
        w_->VolSlider()->setValue(volume);
        w_->popup("instrumPop")->setListIndex(instrument);
        w_->EditField1()->setText(score);
        // Marked unsaved explicitly, so a save has work to do and tests can check that a
        // successful one clears the mark.
        doc_->setTextChanged(true);
    }
    void ringTone(const QString &title, const QString &score, int tempo = 125) {
        // The score is emptied before the switch to ring-tone mode and written after it, so the
        // switch happens with no score in the field.
        w_->EditField1()->setText(QString());
        w_->targetBtn(1)->setValue(true);
        w_->TitleFld()->setText(title);
        // Already one of the ring-tone tempos, so the snap that follows a change later moves nothing.
        w_->tempoSlider()->setValue(mainWin::setTempo(tempo));
        w_->EditField1()->setText(score);
        doc_->setTextChanged(true);
    }
    // Presses a button of the save-format sheet as soon as it is open.
    void answerSheet(bool plainText, bool ok) {
        // Must be called before save(): the zero-time timer fires inside the sheet's modal loop
        // that the save opens.
        QTimer::singleShot(0, [plainText, ok] {
            saveWin *s = saveWin::current();
            ASSERT_NE(s, nullptr);
            // Index 0 is the plain-text choice, index 1 the program's own format.
            s->saverBtn(plainText ? 0 : 1)->setValue(true);
            (ok ? s->PushButton1() : s->PushButton2())->click();
        });
    }
    bool save(bool saveAs) { return SongSaver(*w_).saveFile(saveAs); }
    // Hidden files are listed as well, so a leftover hidden file left by a write also shows up.
    QStringList filesHere() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir config_, dir_;
    QByteArray oldConfig_;
    bool oldPrompt_ = false, oldPlay_ = false;
    RecordingDialogs *dialogs_ = nullptr;
    std::unique_ptr<sonaro::Dialogs> previous_;
    mainWin *w_ = nullptr;
    SongDocument *doc_ = nullptr;
};

// ---- names ----

TEST(SaveNames, SetFileNameGivesTheModesPrefix) {
    struct Case {
        const char *name;
        bool ring;
        const char *want;
    };
    // Ring tones get "cell_" put in front, or in place of the text up to the first underscore
    // ("x_song" becomes "cell_song"); Music drops the text up to the first underscore ("a_b_c"
    // becomes "b_c") unless that would leave an empty name.
    const Case cases[] = {
        {"song.qo4c", true, "cell_song.qo4c"},
        {"cell_song.qo4c", true, "cell_song.qo4c"},
        {"x_song.txt", true, "cell_song.txt"},
        {"cell_song.qo4c", false, "song.qo4c"},
        {"a_b_c.qo4c", false, "b_c.qo4c"},
        {"song.qo4c", false, "song.qo4c"},
        {"/d/x_y/song.qo4c", true, "/d/x_y/cell_song.qo4c"},  // only the file's own name changes
        {"x_", false, "x_"},                                  // no empty name
    };
    for (const Case &c : cases)
        EXPECT_EQ(SongSaver::setFileName(QString::fromUtf8(c.name), c.ring), QString::fromUtf8(c.want))
            << c.name << (c.ring ? " ring tone" : " Music");
}

TEST(SaveNames, SuggestedName) {
    struct Case {
        const char *shown;
        bool plainText;
        const char *want;
    };
    // An empty title falls back to Untitled with the format's extension; "&&" comes out as "&" and
    // a colon is dropped.
    const Case cases[] = {
        {"", false, "Untitled.qo4c"},
        {"", true, "Untitled.txt"},
        {"Op.27", false, "Op.qo4c"},
        {"song.backup", false, "song.backup.qo4c"},
        {"Rock && Roll", false, "Rock & Roll.qo4c"},
        {"A: B", false, "A B.qo4c"},
        {"a         b", false, "a  b.qo4c"},  // nine blanks: three passes leave two
        {"Tune", true, "Tune.txt"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SongSaver::suggestedName(QString::fromUtf8(c.shown), c.plainText),
                  QString::fromUtf8(c.want))
            << c.shown;
}

// Traced: pPrompt false gives the Desktop; pPrompt true with nothing else gives empty; with a
// document whose folder is missing, the Desktop; once the folder exists, that folder; once the
// Archive folder exists under the configuration, the Archive, ahead of the document's folder.
TEST_F(Saving, StartFolderFollowsThePreferenceTheArchiveAndTheDocument) {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    SongSaver s(*w_);
    tidbits::pPrompt = false;
    EXPECT_EQ(s.startFolder(), desktop);
    tidbits::pPrompt = true;
    EXPECT_EQ(s.startFolder(), QString());  // no Archive, no document: the dialog's own choice
    doc_->document = path("old/Song.qo4c");
    EXPECT_EQ(s.startFolder(), desktop);  // its folder is gone
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("old")));
    EXPECT_EQ(s.startFolder(), path("old"));
    ASSERT_TRUE(QDir().mkpath(config_.filePath(QStringLiteral("Sonaro Prefs/Sonaro Archive"))));
    EXPECT_EQ(s.startFolder(), config_.filePath(QStringLiteral("Sonaro Prefs/Sonaro Archive")));
    tidbits::pPrompt = false;
    EXPECT_EQ(s.startFolder(), desktop);
}

// ---- writing ----

TEST_F(Saving, MusicSongWritesItsDocumentAndTakesTheName) {
    musicSong(QStringLiteral("Tune"), QStringLiteral("C,8D,E6*G"));
    // The scripted save dialog answers with this path.
    dialogs_->files.push_back(path(QStringLiteral("Tune.qo4c")));
    ASSERT_TRUE(save(false));
    // Written after a header of title, d, o and b, then v and i, then the score in lower case:
    // "C,8D,E6*G" becomes "c,8d,e6*g".
    EXPECT_EQ(readAll(path(QStringLiteral("Tune.qo4c"))),
              QByteArray("Tune:d=4,o=5,b=120:v=100,i=33,c,8d,e6*g"));
    // Suggested in the Desktop because pPrompt is false in these tests.
    EXPECT_EQ(dialogs_->suggested,
              std::vector<QString>{QDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation))
                                       .filePath(QStringLiteral("Untitled.qo4c"))});
    EXPECT_EQ(w_->title(), QStringLiteral("Tune"));
    EXPECT_EQ(doc_->theFileName, QStringLiteral("Tune"));
    EXPECT_EQ(doc_->document, path(QStringLiteral("Tune.qo4c")));
    EXPECT_FALSE(doc_->textChanged());
    EXPECT_FALSE(w_->isWindowModified());

    // A second Save writes to the document without asking.
    w_->EditField1()->setText(QStringLiteral("C,D"));
    doc_->setTextChanged(true);
    ASSERT_TRUE(save(false));
    // Still one suggestion: the second Save opened no dialog.
    EXPECT_EQ(dialogs_->suggested.size(), 1u);
    EXPECT_EQ(readAll(path(QStringLiteral("Tune.qo4c"))), QByteArray("Tune:d=4,o=5,b=120:v=100,i=33,c,d"));
}

TEST_F(Saving, EmptyTitleIsMadeFromTheFileName) {
    // The title is made from the file name without blanks or colons and cut to ten characters:
    // "Summer Night Waltz" becomes "SummerNigh".
    const std::pair<const char *, const char *> cases[] = {
        {"My Song.qo4c", "MySong"}, {"Summer Night Waltz.qo4c", "SummerNigh"}, {"Re:mix.qo4c", "Remix"}};
    for (const auto &[file, title] : cases) {
        musicSong(QString(), QStringLiteral("C,D"));
        dialogs_->files.push_back(path(QString::fromUtf8(file)));
        ASSERT_TRUE(save(true)) << file;
        EXPECT_EQ(w_->TitleFld()->text(), QString::fromUtf8(title));
        EXPECT_TRUE(
            readAll(path(QString::fromUtf8(file))).startsWith(QByteArray(title) + ":d=4,o=5,b=120:v=100"))
            << file;
        EXPECT_FALSE(doc_->textChanged()) << "putting the title in marks nothing unsaved";
        // The file opens again, so the made title is one the loader accepts.
        EXPECT_TRUE(doc_->openFile(path(QString::fromUtf8(file)))) << file << " opens again";
    }
}

TEST_F(Saving, RingToneAsksTheFormatAndGetsTheRingTonePrefix) {
    ringTone(QStringLiteral("Tune"), QStringLiteral("C,8D,E6"));
    answerSheet(true, true);
    dialogs_->files.push_back(path(QStringLiteral("Tune.txt")));
    ASSERT_TRUE(save(true));
    ASSERT_EQ(dialogs_->suggested.size(), 1u);
    // Suggested as .txt because the sheet was answered with plain text.
    EXPECT_TRUE(dialogs_->suggested[0].endsWith(QStringLiteral("/Untitled.txt")));
    // The ring-tone text has no v or i fields, and it goes to "cell_Tune.txt" rather than the name
    // the dialog returned.
    EXPECT_EQ(readAll(path(QStringLiteral("cell_Tune.txt"))), QByteArray("Tune:d=4,o=5,b=125:c,8d,e6"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Tune.txt"))));
    EXPECT_EQ(doc_->document, path(QStringLiteral("cell_Tune.txt")));
    EXPECT_EQ(w_->title(), QStringLiteral("Tune"));

    // Saved again in the same mode, the name stays; the sheet comes first every time.
    doc_->setTextChanged(true);
    // The second save chooses the program's format; the file keeps its name "cell_Tune.txt", and
    // saveAsText follows the new choice.
    answerSheet(false, true);
    ASSERT_TRUE(save(false));
    EXPECT_EQ(filesHere(), QStringList{QStringLiteral("cell_Tune.txt")});
    EXPECT_FALSE(doc_->saveAsText);
}

TEST_F(Saving, RingToneRefusedOrCancelledWritesNothing) {
    // An existing ring tone is the document, so a refused save could only have overwritten it.
    writeFile(path(QStringLiteral("cell_Tune.qo4c")), "Tune:d=4,o=5,b=125:c");
    doc_->document = path(QStringLiteral("cell_Tune.qo4c"));
    // Both scores are refused in ring-tone mode with the kSaveScore message, before the format
    // sheet opens.
    for (const char *score : {"C*E", "C,•D"}) {
        w_->EditField1()->setText(QString());
        w_->targetBtn(1)->setValue(true);
        w_->EditField1()->setText(QString::fromUtf8(score));
        doc_->setTextChanged(true);
        dialogs_->messages.clear();
        EXPECT_FALSE(save(false)) << score;
        ASSERT_EQ(dialogs_->messages.size(), 1u);
        EXPECT_EQ(dialogs_->messages[0].message, mainWin::kSaveScore());
        EXPECT_EQ(saveWin::current(), nullptr);
    }
    ringTone(QStringLiteral("Tune"), QStringLiteral("C,D"));
    // Cancel in the sheet: the file on disk keeps its content, the song stays unsaved and no save
    // dialog is opened.
    answerSheet(false, false);
    EXPECT_FALSE(save(false));
    EXPECT_EQ(readAll(path(QStringLiteral("cell_Tune.qo4c"))), QByteArray("Tune:d=4,o=5,b=125:c"));
    EXPECT_TRUE(doc_->textChanged());
    EXPECT_TRUE(dialogs_->suggested.empty());
}

TEST_F(Saving, ScoreRefusedByThePreparationSavesNothing) {
    // A first save leaves a song text behind; the refused one must not write it again.
    musicSong(QStringLiteral("Tune"), QStringLiteral("C,D"));
    dialogs_->files.push_back(path(QStringLiteral("Tune.qo4c")));
    ASSERT_TRUE(save(false));
    // Overwritten so that any second write of the song text would show.
    writeFile(path(QStringLiteral("Tune.qo4c")), "on disk");
    for (const char *score : {"v+20v,C,D", "C,v+900v,D"}) {
        w_->EditField1()->setText(QString::fromUtf8(score));
        doc_->setTextChanged(true);
        dialogs_->messages.clear();
        EXPECT_FALSE(save(false)) << score;
        EXPECT_EQ(readAll(path(QStringLiteral("Tune.qo4c"))), QByteArray("on disk")) << score;
        EXPECT_TRUE(doc_->textChanged()) << score;
        EXPECT_EQ(dialogs_->messages.size(), 1u) << score << ": the preparation says why";
    }
}

TEST_F(Saving, CancelledDialogChangesNothing) {
    musicSong(QStringLiteral("Tune"), QStringLiteral("C,D,E"));
    w_->setTitle(QStringLiteral("Before"));
    // No file is scripted, so the save dialog answers as cancelled.
    EXPECT_FALSE(save(true));
    EXPECT_EQ(w_->title(), QStringLiteral("Before"));
    EXPECT_TRUE(doc_->document.isEmpty());
    EXPECT_TRUE(doc_->textChanged());
    EXPECT_TRUE(filesHere().isEmpty());
}

TEST_F(Saving, AnotherSongOfTheFinalNameIsReplacedOnlyWhenTheUserSaysSo) {
    // A ring tone loaded as cell_song.qo4c, saved now in Music mode, goes to song.qo4c: another song.
    writeFile(path(QStringLiteral("cell_song.qo4c")), "song:d=4,o=5,b=125:c");
    writeFile(path(QStringLiteral("song.qo4c")), "other:d=4,o=5,b=90:v=90,i=1,g");
    doc_->document = path(QStringLiteral("cell_song.qo4c"));
    musicSong(QStringLiteral("song"), QStringLiteral("C,D"));

    // The first answer goes to the replace question: Cancel keeps both files as they were.
    dialogs_->answers.push_back(sonaro::Answer::Cancel);
    EXPECT_FALSE(save(false));
    ASSERT_EQ(dialogs_->messages.size(), 1u);
    EXPECT_TRUE(dialogs_->messages[0].message.contains(QStringLiteral("song.qo4c")));
    EXPECT_TRUE(dialogs_->messages[0].cancelVisible);
    EXPECT_EQ(readAll(path(QStringLiteral("song.qo4c"))), QByteArray("other:d=4,o=5,b=90:v=90,i=1,g"));
    EXPECT_EQ(readAll(path(QStringLiteral("cell_song.qo4c"))), QByteArray("song:d=4,o=5,b=125:c"));
    EXPECT_TRUE(doc_->textChanged());

    // Action replaces the other song; the old "cell_song.qo4c" is gone afterwards.
    dialogs_->answers.push_back(sonaro::Answer::Action);
    ASSERT_TRUE(save(false));
    EXPECT_EQ(readAll(path(QStringLiteral("song.qo4c"))), QByteArray("song:d=4,o=5,b=120:v=100,i=33,c,d"));
    // The document moved to its Music name, as a rename would have moved it.
    EXPECT_EQ(filesHere(), QStringList{QStringLiteral("song.qo4c")});
    EXPECT_EQ(doc_->document, path(QStringLiteral("song.qo4c")));
}

TEST_F(Saving, GeneratedSongsComeBackAsTheyWereSaved) {
    // A fixed seed makes every run generate the same 24 songs, so a failure can be reproduced.
    QRandomGenerator rng(20261213);
    const QStringList notes = {QStringLiteral("c"), QStringLiteral("8d"),   QStringLiteral("e6"),
                               QStringLiteral("p"), QStringLiteral("16f#"), QStringLiteral("g.")};
    for (int n = 0; n < 24; ++n) {
        // Odd n are ring tones and even n Music songs; every fourth song (n % 4 == 0) is Music
        // with a chord.
        const bool ring = n % 2 == 1;
        const QString title = QStringLiteral("Song%1").arg(n);
        QStringList tokens;
        const int count = 1 + rng.bounded(12);
        for (int i = 0; i < count; ++i) tokens << notes[rng.bounded(notes.size())];
        if (!ring && n % 4 == 0) tokens[0] += QStringLiteral("*a");  // a chord in Music mode
        const QString lower = tokens.join(QLatin1Char(','));
        // Typed upper case except the pause "p"; the file holds the lower-case form.
        const QString upper = lower.toUpper().replace(QLatin1Char('P'), QLatin1Char('p'));
        // Tempo 30 to 190, volume 10 to 127, instrument 0 to 61, as bounded(n) gives 0 to n - 1.
        const int tempo = 30 + rng.bounded(161), volume = 10 + rng.bounded(118), instrument = rng.bounded(62);
        QString want;
        if (ring) {
            ringTone(title, upper, tempo);
            answerSheet(false, true);
            // The tempo written for a ring tone is the slider's value after ringTone set it, not
            // the raw random tempo.
            want = title + QStringLiteral(":d=4,o=5,b=%1:").arg(w_->tempoSlider()->value()) + lower;
        } else {
            musicSong(title, upper, tempo, volume, instrument);
            want = title + QStringLiteral(":d=4,o=5,b=%1:v=%2,i=%3,").arg(tempo).arg(volume).arg(instrument) +
                   lower;
        }
        // Read back from the window after setting, so the reopened song is compared with what the
        // window held.
        const int savedTempo = w_->tempoSlider()->value();
        const int savedVolume = w_->VolSlider()->value();
        const int savedInstrument = w_->popup("instrumPop")->listIndex();
        const QString file = path(title + QStringLiteral(".qo4c"));
        dialogs_->files.push_back(file);
        ASSERT_TRUE(save(true)) << title.toStdString();
        // The ring tone is written under the "cell_" name, although the dialog answered
        // "SongN.qo4c".
        const QString written = ring ? path(QStringLiteral("cell_") + title + QStringLiteral(".qo4c")) : file;
        EXPECT_EQ(readAll(written), want.toUtf8()) << title.toStdString();

        // Opened into a window that holds something else, it comes back whole.
        App::setUpNewWindow(*w_);
        w_->targetBtn(ring ? 0 : 1)->setValue(true);
        ASSERT_TRUE(doc_->openFile(written)) << title.toStdString();
        const std::string what = title.toStdString();
        EXPECT_EQ(w_->EditField1()->text(), upper) << what;
        EXPECT_EQ(w_->TitleFld()->text(), title) << what;
        EXPECT_EQ(w_->title(), title) << what;
        EXPECT_EQ(w_->targetBtn(1)->value(), ring) << what;
        EXPECT_EQ(w_->tempoSlider()->value(), savedTempo) << what;
        EXPECT_EQ(w_->Label(21)->text(), QStringLiteral("d=4")) << what;
        EXPECT_EQ(w_->Label(23)->text(), QStringLiteral("o=5")) << what;
        if (!ring) {
            EXPECT_EQ(w_->VolSlider()->value(), savedVolume) << what;
            EXPECT_EQ(w_->popup("instrumPop")->listIndex(), savedInstrument) << what;
        }
        EXPECT_FALSE(doc_->textChanged()) << what;
    }
}

TEST_F(Saving, FileMenuSaveAndSaveAsRunTheSave) {
    sonaro::HandlerTable controls;
    QHash<QString, HandlerRegistry::MenuFn> menus;
    HandlerRegistry::WindowKeyFn windowKey;
    HandlerRegistry registry(controls, menus, windowKey);
    // SaveCommands::make registers its menu handlers into `menus` through the registry.
    const auto commands = SaveCommands::make(*w_, registry);
    ASSERT_TRUE(menus.contains(QStringLiteral("_filesave_Action")));
    ASSERT_TRUE(menus.contains(QStringLiteral("_fileSaveAs_Action")));

    musicSong(QStringLiteral("Tune"), QStringLiteral("C"));
    dialogs_->files.push_back(path(QStringLiteral("Tune.qo4c")));
    EXPECT_TRUE(menus[QStringLiteral("_filesave_Action")](-1));
    EXPECT_EQ(dialogs_->suggested.size(), 1u) << "a new song asks for its file";
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Tune.qo4c"))));

    doc_->setTextChanged(true);
    EXPECT_TRUE(menus[QStringLiteral("_filesave_Action")](-1));
    EXPECT_EQ(dialogs_->suggested.size(), 1u) << "Save writes to the document";
    EXPECT_TRUE(menus[QStringLiteral("_fileSaveAs_Action")](-1));
    // Save As asks again and suggests the document's current name.
    ASSERT_EQ(dialogs_->suggested.size(), 2u) << "Save As always asks";
    EXPECT_TRUE(dialogs_->suggested[1].endsWith(QStringLiteral("/Tune.qo4c")));
}

// ---- the name typed into the real save dialog ----

// Acts on the first T that is shown, once control is in the loop that runs it (a dialog's own), as
// a user acts on a dialog once it is up.
template <typename T>
class WhenShown : public QObject {
  public:
    explicit WhenShown(std::function<void(T &)> act) : act_(std::move(act)) {
        // A filter on the application sees the events of every object, so the dialog is caught
        // whoever its parent is.
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        // Only the first Show of a T counts; seen_ makes later ones pass by.
        T *shown = e->type() == QEvent::Show && !seen_ ? qobject_cast<T *>(o) : nullptr;
        if (shown) {
            seen_ = true;
            // Queued, so `act` runs from the event loop after the show event has been handled; the
            // QPointer skips `act` if the object is gone by then.
            QMetaObject::invokeMethod(
                this,
                [this, t = QPointer<T>(shown)] {
                    if (t) act_(*t);
                },
                Qt::QueuedConnection);
        }
        // False lets every event through unchanged.
        return false;
    }

  private:
    std::function<void(T &)> act_;
    bool seen_ = false;
};

// Saving through the program's own dialogs instead of the script.
class SavingThroughTheDialog : public Saving {
  protected:
    void SetUp() override {
        Saving::SetUp();
        // Nothing is installed in place of the script, so the program's own dialogs appear; the
        // script is put back before the base TearDown restores previous_.
        script_ = sonaro::installDialogs(nullptr);
    }
    void TearDown() override {
        sonaro::installDialogs(std::move(script_));
        Saving::TearDown();
    }
    // In the save dialog: goes to `folder`, types `name` as the file's name and presses Save. The
    // dialog is closed with Cancel if it is still open then (the user said no to replacing).
    static void typeAndSave(QFileDialog &d, const QString &folder, const QString &name) {
        // The folder is set first, so a typed name such as "Brani/scala" is taken inside it.
        d.setDirectory(folder);
        auto *edit = d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *buttons = d.findChild<QDialogButtonBox *>();
        QPushButton *save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
        if (edit && save) {
            // Typed into the focused field, as a user types: without the focus the dialog keeps the
            // folder it picked on the way ("Brani") as the file chosen.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            edit->setFocus();
            EXPECT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }));
            // Cleared so the suggested name does not mix with the typed one.
            edit->clear();
            QTest::keyClicks(edit, name);
            EXPECT_TRUE(QTest::qWaitFor([save] { return save->isEnabled(); })) << name.toStdString();
            save->click();
        } else {
            ADD_FAILURE() << "no name field or Save button in the save dialog";
        }
        // Still open after Save when the user declined to replace; reject ends the dialog's loop
        // so the save returns.
        if (d.isVisible()) d.reject();
    }

    static std::string filesIn(const QString &folder) {
        return QDir(folder).entryList(QDir::Files).join(QStringLiteral(", ")).toStdString();
    }

    std::unique_ptr<sonaro::Dialogs> script_;
};

TEST_F(SavingThroughTheDialog, ANameWithoutAnExtensionGetsTheSuggestedOneAndTheModesPrefix) {
    struct Case {
        const char *typed;
        bool ring, plainText;
        const char *written;
    };
    // The typed name is always inside "Brani", and the written name adds the mode's prefix and,
    // where missing, the suggested extension.
    const Case cases[] = {
        {"scala", false, false, "scala.qo4c"},
        {"scala", true, false, "cell_scala.qo4c"},
        {"scala", true, true, "cell_scala.txt"},
        // An extension of the name's own is kept, even where the other one is suggested.
        {"scala.txt", false, false, "scala.txt"},
        {"scala.qo4c", true, true, "cell_scala.qo4c"},
    };
    for (const Case &c : cases) {
        const std::string what =
            std::string(c.typed) + (c.ring ? " ring tone" : " Music") + (c.plainText ? " as plain text" : "");
        // A new folder for each case, so filesIn lists only the file this case wrote.
        QTemporaryDir here;
        ASSERT_TRUE(here.isValid() && QDir(here.path()).mkpath(QStringLiteral("Brani")));
        if (c.ring) {
            ringTone(QStringLiteral("Tune"), QStringLiteral("C,D"));
            answerSheet(c.plainText, true);
        } else {
            musicSong(QStringLiteral("Tune"), QStringLiteral("C,D"));
        }
        WhenShown<QFileDialog> user([&](QFileDialog &d) {
            typeAndSave(d, here.path(), QStringLiteral("Brani/") + QString::fromUtf8(c.typed));
        });
        // The save returns only once the real dialog has been answered by `user`.
        EXPECT_TRUE(save(true)) << what;
        const QString folder = here.filePath(QStringLiteral("Brani"));
        EXPECT_EQ(filesIn(folder), c.written) << what;
        EXPECT_EQ(doc_->document, folder + QLatin1Char('/') + QString::fromUtf8(c.written)) << what;
    }
}

TEST_F(SavingThroughTheDialog, ACompletedNameThatExistsIsReplacedOnlyWhenTheUserSaysSo) {
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("Brani")));
    const QString song = path(QStringLiteral("Brani/scala.qo4c"));
    writeFile(song, "old:d=4,o=5,b=90:v=90,i=1,g");
    musicSong(QStringLiteral("Tune"), QStringLiteral("C,D"));
    // No first: the old file stays, save returns false and the song stays unsaved; then Yes
    // replaces it.
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        const bool replace = answer == QMessageBox::Yes;
        QString asked;
        WhenShown<QMessageBox> question([&](QMessageBox &box) {
            asked = box.text();
            if (QAbstractButton *b = box.button(answer)) b->click();
        });
        // Both filters are installed: this one answers the save dialog, `question` the replace
        // question that follows.
        WhenShown<QFileDialog> user(
            [this](QFileDialog &d) { typeAndSave(d, dir_.path(), QStringLiteral("Brani/scala")); });
        EXPECT_EQ(save(true), replace);
        EXPECT_TRUE(asked.contains(QStringLiteral("scala.qo4c"))) << "asked: " << asked.toStdString();
        EXPECT_EQ(readAll(song).toStdString(),
                  replace ? "Tune:d=4,o=5,b=120:v=100,i=33,c,d" : "old:d=4,o=5,b=90:v=90,i=1,g");
        // Only the one file in either case: no second name was made from the completed one.
        EXPECT_EQ(filesIn(path(QStringLiteral("Brani"))), "scala.qo4c");
        EXPECT_EQ(doc_->textChanged(), !replace);
    }
}

// ---- faults: the old file stays whole and the window says why ----

TEST_F(Saving, ReadOnlyFolderKeepsTheOldFileAndSaysWhy) {
    const QString folder = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/Tune.qo4c");
    writeFile(file, "Tune:d=4,o=5,b=90:v=90,i=1,g");
    // Without write permission on the folder, no file in it can be created, removed or renamed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    doc_->document = file;
    musicSong(QStringLiteral("Tune"), QStringLiteral("C,D"));
    w_->setTitle(QStringLiteral("Tune"));
    {
        // Root ignores file modes, so the capabilities that allow this are lowered for the save
        // only.
        ScopedFileModesApply modes;
        EXPECT_FALSE(save(false));
    }
    // Write permission is given back so the file can be read and the temporary folder removed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(readAll(file), QByteArray("Tune:d=4,o=5,b=90:v=90,i=1,g"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Tune.qo4c")});
    ASSERT_EQ(dialogs_->messages.size(), 1u);
    EXPECT_EQ(dialogs_->messages[0].message, SongSaver::kNotSaved());
    EXPECT_TRUE(dialogs_->messages[0].explanation.contains(file));
    // Matches both "Permission" and "permission".
    EXPECT_TRUE(dialogs_->messages[0].explanation.contains(QStringLiteral("ermission")))
        << dialogs_->messages[0].explanation.toStdString();
    EXPECT_TRUE(doc_->textChanged());
    EXPECT_TRUE(w_->isWindowModified());
}

TEST_F(Saving, FullDiskKeepsTheOldFileAndSaysWhy) {
    const QString file = path(QStringLiteral("Tune.qo4c"));
    writeFile(file, "Tune:d=4,o=5,b=90:v=90,i=1,g");
    doc_->document = file;
    doc_->theFileName = QStringLiteral("Tune");
    // The title is left empty: a save that went ahead would have made one from the file name,
    // which is checked below.
    musicSong(QString(), QStringLiteral("C,D,E,F,G,A,B,C,D,E,F,G"));
    w_->setTitle(QStringLiteral("Tune"));
    {
        // 16 bytes is shorter than the new song text, so its write fails with EFBIG, whose message
        // contains "too large".
        ScopedFileSizeLimit full(16);
        EXPECT_FALSE(save(false));
    }
    EXPECT_EQ(readAll(file), QByteArray("Tune:d=4,o=5,b=90:v=90,i=1,g"));
    EXPECT_EQ(filesHere(), QStringList{QStringLiteral("Tune.qo4c")}) << "no half-written file is left";
    ASSERT_EQ(dialogs_->messages.size(), 1u);
    EXPECT_EQ(dialogs_->messages[0].message, SongSaver::kNotSaved());
    EXPECT_TRUE(dialogs_->messages[0].explanation.contains(file));
    EXPECT_TRUE(dialogs_->messages[0].explanation.contains(QStringLiteral("too large")))
        << dialogs_->messages[0].explanation.toStdString();
    EXPECT_TRUE(doc_->textChanged());
    // Nothing of the window moved ahead of the write: no title made, the name and document kept.
    EXPECT_EQ(w_->TitleFld()->text(), QString());
    EXPECT_EQ(doc_->document, file);
}

TEST_F(Saving, FolderInTheWayIsRefusedWithAReason) {
    // A folder with the file's very name stands where the file should go.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Tune.qo4c"))));
    musicSong(QStringLiteral("Tune"), QStringLiteral("C"));
    dialogs_->files.push_back(path(QStringLiteral("Tune.qo4c")));
    EXPECT_FALSE(save(true));
    ASSERT_EQ(dialogs_->messages.size(), 1u);
    EXPECT_FALSE(dialogs_->messages[0].explanation.isEmpty());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("Tune.qo4c"))).isDir());
    EXPECT_TRUE(doc_->document.isEmpty());
}

TEST(SaveKilled, OldFileIsWholeWhereverTheWriterIsKilled) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Song.qo4c"));
    // A is on disk before the first round, and the child writes B and A in turn.
    const QByteArray a = bigSong('A'), b = bigSong('B');
    writeFile(file, a);
    QRandomGenerator rng(7);
    for (int round = 0; round < 20; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kSaveForever), file);
        child.setProcessEnvironment(env);
        // The test program itself, started with kSaveForever set, so childRun takes over in the
        // child.
        child.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(child.waitForStarted());
        // Waits up to 30 seconds for the "saving" line, that is, until one whole write has
        // finished.
        ASSERT_TRUE(child.waitForReadyRead(30000));
        // A random pause of 0 to 19,999 microseconds lets each round's kill land at a different
        // point of a write.
        QThread::usleep(rng.bounded(20000));
        child.kill();
        ASSERT_TRUE(child.waitForFinished());
        const QByteArray now = readAll(file);
        // After any kill the file is exactly one whole song; a partial write would differ in size
        // or content.
        EXPECT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
    }
}

}  // namespace
