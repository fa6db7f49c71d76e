// Recording with another program: the recorder on the PATH starts at once and is remembered, a
// missing one is reported with Locate / Download / Cancel, nothing but a regular executable file is
// ever started, the modifier keys that skip the instructions, and the mark for iTunes.
#include "documents/recording.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/filetypes.h"
#include "app/tidbits.h"
#include "documents/preferences.h"
#include "mainwindow/mainwin.h"
#include "support/fakekeyboard.h"
#include "support/scripteddialogs.h"

namespace {

class FakeLauncher : public recording::Launcher {
  public:
    QStringList started;
    QList<QUrl> pages;
    bool start(const QString &program) override {
        started << program;
        return true;
    }
    bool openPage(const QUrl &page) override {
        pages << page;
        return true;
    }
};

class RecordingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(bin.isValid());
        ASSERT_TRUE(config.isValid());
        FileTypes::init();  // as the program does at start-up
        oldPath = qgetenv("PATH");
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("PATH", bin.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        saved = {tidbits::pHelperAudacity, tidbits::pHelperWire, tidbits::pHelperOther};
        savedMp3 = tidbits::pMP3;
        tidbits::pHelperAudacity.clear();
        tidbits::pHelperWire.clear();
        tidbits::pHelperOther.clear();
        tidbits::pMP3 = 0;
        auto fake = std::make_unique<FakeLauncher>();
        launcher = fake.get();
        previous = recording::installLauncher(std::move(fake));
        w = mainWin::instance();
        recorder = w->feature<Recording>();
        ASSERT_NE(recorder, nullptr);
    }
    void TearDown() override {
        delete w;
        recording::installLauncher(std::move(previous));
        tidbits::pHelperAudacity = saved[0];
        tidbits::pHelperWire = saved[1];
        tidbits::pHelperOther = saved[2];
        tidbits::pMP3 = savedMp3;
        qputenv("PATH", oldPath);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }

    QString makeFile(const QString &name, bool executable) {
        const QString path = bin.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
        if (executable) p |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        f.setPermissions(p);
        return path;
    }
    // The missing-application messages among those shown.
    int missingShown() {
        int n = 0;
        for (const auto &m : dialogs->messages) n += m.actionCaption == tidbits::kLocate() ? 1 : 0;
        return n;
    }

    QTemporaryDir bin, config;
    QByteArray oldPath, oldConfig;
    std::vector<QString> saved;
    int savedMp3 = 0;
    FakeLauncher *launcher = nullptr;
    std::unique_ptr<recording::Launcher> previous;
    sonaro::ScopedScriptedDialogs dialogs;
    sonaro::ScopedFakeKeyboard keys;
    mainWin *w = nullptr;
    Recording *recorder = nullptr;
};

TEST_F(RecordingTest, TheRecorderOnThePathStartsWithNoQuestionAndIsRemembered) {
    const QString audacity = makeFile("audacity", true);
    EXPECT_TRUE(w->runMenuHandler(QStringLiteral("_fileAudacity_Action"), -1));
    EXPECT_EQ(launcher->started, QStringList{audacity});
    EXPECT_EQ(tidbits::pHelperAudacity, audacity);
    ASSERT_EQ(dialogs->messages.size(), 1u) << "only the instructions";
    EXPECT_EQ(dialogs->messages[0].message, tidbits::kAudacityMsg());
    EXPECT_TRUE(dialogs->messages[0].explanation.endsWith(mainWin::kBypassExpl()));
}

TEST_F(RecordingTest, AMissingRecorderIsReportedWithLocateDownloadAndCancel) {
    struct Case {
        int choice;
        const char *named;
        bool download, explained;
    };
    const Case cases[] = {{0, "‘Audacity’", true, true},
                          {1, "‘WireTap’", true, false},
                          {2, "‘Recorder X’", false, false},
                          // Only a damaged file holds 7: it counts as the other program, with no
                          // Download button that would lead nowhere.
                          {7, "‘Recorder X’", false, false}};
    w->feature<Preferences>()->mTempOther = QStringLiteral("Recorder X");
    for (const Case &c : cases) {
        tidbits::pMP3 = c.choice;
        dialogs->messages.clear();
        dialogs->answers = {sonaro::Answer::Cancel};
        EXPECT_TRUE(recorder->_fileAudacity_Action());
        ASSERT_EQ(dialogs->messages.size(), 1u) << c.choice;
        const sonaro::MessageSpec &m = dialogs->messages[0];
        EXPECT_TRUE(m.message.startsWith(QStringLiteral("The application ") + QString::fromUtf8(c.named)))
            << m.message.toStdString();
        EXPECT_EQ(m.icon, 1);
        EXPECT_EQ(m.actionCaption, QStringLiteral("Locate"));
        EXPECT_TRUE(m.cancelVisible);
        EXPECT_EQ(m.alternateVisible, c.download) << c.choice;
        EXPECT_EQ(!m.explanation.isEmpty(), c.explained) << c.choice;
    }
    EXPECT_TRUE(launcher->started.isEmpty());
    EXPECT_TRUE(launcher->pages.isEmpty());
}

// A location read from the preferences file is the file's say, not a program's: it starts only
// when it names a regular executable file.
TEST_F(RecordingTest, AStoredLocationThatIsNoProgramNeverStartsAnything) {
    const QString text = makeFile("notes", false);
    const QString folder = bin.filePath("folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile(folder).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    makeFile("sh-like", true);
    const QString cases[] = {text, bin.filePath("gone"), folder, QStringLiteral("sh-like"),
                             QStringLiteral("sh -c reboot")};
    for (const QString &stored : cases) {
        tidbits::pMP3 = 1;
        tidbits::pHelperWire = stored;
        dialogs->messages.clear();
        dialogs->answers = {sonaro::Answer::Cancel};
        recorder->_fileAudacity_Action();
        EXPECT_TRUE(launcher->started.isEmpty()) << stored.toStdString();
        EXPECT_EQ(missingShown(), 1) << stored.toStdString();
    }
}

TEST_F(RecordingTest, LocateTakesOnlyAProgramAndRemembersIt) {
    const QString text = makeFile("notes", false);
    const QString wiretap = makeFile("wiretap", true);
    tidbits::pMP3 = 1;
    dialogs->answers = {sonaro::Answer::Action, sonaro::Answer::Action};  // Locate, then Locate again
    dialogs->files = {text, wiretap};
    recorder->_fileAudacity_Action();
    EXPECT_EQ(missingShown(), 2) << "the text file is refused with the same message";
    EXPECT_EQ(launcher->started, QStringList{wiretap});
    EXPECT_EQ(tidbits::pHelperWire, wiretap);
    ASSERT_FALSE(dialogs->fileRequests.empty());
    EXPECT_EQ(dialogs->fileRequests[0], QString::fromUtf8("Select ‘WireTap’ application"));
    EXPECT_EQ(dialogs->messages.back().message, tidbits::kWireMsg());
}

TEST_F(RecordingTest, LocatingTheOtherProgramNamesItInTheInstructions) {
    const QString other = makeFile("myrecorder", true);
    tidbits::pMP3 = 2;
    dialogs->answers = {sonaro::Answer::Action};
    dialogs->files = {other};
    recorder->_fileAudacity_Action();
    EXPECT_EQ(tidbits::pHelperOther, other);
    EXPECT_EQ(w->feature<Preferences>()->mTempOther, QStringLiteral("myrecorder"));
    EXPECT_TRUE(dialogs->messages.back().message.contains(QStringLiteral("‘myrecorder’")));
}

TEST_F(RecordingTest, DownloadOpensThePageOnlyAndCancelInTheDialogStartsNothing) {
    tidbits::pMP3 = 0;
    dialogs->answers = {sonaro::Answer::Alternate};
    recorder->_fileAudacity_Action();
    ASSERT_EQ(launcher->pages.size(), 1);
    EXPECT_EQ(launcher->pages[0], recording::downloadPage(0));
    EXPECT_EQ(dialogs->messages.size(), 1u) << "no instructions follow";

    dialogs->messages.clear();
    dialogs->answers = {sonaro::Answer::Action};  // Locate, then the open dialog is cancelled
    recorder->_fileAudacity_Action();
    EXPECT_TRUE(launcher->started.isEmpty());
    EXPECT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(tidbits::pHelperAudacity.isEmpty());
}

// Alt, Shift and Meta (the design's Option, Shift and Control) skip the instructions; Ctrl does not,
// since it is held for the command's own shortcut, Ctrl+R.
TEST_F(RecordingTest, TheModifierKeysThatSkipTheInstructions) {
    const struct {
        Qt::KeyboardModifiers held;
        bool instructions;
    } cases[] = {{Qt::NoModifier, true},    {Qt::ControlModifier, true},
                 {Qt::AltModifier, false},  {Qt::ShiftModifier, false},
                 {Qt::MetaModifier, false}, {Qt::ControlModifier | Qt::ShiftModifier, false}};
    const QString audacity = makeFile("audacity", true);
    for (const auto &c : cases) {
        keys->hold(c.held);
        dialogs->messages.clear();
        launcher->started.clear();
        recorder->_fileAudacity_Action();
        EXPECT_EQ(launcher->started, QStringList{audacity}) << int(c.held);
        EXPECT_EQ(dialogs->messages.size(), c.instructions ? 1u : 0u) << int(c.held);
    }
}

TEST_F(RecordingTest, MatchToITunesMarksTheChosenFileOnly) {
    const QString song = makeFile("song.mp3", false);
    dialogs->files = {song};
    EXPECT_TRUE(w->runMenuHandler(QStringLiteral("_fileiTunes_Action"), -1));
    char value[16] = {};
    const ssize_t n =
        ::getxattr(QFile::encodeName(song).constData(), recording::kCreatorAttribute, value, sizeof value);
    if (n < 0 && errno == ENOTSUP) GTEST_SKIP() << "this file system keeps no user attributes";
    EXPECT_EQ(QByteArray(value, int(n)), QByteArray("hook"));
    EXPECT_EQ(QFile(song).size(), 10) << "the content stays";

    // Cancelled: nothing changes; a file of another type is not marked.
    const QString other = makeFile("notes.txt", false);
    dialogs->files = {other};
    recorder->_fileiTunes_Action();
    EXPECT_LT(
        ::getxattr(QFile::encodeName(other).constData(), recording::kCreatorAttribute, value, sizeof value),
        0);
    recorder->_fileiTunes_Action();  // no file scripted: the dialog is cancelled
    EXPECT_TRUE(dialogs->messages.empty());
}

// A file that cannot take the mark (gone meanwhile here; a memory stick's file system keeps no such
// marks) is not taken for matched: the user is told which and why.
TEST_F(RecordingTest, AFileThatCannotBeMarkedIsSaid) {
    const QString gone = makeFile("gone.mp3", false);
    ASSERT_TRUE(QFile::remove(gone));
    dialogs->files = {gone};
    recorder->_fileiTunes_Action();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].message, "The file could not be matched to iTunes.");
    EXPECT_TRUE(dialogs->messages[0].explanation.startsWith(gone))
        << dialogs->messages[0].explanation.toStdString();
}

// The real launcher holds to the same rule as the command: nothing but a program by its full path.
TEST(DesktopLauncher, StartsNothingThatIsNoProgram) {
    QTemporaryDir dir;
    const QString text = dir.filePath("notes");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    recording::DesktopLauncher real;
    for (const QString &p : {text, dir.path(), QStringLiteral("true"), QString()})
        EXPECT_FALSE(real.start(p)) << p.toStdString();
    EXPECT_TRUE(recording::isProgram(QStringLiteral("/bin/sh")));
}

}  // namespace
