// The real program, offscreen, with a sound server that takes connections and never answers them,
// as a stopped one does: the window goes on taking keys while its sound device is asked for, and the
// program says once, in its own line, that there is no sound.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <vector>

#include "support/testfiles.h"

namespace {

// A server socket whose connections wait in its queue, never accepted and never answered.
class SilentServer {
  public:
    explicit SilentServer(const QString &path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (static_cast<std::size_t>(name.size()) >= sizeof address.sun_path) return;
        std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        listening_ = fd_ >= 0 &&
                     ::bind(fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
                     ::listen(fd_, 64) == 0;
    }
    ~SilentServer() {
        if (fd_ >= 0) ::close(fd_);
    }
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;
    bool listening() const { return listening_; }

  private:
    int fd_ = -1;
    bool listening_ = false;
};

// The times (ms since the window showed) at which the window had handled each key typed so far.
std::vector<long long> keysHandled(const QByteArray &said) {
    std::vector<long long> at;
    for (const QByteArray &line : said.split('\n'))
        if (line.startsWith("typed ")) at.push_back(line.mid(6).trimmed().toLongLong());
    return at;
}

TEST(RunningSonaro, WithASoundServerThatNeverAnswersTheWindowKeepsTakingKeys) {
    QTemporaryDir home, runtime;
    // Not a first start: no welcome holds the window.
    const QString prefs = home.filePath(QStringLiteral("config/Sonaro Prefs"));
    ASSERT_TRUE(QDir().mkpath(prefs));
    sonaro::writeFile(prefs + QStringLiteral("/Sonaro Preferences21"), QByteArray());
    const QString server = home.filePath(QStringLiteral("pulse-native"));
    const SilentServer silent(server);
    ASSERT_TRUE(silent.listening()) << server.toStdString();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // PulseAudio is the silent server; every other driver finds nothing, whatever this machine has.
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + server);
    const QString none = home.filePath(QStringLiteral("none"));
    env.insert(QStringLiteral("ALSA_CONFIG_PATH"), none);
    env.insert(QStringLiteral("JACK_DEFAULT_SERVER"), QStringLiteral("sonaro-none"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("sonaro-none"));
    // A note typed into the score every 100 ms from the moment the window shows. The synthesizer
    // is made half a second after that, and asks for its device; a piano key pressed soon after
    // asks for it too.
    env.insert(QStringLiteral("SONARO_TYPE"), QStringLiteral("c"));
    env.insert(QStringLiteral("SONARO_TYPE_EVERY"), QStringLiteral("100"));
    env.insert(QStringLiteral("SONARO_PIANO_AFTER"), QStringLiteral("1000"));

    QProcess sonaro;
    sonaro.setProcessEnvironment(env);
    sonaro.start(QStringLiteral(SONARO_TYPING_EXE), {});
    ASSERT_TRUE(sonaro.waitForStarted(10000));
    // Watched for 8 s of the window's life; a window that stops taking keys is given 20 s in all.
    constexpr long long kWatchedMs = 8000, kLongestGapMs = 1500;
    QByteArray said;
    const auto watched = [&] {
        said += sonaro.readAllStandardOutput();
        const std::vector<long long> at = keysHandled(said);
        return !at.empty() && at.back() >= kWatchedMs;
    };
    // What was missing by then, the checks below tell.
    static_cast<void>(
        QTest::qWaitFor([&] { return watched() || sonaro.state() == QProcess::NotRunning; }, 20000));
    sonaro.kill();
    sonaro.waitForFinished(5000);
    said += sonaro.readAllStandardOutput();
    const QByteArray err = sonaro.readAllStandardError();

    const std::vector<long long> at = keysHandled(said);
    ASSERT_FALSE(at.empty()) << "the window never took a key\n" << said.constData() << err.constData();
    EXPECT_GE(at.back(), kWatchedMs) << "the window took no key after " << at.back() << " ms\n"
                                     << said.constData() << err.constData();
    for (std::size_t i = 1; i < at.size(); ++i)
        EXPECT_LE(at[i] - at[i - 1], kLongestGapMs)
            << "no key was taken from " << at[i - 1] << " ms to " << at[i] << " ms";
    EXPECT_TRUE(said.contains("piano key")) << said.constData();

    int told = 0;
    for (const QByteArray &line : err.split('\n'))
        if (line.startsWith("There is no sound:")) ++told;
    EXPECT_EQ(told, 1) << err.constData();
}

}  // namespace
