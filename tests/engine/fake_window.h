// An in-memory main window for the engine tests: records messages and calls.
#pragma once

#include <string>
#include <vector>

#include "engine/scorewindow.h"
#include "engine/textutil.h"

// Stands in for the main window. State sits in public fields that tests set and read, and each
// action with no state of its own is appended to calls by name for called() to find.
struct FakeWindow : ScoreWindow {
    MemoryScoreField field;
    // Read back by the overrides below as ring mode, debug mode, playing, forced highlight and the
    // keep-caret preference.
    bool ring = false, debug = false, isPlaying = true, force = false, keep = false;
    int velocity = 100, tempoSlider = 120, volSlider = 100, instrRow = 0;
    std::string titleText = "Test", duration = "d=4", octave = "o=5", tempoText = "120", status = "unset";
    bool loader = false;
    int loaderClosed = 0;
    std::vector<std::string> messages;
    std::vector<std::string> calls;  // enableDisable(1), timer4, ...

    // Replaces the text, sets the caret and clears the selection. The caret indexes the UTF-32
    // text, so a multi-byte character counts once.
    void setScore(const std::u32string &s, int caret = 0) {
        field.content = s;
        field.caret = caret;
        field.length = 0;
    }
    // Converts UTF-8 to UTF-32 first, so tests can write scores as ordinary string literals.
    void setScore(const std::string &utf8, int caret = 0) { setScore(text::toU32(utf8), caret); }
    std::string score() const { return text::toUtf8(field.content); }

    ScoreField &scoreField() override { return field; }
    bool ringMode() const override { return ring; }
    bool debugMode() const override { return debug; }
    bool playing() const override { return isPlaying; }
    void setPlaying(bool on) override { isPlaying = on; }
    bool forceHighlight() const override { return force; }
    bool keepCaret() const override { return keep; }
    int startVelocity() const override { return velocity; }
    int tempoSliderValue() const override { return tempoSlider; }
    void setTempoSliderValue(int v) override { tempoSlider = v; }
    int volSliderValue() const override { return volSlider; }
    int instrumPopRow() const override { return instrRow; }
    std::string title() const override { return titleText; }
    std::string durationHeader() const override { return duration; }
    void setDurationHeader(const std::string &h) override { duration = h; }
    std::string octaveHeader() const override { return octave; }
    std::string tempoLabel() const override { return tempoText; }
    void setStatusText(const std::string &t) override { status = t; }
    void showSheet(const std::string &m, const std::string &, int icon) override {
        messages.push_back(m);
        calls.push_back("sheet" + std::to_string(icon));
    }
    void enableDisable(bool e) override { calls.push_back(e ? "unlock" : "lock"); }
    // Clears the selection only once playback has stopped and something is selected, but records
    // the call either way.
    void dehighlighAll() override {
        if (!isPlaying && field.length > 0) field.length = 0;
        calls.push_back("dehighlight");
    }
    void showPlayPicture() override { calls.push_back("playPicture"); }
    void startTimer4() override { calls.push_back("timer4"); }
    void startTimerResult() override { calls.push_back("timerResult"); }
    void startTimerForceRefr() override { calls.push_back("timerForceRefr"); }
    bool loaderOpen() const override { return loader; }
    void closeLoader() override { ++loaderClosed; }

    // True if the call was recorded at least once since calls was last cleared.
    bool called(const std::string &c) const {
        for (const auto &x : calls)
            if (x == c) return true;
        return false;
    }
};
