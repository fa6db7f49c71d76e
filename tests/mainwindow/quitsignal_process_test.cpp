// The real program on a first start, asked to quit (a logout, a kill, Ctrl+C) while its welcome is up
// and a song waits to be opened once the welcome is dismissed.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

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

    std::unique_ptr<QProcess> start(const QStringList &args) const {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env_);
        p->setWorkingDirectory(home_.path());
        p->start(QStringLiteral(SONARO_OPENING_EXE), args);
        return p;
    }

  private:
    QTemporaryDir home_, runtime_;
    QProcessEnvironment env_;
    QString song_;
};

// Until the start has shown a message (the welcome of a first start); false when it ends first.
bool waitForMessage(QProcess &p, QByteArray &said) {
    const auto shown = [&] {
        said += p.readAllStandardOutput();
        return said.contains("message: ");
    };
    return QTest::qWaitFor([&] { return shown() || p.state() == QProcess::NotRunning; }, 30000) && shown();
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
            ASSERT_TRUE(waitForMessage(*first, said)) << what << ": the welcome never showed\n"
                                                      << said.constData();
            if (waits == Waits::HandedOver) {
                const std::unique_ptr<QProcess> second = user.start({user.song()});
                ASSERT_TRUE(second->waitForFinished(30000)) << what;
                EXPECT_EQ(second->exitCode(), 0) << what;
                EXPECT_EQ(second->readAllStandardOutput(), QByteArray())
                    << what << ": the second start handed its song over and showed no window";
            }
            ::kill(static_cast<pid_t>(first->processId()), sig);
            const bool ended = first->waitForFinished(15000);
            if (!ended) {
                first->kill();
                first->waitForFinished(5000);
            }
            EXPECT_TRUE(ended) << what;
            EXPECT_EQ(first->exitStatus(), QProcess::NormalExit) << what;
            EXPECT_EQ(first->exitCode(), 0) << what;
        }
    }
}

}  // namespace
