#include "mainwindow/playchain.h"

#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <exception>

#include "app/loaderwin.h"
#include "app/tidbits.h"
#include "mainwindow/mainwin.h"
#include "platform/noteplayer.h"
#include "platform/synth.h"
#include "playback/notesink.h"
#include "playback/playhost.h"

namespace {
QString q(const std::string &s) {
    return QString::fromStdString(s);
}
std::string s8(const QString &s) {
    return s.toStdString();
}
}  // namespace

// The real note players and host, made once: the first one loads the SoundFont.
struct PlayChain::Sound {
    sonaro::NotePlayer player;
    sonaro::NotePlayerSink sink{player};
    sonaro::QtPlayHost host{sink, sonaro::QtPlayHost::kSongLead};
};

// What playTone sees: the device's notes, clock and Esc key, and the window's two endings.
class PlayChain::Host : public PlayHost {
  public:
    Host(PlayChain &chain, PlayHost &device) : chain_(chain), device_(device) {}
    NoteSink &notes() override { return device_.notes(); }
    long long nowMicros() override { return device_.nowMicros(); }
    long long leadMicros() override { return device_.leadMicros(); }
    void waitUntil(long long deadline) override { device_.waitUntil(deadline); }
    void resetCancel() override { device_.resetCancel(); }
    bool cancelRequested() override { return chain_.stopRequested_ || device_.cancelRequested(); }
    bool quitRequested() override { return chain_.closeAfterPlay_ || device_.quitRequested(); }
    void playEnded() override { chain_.engine_.playEnded(); }
    void playCancelled(int row) override { chain_.engine_.playCancelled(row, chain_.w_.thePlayer()); }

  private:
    PlayChain &chain_;
    PlayHost &device_;
};

PlayChain::PlayChain(mainWin &w)
    : w_(w), field_(w.EditField1()), engine_(*this), debug_(*this, engine_, w.thePlayer()) {
    // Why nothing can be heard is told once, on stderr and in a bar on the window that holds
    // nothing up and can be dismissed.
    sonaro::Synth::setSharedNoSoundNotice(noSoundNotice(w_));
    // The synthesizer's library and SoundFont are read on a thread of their own once the window is
    // up, so that neither the start, nor the window while they load, nor the first Play waits for
    // them; once they are in, the device is opened here. A Play or a key before then waits for them.
    QTimer::singleShot(500, &w_, [this] {
        if (device_ || sound_) return;
        QPointer<mainWin> window(&w_);
        sonaro::Synth::loadSharedAhead([window, this] {
            QCoreApplication *app = QCoreApplication::instance();
            if (!app) return;
            QMetaObject::invokeMethod(
                app,
                [window, this] {
                    if (window && !device_) device();
                },
                Qt::QueuedConnection);
        });
    });
}

PlayChain::~PlayChain() {
    // A load still running reports to the application when it ends: it ends before the window goes.
    sonaro::Synth::finishLoadingAhead();
}

std::function<void(const sonaro::NoSound &)> PlayChain::noSoundNotice(mainWin &w) {
    // The synthesizer may find this out on a thread of its own, and at any time: the bar is shown
    // on the window's thread, over a window already on screen or not yet shown.
    QPointer<mainWin> window(&w);
    return [window](const sonaro::NoSound &why) {
        std::fprintf(stderr, "%s\n", why.reason.c_str());
        QCoreApplication *app = QCoreApplication::instance();
        if (!app) return;
        const bool here = QThread::currentThread() == app->thread();
        QMetaObject::invokeMethod(
            app,
            [window, text = why.shown, device = why.device] {
                if (!window) return;
                // What to do about a missing device; a missing SoundFont is not mended that way.
                window->showNotice(device ? text + QLatin1Char(' ') + mainWin::kNoSoundHint() : text);
            },
            here ? Qt::DirectConnection : Qt::QueuedConnection);
    };
}

void PlayChain::setDevice(PlayHost *device) {
    device_ = device;
}

QString PlayChain::kLoadingSounds() {
    return tidbits::text<"PlayChain.kLoadingSounds">(QStringLiteral("Loading the sounds..."));
}

void PlayChain::sayWhile(const QString &status, const std::function<void()> &wait) {
    sonaro::StaticText *line = w_.ResultFld();
    const QString before = line->text();
    line->setText(status);
    // Painted now: the window's events wait until `wait` is done.
    if (QWidget *shown = line->widget(); shown && shown->isVisible()) shown->repaint();
    wait();
    line->setText(before);
}

void PlayChain::readySound() {
    if (!w_.thePlayer().hasNotes()) device();
}

PlayHost &PlayChain::device() {
    PlayHost *d = device_;
    if (!d) {
        if (!sound_) {
            // The first use of the synthesizer waits for its sounds to be read (before they are read
            // ahead, half a second after the window shows; longer with a large SoundFont), and says so.
            const auto make = [this] { sound_ = std::make_unique<Sound>(); };
            if (sonaro::Synth::sharedNeedsLoading())
                sayWhile(kLoadingSounds(), make);
            else
                make();
        }
        d = &sound_->host;
    }
    // The window's player control sounds on the same notes as its songs (a piano key until release).
    if (attached_ != d) {
        attached_ = d;
        w_.thePlayer().attachNotes(&d->notes());
    }
    return *d;
}

void PlayChain::doPlay() {
    if (busy()) return;  // a song, or a debugger step, is still on its way out
    // An Esc pressed from here on belongs to this playback, even before Timer4 starts it.
    device().resetCancel();
    // A sound device lost since the last song is told once and opened again, drivers in turn: here
    // for the debugger's steps, which sound as keys do; a song opens its own as it starts, so that
    // its first note comes with the device's first block.
    if (!device_ && debugMode()) sonaro::Synth::shared().ensureOutput(sonaro::OutputUse::Keys);
    w_.dehighlighAll();
    // The tokens of a debugger run are taken once the score has been cleaned up (DebugRun::begin).
    if (debugMode() && field_.selStart() >= static_cast<int>(field_.text().size())) field_.setSelStart(0);
    setPlaying(true);
    debug_.songArray.clear();
    // A song played in one run shows no caret position while it plays.
    engine_.setNoteBarResult();
    w_.EditField1()->setFocus();
    w_.enableDisable(false);
    QApplication::processEvents();
    preSet(false);
}

PresetResult PlayChain::preSet(bool saving) {
    const PresetResult r = engine_.preSet(saving);
    // No busy notice outlives the start of a song, whichever way preparation ended.
    LoaderWin::closeIfOpen();
    if (r == PresetResult::Refused) {
        // A refusal gives the window back whole: the Play button shows Play again.
        if (debugMode()) showPlayPicture();
        return r;
    }
    theContent_ = q(engine_.theContent);
    return r;
}

bool PlayChain::closeWhenIdle() {
    if (busy()) {
        closeAfterPlay_ = true;
        requestStop();
        return true;
    }
    // The close put off is tried now; refused, the next Play plays as ever.
    closeAfterPlay_ = false;
    if (w_.playState() == PlayState::Stepping) stopDebugRun();
    return false;
}

void PlayChain::closeIfAsked() {
    if (closeAfterPlay_ && !busy()) QMetaObject::invokeMethod(&w_, &QWidget::close, Qt::QueuedConnection);
}

void PlayChain::timer4Action() {
    // Nothing may escape into the event loop: whatever goes wrong, the notes stop (playTone has
    // silenced them), the window comes back and the user is told.
    try {
        setValues(s8(theContent_));
    } catch (const std::exception &e) {
        w_.timer("TimerDebug")->setMode(0);
        if (w_.playing()) {
            setPlaying(false);
            enableDisable(true);
        }
        showPlayPicture();
        showSheet(e.what(), "", 1);
    }
    closeIfAsked();
}

void PlayChain::setValues(const std::string &songText) {
    theContent_.clear();
    mPlayer &p = w_.thePlayer();
    p.velocity = volSliderValue();
    auto *pop = w_.popup("instrumPop");
    p.instrument = pop->rowTag(pop->currentIndex()).toInt();  // playTone sends it with the first note

    // Esc pressed since Play stops the song after its first row; the parse only hears later presses.
    const bool escSincePlay = device().cancelRequested();
    device().resetCancel();
    if (!p.setRingToneText(songText, this)) {
        if (p.lastStatus == ParseStatus::Malformed) {  // never built by preSet; still, no stuck window
            setPlaying(false);
            enableDisable(true);
            showPlayPicture();
        }
        return;
    }
    w_.activateWindow();
    if (debugMode()) {
        w_.PlayBtn()->setEnabled(true);
        debug_.begin();
        w_.timer("TimerDebug")->setPeriod(DebugRun::setDebugPeriod(w_.DebugMenu()->menuValue()));
        w_.timer("TimerDebug")->setMode(2);
        return;
    }
    Host host(*this, device());
    running_ = true;
    stopRequested_ = escSincePlay;
    try {
        p.playTone(host);
    } catch (...) {
        running_ = false;
        throw;
    }
    running_ = false;
}

void PlayChain::playBtnAction() {
    if (w_.playState() == PlayState::Stepping) {
        stopDebugRun();
        return;
    }
    if (checkStart()) doPlay();
}

void PlayChain::stopDebugRun() {
    // A step runs the event loop while its note sounds, so Stop can come in the middle of one:
    // it then cuts the step short, and the run ends as the step returns.
    if (stepping_) {
        requestStop();
        return;
    }
    debug_.stop();
}

void PlayChain::timerDebugAction() {
    // A step waits with the event loop running; a tick that falls due meanwhile is dropped.
    if (stepping_) return;
    stepping_ = true;
    stopRequested_ = false;
    Host host(*this, device());
    debug_.step(host);
    stepping_ = false;
    if (stopRequested_ && w_.playing()) stopDebugRun();
    closeIfAsked();
}

// ---- the window as the engine sees it ----

bool PlayChain::ringMode() const {
    return w_.targetBtn(1)->value();
}
bool PlayChain::debugMode() const {
    return w_.debugBox()->value();
}
bool PlayChain::playing() const {
    return w_.playing();
}
void PlayChain::setPlaying(bool on) {
    w_.setPlayState(!on ? PlayState::Idle : debugMode() ? PlayState::Stepping : PlayState::Playing);
}
bool PlayChain::forceHighlight() const {
    return tidbits::pForceHighligh;
}
bool PlayChain::keepCaret() const {
    return tidbits::pInsert;
}
int PlayChain::startVelocity() const {
    return w_.thePlayer().velocity;
}
int PlayChain::tempoSliderValue() const {
    return w_.tempoSlider()->value();
}
void PlayChain::setTempoSliderValue(int v) {
    w_.tempoSlider()->setValue(v);
}
int PlayChain::volSliderValue() const {
    return w_.VolSlider()->value();
}
int PlayChain::instrumPopRow() const {
    return w_.popup("instrumPop")->currentIndex();
}
std::string PlayChain::title() const {
    return s8(w_.TitleFld()->text());
}
std::string PlayChain::durationHeader() const {
    return s8(w_.Label(21)->text());
}
void PlayChain::setDurationHeader(const std::string &h) {
    w_.Label(14)->setText(q(h));
    w_.Label(21)->setText(q(h));
}
std::string PlayChain::octaveHeader() const {
    return s8(w_.Label(23)->text());
}
std::string PlayChain::tempoLabel() const {
    return s8(w_.Label(1)->text());
}
void PlayChain::setStatusText(const std::string &t) {
    w_.ResultFld()->setText(q(t));
}
void PlayChain::showSheet(const std::string &m, const std::string &e, int icon) {
    w_.showSheet(q(m), q(e), icon);
}
void PlayChain::enableDisable(bool enable) {
    w_.enableDisable(enable);
}
void PlayChain::dehighlighAll() {
    w_.dehighlighAll();
}
// The engine shows the Play picture as a run ends; the face follows the play state, so the run is
// over for the window too.
void PlayChain::showPlayPicture() {
    w_.setPlayState(PlayState::Idle);
}
void PlayChain::startTimer4() {
    w_.timer("Timer4")->setMode(1);
}
void PlayChain::startTimerResult() {
    w_.timer("TimerResult")->setMode(1);
}
void PlayChain::startTimerForceRefr() {
    w_.timer("TimerForceRefr")->setMode(1);
}
void PlayChain::setGrey(int key) {
    w_.setGrey(key);
}
void PlayChain::forceDehighlight() {
    w_.forceDehighlight();
}
void PlayChain::resetCan() {
    w_.resetCan();
}
bool PlayChain::fieldEnabled() const {
    return w_.EditField1()->isEnabled();
}
void PlayChain::setFieldEnabled(bool on) {
    w_.EditField1()->setEnabled(on);
}
void PlayChain::setDebugBoxEnabled(bool on) {
    w_.debugBox()->setEnabled(on);
}
void PlayChain::stopDebugTimer() {
    w_.timer("TimerDebug")->setMode(0);
}
std::string PlayChain::text(std::string_view key, std::string_view english) const {
    // The engine's keys are the window's own (mainWin::kError1 and the rest), listed there.
    return s8(sonaro::texts::lookup(QString::fromUtf8(key.data(), qsizetype(key.size())),
                                    QString::fromUtf8(english.data(), qsizetype(english.size()))));
}

// ---- the parser's surroundings ----

bool PlayChain::userCancelled() {
    return device().cancelRequested();
}

void PlayChain::errorParsing(const std::string &member, int token) {
    engine_.errorParsing(member, token, w_.thePlayer());
}
