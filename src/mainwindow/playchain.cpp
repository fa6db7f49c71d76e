#include "mainwindow/playchain.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <exception>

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
    sonaro::QtPlayHost host{sink};
};

// What playTone sees: the device's notes, clock and Esc key, and the window's two endings.
class PlayChain::Host : public PlayHost {
  public:
    Host(PlayChain &chain, PlayHost &device) : chain_(chain), device_(device) {}
    NoteSink &notes() override { return device_.notes(); }
    long long nowMicros() override { return device_.nowMicros(); }
    void waitUntil(long long deadline) override { device_.waitUntil(deadline); }
    void resetCancel() override { device_.resetCancel(); }
    bool cancelRequested() override { return chain_.stopRequested_ || device_.cancelRequested(); }
    void playEnded() override { chain_.engine_.playEnded(); }
    void playCancelled(int row) override { chain_.engine_.playCancelled(row, chain_.w_.thePlayer()); }

  private:
    PlayChain &chain_;
    PlayHost &device_;
};

PlayChain::PlayChain(mainWin &w)
    : w_(w), field_(w.EditField1()), engine_(*this), debug_(*this, engine_, w.thePlayer()) {
    // Why nothing can be heard is told once, on the window, without holding anything up.
    QPointer<mainWin> window(&w_);
    sonaro::Synth::setSharedNoSoundNotice([window](const std::string &why) {
        std::fprintf(stderr, "%s\n", why.c_str());
        if (!window) return;
        auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Sonaro"),
                                    QStringLiteral("Sonaro cannot make sound on this computer."),
                                    QMessageBox::Ok, window);
        box->setInformativeText(QString::fromStdString(why));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
    // The synthesizer loads its SoundFont once the window is up, so that neither the start nor
    // the first Play waits for it.
    QTimer::singleShot(500, &w_, [this] {
        if (!device_) device();
    });
}

PlayChain::~PlayChain() = default;

void PlayChain::setDevice(PlayHost *device) {
    device_ = device;
}

PlayHost &PlayChain::device() {
    if (device_) return *device_;
    if (!sound_) sound_ = std::make_unique<Sound>();
    return sound_->host;
}

void PlayChain::doPlay() {
    if (busy()) return;  // a song, or a debugger step, is still on its way out
    w_.dehighlighAll();
    tidbits::playing = true;
    debug_.songArray.clear();
    if (debugMode()) {
        // The tokens are taken once the score has been cleaned up (see DebugRun::begin).
        if (field_.selStart() >= static_cast<int>(field_.text().size())) field_.setSelStart(0);
        w_.PlayBtn()->setIcon(tidbits::btnStop);
    }
    w_.EditField1()->setFocus();
    w_.enableDisable(false);
    QApplication::processEvents();
    w_.saving = false;
    preSet();
}

PresetResult PlayChain::preSet() {
    const PresetResult r = engine_.preSet(w_.saving);
    if (r == PresetResult::Refused) {
        // A refusal gives the window back whole: the Play button shows Play again.
        if (debugMode()) showPlayPicture();
        return r;
    }
    w_.theContent = q(engine_.theContent);
    return r;
}

void PlayChain::timer4Action() {
    // Nothing may escape into the event loop: whatever goes wrong, the notes stop (playTone has
    // silenced them), the window comes back and the user is told.
    try {
        setValues(s8(w_.theContent));
    } catch (const std::exception &e) {
        w_.timer("TimerDebug")->setMode(0);
        if (tidbits::playing) {
            setPlaying(false);
            enableDisable(true);
        }
        showPlayPicture();
        showSheet(e.what(), "", 1);
    }
}

void PlayChain::setValues(const std::string &songText) {
    w_.theContent.clear();
    mPlayer &p = w_.thePlayer();
    p.instrument = 16391;
    p.velocity = volSliderValue();
    auto *pop = w_.popup("instrumPop");
    p.instrument = pop->rowTag(pop->currentIndex()).toInt();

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
    stopRequested_ = false;
    try {
        p.playTone(host);
    } catch (...) {
        running_ = false;
        throw;
    }
    running_ = false;
}

void PlayChain::playBtnAction() {
    if (w_.PlayBtn()->icon() && w_.PlayBtn()->icon() == tidbits::btnStop) {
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
    if (stopRequested_ && tidbits::playing) stopDebugRun();
}

// ---- the window as the engine sees it ----

bool PlayChain::ringMode() const {
    return w_.targetBtn(1)->value();
}
bool PlayChain::debugMode() const {
    return w_.debugBox()->value();
}
bool PlayChain::playing() const {
    return tidbits::playing;
}
void PlayChain::setPlaying(bool on) {
    tidbits::playing = on;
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
void PlayChain::showPlayPicture() {
    w_.PlayBtn()->setIcon(tidbits::btnStart);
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
    return s8(tidbits::text(std::string(key).c_str(), QString::fromUtf8(english.data(), english.size())));
}

// ---- the parser's surroundings ----

bool PlayChain::userCancelled() {
    return device().cancelRequested();
}

void PlayChain::errorParsing(const std::string &member, int token) {
    engine_.errorParsing(member, token, w_.thePlayer());
}
