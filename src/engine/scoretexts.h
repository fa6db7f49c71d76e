// English texts of the score engine's messages; the window looks each up by its key
// ("mainWin." + name) in the language tables and falls back to these.
#pragma once

#include <string_view>

namespace scoretexts {

// A message text: ScoreEngine::tr passes key and english to the window's text(), whose default
// returns english unchanged, and the bar's tag row carries an empty Text.
struct Text {
    std::string_view key;
    std::string_view english;
};

// kError1 and kError2 are the two halves of one message, with text set between them.
inline constexpr Text kError1{"mainWin.kError1", "You need to make a correction where the highlight ("};
inline constexpr Text kError2{"mainWin.kError2", ") appears when you press the OK button."};
inline constexpr Text kPresent{
    "mainWin.kPresent",
    "The present score cannot be played in 'Cellphone-Rings' mode because it contains chords (*) and/or "
    "volume-changings (v) and/or Tempo-variations (t) and/or instrument-variations (i) and/or bars "
    "(\u2022)."};
inline constexpr Text kPlayPart{
    "mainWin.kPlayPart",
    "To play only a part of the score, position the insertion-point after a comma or a bar-tag (\u2022)."};
inline constexpr Text kInCell{
    "mainWin.kInCell",
    "In 'Cellphone-Rings' mode chords, volume-changings, Tempo-variations and/or bars are not allowed."};
// Per the TagKind comment, the volume report reads part 1, the start velocity, the value as
// written, then part 2. The check adds the tag value to the start velocity: start 100 with v20v
// gives 120 and passes, while v30v gives 130 and is refused.
inline constexpr Text kVolTemp{"mainWin.kVolTemp", "The value of the proposed Volume-level ("};
inline constexpr Text kVolTemp2{"mainWin.kVolTemp2",
                                " in the highlighted place) is not acceptable.\n\n"
                                "Volume-level must be between the range of 10 and 127."};
// The tempo check adds the tag value to the start tempo: start 120 with t-100t gives 20, which is
// below 30 and is refused.
inline constexpr Text kValTempo{"mainWin.kValTempo", "The value of the proposed Tempo ("};
inline constexpr Text kValTempo2{"mainWin.kValTempo2",
                                 " in the highlighted place) is not acceptable.\n\n"
                                 "Tempo must be between the range of 30 and 190."};
// The instrument range has no base, so its report shows only the value as written; whole drum-kit
// codes also pass.
inline constexpr Text kValInstr{"mainWin.kValInstr", "The code-value of the proposed Instrument ("};
inline constexpr Text kValInstr2{
    "mainWin.kValInstr2",
    " in the highlighted place) is not acceptable.\n\n"
    "Acceptable code-value must be between the range of 1 and 128, and 16385 ans "
    "16391."};
inline constexpr Text kModifications{
    "mainWin.kModifications",
    "Modification of Volume, Instrument or Tempo cannot be positioned at the very beginning of a song."};
// These two are passed to noteBarStatus as barWord and noteWord.
inline constexpr Text kBar{"mainWin.kBar", "Bar: "};
inline constexpr Text kNote{"mainWin.kNote", "Note: "};
inline constexpr Text kReapplyClr{"mainWin.kReapplyClr", "Re-applying colors to text..."};

}  // namespace scoretexts
