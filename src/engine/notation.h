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

// Instruments: General MIDI programs 1…128, and the drum kits, numbered past the 16384 codes of
// the melodic bank: 16385 (Standard) to 16391.
inline constexpr int kFirstProgram = 1;
inline constexpr int kLastProgram = 128;
inline constexpr int kFirstDrumKit = 16384 + 1;
inline constexpr int kDrumKitCount = 7;
inline constexpr int kLastDrumKit = kFirstDrumKit + kDrumKitCount - 1;
inline constexpr bool isDrumKit(int instrument) {
    return instrument >= kFirstDrumKit && instrument <= kLastDrumKit;
}

// Offset of a lower-case note name ("a" 9 … "g#" 20), or nothing for anything else.
[[gnu::always_inline]] inline std::optional<int> letterOffset(std::string_view name) {
    if (name.empty() || name.size() > 2) return std::nullopt;
    static constexpr int base[7] = {9, 11, 12, 14, 16, 17, 19};  // a b c d e f g
    const char c = name[0];
    if (c < 'a' || c > 'g') return std::nullopt;
    const int off = base[c - 'a'];
    if (name.size() == 1) return off;
    if (name[1] != '#' || c == 'b' || c == 'e') return std::nullopt;
    return off + 1;
}

// Duration in microseconds of duration value d at tempo t (a beat being a quarter note);
// dotted adds half. Saturates instead of overflowing.
int32_t durationMicros(double tempo, double d, bool dotted);

// Snaps a tempo to the ring-tone tempo set (30 and below give 0, 190 and above 200).
int ringTempo(int tempo);

// Note letters between the score field's upper case and the song text's lower case;
// only a…h / A…H change.
std::string contentLower(std::string_view s);
std::string contentUpper(std::string_view s);

}  // namespace notation
