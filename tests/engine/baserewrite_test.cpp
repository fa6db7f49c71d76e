// The score's durations rewritten for a new base note: every note keeps its length, everything
// that is not a base duration stays as written.
#include "engine/baserewrite.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using baserewrite::Base;

#define BAR "\xE2\x80\xA2"

struct RewriteCase {
    const char *before;
    Base to;
    const char *after;
    bool reversible;  // the opposite change gives `before` back, text for text
};
void PrintTo(const RewriteCase &c, std::ostream *os) {
    *os << '"' << c.before << "\" to " << (c.to == Base::Quaver ? "quaver" : "crotchet");
}

class BaseRewrite : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(BaseRewrite, GivesTheRewrittenScore) {
    const RewriteCase &c = GetParam();
    EXPECT_EQ(baserewrite::rewrite(c.before, c.to), c.after);
    if (c.reversible) {
        EXPECT_EQ(baserewrite::rewrite(c.after, baserewrite::other(c.to)), c.before) << "back";
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, BaseRewrite,
                         ::testing::Values(
                             // bare notes get the old base, the new base's digits go, other durations stay
                             RewriteCase{"C,8D,E,16F#", Base::Quaver, "4C,D,4E,16F#", true},
                             RewriteCase{"C,4D,E,16F#,p", Base::Crotchet, "8C,D,8E,16F#,8p", true},
                             // after a bar mark the digits go behind the mark
                             RewriteCase{"C,D," BAR "E,F", Base::Quaver, "4C,4D," BAR "4E,4F", true},
                             // chord members, each on its own
                             RewriteCase{"C*E*G,8D*F", Base::Quaver, "4C*4E*4G,D*4F", true},
                             // a token that begins with a tag gets the digits in front of the tag; a chord
                             // member that begins with a Volume tag gets none
                             RewriteCase{"C,v+10vD*v-5vF", Base::Quaver, "4C,4v+10vD*v-5vF", true},
                             // an empty token disappears, a triple comma keeps two, a leading comma goes
                             RewriteCase{"C,,D", Base::Quaver, "4C,4D", false},
                             RewriteCase{",C,D", Base::Quaver, "4C,4D", false},
                             RewriteCase{"C,,,D", Base::Quaver, "4C,,4D", false},
                             // a score that begins with a bar mark: nothing in front of it unless a later bar
                             // mark brings in the pass over bar-marked tokens
                             RewriteCase{BAR "C,D", Base::Quaver, BAR "C,4D", false},
                             RewriteCase{BAR "C,D," BAR "E", Base::Quaver, "4" BAR "C,4D," BAR "4E", false},
                             // an Instrument tag at the start of a chord member is a letter like a note
                             RewriteCase{"C,D*i41iE", Base::Quaver, "4C,4D*4i41iE", true}));

INSTANTIATE_TEST_SUITE_P(
    Durations, BaseRewrite,
    ::testing::Values(
        // every written duration but the new base's stays; dot, sharp and octave are never touched
        RewriteCase{"1C,2D,4E,8F,16G,32A,64B", Base::Quaver, "1C,2D,4E,F,16G,32A,64B", false},
        RewriteCase{"1C,2D,4E,8F,16G,32A,64B", Base::Crotchet, "1C,2D,E,8F,16G,32A,64B", false},
        RewriteCase{"C.,D#.6,8E5,8p.", Base::Quaver, "4C.,4D#.6,E5,p.", true},
        RewriteCase{"C.,D#.6,4E5,4p.", Base::Crotchet, "8C.,8D#.6,E5,p.", true},
        // lower-case letters are letters too
        RewriteCase{"c,d#6", Base::Quaver, "4c,4d#6", true},
        // pauses, alone and in a chord
        RewriteCase{"p,8p,C*p", Base::Quaver, "4p,p,4C*4p", true},
        // a lone bar mark is left alone; behind a mark other durations stay and the new base's go
        RewriteCase{"C," BAR ",D", Base::Quaver, "4C," BAR ",4D", false},
        RewriteCase{"C," BAR "16D," BAR "8E", Base::Quaver, "4C," BAR "16D," BAR "E", false},
        // a bar-marked chord: the first member behind the mark, the others behind "*"
        RewriteCase{"C," BAR "E*G", Base::Quaver, "4C," BAR "4E*4G", true},
        // digits behind a tag are not at the start of the token: they stay
        RewriteCase{"t+10t8C,i41i4D", Base::Quaver, "4t+10t8C,4i41i4D", false},
        RewriteCase{"C*V+5VE*8G*16A", Base::Quaver, "4C*V+5VE*G*16A", false},
        // a doubled "*" is merged once
        RewriteCase{"C**E", Base::Quaver, "4C*4E", false},
        // nothing to do
        RewriteCase{"", Base::Quaver, "", false}, RewriteCase{"16C,32D", Base::Quaver, "16C,32D", true}));

TEST(BaseRewritePasses, TheBarPassRunsOnlyAsRewriteRunsIt) {
    // On its own the bar pass gives every piece after ",•" the old base, the first piece too.
    EXPECT_EQ(baserewrite::barPass(BAR "C,D," BAR "E,", "4"), "4" BAR "C,D," BAR "4E,");
    EXPECT_EQ(baserewrite::barPass("C,D,", "4"), "4C,D,");
    // rewrite() leaves it out when the score holds no ",•", so a leading mark gets nothing.
    EXPECT_EQ(baserewrite::rewrite(BAR "C,D", "4", "8"), BAR "C,4D");
}

TEST(BaseRewritePasses, TheTokenPassTakesTheTextWithItsAddedComma) {
    EXPECT_EQ(baserewrite::tokenPass("C,8D,", "4", "8"), "4C,D");
    EXPECT_EQ(baserewrite::tokenPass(",", "4", "8"), "");
    EXPECT_EQ(baserewrite::tokenPass("", "4", "8"), "");
    EXPECT_EQ(baserewrite::chordPass("4C*E*8G", "4", "8"), "4C*4E*G");
}

TEST(BaseHeaders, OnlyTheFiveOtherBasesAreRefused) {
    for (const char *h : {"d=1", "d=2", "d=16", "d=32", "d=64"})
        EXPECT_TRUE(baserewrite::isOtherBaseHeader(h)) << h;
    for (const char *h : {"d=4", "d=8", "d=", "", "d=3", "d=160", "D=16", " d=16", "d=16 "})
        EXPECT_FALSE(baserewrite::isOtherBaseHeader(h)) << h;
    EXPECT_EQ(baserewrite::header(Base::Crotchet), "d=4");
    EXPECT_EQ(baserewrite::header(Base::Quaver), "d=8");
}

// Lengths of a score's notes: each member of each token (a bar mark in front dropped), its
// written digits or, without digits, the base's; then the rest of the member as written.
std::vector<std::string> lengths(const std::string &score, Base base) {
    std::vector<std::string> out;
    std::string member;
    auto flush = [&] {
        std::string m = member.rfind(BAR, 0) == 0 ? member.substr(3) : member;
        size_t d = 0;
        while (d < m.size() && m[d] >= '0' && m[d] <= '9') ++d;
        out.push_back((d ? m.substr(0, d) : std::string(baserewrite::digits(base))) + "|" + m.substr(d));
        member.clear();
    };
    for (char c : score) {
        if (c == ',' || c == '*')
            flush();
        else
            member += c;
    }
    flush();
    return out;
}

// Scores as the piano writes them: tokens and chords of notes and pauses with any duration, sharp,
// dot and octave, bar marks in front of any token but the first.
std::string randomScore(std::mt19937 &rng) {
    static const char *const kDurations[] = {"", "", "", "1", "2", "4", "8", "16", "32", "64"};
    static const char *const kNames[] = {"C", "C#", "D", "E", "F#", "G", "A", "H", "p", "b"};
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    std::string s;
    const int tokens = 1 + pick(12);
    for (int t = 0; t < tokens; ++t) {
        if (t) s += ',';
        if (t && pick(4) == 0) s += BAR;
        const int members = pick(5) == 0 ? 2 + pick(3) : 1;
        for (int m = 0; m < members; ++m) {
            if (m) s += '*';
            s += kDurations[pick(10)];
            s += kNames[pick(10)];
            if (pick(3) == 0) s += '.';
            if (pick(3) == 0) s += std::to_string(4 + pick(4));
        }
    }
    return s;
}

TEST(BaseRewriteProperty, EveryNoteKeepsItsLengthBothWays) {
    std::mt19937 rng(20240611);
    for (int i = 0; i < 3000; ++i) {
        const std::string score = randomScore(rng);
        for (Base from : {Base::Crotchet, Base::Quaver}) {
            const Base to = baserewrite::other(from);
            const std::string once = baserewrite::rewrite(score, to);
            ASSERT_EQ(lengths(once, to), lengths(score, from)) << score << " -> " << once;
            const std::string back = baserewrite::rewrite(once, from);
            ASSERT_EQ(lengths(back, from), lengths(score, from)) << score << " -> " << once << " -> " << back;
        }
    }
}

}  // namespace
