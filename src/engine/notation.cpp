/*
 * Turns tempo and note length into microseconds, snaps a tempo to the ring-tone set, and switches
 * note letters a…h between cases; each function stands alone.
 */
#include "engine/notation.h"

#include "engine/textutil.h"

namespace notation {

// Tempo 120 and d 4 give 120/4=30, 60/30=2 and 2/4=0.5 s, so 500000; dotted adds half of that
// rounded value, 750000.
int32_t durationMicros(double tempo, double d, bool dotted) {
    double q = tempo / 4;
    double r = 60 / q;
    double s = r / d;
    double u = s * 1000000;
    int32_t plain = text::toInt(u);
    if (!dotted) return plain;
    return text::toInt(plain + plain / 2.0);
}

int ringTempo(int t) {
    struct Step {
        int upTo, value;
    };
    // The first step whose upTo reaches t wins: 100 gives 100, 105 gives 112.
    static constexpr Step steps[] = {{30, 0},    {33, 31},   {37, 35},   {42, 40},   {47, 45},  {52, 50},
                                     {59, 56},   {67, 63},   {74, 70},   {84, 80},   {94, 90},  {104, 100},
                                     {116, 112}, {131, 125}, {149, 140}, {169, 160}, {189, 180}};
    for (const Step &s : steps)
        if (t <= s.upTo) return s.value;
    return 200;
}

namespace {
template <typename Str, typename View>
Str shift(View s, char from, char to) {
    Str out(s);
    // Only the eight codes from…from+7 move, so both directions change just a…h.
    for (auto &c : out)
        if (c >= static_cast<decltype(c + 0)>(from) && c <= static_cast<decltype(c + 0)>(from + 7))
            c = static_cast<typename Str::value_type>(c - from + to);
    return out;
}
}  // namespace

std::string contentLower(std::string_view s) {
    return shift<std::string>(s, 'A', 'a');
}
std::string contentUpper(std::string_view s) {
    return shift<std::string>(s, 'a', 'A');
}

}  // namespace notation
