// Small text helpers shared by the engine: number reading the way song texts are read,
// saturating integer conversion, splitting and UTF-8 <-> code point conversion.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// The number at the start of the text: optional sign, digits, optional fraction; 0 when none.
double val(std::string_view s);
double val(std::u32string_view s);

// Double to 32-bit integer, dropping the fraction; NaN gives 0 and out-of-range values saturate.
int32_t toInt(double d);

// Splits at every occurrence of sep; an empty text gives one empty field.
std::vector<std::string_view> split(std::string_view s, char sep);
std::vector<std::u32string_view> split(std::u32string_view s, char32_t sep);

// How many times c occurs.
size_t count(std::string_view s, char c);
size_t count(std::u32string_view s, char32_t c);

// Removes the first occurrence of what, if any.
void eraseFirst(std::string &s, std::string_view what);

// Removes every occurrence of what, also one that the removal of others brings together, in one
// pass over s.
void eraseAll(std::string &s, std::string_view what);

// Blanks, tabs and line breaks trimmed at both ends.
inline std::string_view trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::u32string toU32(std::string_view utf8);
std::string toUtf8(std::u32string_view s);

// Score text quoted in a message: a text longer than kQuoteMax characters is shown as its start,
// "…" and its end, so that a message box never has to lay out a huge token.
inline constexpr size_t kQuoteMax = 60;
std::string shortQuote(std::string_view utf8);

// The bar mark, one character in the score field and three bytes in UTF-8.
inline constexpr char32_t kBar = U'\u2022';
inline constexpr std::string_view kBarUtf8 = "\xE2\x80\xA2";

}  // namespace text
