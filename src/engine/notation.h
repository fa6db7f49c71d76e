// The song notation: note names, durations, the ring-tone tempo set and letter case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace notation {

inline constexpr int kBaseOctave = 5;
inline constexpr int kDefaultBaseDuration = 4;
inline constexpr int kLowestKeyNote = 36;  // piano key 0 is c2

// Offset of a lower-case note name ("a" 9 … "g#" 20), or nothing for anything else.
std::optional<int> letterOffset(std::string_view name);

// Duration in microseconds of duration value d at tempo t (a beat being a quarter note);
// dotted adds half. Saturates instead of overflowing.
int32_t durationMicros(double tempo, double d, bool dotted);

// Snaps a tempo to the ring-tone tempo set (30 and below give 0, 190 and above 200).
int ringTempo(int tempo);

// Note letters between the score field's upper case and the song text's lower case;
// only a…h / A…H change.
std::string contentLower(std::string_view s);
std::string contentUpper(std::string_view s);
std::u32string contentUpper(std::u32string_view s);

}  // namespace notation
