// The main window's score logic: checks before playing, the bad-note report, tag colouring,
// the caret status line and the preparation of the song text. It works on a ScoreWindow,
// so the same code runs against the real window and against an in-memory one.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scoretexts.h"
#include "engine/scorewindow.h"
#include "engine/tagkinds.h"

class mPlayer;

// Colours of the tag kinds.
inline constexpr uint32_t kInstrumentColor = tags::kind(tags::Kind::Instrument).rgb;
inline constexpr uint32_t kVolumeColor = tags::kind(tags::Kind::Volume).rgb;
inline constexpr uint32_t kTempoColor = tags::kind(tags::Kind::Tempo).rgb;
inline constexpr uint32_t kBarColor = tags::kind(tags::Kind::Bar).rgb;

// The colour runs of a score, in the order they are laid over black.
std::vector<ColorRun> tagColorRuns(std::u32string_view score);

// The status line for a caret (and selection) in the score; empty while a song plays
// outside debugger mode. barWord / noteWord are "Bar: " and "Note: ".
std::string noteBarStatus(std::u32string_view score, int selStart, int selLength, bool playing, bool debug,
                          std::string_view barWord, std::string_view noteWord);

// Cleans a score for playing and saving: leading bar marks, empty tokens and members,
// separators after tags, trailing separators. Returns the cleaned score and where a caret
// at pos stands in it.
std::pair<std::u32string, int> cleanScore(std::u32string_view score, int pos);

enum class PresetResult {
    Refused,  // a check refused the score; the window is unlocked and nothing is playing
    Built,    // theContent holds the song text (and, when playing, Timer4 is started)
};

class ScoreEngine {
  public:
    explicit ScoreEngine(ScoreWindow &w) : win_(w) {}

    // The song text that the last successful preparation built.
    std::string theContent;

    bool checkStart();
    // True when a tag is out of range (after reporting it and selecting its value).
    bool volTempoCheck(std::u32string_view notes);
    void ringMsg();
    static int setTempo(int tempo);

    void textColoring();
    void setNoteBarResult();

    void errorParsing(const std::string &member, int token, mPlayer &player);

    PresetResult preSet(bool saving);

    // The two endings of a song played in one run: to its end, or stopped with Esc after
    // `row` (the caret then goes to that row's token).
    void playEnded();
    void playCancelled(int row, mPlayer &player);

  private:
    std::string tr(const scoretexts::Text &t) const { return win_.text(t.key, t.english); }
    bool refuse(const scoretexts::Text &message);

    ScoreWindow &win_;
};
