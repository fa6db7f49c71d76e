// Replace All in the find window over a 100,000-token score: counting, replacing, setting the
// score field anew, recolouring its tags and the status line, as the button does it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>

#include "app/pictures.h"
#include "app/tidbits.h"
#include "editing/findwin.h"
#include "mainwindow/mainwin.h"
#include "platform/widgets.h"
#include "shell/app.h"

#include "benchscore.h"

namespace {

void BM_ReplaceAll(benchmark::State &state) {
    const int tokens = static_cast<int>(state.range(0));
    tidbits::btnStart = theStartBtn();
    tidbits::btnStop = theStop();
    mainWin *w = mainWin::instance();
    App::setUpNewWindow(*w);
    w->show();
    FindWin *f = FindWin::instance(*w);
    // The beep is replaced by a lambda that does nothing.
    FindWin::beep() = [] {};
    const QString text = bench::score(tokens, 7);
    f->findFld()->setText(QStringLiteral("8d"));
    f->Changefld()->setText(QStringLiteral("4E"));
    QString shown;
    for (auto _ : state) {
        // Untimed: the field gets the original score back and its pending events are handled, so
        // every pass replaces "8d" with "4E" in the same text.
        state.PauseTiming();
        w->EditField1()->setText(text);
        QApplication::processEvents();
        state.ResumeTiming();
        // Timed: the button's action and the events it leaves behind.
        f->ChangeAllBtn_Action();
        QApplication::processEvents();
        shown = f->StaticText1()->text();
    }
    state.counters["tokens"] = tokens;
    // The replacement count is read as the first space-separated word of the status text.
    state.counters["replaced"] = shown.section(QLatin1Char(' '), 0, 0).toDouble();
    delete w;
}
BENCHMARK(BM_ReplaceAll)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // The offscreen platform is used unless one is already chosen, so the benchmark runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    App::wireFeatures();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
