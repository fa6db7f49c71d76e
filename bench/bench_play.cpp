// Playing from the main window: the time from Play to the first note-on for a 2,000-token
// score, the time to recolour a score of 10,000 to 300,000 tokens in the real score field, and
// how long the window stops while its sound loads after the start.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <ctime>
#include <functional>

#include "benchscore.h"
#include "benchwindow.h"
#include "mainwindow/mainwin.h"
#include "mainwindow/playchain.h"
#include "shell/app.h"
#include "support/scripteddialogs.h"

namespace {

long long nowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Notes go nowhere; the first note-on is timed, and playback ends right after it (as Esc would).
struct FirstNote : PlayHost, NoteSink {
    long long firstOn = -1;
    NoteSink &notes() override { return *this; }
    long long nowMicros() override { return ::nowMicros(); }
    void waitUntil(long long) override {}
    void resetCancel() override {}
    bool cancelRequested() override { return firstOn >= 0; }
    void playEnded() override {}
    void playCancelled(int) override {}
    void setInstrument(Voice, int) override {}
    void noteOn(Voice, int, int) override {
        if (firstOn < 0) firstOn = ::nowMicros();
    }
    void noteOff(Voice, int) override {}
    void allNotesOff() override {}
};

using bench::score;
using bench::window;

// A 1 ms timer that ticks through every event loop, nested ones included: the longest gap between
// its ticks is the window's longest stall, and lastTick when that gap began. `onTick` runs at each
// tick with the time since start().
struct StallWatch {
    QElapsedTimer clock;
    QTimer ticks;
    qint64 lastTick = 0, longest = 0, longestAt = 0;
    std::function<void(qint64 now)> onTick;

    StallWatch() {
        ticks.setInterval(1);
        QObject::connect(&ticks, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            if (now - lastTick > longest) {
                longest = now - lastTick;
                longestAt = lastTick;
            }
            lastTick = now;
            if (onTick) onTick(now);
        });
    }
    void start() {
        clock.start();
        ticks.start();
    }
    void stop() { ticks.stop(); }
};

void BM_PlayToFirstNoteOn(benchmark::State &state) {
    sonaro::ScopedScriptedDialogs dialogs;
    mainWin *w = window();
    FirstNote device;
    w->playChain().setDevice(&device);
    const QString text = score(2000, 3);
    for (auto _ : state) {
        state.PauseTiming();
        w->setPlayState(PlayState::Idle);
        w->enableDisable(true);
        w->EditField1()->setText(text);
        w->EditField1()->setSelStart(0);
        device.firstOn = -1;
        state.ResumeTiming();
        const long long start = nowMicros();
        w->playChain().playBtnAction();  // checks, clean-up, colouring, song text; starts Timer4
        // Timer4's designed 100 ms pause is left out: its action runs at once.
        w->timer("Timer4")->setMode(0);
        w->timer("Timer4")->raise(QStringLiteral("Action"));
        state.SetIterationTime((device.firstOn - start) / 1e6);
    }
    state.counters["tokens"] = 2000;
    delete w;
}
BENCHMARK(BM_PlayToFirstNoteOn)->UseManualTime()->Unit(benchmark::kMillisecond);

// Recolouring must grow with the score: a long score is one paragraph of many lines.
void BM_RecolourScoreField(benchmark::State &state) {
    const int tokens = static_cast<int>(state.range(0));
    mainWin *w = window();
    w->EditField1()->setText(score(tokens, 5));
    QApplication::processEvents();
    for (auto _ : state) w->playChain().engine().textColoring();
    state.counters["tokens"] = tokens;
    delete w;
}
BENCHMARK(BM_RecolourScoreField)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);

// Putting a new score into the field and colouring it: Qt's first layout of the new text is
// part of this figure.
void BM_SetAndColourNewScore(benchmark::State &state) {
    mainWin *w = window();
    const QString text = score(10000, 5);
    for (auto _ : state) {
        w->EditField1()->setText(text);
        w->playChain().engine().textColoring();
        QApplication::processEvents();
    }
    state.counters["tokens"] = 10000;
    delete w;
}
BENCHMARK(BM_SetAndColourNewScore)->Unit(benchmark::kMillisecond);

// One repaint of the visible part of a coloured 10,000-token score.
void BM_PaintColouredScore(benchmark::State &state) {
    mainWin *w = window();
    w->EditField1()->setText(score(10000, 5));
    w->playChain().engine().textColoring();
    QApplication::processEvents();
    for (auto _ : state) w->EditField1()->viewport()->repaint();
    delete w;
}
BENCHMARK(BM_PaintColouredScore)->Unit(benchmark::kMillisecond);

// The processor time this thread has used, in microseconds: on a busy machine the wall-clock spans
// also hold the time other programs had the processor.
long long threadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1'000'000LL + t.tv_nsec / 1000;
}

// A long score pasted into the field, then played: each step is one span in which the event loop
// does not turn, so its time is the window's stall. Arg 0: one line of 1,000,000 "c"; arg 1: a mixed
// score of about 1 MB; arg 2: a mixed score of 100,000 tokens. The press of Play (checks, clean-up,
// colouring, song text) and Timer4's action up to the first note are timed apart, in wall-clock
// and in processor time.
void BM_PasteAndPlayHugeScore(benchmark::State &state) {
    sonaro::ScopedScriptedDialogs dialogs;
    const QString text = state.range(0) == 0   ? QString(1'000'000, QLatin1Char('c'))
                         : state.range(0) == 2 ? score(100'000, 9)
                                               : [] {
                                                     QString s = score(1, 9);
                                                     for (unsigned seed = 10; s.size() < 1'000'000; ++seed)
                                                         s += QLatin1Char(',') + score(2000, seed);
                                                     return s;
                                                 }();
    double pasteMs = 0, playMs = 0, pressMs = 0, timer4Ms = 0, pressCpuMs = 0, timer4CpuMs = 0;
    bool played = false;
    for (auto _ : state) {
        mainWin *w = window();
        FirstNote device;
        w->playChain().setDevice(&device);
        QApplication::processEvents();
        long long t0 = nowMicros();
        QApplication::clipboard()->setText(text);
        w->EditField1()->paste();  // through the field's filter for text coming in, as Edit > Paste
        QApplication::processEvents();
        const long long paste = nowMicros() - t0;
        w->EditField1()->setSelStart(0);
        QApplication::processEvents();
        t0 = nowMicros();
        long long c0 = threadCpuMicros();
        w->PlayBtn()->click();
        // Timer4's designed 100 ms pause is left out: its action runs at once, apart from the press.
        const bool started = w->timer("Timer4")->mode() == 1;
        if (started) w->timer("Timer4")->setMode(0);
        QApplication::processEvents();
        const long long press = nowMicros() - t0;
        pressCpuMs = (threadCpuMicros() - c0) / 1e3;
        long long timer4 = 0;
        if (started) {
            t0 = nowMicros();
            c0 = threadCpuMicros();
            w->timer("Timer4")->raise(QStringLiteral("Action"));
            timer4 = nowMicros() - t0;
            timer4CpuMs = (threadCpuMicros() - c0) / 1e3;
        }
        played = device.firstOn >= 0;
        pasteMs = paste / 1e3;
        pressMs = press / 1e3;
        timer4Ms = timer4 / 1e3;
        playMs = std::max(press, timer4) / 1e3;
        state.SetIterationTime(std::max(paste, std::max(press, timer4)) / 1e6);
        delete w;
    }
    state.counters["paste_ms"] = pasteMs;
    state.counters["play_longest_ms"] = playMs;
    state.counters["press_ms"] = pressMs;
    state.counters["timer4_ms"] = timer4Ms;
    state.counters["press_cpu_ms"] = pressCpuMs;
    state.counters["timer4_cpu_ms"] = timer4CpuMs;
    state.counters["played"] = played;  // arg 0 is one long bad note: the parse reports it, nothing plays
}
BENCHMARK(BM_PasteAndPlayHugeScore)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One line of 1,000,000 "c" pasted is one bad note. Play, with the real message box, until the box
// showing the bad note is up; a 1 ms timer keeps ticking through every event loop on the way (the
// box's own included), and the longest gap between its ticks is the window's longest stall.
void BM_PlayHugeBadNoteToMessage(benchmark::State &state) {
    const QString text(1'000'000, QLatin1Char('c'));
    double shownMs = 0, stallMs = 0;
    for (auto _ : state) {
        mainWin *w = window();
        FirstNote device;
        w->playChain().setDevice(&device);
        // Pasted as a user does, through the field's filter for text coming in (outside the span).
        QApplication::clipboard()->setText(text);
        w->EditField1()->paste();
        w->EditField1()->setSelStart(0);
        QApplication::processEvents();

        qint64 shown = -1;
        QEventLoop loop;
        StallWatch watch;
        watch.onTick = [&](qint64 now) {
            if (shown >= 0) return;
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(top);
                if (!box || !box->isVisible()) continue;
                shown = now;
                box->done(0);
                loop.quit();
            }
        };
        watch.start();
        QTimer::singleShot(0, w, [w] { w->PlayBtn()->click(); });
        QTimer::singleShot(600'000, &loop, &QEventLoop::quit);  // a guard only
        loop.exec();
        watch.stop();
        shownMs = shown / 1e6;
        stallMs = watch.longest / 1e6;
        state.SetIterationTime(shown / 1e9);
        delete w;
    }
    state.counters["shown_ms"] = shownMs;
    state.counters["longest_stall_ms"] = stallMs;
}
BENCHMARK(BM_PlayHugeBadNoteToMessage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The window just after it is first shown, with the program's own synthesizer: its library and
// SoundFont are read half a second after the window shows, and the sound device is opened then.
// A 1 ms timer ticks through 1.5 s of the window's event loop; the longest gap between its ticks
// is the window's longest stall over that time, which holds the whole of that loading.
void BM_WindowWhileTheSoundLoads(benchmark::State &state) {
    double stallMs = 0, stallAtMs = 0;
    for (auto _ : state) {
        mainWin *w = window();
        QEventLoop loop;
        StallWatch watch;
        watch.start();
        QTimer::singleShot(1500, &loop, &QEventLoop::quit);
        loop.exec();
        watch.stop();
        stallMs = watch.longest / 1e6;
        stallAtMs = watch.longestAt / 1e6;
        state.SetIterationTime(watch.longest / 1e9);
        delete w;
    }
    state.counters["longest_stall_ms"] = stallMs;
    state.counters["stall_began_ms"] = stallAtMs;
}
BENCHMARK(BM_WindowWhileTheSoundLoads)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    App::wireFeatures();  // the window plays as the program's does: Timer4 and the rest are features
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
