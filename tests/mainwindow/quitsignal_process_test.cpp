// The real program asked to quit (a logout, a kill, Ctrl+C) while a box, a dialog or a window of it
// is up: the welcome of a first start with a song waiting behind it, and every kind of box or dialog
// a user can bring up.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>

#include "support/processend.h"
#include "support/testfiles.h"

namespace {

// A start with a user folder of its own that holds no preferences yet, whose messages are shown and
// wait, each said on stdout as it shows.
class FirstStart {
  public:
    FirstStart() {
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("HOME"), home_.path());
        env_.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env_.insert(QStringLiteral("SONARO_SHOW_DIALOGS"), QStringLiteral("1"));
        song_ = home_.filePath(QStringLiteral("Waiting.qo4c"));
        sonaro::writeFile(song_, "Waiting:d=4,o=5,b=120:v=100,i=0,c,e,g");
    }
    QString song() const { return song_; }
    QString missing() const { return home_.filePath(QStringLiteral("Missing.qo4c")); }
    const QTemporaryDir &home() const { return home_; }
    void set(const char *name, const QString &value) { env_.insert(QString::fromLatin1(name), value); }

    std::unique_ptr<QProcess> start(const QStringList &args, const char *program = SONARO_OPENING_EXE) const {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env_);
        p->setWorkingDirectory(home_.path());
        p->start(QString::fromLocal8Bit(program), args);
        return p;
    }

  private:
    QTemporaryDir home_, runtime_;
    QProcessEnvironment env_;
    QString song_;
};

// Until the start has said a line holding `what` (`times` times in all); false when it ends first.
bool waitForLine(QProcess &p, QByteArray &said, const QByteArray &what, qsizetype times = 1) {
    const auto shown = [&] {
        said += p.readAllStandardOutput();
        return said.count(what) >= times;
    };
    return QTest::qWaitFor([&] { return shown() || p.state() == QProcess::NotRunning; }, 30000) && shown();
}

// The signal ends the start, which exits normally with status 0.
void expectEndsCleanly(QProcess &p, int sig, const std::string &what) {
    ::kill(static_cast<pid_t>(p.processId()), sig);
    EXPECT_TRUE(sonaro::endsWithin(p, 15000)) << what;
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << what;
    EXPECT_EQ(p.exitCode(), 0) << what;
}

TEST(QuitSignal, DuringTheFirstStartsWelcomeEndsCleanlyWithASongWaiting) {
    enum class Waits { OnTheCommandLine, MissingOnTheCommandLine, HandedOver };
    const std::pair<Waits, const char *> ways[] = {
        {Waits::OnTheCommandLine, "a song on the command line"},
        {Waits::MissingOnTheCommandLine, "a file that is not there on the command line"},
        {Waits::HandedOver, "a song handed over by a later start"},
    };
    for (const int sig : {SIGTERM, SIGINT}) {
        for (const auto &[waits, name] : ways) {
            const std::string what = std::string(name) + ", signal " + std::to_string(sig);
            const FirstStart user;
            QStringList args;
            if (waits == Waits::OnTheCommandLine) args = {user.song()};
            if (waits == Waits::MissingOnTheCommandLine) args = {user.missing()};
            const std::unique_ptr<QProcess> first = user.start(args);
            QByteArray said;
            ASSERT_TRUE(waitForLine(*first, said, "message: ")) << what << ": the welcome never showed\n"
                                                                << said.constData();
            if (waits == Waits::HandedOver) {
                const std::unique_ptr<QProcess> second = user.start({user.song()});
                ASSERT_TRUE(second->waitForFinished(30000)) << what;
                EXPECT_EQ(second->exitCode(), 0) << what;
                EXPECT_EQ(second->readAllStandardOutput(), QByteArray())
                    << what << ": the second start handed its song over and showed no window";
            }
            expectEndsCleanly(*first, sig, what);
        }
    }
}

// A start that is not the first: the window comes up without the welcome.
class UsedBefore : public FirstStart {
  public:
    UsedBefore() {
        QDir().mkpath(prefsFolder());
        QDir().mkpath(archive());
        sonaro::writeFile(prefsFolder() + QStringLiteral("/Sonaro Preferences21"), QByteArray());
        sonaro::writeFile(older(), kOlder);
        sonaro::writeFile(archive() + QStringLiteral("/Morning.qo4c"), kOlder);
    }
    // A song of an earlier version: opening it shows a box that says so.
    QString older() const { return home().filePath(QStringLiteral("Morning.qo4c")); }

    static constexpr const char *kOlder = "Morning:d=4,o=5,b=200:e,d,c";

  private:
    QString prefsFolder() const { return home().filePath(QStringLiteral("config/Sonaro Prefs")); }
    QString archive() const { return prefsFolder() + QStringLiteral("/Sonaro Archive"); }
};

// A quit signal whose close is refused (the question about unsaved work answered Cancel, or the save
// it led to cancelled; at once, or once a playing song has stopped) leaves Sonaro as it was before
// the signal: a song handed over later is offered with the question about the unsaved work, a second
// signal asks again, and one that finds nothing unsaved ends the program.
TEST(QuitSignal, ACloseRefusedLeavesTheWindowAsBeforeTheSignal) {
    struct Case {
        const char *name;
        // To the close question and to the one about the unsaved work, twice: the song handed over
        // the first time is refused, the second time opened.
        const char *answers;
        const char *typed;  // the unsaved change
        bool playing;       // the typed song plays when the first signal comes
    };
    const Case cases[] = {
        {"the close question answered Cancel", "cancel,cancel,cancel,action", "c", false},
        {"the save dialog cancelled", "action,cancel,action,action", "c", false},
        {"the close put off while a song plays, then answered Cancel", "cancel,cancel,cancel,action", "0.05c",
         true},
    };
    const QByteArray closeQuestion = "message: Do you want to save changes";
    const QByteArray offered = "message: You have first to save your working-file.";
    for (const Case &c : cases) {
        UsedBefore user;
        user.set("SONARO_TYPE", QString::fromLatin1(c.typed));
        user.set("SONARO_ANSWERS", QString::fromLatin1(c.answers));
        if (c.playing) user.set("SONARO_PLAY", QStringLiteral("1"));
        const std::unique_ptr<QProcess> first = user.start({}, SONARO_TYPING_EXE);
        QByteArray said;
        ASSERT_TRUE(waitForLine(*first, said, c.playing ? "playing" : "typed ")) << c.name << "\n"
                                                                                 << said.constData();
        bool handedOver = true;
        for (int round = 1; round <= 2 && handedOver; ++round) {
            const std::string what = std::string(c.name) + ", signal " + std::to_string(round);
            ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
            ASSERT_TRUE(waitForLine(*first, said, closeQuestion, round)) << what << ": not asked\n"
                                                                         << said.constData();
            const std::unique_ptr<QProcess> second = user.start({user.song()}, SONARO_TYPING_EXE);
            ASSERT_TRUE(second->waitForFinished(30000)) << what;
            EXPECT_EQ(second->exitCode(), 0) << what;
            handedOver = waitForLine(*first, said, offered, round);
            EXPECT_TRUE(handedOver) << what << ": the song handed over then was not offered\n"
                                    << said.constData();
        }
        if (!handedOver) {
            first->kill();
            first->waitForFinished(5000);
            continue;
        }
        EXPECT_TRUE(waitForLine(*first, said, "document: " + user.song().toUtf8()))
            << c.name << ": the song handed over was not opened\n"
            << said.constData();
        // Nothing is left unsaved: the signal closes the window without a question.
        expectEndsCleanly(*first, SIGTERM, c.name);
        said += first->readAllStandardOutput();
        EXPECT_EQ(said.count(closeQuestion), 2) << c.name << "\n" << said.constData();
    }
}

// A song handed over while the close question is up waits for the answer: kept (Cancel), the window
// offers it; the question is never left for it. So for the close a quit signal asks for, for one put
// off while a song played and asked once it has stopped, and for the window's own close button.
TEST(QuitSignal, ASongHandedOverUnderTheCloseQuestionIsOfferedOnceTheWindowIsKept) {
    struct Case {
        const char *name;
        const char *typed;  // the unsaved change
        bool playing;       // the typed song plays when the signal comes
        bool signal;        // the close comes from a quit signal, not from the window's close button
    };
    const Case cases[] = {
        {"a quit signal's close question", "c", false, true},
        {"the close put off while a song plays", "0.05c", true, true},
        {"the close button's question", "c", false, false},
    };
    const QByteArray closeQuestion = "message: Do you want to save changes";
    const QByteArray offered = "message: You have first to save your working-file.";
    for (const Case &c : cases) {
        UsedBefore user;
        user.set("SONARO_TYPE", QString::fromLatin1(c.typed));
        // The close question held until told, then Cancel; the song handed over offered and refused.
        user.set("SONARO_ANSWERS", QStringLiteral("held-cancel,cancel"));
        if (c.playing) user.set("SONARO_PLAY", QStringLiteral("1"));
        if (!c.signal) user.set("SONARO_CLOSE", QStringLiteral("1"));
        const std::unique_ptr<QProcess> first = user.start({}, SONARO_TYPING_EXE);
        QByteArray said;
        ASSERT_TRUE(waitForLine(*first, said, c.playing ? "playing" : "typed ")) << c.name << "\n"
                                                                                 << said.constData();
        if (c.signal) ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
        ASSERT_TRUE(waitForLine(*first, said, closeQuestion)) << c.name << ": not asked\n"
                                                              << said.constData();
        // Taken once the running window has the request.
        const std::unique_ptr<QProcess> second = user.start({user.song()}, SONARO_TYPING_EXE);
        ASSERT_TRUE(second->waitForFinished(30000)) << c.name;
        EXPECT_EQ(second->exitCode(), 0) << c.name;
        said += first->readAllStandardOutput();
        EXPECT_EQ(said.count(offered), 0) << c.name << ": offered under the close question\n"
                                          << said.constData();
        first->write("\n");
        ASSERT_TRUE(waitForLine(*first, said, "answered\n")) << c.name << "\n" << said.constData();
        EXPECT_TRUE(waitForLine(*first, said, offered))
            << c.name << ": not offered once the window was kept\n"
            << said.constData();
        EXPECT_GT(said.indexOf(offered), said.indexOf("answered\n"))
            << c.name << ": offered under the close question\n"
            << said.constData();
        EXPECT_EQ(first->state(), QProcess::Running) << c.name;
        first->kill();
        first->waitForFinished(5000);
    }
}

// Every file under `folder` with what it holds, but the preferences (written at every close) and
// the toolkit's own memory of its file dialog's folders.
std::map<std::string, std::string> filesUnder(const QString &folder) {
    std::map<std::string, std::string> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QStringLiteral("/Sonaro Preferences21")) ||
            path.endsWith(QStringLiteral("/QtProject.conf")))
            continue;
        QFile f(path);
        files[path.toStdString()] = f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "(unreadable)";
    }
    return files;
}

// Whatever box, dialog or window Sonaro shows, a quit signal while it is up ends the program
// cleanly, and writes nothing the user did not ask for.
TEST(QuitSignal, WhileABoxOrDialogIsUpEndsCleanlyAndWritesNothing) {
    struct Case {
        const char *name;
        bool songOnCommandLine;  // the older song is named on the command line
        const char *handedOver;  // a later start hands over this file of the home folder
        const char *command;     // then this menu command is chosen
        const char *after;       // once this song is shown ("" for the new document)
        bool chooseOlder;        // a file dialog chooses the older song
        const char *shows;       // what is up when the signal comes
    };
    const Case cases[] = {
        {"older song handed over", false, "Morning.qo4c", "", "", false, "message: It seems"},
        {"older song on the command line", true, "", "", "", false, "message: It seems"},
        {"older song chosen in File > Open", false, "", "fileOpen", "", true, "message: It seems"},
        {"older song chosen in the Archive menu", false, "", "Morning", "", false, "message: It seems"},
        {"a file not there handed over", false, "Missing.qo4c", "", "", false, "message: "},
        {"the open dialog", false, "", "fileOpen", "", false, "shown: QFileDialog"},
        {"Preferences", false, "", "editPrefs", "", false, "shown: prefWin"},
        {"Find", false, "", "editFind", "Waiting.qo4c", false, "shown: FindWin"},
        {"the save dialog", false, "", "fileSaveAs", "Waiting.qo4c", false, "shown: QFileDialog"},
    };
    for (const int sig : {SIGTERM, SIGINT}) {
        for (const Case &c : cases) {
            const std::string what = std::string(c.name) + ", signal " + std::to_string(sig);
            UsedBefore user;
            // A song opened plays at once, as it does by default, and goes on in the window after
            // the box; where a command follows the song, it is chosen with no song playing.
            if (!*c.after) user.set("SONARO_PLAY_OPENED", QStringLiteral("1"));
            user.set("SONARO_COMMAND", QString::fromLatin1(c.command));
            user.set("SONARO_COMMAND_AFTER", QString::fromLatin1(c.after));
            if (c.chooseOlder) user.set("SONARO_CHOOSE", user.older());
            QStringList args;
            if (c.songOnCommandLine) args = {user.older()};
            if (QByteArray(c.after) == "Waiting.qo4c") args = {user.song()};
            const std::map<std::string, std::string> before = filesUnder(user.home().path());
            const std::unique_ptr<QProcess> first = user.start(args);
            QByteArray said;
            if (*c.handedOver) {
                ASSERT_TRUE(waitForLine(*first, said, "document: ")) << what << "\n" << said.constData();
                const std::unique_ptr<QProcess> second = user.start({user.home().filePath(c.handedOver)});
                ASSERT_TRUE(second->waitForFinished(30000)) << what;
                EXPECT_EQ(second->exitCode(), 0) << what;
            }
            ASSERT_TRUE(waitForLine(*first, said, c.shows)) << what << ": never showed\n" << said.constData();
            expectEndsCleanly(*first, sig, what);
            EXPECT_EQ(filesUnder(user.home().path()), before) << what;
        }
    }
}

}  // namespace
