// The score field and the window around it, as the score engine sees them. The main window
// binds these to its real controls; tests and tools use the in-memory versions below.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A run of text colour: characters [start, start + length) in colour 0xRRGGBB.
struct ColorRun {
    int start = 0;
    int length = 0;
    uint32_t rgb = 0;
    bool operator==(const ColorRun &) const = default;
};

// The styled score field. Positions count characters (the bar mark is one).
class ScoreField {
  public:
    virtual ~ScoreField() = default;
    // Valid until the text next changes.
    virtual const std::u32string &text() const = 0;
    virtual void setText(const std::u32string &t) = 0;
    virtual int selStart() const = 0;
    // Places the caret; the selection becomes empty.
    virtual void setSelStart(int pos) = 0;
    virtual int selLength() const = 0;
    virtual void setSelLength(int len) = 0;
    virtual int scrollPosition() const = 0;
    virtual void setScrollPosition(int line) = 0;
    virtual int lineNumAtCharPos(int pos) const = 0;
    // Paints the whole text black, then each run in order over it.
    virtual void applyColors(const std::vector<ColorRun> &runs) = 0;
    virtual void setFocus() {}
};

// What the engine reads and does of the main window. Getters read the controls each time,
// as the mode and settings can change between calls.
class ScoreWindow {
  public:
    virtual ~ScoreWindow() = default;
    virtual ScoreField &scoreField() = 0;

    virtual bool ringMode() const = 0;   // the Cellphone-Rings button is on
    virtual bool debugMode() const = 0;  // the debugger box is ticked
    virtual bool playing() const = 0;
    virtual void setPlaying(bool on) = 0;
    virtual bool forceHighlight() const = 0;  // preference: select the last note after Esc
    virtual bool keepCaret() const = 0;       // preference: keep the caret after playing

    virtual int startVelocity() const = 0;  // the player's start velocity
    virtual int tempoSliderValue() const = 0;
    virtual void setTempoSliderValue(int v) = 0;
    virtual int volSliderValue() const = 0;
    virtual int instrumPopRow() const = 0;
    virtual std::string title() const = 0;
    virtual std::string durationHeader() const = 0;  // "d=4"
    virtual void setDurationHeader(const std::string &h) = 0;
    virtual std::string octaveHeader() const = 0;  // "o=5"
    virtual std::string tempoLabel() const = 0;    // the start tempo as text
    virtual void setStatusText(const std::string &t) = 0;

    // Message sheet: icon 0 note, 1 caution; returns when dismissed.
    virtual void showSheet(const std::string &message, const std::string &explanation, int icon) = 0;
    virtual void enableDisable(bool enable) = 0;
    virtual void dehighlighAll() = 0;
    virtual void showPlayPicture() = 0;  // the Play button shows Play again
    virtual void startTimer4() = 0;
    virtual void startTimerResult() = 0;
    virtual void startTimerForceRefr() = 0;
    virtual bool loaderOpen() const { return false; }
    virtual void closeLoader() {}
    // The piano keys and the rest of what the debugger drives.
    virtual void setGrey(int key) { (void)key; }  // paints piano key 0…60 grey
    virtual void forceDehighlight() {}            // keys back to their rest colours, selection kept
    virtual void resetCan() {}
    virtual bool fieldEnabled() const { return true; }
    virtual void setFieldEnabled(bool on) { (void)on; }
    virtual void setDebugBoxEnabled(bool on) { (void)on; }
    virtual void stopDebugTimer() {}

    // A localized text by key, falling back to its English default.
    virtual std::string text(std::string_view key, std::string_view englishDefault) const {
        (void)key;
        return std::string(englishDefault);
    }
};

// A score field held in memory; lines are counted at line breaks.
class MemoryScoreField : public ScoreField {
  public:
    std::u32string content;
    int caret = 0;
    int length = 0;
    int scroll = 0;
    std::vector<ColorRun> colors;
    int textSets = 0;  // how often the whole text was set (a real field lays it all out again)

    const std::u32string &text() const override { return content; }
    void setText(const std::u32string &t) override {
        ++textSets;
        content = t;
        caret = 0;
        length = 0;
        colors.clear();
    }
    int selStart() const override { return caret; }
    void setSelStart(int pos) override {
        caret =
            pos < 0 ? 0 : (pos > static_cast<int>(content.size()) ? static_cast<int>(content.size()) : pos);
        length = 0;
    }
    int selLength() const override { return length; }
    void setSelLength(int len) override {
        int room = static_cast<int>(content.size()) - caret;
        length = len < 0 ? 0 : (len > room ? room : len);
    }
    int scrollPosition() const override { return scroll; }
    void setScrollPosition(int line) override { scroll = line; }
    int lineNumAtCharPos(int pos) const override {
        int line = 0;
        for (int i = 0; i < pos && i < static_cast<int>(content.size()); ++i) line += content[i] == U'\n';
        return line;
    }
    void applyColors(const std::vector<ColorRun> &runs) override { colors = runs; }
};
