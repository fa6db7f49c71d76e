// A made-up score for the window benchmarks: `tokens` notes, pauses and chords with bar marks and
// change tags sprinkled in, the same for the same seed. Header only.
#pragma once

#include <QString>
#include <random>

namespace bench {

inline QString score(int tokens, unsigned seed) {
    std::mt19937 rng(seed);
    static const char *notes[] = {"4C", "8D", "16E", "4F#", "2G", "8A5", "4B6", "P", "8C.", "32D#"};
    QString s;
    for (int i = 0; i < tokens; ++i) {
        if (i) s += QLatin1Char(',');
        if (rng() % 8 == 0) s += QChar(0x2022);
        if (rng() % 10 == 0) s += QStringLiteral("v+10v");
        if (rng() % 15 == 0) s += QStringLiteral("t-10t");
        if (rng() % 20 == 0) s += QStringLiteral("i41i");
        s += QLatin1String(notes[rng() % 10]);
        if (rng() % 6 == 0) s += QStringLiteral("*4E");
    }
    return s;
}

}  // namespace bench
