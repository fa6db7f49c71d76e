// Start-up of sonaro beside a bare Qt program that shows one empty window: the time from starting
// the process to its first shown window, and its resident memory at that moment. Each program
// reports the moment itself (SONARO_STARTUP_PROBE) and quits.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char **environ;

namespace {

struct Run {
    double seconds = 0;
    long rssKb = 0;
    bool ok = false;
};

// Starts the program, waits for its "shown <rss>" line and for it to end.
Run startOnce(const char *exe) {
    Run r;
    int out[2];
    if (pipe(out) != 0) return r;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> envStore;
    for (char **e = environ; *e; ++e) envStore.emplace_back(*e);
    envStore.emplace_back("SONARO_STARTUP_PROBE=1");
    if (!std::getenv("QT_QPA_PLATFORM")) envStore.emplace_back("QT_QPA_PLATFORM=offscreen");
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

struct Summary {
    double sonaroMs = 0, bareMs = 0, ratio = 0, sonaroMiB = 0, bareMiB = 0;
    int pairs = 0;
} summary;

void startUp(benchmark::State &state, const char *exe) {
    long rss = 0;
    for (auto _ : state) {
        const Run r = startOnce(exe);
        if (!r.ok) {
            state.SkipWithError("the program did not report a shown window");
            return;
        }
        state.SetIterationTime(r.seconds);
        rss = r.rssKb;
    }
    state.counters["rss_MiB"] = double(rss) / 1024.0;
}

void BM_StartupBareQt(benchmark::State &s) {
    startUp(s, BARE_EXE);
}
void BM_StartupSonaro(benchmark::State &s) {
    startUp(s, SONARO_EXE);
}

// The two programs started alternately, so that a busy machine slows both alike; the ratio is the
// median of the ratios of neighbouring runs.
void BM_StartupSonaroOverBare(benchmark::State &state) {
    std::vector<double> sonaro, bare, ratios;
    Run s, b;
    for (auto _ : state) {
        b = startOnce(BARE_EXE);
        s = startOnce(SONARO_EXE);
        if (!s.ok || !b.ok) {
            state.SkipWithError("a program did not report a shown window");
            return;
        }
        state.SetIterationTime(s.seconds);
        sonaro.push_back(s.seconds);
        bare.push_back(b.seconds);
        ratios.push_back(s.seconds / b.seconds);
    }
    summary = {median(sonaro) * 1e3, median(bare) * 1e3, median(ratios),
               s.rssKb / 1024.0,     b.rssKb / 1024.0,   int(ratios.size())};
    state.counters["sonaro_ms"] = summary.sonaroMs;
    state.counters["bare_ms"] = summary.bareMs;
    state.counters["ratio"] = summary.ratio;
    state.counters["sonaro_MiB"] = summary.sonaroMiB;
    state.counters["bare_MiB"] = summary.bareMiB;
}

BENCHMARK(BM_StartupBareQt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartupSonaro)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartupSonaroOverBare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (summary.pairs)
        std::printf(
            "start-up to first shown window, median of %d alternate runs: sonaro %.1f ms, bare Qt window "
            "%.1f "
            "ms, ratio %.2f; resident memory then: sonaro %.1f MiB, bare %.1f MiB\n",
            summary.pairs, summary.sonaroMs, summary.bareMs, summary.ratio, summary.sonaroMiB,
            summary.bareMiB);
    return 0;
}
