// The kinds of tag a score carries: the Volume, Tempo and Instrument tags (a letter, a value, the
// same letter again) and the bar mark. Whatever recognises, colours, range-checks or parses a tag
// reads this table, so a new kind is one more row here (plus, when it changes the sound, what the
// player does with it).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/notation.h"
#include "engine/scoretexts.h"
#include "engine/textutil.h"

namespace tags {

enum class Kind { Instrument, Volume, Tempo, Bar };

// How far a tag reaches: its whole token (wherever it stands in it), its own chord member, or a
// mark without a value in front of a token's first member.
enum class Scope { Token, Member, Mark };

// What a tag's value is added to before its range is checked.
enum class Base { None, StartVelocity, StartTempo };

struct Range {
    Base base = Base::None;
    double low = 0, high = 0;
    bool drumKits = false;  // the drum-kit codes are accepted too (whole numbers only)

    // baseValue: the start velocity or tempo the value is relative to (unused without a base).
    constexpr bool accepts(double value, int baseValue) const {
        if (drumKits && value >= notation::kFirstDrumKit && value <= notation::kLastDrumKit &&
            value == static_cast<int>(value))
            return true;
        const double v = base == Base::None ? value : value + baseValue;
        return v >= low && v <= high;
    }
};

struct TagKind {
    Kind kind;
    char32_t letter;  // the opening and closing letter; for the bar, the mark itself
    uint32_t rgb;     // its colour in the score field (0xRRGGBB)
    Scope scope;
    int checkPass;  // order of the range checks (1 first); 0: no value to check
    int codePlace;  // place before the note number in a parsed note code (1 first); 0: not kept
    Range range;
    // The out-of-range report: part 1, the start value when the range has a base, the value as
    // written, part 2.
    scoretexts::Text report1, report2;

    constexpr bool hasValue() const { return scope != Scope::Mark; }
    // The letter in a song text (tag letters are ASCII).
    constexpr char ascii() const { return static_cast<char>(letter); }
};

// In the order the score field is painted (a later run wins where two overlap), which is also the
// order in which the parser cuts a member's tags out.
inline constexpr std::array<TagKind, 4> kKinds{{
    {Kind::Instrument, U'i', 0x17C713, Scope::Member, 3, 2,
     Range{Base::None, notation::kFirstProgram, notation::kLastProgram, true}, scoretexts::kValInstr,
     scoretexts::kValInstr2},
    {Kind::Volume, U'v', 0xFF2828, Scope::Member, 1, 1, Range{Base::StartVelocity, 10, 127},
     scoretexts::kVolTemp, scoretexts::kVolTemp2},
    {Kind::Tempo, U't', 0x1E00FD, Scope::Token, 2, 0, Range{Base::StartTempo, 30, 190}, scoretexts::kValTempo,
     scoretexts::kValTempo2},
    {Kind::Bar, text::kBar, 0xFF00FF, Scope::Mark, 0, 0, Range{}, {}, {}},
}};

constexpr const TagKind &kind(Kind k) {
    for (const TagKind &t : kKinds)
        if (t.kind == k) return t;
    return kKinds.back();  // not reached: every kind has its row
}

// A letter that opens and closes a tag with a value.
constexpr bool isTagLetter(char32_t c) {
    for (const TagKind &t : kKinds)
        if (t.hasValue() && t.letter == c) return true;
    return false;
}

constexpr std::size_t count(Scope s) {
    std::size_t n = 0;
    for (const TagKind &t : kKinds) n += t.scope == s;
    return n;
}

// The kinds with a value (as indices into kKinds), in the order of their range checks.
inline constexpr auto kCheckOrder = [] {
    std::array<std::size_t, count(Scope::Token) + count(Scope::Member)> out{};
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        if (kKinds[i].checkPass > 0) out[static_cast<std::size_t>(kKinds[i].checkPass - 1)] = i;
    return out;
}();

// The letters of the member tags, in the order they are cut out of a member.
inline constexpr auto kMemberLetters = [] {
    std::array<char, count(Scope::Member)> out{};
    std::size_t n = 0;
    for (const TagKind &t : kKinds)
        if (t.scope == Scope::Member) out[n++] = t.ascii();
    return out;
}();

// For each place of a note code, which of kMemberLetters stands there.
inline constexpr auto kCodeOrder = [] {
    std::array<std::size_t, count(Scope::Member)> out{};
    std::size_t n = 0;
    for (const TagKind &t : kKinds)
        if (t.scope == Scope::Member) out[static_cast<std::size_t>(t.codePlace - 1)] = n++;
    return out;
}();

// Each check pass and each note-code place belongs to one kind.
template <std::size_t N>
constexpr bool eachOnce(const std::array<std::size_t, N> &order, std::size_t range) {
    std::array<bool, kKinds.size()> seen{};
    for (std::size_t i : order) {
        if (i >= range || seen[i]) return false;
        seen[i] = true;
    }
    return true;
}
static_assert(eachOnce(kCheckOrder, kKinds.size()) && [] {
    for (std::size_t i : kCheckOrder)
        if (!kKinds[i].hasValue()) return false;
    return true;
}());
static_assert(eachOnce(kCodeOrder, kCodeOrder.size()));

}  // namespace tags
