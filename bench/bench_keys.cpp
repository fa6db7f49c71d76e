// A piano key pressed with the mouse in a window holding a 10,000-token score, the caret at its
// end: the time until the key's note-on reaches the synthesizer's note sink, and the time until the
// note's text is in the score field and painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <chrono>

#include "app/pictures.h"
#include "app/tidbits.h"
#include "benchscore.h"
#include "engine/mplayer.h"
#include "mainwindow/mainwin.h"
#include "mainwindow/playchain.h"
#include "playback/notesink.h"
#include "shell/app.h"
#include "support/scripteddialogs.h"

namespace {

long long nowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The synthesizer's own note sink, with the moment each note-on has been handed to it.
struct TimedSynth : PlayHost, NoteSink {
    sonaro::NotePlayerSink synth;
    long long lastOn = -1;
    NoteSink &notes() override { return *this; }
    long long nowMicros() override { return ::nowMicros(); }
    void waitUntil(long long) override {}
    void resetCancel() override {}
    bool cancelRequested() override { return false; }
    void playEnded() override {}
    void playCancelled(int) override {}
    void setInstrument(Voice v, int i) override { synth.setInstrument(v, i); }
    void noteOn(Voice v, int n, int vel) override {
        synth.noteOn(v, n, vel);
        lastOn = ::nowMicros();
    }
    void noteOff(Voice v, int n) override { synth.noteOff(v, n); }
    void allNotesOff() override { synth.allNotesOff(); }
};

using bench::score;

void mouse(QWidget *key, QEvent::Type type) {
    const QPointF at(3, 60);  // on white key 33, below the black keys
    QMouseEvent e(type, at, key->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(key, &e);
}

struct Rig {
    sonaro::ScopedScriptedDialogs dialogs;
    TimedSynth device;
    mainWin *w;
    QWidget *key;
    int length = 0;

    Rig() {
        tidbits::btnStart = theStartBtn();
        tidbits::btnStop = theStop();
        w = mainWin::instance();
        App::setUpNewWindow(*w);
        w->playChain().setDevice(&device);
        w->thePlayer().attachNotes(&device);
        w->show();
        w->EditField1()->setText(score(10000, 7));
        length = int(w->EditField1()->text().size());
        key = w->can(33);
        atEnd();
        // The SoundFont loads with the first note, not inside a timed press.
        press();
        release();
        undo();
    }
    ~Rig() {
        w->thePlayer().attachNotes(nullptr);
        w->playChain().setDevice(nullptr);
        delete w;
    }
    void atEnd() {
        w->EditField1()->setSelStart(length);
        w->EditField1()->ensureCursorVisible();
        QApplication::processEvents();
    }
    void press() { mouse(key, QEvent::MouseButtonPress); }
    void release() { mouse(key, QEvent::MouseButtonRelease); }
    // Takes the note out again, so that every press writes into the same score.
    void undo() {
        sonaro::EditField *f = w->EditField1();
        const int now = int(f->text().size());
        f->setSelStart(length);
        f->setSelLength(now - length);
        f->setSelText(QString());
        atEnd();
    }
};

// Each press is followed, untimed, by its release and the removal of its note, which cost far more
// than the press itself: a fixed count of presses keeps the run short.
void BM_KeyPressToNoteOn(benchmark::State &state) {
    Rig rig;
    for (auto _ : state) {
        rig.device.lastOn = -1;
        const long long start = nowMicros();
        rig.press();
        if (rig.device.lastOn < 0) {
            state.SkipWithError("the press started no note");
            break;
        }
        state.SetIterationTime((rig.device.lastOn - start) / 1e6);
        rig.release();
        rig.undo();
    }
    state.counters["tokens"] = 10000;
}
BENCHMARK(BM_KeyPressToNoteOn)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

// Until the field has taken the text, the window's handlers of the change have run and the
// visible part of the field has been painted.
void BM_KeyPressToNoteShown(benchmark::State &state) {
    Rig rig;
    double pressUs = 0, eventsUs = 0, paintUs = 0;
    for (auto _ : state) {
        const long long start = nowMicros();
        rig.press();
        const long long pressed = nowMicros();
        QApplication::processEvents();
        const long long handled = nowMicros();
        rig.w->EditField1()->viewport()->repaint();
        const long long shown = nowMicros();
        pressUs += pressed - start;
        eventsUs += handled - pressed;
        paintUs += shown - handled;
        if (rig.w->EditField1()->text().size() == rig.length) {
            state.SkipWithError("the press wrote nothing");
            break;
        }
        state.SetIterationTime((shown - start) / 1e6);
        rig.release();
        rig.undo();
    }
    state.counters["tokens"] = 10000;
    // Where the time goes: the press itself (the note written and the field's change handlers),
    // the events it left behind, the paint.
    const double n = std::max<double>(1, double(state.iterations()));
    state.counters["press_ms"] = pressUs / n / 1e3;
    state.counters["events_ms"] = eventsUs / n / 1e3;
    state.counters["paint_ms"] = paintUs / n / 1e3;
}
BENCHMARK(BM_KeyPressToNoteShown)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

// The baseline of the figure above: the same note put straight into the field, with its change
// handlers, the events left behind and the paint, and no piano key in between.
void BM_FieldInsertAlone(benchmark::State &state) {
    Rig rig;
    sonaro::EditField *f = rig.w->EditField1();
    for (auto _ : state) {
        const long long start = nowMicros();
        f->setSelText(QStringLiteral(",A"));
        QApplication::processEvents();
        f->viewport()->repaint();
        state.SetIterationTime((nowMicros() - start) / 1e6);
        rig.undo();
    }
    state.counters["tokens"] = 10000;
}
BENCHMARK(BM_FieldInsertAlone)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    App::wireFeatures();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
