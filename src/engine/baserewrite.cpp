#include "engine/baserewrite.h"

#include <vector>

#include "engine/textutil.h"

namespace baserewrite {

namespace {

// Pieces between every occurrence of sep (which may be longer than one byte: ",•").
std::vector<std::string_view> splitAt(std::string_view s, std::string_view sep) {
    std::vector<std::string_view> out;
    size_t from = 0;
    for (size_t at; (at = s.find(sep, from)) != std::string_view::npos; from = at + sep.size())
        out.push_back(s.substr(from, at - from));
    out.push_back(s.substr(from));
    return out;
}

// Every occurrence of what replaced by with, left to right without looking back: ",,," gives ",,".
std::string replaceAll(std::string_view s, std::string_view what, std::string_view with) {
    std::string out;
    out.reserve(s.size());
    size_t from = 0;
    for (size_t at; (at = s.find(what, from)) != std::string_view::npos; from = at + what.size()) {
        out.append(s.substr(from, at - from));
        out.append(with);
    }
    out.append(s.substr(from));
    return out;
}

// Letters, and every character outside ASCII ("•" among them), have codes of 65 or more; digits,
// "#", "*", ",", ".", "+" and "-" less. In UTF-8 a character's first byte tells the same.
bool startsHigh(std::string_view piece) {
    return !piece.empty() && static_cast<unsigned char>(piece.front()) >= 65;
}

bool startsWithBar(std::string_view piece) {
    return piece.substr(0, text::kBarUtf8.size()) == text::kBarUtf8;
}

std::string withComma(std::string_view s) {
    std::string t(s);
    t += ',';
    return t;
}

const std::string kCommaBar = std::string(",") + std::string(text::kBarUtf8);

}  // namespace

std::string_view digits(Base b) {
    return b == Base::Crotchet ? "4" : "8";
}

std::string header(Base b) {
    return "d=" + std::string(digits(b));
}

bool isOtherBaseHeader(std::string_view h) {
    return h == "d=1" || h == "d=2" || h == "d=16" || h == "d=32" || h == "d=64";
}

std::string barPass(std::string_view scoreWithComma, std::string_view oldDigits) {
    std::string out;
    out.reserve(scoreWithComma.size() + scoreWithComma.size() / 4);
    bool first = true;
    for (std::string_view piece : splitAt(scoreWithComma, kCommaBar)) {
        if (!first) out += kCommaBar;
        first = false;
        if (startsHigh(piece)) out.append(oldDigits);
        out.append(piece);
    }
    return out;
}

std::string tokenPass(std::string_view textWithComma, std::string_view oldDigits,
                      std::string_view newDigits) {
    std::string t;
    t.reserve(textWithComma.size() + textWithComma.size() / 2 + 1);
    bool first = true;
    for (std::string_view piece : splitAt(textWithComma, ",")) {
        if (!first) t += ',';
        first = false;
        if (startsHigh(piece) && !startsWithBar(piece)) t.append(oldDigits);
        t.append(piece);
    }
    if (!t.empty()) t.pop_back();  // the comma that was added
    // Every token, the first one too, then stands after a "," for the drops below.
    if (t.empty() || t.front() != ',') t.insert(t.begin(), ',');
    t = replaceAll(t, kCommaBar + std::string(newDigits), kCommaBar);
    t = replaceAll(t, "," + std::string(newDigits), ",");
    t = replaceAll(t, ",,", ",");
    if (!t.empty() && t.front() == ',') t.erase(0, 1);
    return t;
}

std::string chordPass(std::string_view text, std::string_view oldDigits, std::string_view newDigits) {
    const std::string withEnd = withComma(text);
    std::string t;
    t.reserve(withEnd.size() + withEnd.size() / 2 + 1);
    bool first = true;
    for (std::string_view piece : splitAt(withEnd, "*")) {
        if (!first) {
            t += '*';
            // A member that begins with a Volume tag takes the new base.
            if (startsHigh(piece) && piece.front() != 'v' && piece.front() != 'V') t.append(oldDigits);
        }
        first = false;
        t.append(piece);
    }
    t.pop_back();
    if (t.empty() || t.front() != ',') t.insert(t.begin(), ',');
    t = replaceAll(t, "*" + std::string(newDigits), "*");
    t = replaceAll(t, "**", "*");
    t = replaceAll(t, ",,", ",");
    if (!t.empty() && t.front() == ',') t.erase(0, 1);
    return t;
}

std::string rewrite(std::string_view score, std::string_view oldDigits, std::string_view newDigits) {
    const std::string scoreWithComma = withComma(score);
    std::string t = scoreWithComma.find(kCommaBar) != std::string::npos ? barPass(scoreWithComma, oldDigits)
                                                                        : scoreWithComma;
    t = tokenPass(t, oldDigits, newDigits);
    if (score.find('*') != std::string_view::npos) t = chordPass(t, oldDigits, newDigits);
    return t;
}

std::string rewrite(std::string_view score, Base to) {
    return rewrite(score, digits(other(to)), digits(to));
}

}  // namespace baserewrite
