// The way from a press of Play to sound, bound to the main window's controls: the checks,
// the preparation of the song text, the parse, then the whole song in one run or the debugger's
// steps, and every way back to an idle, unlocked window.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/debugger.h"
#include "engine/mplayer.h"
#include "engine/scoreengine.h"
#include "engine/timeline.h"
#include "mainwindow/qtscorefield.h"
#include "platform/synth.h"

class mainWin;

class PlayChain : public ScoreWindow, private ParseHost {
  public:
    explicit PlayChain(mainWin &w);
    ~PlayChain() override;
    PlayChain(const PlayChain &) = delete;
    PlayChain &operator=(const PlayChain &) = delete;

    // Where notes, time and the Esc key come from: the real synthesizer and clock unless a test
    // gives its own (null puts the real one back).
    void setDevice(PlayHost *device);
    // Makes sure the window's player control sounds somewhere, as a piano key's note needs: until
    // it does, the device is opened and the control given its notes (see device()).
    void readySound();
    // Shows `status` on the status line at once, runs `wait` (which holds the window up) and puts
    // the status line back as it was.
    void sayWhile(const QString &status, const std::function<void()> &wait);
    static QString kLoadingSounds();
    // What tells why nothing can be heard: on stderr, and in the window's notice with what to do.
    // It may be called on any thread and at any time; the notice shows on the window's thread.
    static std::function<void(const sonaro::NoSound &)> noSoundNotice(mainWin &w);

    ScoreEngine &engine() { return engine_; }
    DebugRun &debugRun() { return debug_; }

    bool checkStart() { return engine_.checkStart(); }
    void doPlay();
    // Cleans the score and builds its song text (playing: then starts Timer4; saving: only the text).
    PresetResult preSet(bool saving);
    // The song text the last preSet built.
    const QString &theContent() const { return theContent_; }
    void setValues(const std::string &songText);
    // The Play button: Stop while it shows the stop picture, else Play.
    void playBtnAction();
    void timer4Action();
    void timerDebugAction();
    // Ends a debugger run between two steps.
    void stopDebugRun();
    // Playback is under way inside a handler: a whole song (the Timer4 action) or a debugger step.
    bool busy() const { return running_ || stepping_; }
    // Asks a song played in one run to stop at the end of its row, as Esc does; a debugger step
    // is cut short and the run ends.
    void requestStop() { stopRequested_ = true; }
    // A close of the window while a song plays: playback stops at once, mid-row, and the window
    // closes as soon as it is back (true: the close must wait). A debugger run between two steps
    // just ends.
    bool closeWhenIdle();
    // A close waits for playback to give the window back.
    bool closePending() const { return closeAfterPlay_; }

    // ---- the window as the engine sees it ----
    ScoreField &scoreField() override { return field_; }
    bool ringMode() const override;
    bool debugMode() const override;
    bool playing() const override;
    void setPlaying(bool on) override;
    bool forceHighlight() const override;
    bool keepCaret() const override;
    int startVelocity() const override;
    int tempoSliderValue() const override;
    void setTempoSliderValue(int v) override;
    int volSliderValue() const override;
    int instrumPopRow() const override;
    std::string title() const override;
    std::string durationHeader() const override;
    void setDurationHeader(const std::string &h) override;
    std::string octaveHeader() const override;
    std::string tempoLabel() const override;
    void setStatusText(const std::string &t) override;
    void showSheet(const std::string &message, const std::string &explanation, int icon) override;
    void enableDisable(bool enable) override;
    void dehighlighAll() override;
    void showPlayPicture() override;
    void startTimer4() override;
    void startTimerResult() override;
    void startTimerForceRefr() override;
    void setGrey(int key) override;
    void forceDehighlight() override;
    void resetCan() override;
    bool fieldEnabled() const override;
    void setFieldEnabled(bool on) override;
    void setDebugBoxEnabled(bool on) override;
    void stopDebugTimer() override;
    std::string text(std::string_view key, std::string_view englishDefault) const override;

  private:
    class Host;
    // ParseHost (debugMode above serves both)
    bool userCancelled() override;
    void errorParsing(const std::string &member, int token) override;

    PlayHost &device();
    void closeIfAsked();

    mainWin &w_;
    QtScoreField field_;
    ScoreEngine engine_;
    DebugRun debug_;
    struct Sound;
    std::unique_ptr<Sound> sound_;  // the real note players, made on first use
    PlayHost *device_ = nullptr;
    PlayHost *attached_ = nullptr;  // whose notes thePlayer sounds on
    bool running_ = false, stepping_ = false, stopRequested_ = false, closeAfterPlay_ = false;
    QString theContent_;
};
