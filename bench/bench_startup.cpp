// Start-up of sonaro beside a bare Qt program that shows one empty window: the time from starting
// the process to its first shown window, and its resident memory at that moment. A third program,
// a plain Qt window with the same widgets as Sonaro's (same_widgets_window.cpp), tells how much of
// the difference any window of that content costs. Each program reports the moment itself (sonaro
// through sonaro_probe, which is sonaro with the probe installed) and quits. Measured on a real X display (an
// Xvfb server started here, when Xvfb is installed) and on Qt's offscreen platform.
//
// On the X display the programs run twice: without a session bus, and with one of their own (a
// dbus-daemon started here, when installed), as every desktop session has. Without one, the first
// program code that asks for the bus (the menu bar's check for a desktop-wide menu, the
// screen-reader bridge) makes the bus library fork dbus-launch to start one. The environment's own
// bus, if any, is never used: it would make the figures depend on where the benchmark runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char **environ;

namespace {

struct Run {
    double seconds = 0;
    long rssKb = 0;
    bool ok = false;
};

// A preferences folder for the runs, so that timing Sonaro never reads or writes the user's; the
// first run writes it, as a first start does, and the others read it.
struct ConfigHome {
    std::string path;
    ConfigHome() {
        char name[] = "/tmp/sonaro-bench-config-XXXXXX";
        if (mkdtemp(name)) path = name;
    }
    ~ConfigHome() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

// The environment of the programs: ours, with the platform chosen, and the session bus given or none.
std::vector<std::string> childEnv(const std::string &platform, const std::string &display,
                                  const std::string &bus = std::string()) {
    static const ConfigHome config;
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0 && std::strncmp(*e, "DISPLAY=", 8) != 0 &&
            std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0 &&
            std::strncmp(*e, "DBUS_SESSION_BUS_ADDRESS=", 25) != 0)
            env.emplace_back(*e);
    env.emplace_back("QT_QPA_PLATFORM=" + platform);
    if (!config.path.empty()) env.emplace_back("XDG_CONFIG_HOME=" + config.path);
    if (!display.empty()) env.emplace_back("DISPLAY=" + display);
    if (!bus.empty()) env.emplace_back("DBUS_SESSION_BUS_ADDRESS=" + bus);
    return env;
}

// Starts the program, waits for its "shown <rss>" line and for it to end.
Run startOnce(const char *exe, std::vector<std::string> envStore) {
    Run r;
    int out[2];
    if (pipe(out) != 0) return r;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> env;
    for (auto &s : envStore) env.push_back(s.data());
    env.push_back(nullptr);
    char *argv[] = {const_cast<char *>(exe), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe, &fa, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return r;
    }
    std::string got;
    char buf[256];
    ssize_t n;
    while (got.find('\n') == std::string::npos && (n = read(out[0], buf, sizeof buf)) > 0)
        got.append(buf, size_t(n));
    const auto shown = std::chrono::steady_clock::now();
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long rss = 0;
    if (std::sscanf(got.c_str(), "shown %ld", &rss) == 1) {
        r.ok = true;
        r.rssKb = rss;
        r.seconds = std::chrono::duration<double>(shown - start).count();
    }
    return r;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A server of our own for the runs, started with the number of a pipe to write one line to once it
// accepts clients (the "%FD%" among its arguments); stopped at the end.
struct Server {
    pid_t pid = 0;
    std::string line;  // what it wrote; empty when it could not be started

    bool start(std::vector<std::string> args) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        for (std::string &a : args)
            if (const auto at = a.find("%FD%"); at != std::string::npos)
                a.replace(at, 4, std::to_string(fds[1]));
        std::vector<char *> argv;
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        if (rc != 0) {
            pid = 0;
            close(fds[0]);
            return false;
        }
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') line += c;
        close(fds[0]);
        if (line.empty()) {
            stop();
            return false;
        }
        return true;
    }
    void stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = 0;
        }
    }
};

// Xvfb writes its display number; the session bus its address.
struct Xserver : Server {
    std::string display;
    bool start() {
        if (!Server::start({"Xvfb", "-displayfd", "%FD%", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}))
            return false;
        display = ":" + line;
        return true;
    }
} xserver;

struct SessionBus : Server {
    bool start() {
        return Server::start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=%FD%"});
    }
    const std::string &address() const { return line; }
} sessionBus;

struct Summary {
    double sonaroMs = 0, bareMs = 0, ratio = 0, sonaroMiB = 0, bareMiB = 0;
    double sameMs = 0, sameRatio = 0, sameMiB = 0;  // the plain window with the same widgets
    int pairs = 0;
};
Summary offscreenSummary, x11Summary, x11BusSummary;

void startUp(benchmark::State &state, const char *exe, const std::string &platform) {
    if (platform == "xcb" && xserver.display.empty()) {
        state.SkipWithError("no Xvfb to show a real window on");
        return;
    }
    const auto env = childEnv(platform, platform == "xcb" ? xserver.display : std::string());
    long rss = 0;
    for (auto _ : state) {
        const Run r = startOnce(exe, env);
        if (!r.ok) {
            state.SkipWithError("the program did not report a shown window");
            return;
        }
        state.SetIterationTime(r.seconds);
        rss = r.rssKb;
    }
    state.counters["rss_MiB"] = double(rss) / 1024.0;
}

// The programs started in turn, so that a busy machine slows them alike; a ratio is the median of
// the ratios of neighbouring runs.
void pair(benchmark::State &state, const std::string &platform, Summary &summary, bool withBus = false) {
    if (platform == "xcb" && xserver.display.empty()) {
        state.SkipWithError("no Xvfb to show a real window on");
        return;
    }
    if (withBus && sessionBus.address().empty()) {
        state.SkipWithError("no dbus-daemon to give the programs a session bus");
        return;
    }
    const auto env = childEnv(platform, platform == "xcb" ? xserver.display : std::string(),
                              withBus ? sessionBus.address() : std::string());
    std::vector<double> sonaro, bare, same, ratios, sameRatios;
    Run s, b, m;
    bool reverse = false;
    for (auto _ : state) {
        // Every other round in the opposite order: no program always starts right after another.
        if (reverse) {
            s = startOnce(SONARO_EXE, env);
            m = startOnce(SAME_EXE, env);
            b = startOnce(BARE_EXE, env);
        } else {
            b = startOnce(BARE_EXE, env);
            m = startOnce(SAME_EXE, env);
            s = startOnce(SONARO_EXE, env);
        }
        reverse = !reverse;
        if (!s.ok || !b.ok || !m.ok) {
            state.SkipWithError("a program did not report a shown window");
            return;
        }
        state.SetIterationTime(s.seconds);
        sonaro.push_back(s.seconds);
        bare.push_back(b.seconds);
        same.push_back(m.seconds);
        ratios.push_back(s.seconds / b.seconds);
        sameRatios.push_back(m.seconds / b.seconds);
    }
    summary.sonaroMs = median(sonaro) * 1e3;
    summary.bareMs = median(bare) * 1e3;
    summary.ratio = median(ratios);
    summary.sonaroMiB = s.rssKb / 1024.0;
    summary.bareMiB = b.rssKb / 1024.0;
    summary.sameMs = median(same) * 1e3;
    summary.sameRatio = median(sameRatios);
    summary.sameMiB = m.rssKb / 1024.0;
    summary.pairs = int(ratios.size());
    state.counters["sonaro_ms"] = summary.sonaroMs;
    state.counters["bare_ms"] = summary.bareMs;
    state.counters["ratio"] = summary.ratio;
    state.counters["same_widgets_ratio"] = summary.sameRatio;
    state.counters["sonaro_MiB"] = summary.sonaroMiB;
    state.counters["bare_MiB"] = summary.bareMiB;
}

void BM_StartupBareQt_X11(benchmark::State &s) {
    startUp(s, BARE_EXE, "xcb");
}
void BM_StartupSonaro_X11(benchmark::State &s) {
    startUp(s, SONARO_EXE, "xcb");
}
void BM_StartupSonaroOverBare_X11(benchmark::State &s) {
    pair(s, "xcb", x11Summary);
}
void BM_StartupSonaroOverBare_X11WithSessionBus(benchmark::State &s) {
    pair(s, "xcb", x11BusSummary, true);
}
void BM_StartupBareQt_Offscreen(benchmark::State &s) {
    startUp(s, BARE_EXE, "offscreen");
}
void BM_StartupSonaro_Offscreen(benchmark::State &s) {
    startUp(s, SONARO_EXE, "offscreen");
}
void BM_StartupSonaroOverBare_Offscreen(benchmark::State &s) {
    pair(s, "offscreen", offscreenSummary);
}

BENCHMARK(BM_StartupBareQt_X11)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartupSonaro_X11)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartupSonaroOverBare_X11)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_StartupSonaroOverBare_X11WithSessionBus)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK(BM_StartupBareQt_Offscreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartupSonaro_Offscreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartupSonaroOverBare_Offscreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void report(const char *where, const Summary &s) {
    if (!s.pairs) return;
    std::printf(
        "%s: start-up to first shown window, median of %d alternate runs: sonaro %.1f ms, bare Qt window "
        "%.1f ms, ratio %.2f; resident memory then: sonaro %.1f MiB, bare %.1f MiB. A plain Qt window "
        "with the same widgets: %.1f ms, ratio %.2f, %.1f MiB\n",
        where, s.pairs, s.sonaroMs, s.bareMs, s.ratio, s.sonaroMiB, s.bareMiB, s.sameMs, s.sameRatio,
        s.sameMiB);
}

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    xserver.start();
    sessionBus.start();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sessionBus.stop();
    xserver.stop();
    report("X display (Xvfb), no session bus", x11Summary);
    report("X display (Xvfb) with a session bus, as on a desktop", x11BusSummary);
    report("offscreen", offscreenSummary);
    return 0;
}
