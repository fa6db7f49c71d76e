// The score's durations rewritten for a new base note. The base note is the duration of every note
// written without duration digits: a crotchet ("d=4") or a quaver ("d=8"). When it changes, notes
// without digits get the old base's digits and notes written with the new base's digits lose them,
// so every note keeps its length. Texts are UTF-8, as the score field's text.
#pragma once

#include <string>
#include <string_view>

namespace baserewrite {

// Row 0 and row 1 of the base-note menu.
enum class Base { Crotchet = 0, Quaver = 1 };

// The duration digits of a base: "4" or "8".
std::string_view digits(Base b);
// The other one of the two bases.
inline Base other(Base b) {
    return b == Base::Crotchet ? Base::Quaver : Base::Crotchet;
}
// The duration header that shows a base: "d=4" or "d=8".
std::string header(Base b);

// Whether a duration header names a base that the rewrite cannot follow: exactly "d=1", "d=2",
// "d=16", "d=32" or "d=64".
bool isOtherBaseHeader(std::string_view header);

// The whole rewrite of a score written on the other base for the base `to`.
std::string rewrite(std::string_view score, Base to);
// The same with the digits given: oldDigits go in front of pieces that begin with a letter (or a
// bar mark, or a tag), newDigits are dropped where they stand at the start of a token or member.
std::string rewrite(std::string_view score, std::string_view oldDigits, std::string_view newDigits);

// The three passes that rewrite() runs, in its order; each is applied as rewrite() applies it.
// Tokens after a bar mark: the score followed by "," split at ",•", pieces beginning with a
// letter or "•" get oldDigits; the result keeps the added ",".
std::string barPass(std::string_view scoreWithComma, std::string_view oldDigits);
// Tokens: pieces between "," that begin with a letter (not "•") get oldDigits, then newDigits are
// dropped after ",", ",•" and at the start, ",," is merged once and a leading "," removed. Takes the
// text with one "," added at its end (barPass's result, or the score and ",").
std::string tokenPass(std::string_view textWithComma, std::string_view oldDigits, std::string_view newDigits);
// Chord members: every member after the first "*" that begins with a letter other than "v"/"V"
// gets oldDigits; newDigits after "*" are dropped; "**" and ",," are merged once.
std::string chordPass(std::string_view text, std::string_view oldDigits, std::string_view newDigits);

}  // namespace baserewrite
