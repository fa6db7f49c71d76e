// Number reading: the leading number of a text, correctly rounded.
#include "engine/textutil.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace {

struct ValCase {
    const char *text;
    double value;
};
void PrintTo(const ValCase &c, std::ostream *os) {
    *os << '"' << c.text << '"';
}

class NumberReading : public ::testing::TestWithParam<ValCase> {};

TEST_P(NumberReading, ReadsTheLeadingNumberOnly) {
    const ValCase &c = GetParam();
    EXPECT_EQ(text::val(c.text), c.value) << c.text;
    EXPECT_EQ(text::val(text::toU32(c.text)), c.value) << c.text << " as code points";
}

INSTANTIATE_TEST_SUITE_P(
    Forms, NumberReading,
    ::testing::Values(
        ValCase{"120", 120}, ValCase{"+20", 20}, ValCase{"-10", -10}, ValCase{"41i", 41}, ValCase{"4c#6", 4},
        ValCase{"-3.5x", -3.5}, ValCase{".5", 0.5}, ValCase{"5.", 5}, ValCase{"-.25", -0.25},
        // no number at the start reads as 0
        ValCase{"", 0}, ValCase{"c", 0}, ValCase{"-", 0}, ValCase{"+.", 0}, ValCase{" 5", 0},
        ValCase{"inf", 0}, ValCase{"nan", 0}, ValCase{"--5", 0},
        // no exponent: "e" ends the number
        ValCase{"1e3", 1}, ValCase{"2.5E-1", 2.5},
        // correctly rounded, however the digits fall (just under a halfway point, and on one: to even)
        ValCase{"0.1", 0.1}, ValCase{"9.999999999999999", 9.999999999999999},
        ValCase{"52.99999999999999", 52.99999999999999},
        ValCase{"0.30000000000000001665334536937734810635447502136230468749", 0.3},
        ValCase{"0.3000000000000000166533453693773481063544750213623046875", 0.30000000000000004},
        ValCase{"123456789012345678901234567890", 123456789012345678901234567890.0},
        ValCase{"00000000000000000000000000000000000000001.5", 1.5}));

TEST(NumberReading, HugeAndTinyTextsStayFinite) {
    EXPECT_EQ(text::val(std::string(400, '9')), std::numeric_limits<double>::infinity())
        << "past the largest double the reading overflows to infinity, which toInt saturates";
    EXPECT_EQ(text::toInt(text::val(std::string(400, '9'))), 2147483647);
    EXPECT_EQ(text::val("0." + std::string(400, '0') + "1"), 0.0);
}

}  // namespace

namespace {

TEST(EraseAll, RemovesEveryOccurrenceInOnePass) {
    struct Case {
        std::string in, what, out;
    };
    const std::string bar(text::kBarUtf8);
    const Case cases[] = {
        {"", bar, ""},
        {"4c", bar, "4c"},
        {bar + "4c", bar, "4c"},
        {bar + bar + "4" + bar + "c" + bar, bar, "4c"},
        // a mark split by another one closes up once the inner one is gone
        {"\xE2" + bar + "\x80\xA2" + "4c", bar, "4c"},
        {"xaabbx", "ab", "xx"},
        {"abc", "", "abc"},
    };
    for (const Case &c : cases) {
        std::string s = c.in;
        text::eraseAll(s, c.what);
        EXPECT_EQ(s, c.out) << c.in;
    }
}

TEST(ShortQuote, LongTextsKeepTheirStartAndEnd) {
    const std::string bar = "\xE2\x80\xA2";
    std::string bars;
    for (int i = 0; i < 61; ++i) bars += bar;
    std::string bars29;
    for (int i = 0; i < 29; ++i) bars29 += bar;
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"4H5", "4H5"},
        {std::string(60, 'x'), std::string(60, 'x')},
        {std::string(61, 'x'), std::string(29, 'x') + "\u2026" + std::string(29, 'x')},
        {"ab" + std::string(1'000'000, 'c') + "yz",
         "ab" + std::string(27, 'c') + "\u2026" + std::string(27, 'c') + "yz"},
        // counted in characters: a bar mark is never cut in two
        {bars, bars29 + "\u2026" + bars29},
    };
    for (const auto &[in, out] : cases) EXPECT_EQ(text::shortQuote(in), out) << in.size();
}

}  // namespace
