// The real program, offscreen, on a machine without any sound server or without FluidSynth: it
// says why there is no sound in one line of its own, and the sound libraries it tries say nothing
// on the terminal.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/processend.h"

namespace {

// Sonaro plays a note (so the synthesizer is made and every driver tried), then quits; what it
// wrote on stderr.
QString runPlaying(const QProcessEnvironment &env) {
    QProcess sonaro;
    sonaro.setProcessEnvironment(env);
    sonaro.start(QStringLiteral(SONARO_PLAYING_EXE), {QStringLiteral("quit")});
    EXPECT_TRUE(sonaro.waitForStarted(10000));
    EXPECT_TRUE(sonaro::endsWithin(sonaro, 60000)) << "the program did not end";
    EXPECT_EQ(sonaro.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sonaro.exitCode(), 0);
    return QString::fromLocal8Bit(sonaro.readAllStandardError());
}

TEST(RunningSonaro, WithoutASoundServerOnlyItsOwnLineReachesTheTerminal) {
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    // Every driver Sonaro tries finds nothing, whatever this machine has: no PulseAudio server at
    // that address, no ALSA configuration, no JACK server of that name, no SDL driver of that name.
    const QString none = config.path() + QStringLiteral("/none");
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + none);
    env.insert(QStringLiteral("ALSA_CONFIG_PATH"), none);
    env.insert(QStringLiteral("JACK_DEFAULT_SERVER"), QStringLiteral("sonaro-none"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("sonaro-none"));
    const QString err = runPlaying(env);
    int own = 0;
    for (const QString &line : err.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("There is no sound: No sound device could be opened"))) {
            ++own;  // it names the drivers it tried, JACK among them
            continue;
        }
        EXPECT_FALSE(line.startsWith(QLatin1String("ALSA lib"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1String("jack"), Qt::CaseInsensitive)) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1String("Cannot connect"), Qt::CaseInsensitive))
            << line.toStdString();
    }
    EXPECT_EQ(own, 1) << err.toStdString();
}

// A FluidSynth library that cannot be loaded (here a broken file found first) is to be installed:
// that is what the program says, naming the package, and no sound server is called for.
TEST(RunningSonaro, WithoutFluidSynthItSaysToInstallIt) {
    QTemporaryDir config, libraries;
    QFile broken(libraries.filePath(QStringLiteral("libfluidsynth.so.3")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), libraries.path());
    const QString err = runPlaying(env);
    const QStringList lines =
        err.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("sound")));
    ASSERT_EQ(lines.size(), 1) << err.toStdString();  // and no sound server is called for
    EXPECT_TRUE(
        lines[0].startsWith(QLatin1String("There is no sound: the FluidSynth library libfluidsynth.so.3 "
                                          "could not be loaded (")))
        << err.toStdString();
    EXPECT_TRUE(lines[0].endsWith(QLatin1String(
        "). Install FluidSynth (on Debian or Ubuntu, the package libfluidsynth3), then start Sonaro again.")))
        << err.toStdString();
}

}  // namespace
