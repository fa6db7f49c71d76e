// The real program, offscreen, asked from outside to quit while a 90-second note plays.
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "support/processend.h"

namespace {

// Starts the program with a preferences folder of its own, so that a test never reads or writes
// the user's.
void startIn(QProcess &sonaro, const QTemporaryDir &config, const QStringList &args = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    sonaro.setProcessEnvironment(env);
    sonaro.start(QStringLiteral(SONARO_PLAYING_EXE), args);
}

TEST(RunningSonaro, QuitSignalDuringALongNoteEndsTheProgramAtOnce) {
    for (const int sig : {SIGTERM, SIGINT}) {
        QProcess sonaro;
        QTemporaryDir config;
        startIn(sonaro, config);
        ASSERT_TRUE(sonaro.waitForStarted(10000));
        ASSERT_TRUE(sonaro.waitForReadyRead(30000)) << "the song never started";
        ASSERT_EQ(sonaro.readLine().trimmed(), "playing");

        QElapsedTimer sinceSignal;
        sinceSignal.start();
        ::kill(static_cast<pid_t>(sonaro.processId()), sig);
        // Two seconds is the bound a user may wait; the note alone would hold the program 90 s.
        const bool ended = sonaro.waitForFinished(2000);
        std::printf("signal %d: ended after %lld ms\n", sig, static_cast<long long>(sinceSignal.elapsed()));
        if (!ended) {
            sonaro.kill();
            sonaro.waitForFinished(5000);
        }
        EXPECT_TRUE(ended) << "signal " << sig;
        EXPECT_EQ(sonaro.exitStatus(), QProcess::NormalExit) << "closed, not killed by signal " << sig;
        EXPECT_EQ(sonaro.exitCode(), 0);
    }
}

TEST(RunningSonaro, QuitOrExitOfTheEventLoopDuringALongNoteEndsTheProgramAtOnce) {
    for (const char *how : {"quit", "exit"}) {
        QProcess sonaro;
        QTemporaryDir config;
        startIn(sonaro, config, {QLatin1String(how)});
        ASSERT_TRUE(sonaro.waitForStarted(10000));
        ASSERT_TRUE(sonaro.waitForReadyRead(30000)) << "the song never started";
        QElapsedTimer sinceQuit;  // the program quits right after it says "playing"
        sinceQuit.start();
        ASSERT_EQ(sonaro.readLine().trimmed(), "playing");
        const bool ended = sonaro::endsWithin(sonaro, 2000);
        std::printf("%s: ended after %lld ms\n", how, static_cast<long long>(sinceQuit.elapsed()));
        EXPECT_TRUE(ended) << how;
        EXPECT_EQ(sonaro.exitStatus(), QProcess::NormalExit) << how;
        EXPECT_EQ(sonaro.exitCode(), 0) << how;
    }
}

}  // namespace
