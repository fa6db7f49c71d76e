// The real program, offscreen, on a machine without any sound server: it says why there is no
// sound in one line of its own, and the sound libraries it tries say nothing on the terminal.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace {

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
    QProcess sonaro;
    sonaro.setProcessEnvironment(env);
    // It plays a note (so the synthesizer is made and every driver tried), then quits.
    sonaro.start(QStringLiteral(SONARO_PLAYING_EXE), {QStringLiteral("quit")});
    ASSERT_TRUE(sonaro.waitForStarted(10000));
    if (!sonaro.waitForFinished(60000)) {
        sonaro.kill();
        sonaro.waitForFinished(5000);
        FAIL() << "the program did not end";
    }
    const QString err = QString::fromLocal8Bit(sonaro.readAllStandardError());
    int own = 0;
    for (const QString &line : err.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("There is no sound: No sound device could be opened"))) {
            ++own;  // it names the drivers it tried, JACK among them
            continue;
        }
        EXPECT_FALSE(line.startsWith(QLatin1String("ALSA lib"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1String("jack"), Qt::CaseInsensitive)) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1String("Cannot connect"), Qt::CaseInsensitive)) << line.toStdString();
    }
    EXPECT_EQ(own, 1) << err.toStdString();
}

}  // namespace
