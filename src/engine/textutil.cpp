#include "engine/textutil.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

namespace text {

namespace {
// The leading number: an optional sign, digits, an optional fraction (no exponent), 0 when there
// is none. The digits are handed to from_chars, which rounds correctly however many there are;
// adding them up one by one would be off by an ulp or more on long fractions.
template <typename View>
double valOf(View s) {
    const size_t n = s.size();
    size_t i = 0;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    auto digit = [&](size_t k) { return k < n && s[k] >= '0' && s[k] <= '9'; };
    const size_t from = i;
    while (digit(i)) ++i;
    const size_t intEnd = i;
    if (i < n && s[i] == '.') {
        ++i;
        while (digit(i)) ++i;
    }
    const size_t digits = i - from - (i > intEnd ? 1 : 0);
    if (digits == 0) return 0;

    const size_t len = i - from;
    const char *first;
    char small[32];
    std::string large;
    if constexpr (std::is_same_v<typename View::value_type, char>) {
        first = s.data() + from;
    } else {  // code points: the number is plain ASCII, copied to a narrow buffer
        char *buf = small;
        if (len > sizeof small) {
            large.resize(len);
            buf = large.data();
        }
        for (size_t k = 0; k < len; ++k) buf[k] = static_cast<char>(s[from + k]);
        first = buf;
    }
    double v = 0;
    const std::errc ec = std::from_chars(first, first + len, v, std::chars_format::fixed).ec;
    if (ec == std::errc::result_out_of_range) {
        // Too large overflows to infinity (toInt saturates it); too small is 0.
        bool big = false;
        for (size_t k = from; k < intEnd; ++k) big |= s[k] != '0';
        v = big ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -v : v;
}

template <typename View, typename Ch>
std::vector<View> splitOf(View s, Ch sep) {
    std::vector<View> out;
    size_t start = 0;
    for (;;) {
        size_t pos = s.find(sep, start);
        if (pos == View::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, pos - start));
        start = pos + 1;
    }
}
}  // namespace

double val(std::string_view s) {
    return valOf(s);
}
double val(std::u32string_view s) {
    return valOf(s);
}

int32_t toInt(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (d <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
}

std::vector<std::string_view> split(std::string_view s, char sep) {
    return splitOf(s, sep);
}
std::vector<std::u32string_view> split(std::u32string_view s, char32_t sep) {
    return splitOf(s, sep);
}

size_t count(std::string_view s, char c) {
    // Counted in blocks small enough for an 8-bit tally, which the compiler turns into vector code.
    size_t k = 0;
    const char *p = s.data();
    size_t n = s.size();
    while (n) {
        const size_t block = n < 255 ? n : 255;
        unsigned char tally = 0;
        for (size_t i = 0; i < block; ++i) tally += static_cast<unsigned char>(p[i] == c);
        k += tally;
        p += block;
        n -= block;
    }
    return k;
}

size_t count(std::u32string_view s, char32_t c) {
    size_t k = 0;
    for (char32_t x : s) k += x == c;
    return k;
}

void eraseFirst(std::string &s, std::string_view what) {
    if (what.empty()) return;
    size_t pos = s.find(what);
    if (pos != std::string::npos) s.erase(pos, what.size());
}

void eraseAll(std::string &s, std::string_view what) {
    const size_t m = what.size();
    if (m == 0) return;
    // Each character is copied down over what was removed; a match is dropped as soon as its last
    // character lands, so the text is read once whatever the number of matches.
    size_t w = 0;
    for (size_t r = 0; r < s.size(); ++r) {
        s[w++] = s[r];
        if (w >= m && s[w - 1] == what[m - 1] && std::string_view(s.data() + w - m, m) == what) w -= m;
    }
    s.resize(w);
}

std::u32string toU32(std::string_view u) {
    std::u32string out;
    out.reserve(u.size());
    size_t i = 0;
    const size_t n = u.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(u[i]);
        char32_t cp;
        size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c >> 5) == 0x6) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c >> 4) == 0xE) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c >> 3) == 0x1E) {
            cp = c & 0x07;
            len = 4;
        } else {
            out.push_back(U'\uFFFD');  // stray byte
            ++i;
            continue;
        }
        if (i + len > n) {
            out.push_back(U'\uFFFD');
            break;
        }
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(u[i + k]);
            if ((cc >> 6) != 0x2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

std::string toUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : s) {
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::string shortQuote(std::string_view utf8) {
    // Counted in characters, so that a cut never falls inside one.
    const std::u32string s = toU32(utf8);
    if (s.size() <= kQuoteMax) return std::string(utf8);
    const size_t side = (kQuoteMax - 1) / 2;
    return toUtf8(s.substr(0, side)) + "\u2026" + toUtf8(s.substr(s.size() - side));
}

}  // namespace text
