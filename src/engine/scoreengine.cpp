#include "engine/scoreengine.h"

#include <algorithm>
#include <array>

#include "engine/mplayer.h"
#include "engine/notation.h"
#include "engine/textutil.h"

using text::kBar;

namespace {

int len(std::u32string_view s) {
    return static_cast<int>(s.size());
}

// 1-based search from a 1-based start (0 counts as 1); 0 when not found.
int inStr(std::u32string_view s, int start, char32_t c) {
    size_t from = start < 1 ? 0 : static_cast<size_t>(start - 1);
    if (from >= s.size()) return 0;
    size_t p = s.find(c, from);
    return p == std::u32string_view::npos ? 0 : static_cast<int>(p) + 1;
}

void pairRuns(std::u32string_view s, char32_t letter, uint32_t rgb, std::vector<ColorRun> &runs) {
    const int L = len(s);
    int h = 0, e = -1;
    while (e != 0 && h < L) {
        int j = inStr(s, h, letter);
        e = 0;
        if (j >= 1) {
            e = inStr(s, j + 1, letter);
            if (e >= 1) runs.push_back({j - 1, e - j + 1, rgb});
        }
        h = e + 1;
    }
}

// Marks: the search starts at the second character and resumes two after each hit.
void markRuns(std::u32string_view s, char32_t mark, uint32_t rgb, std::vector<ColorRun> &runs) {
    const int L = len(s);
    for (int p = 2; p < L;) {
        p = inStr(s, p, mark);
        if (p == 0) break;
        runs.push_back({p - 1, 1, rgb});
        p += 2;
    }
}

}  // namespace

std::vector<ColorRun> tagColorRuns(std::u32string_view s) {
    std::vector<ColorRun> runs;
    for (const tags::TagKind &k : tags::kKinds) {
        if (k.hasValue())
            pairRuns(s, k.letter, k.rgb, runs);
        else
            markRuns(s, k.letter, k.rgb, runs);
    }
    return runs;
}

std::string noteBarStatus(std::u32string_view score, int selStart, int selLength, bool playing, bool debug,
                          std::string_view barWord, std::string_view noteWord) {
    if ((playing && !debug) || score.empty()) return {};
    const int L = len(score);
    int s = selStart < 1 ? 1 : (selStart > L ? L : selStart);
    std::u32string_view head = score.substr(0, s);
    std::string out;
    if (score.find(kBar) == std::u32string_view::npos) {
        if (selLength > 0 && score.substr(selStart, selLength).find(U',') != std::u32string_view::npos)
            return {};
        out.append(noteWord);
        out += std::to_string(text::count(head, U',') + 1);
        return out;
    }
    size_t bars = text::count(head, kBar);
    size_t lastBar = head.rfind(kBar);
    std::u32string_view last = lastBar == std::u32string_view::npos ? head : head.substr(lastBar + 1);
    long note;
    if (!last.empty())
        note = static_cast<long>(text::count(last, U',')) + 1;
    else
        note = s < L ? 1 : 0;
    if (score[s - 1] == U',' && s < L && score[s] == kBar) --note;
    out.append(barWord);
    out += std::to_string(bars + 1);
    out += "   ";
    out.append(noteWord);
    out += std::to_string(note);
    return out;
}

std::pair<std::u32string, int> cleanScore(std::u32string_view score, int pos) {
    // Each character keeps the index it had, so the caret can follow what was removed.
    struct Ch {
        char32_t c;
        int src;
    };
    size_t lead = 0;
    while (lead < 11 && lead < score.size() && score[lead] == kBar) ++lead;

    enum Keep { First, Second, Swap };
    struct Rule {
        char32_t a, b;
        Keep keep;
    };
    static constexpr std::array<Rule, 8> separatorRules{{{U'*', U',', Second},
                                                         {U'*', U'*', First},
                                                         {U',', U'*', First},
                                                         {kBar, U',', Swap},
                                                         {kBar, U'*', First},
                                                         {kBar, kBar, First},
                                                         {U',', U',', First},
                                                         {U':', U',', First}}};
    // Then a separator right after a tag letter goes, for every kind of tag with a value.
    static constexpr auto rules = [] {
        std::array<Rule, separatorRules.size() + 2 * tags::count(tags::Scope::Token) +
                             2 * tags::count(tags::Scope::Member)>
            out{};
        std::size_t n = 0;
        for (const Rule &r : separatorRules) out[n++] = r;
        for (const tags::TagKind &k : tags::kKinds) {
            if (!k.hasValue()) continue;
            out[n++] = {k.letter, U',', First};
            out[n++] = {k.letter, U'*', First};
        }
        return out;
    }();
    // A score with none of the pairs and no separator at its end is clean already: one look at
    // each character tells, and every round would leave it as it is.
    const auto ruled = [&](char32_t a, char32_t b) {
        for (const Rule &r : rules)
            if (r.a == a && r.b == b) return true;
        return false;
    };
    // The first characters of the pairs, by table where it can: on a long clean score this look is
    // all the work there is, and it is made on the text itself.
    static const auto firstOfPair = [] {
        std::array<bool, 128> out{};
        for (const Rule &r : rules)
            if (r.a < out.size()) out[r.a] = true;
        return out;
    }();
    const auto candidate = [&](char32_t c) {
        if (c < firstOfPair.size()) return firstOfPair[c];
        for (const Rule &r : rules)
            if (r.a == c) return true;
        return false;
    };
    const std::u32string_view body = score.substr(lead);
    bool clean = body.empty() || (body.back() != kBar && body.back() != U',' && body.back() != U'*');
    for (size_t i = 0; clean && i + 1 < body.size(); ++i)
        if (candidate(body[i]) && ruled(body[i], body[i + 1])) clean = false;
    // Every character before the caret that stays keeps its place before it.
    if (clean) {
        const long kept =
            std::clamp<long>(long{pos} - static_cast<long>(lead), 0, static_cast<long>(body.size()));
        return {std::u32string(body), static_cast<int>(kept)};
    }

    std::vector<Ch> cur;
    cur.reserve(body.size());
    for (size_t i = lead; i < score.size(); ++i) cur.push_back({score[i], static_cast<int>(i)});

    for (int round = 0; round < 11 && !clean; ++round) {
        const size_t before = cur.size();
        bool changed = false;
        for (const Rule &r : rules) {
            // Each pass rewrites the text in place from its first pair on (what is written never
            // runs ahead of what is read); a pass that finds no pair leaves it untouched.
            const size_t n = cur.size();
            size_t i = 0;
            while (i + 1 < n && !(cur[i].c == r.a && cur[i + 1].c == r.b)) ++i;
            if (i + 1 >= n) continue;
            changed = true;
            size_t w = i;
            while (i < n) {
                if (i + 1 < n && cur[i].c == r.a && cur[i + 1].c == r.b) {
                    const Ch first = cur[i], second = cur[i + 1];
                    if (r.keep == First) {
                        cur[w++] = first;
                    } else if (r.keep == Second) {
                        cur[w++] = second;
                    } else {
                        cur[w++] = second;
                        cur[w++] = first;
                    }
                    i += 2;
                } else {
                    cur[w++] = cur[i++];
                }
            }
            cur.resize(w);
        }
        for (char32_t tail : {kBar, U',', U'*'})
            if (!cur.empty() && cur.back().c == tail) cur.pop_back();
        // A round that changed nothing leaves every later round nothing to do.
        if (!changed && cur.size() == before) break;
    }

    std::u32string out;
    out.reserve(cur.size());
    int newPos = 0;
    for (const Ch &ch : cur) {
        out.push_back(ch.c);
        newPos += ch.src < pos;
    }
    return {std::move(out), newPos};
}

bool ScoreEngine::refuse(const scoretexts::Text &message) {
    win_.showSheet(tr(message), "", 1);
    win_.enableDisable(true);
    win_.setPlaying(false);
    return false;
}

bool ScoreEngine::checkStart() {
    ScoreField &f = win_.scoreField();
    if (f.selLength() > 0) win_.dehighlighAll();
    const std::u32string t = f.text();
    if (win_.ringMode()) {
        // Plain ring tones have no chords and no tag of any kind.
        if (t.find(U'*') != std::u32string::npos) return refuse(scoretexts::kPresent);
        for (const tags::TagKind &k : tags::kKinds)
            if (t.find(k.letter) != std::u32string::npos) return refuse(scoretexts::kPresent);
    }
    const int s = f.selStart();
    if (s == 0 || s >= len(t) || t[s - 1] == U',' || t[s - 1] == kBar) return true;
    return refuse(scoretexts::kPlayPart);
}

bool ScoreEngine::volTempoCheck(std::u32string_view notes) {
    auto baseValue = [&](tags::Base b) {
        switch (b) {
            case tags::Base::StartVelocity:
                return win_.startVelocity();
            case tags::Base::StartTempo:
                return win_.tempoSliderValue();
            case tags::Base::None:
                break;
        }
        return 0;
    };
    // The value of a tag held exactly once in the piece, if any.
    auto tagValue = [](std::u32string_view piece, char32_t letter, std::u32string_view &x) {
        if (text::count(piece, letter) != 2) return false;
        size_t a = piece.find(letter), b = piece.find(letter, a + 1);
        x = piece.substr(a + 1, b - a - 1);
        return true;
    };
    // The fields of a text split at sep, one after another, without a list of them.
    const auto eachField = [](std::u32string_view s, char32_t sep, auto &&f) {
        for (size_t from = 0;;) {
            const size_t at = s.find(sep, from);
            if (f(s.substr(from, at == std::u32string_view::npos ? at : at - from))) return true;
            if (at == std::u32string_view::npos) return false;
            from = at + 1;
        }
    };
    for (std::size_t kindIndex : tags::kCheckOrder) {
        const tags::TagKind &k = tags::kKinds[kindIndex];
        // Only a piece holding the letter can hold a tag of the kind.
        if (notes.find(k.letter) == std::u32string_view::npos) continue;
        const int base = baseValue(k.range.base);
        const auto check = [&](std::u32string_view piece) {
            std::u32string_view x;
            if (!tagValue(piece, k.letter, x) || k.range.accepts(text::val(x), base)) return false;

            ScoreField &f = win_.scoreField();
            f.setSelLength(0);
            win_.dehighlighAll();
            const std::string xs = text::shortQuote(text::toUtf8(x));
            std::string msg = tr(k.report1);
            if (k.range.base != tags::Base::None) msg += std::to_string(base);
            win_.showSheet(msg + xs + tr(k.report2), "", 1);
            std::u32string tag;
            tag.push_back(k.letter);
            tag.append(x);
            tag.push_back(k.letter);
            const std::u32string all = f.text();
            size_t at = all.find(tag);
            if (at != std::u32string::npos) {
                f.setSelStart(static_cast<int>(at) + 1);
                f.setSelLength(len(x));
            }
            f.setScrollPosition(f.lineNumAtCharPos(f.selStart()));
            win_.setPlaying(false);
            win_.enableDisable(true);
            return true;
        };
        const bool refused = eachField(notes, U',', [&](std::u32string_view token) {
            // A token holds one tag of a kind, or (in a chord) each member may hold its own.
            if (token.find(k.letter) == std::u32string_view::npos) return false;
            if (text::count(token, k.letter) == 2) return check(token);
            return eachField(token, U'*', check);
        });
        if (refused) return true;
    }
    return false;
}

void ScoreEngine::ringMsg() {
    win_.showSheet(tr(scoretexts::kInCell), "", 1);
}

int ScoreEngine::setTempo(int tempo) {
    return notation::ringTempo(tempo);
}

void ScoreEngine::textColoring() {
    if (win_.ringMode()) return;
    ScoreField &f = win_.scoreField();
    const int caret = f.selStart();
    f.setSelStart(0);
    f.applyColors(tagColorRuns(f.text()));
    f.setSelStart(caret);
    f.setScrollPosition(f.lineNumAtCharPos(f.selStart()));
}

void ScoreEngine::setNoteBarResult() {
    ScoreField &f = win_.scoreField();
    // The text first: a field may learn from reading it how to count positions cheaply.
    const std::u32string &score = f.text();
    win_.setStatusText(noteBarStatus(score, f.selStart(), f.selLength(), win_.playing(), win_.debugMode(),
                                     tr(scoretexts::kBar), tr(scoretexts::kNote)));
}

void ScoreEngine::errorParsing(const std::string &member, int token, mPlayer &player) {
    ScoreField &f = win_.scoreField();
    f.setSelLength(0);
    win_.dehighlighAll();
    std::string shown = notation::contentUpper(member);
    text::eraseFirst(shown, text::kBarUtf8);
    win_.enableDisable(true);
    win_.setPlaying(false);
    if (win_.debugMode()) win_.showPlayPicture();
    player.goToNote(token, text::toU32(shown), false, win_);
    win_.startTimerForceRefr();
    // The selection marks the whole member; the message quotes it shortened.
    win_.showSheet(tr(scoretexts::kError1) + text::shortQuote(shown) + tr(scoretexts::kError2), "", 1);
    win_.startTimerForceRefr();
}

PresetResult ScoreEngine::preSet(bool saving) {
    const bool loader = win_.loaderOpen();
    auto closeNotice = [&] {
        if (loader) win_.closeLoader();
    };
    ScoreField &f = win_.scoreField();
    const std::u32string score = f.text();
    if (!score.empty() && tags::isTagLetter(score[0])) {
        closeNotice();
        f.setSelLength(0);
        win_.dehighlighAll();
        refuse(scoretexts::kModifications);
        return PresetResult::Refused;
    }
    f.setSelLength(0);
    win_.dehighlighAll();
    if (f.selStart() >= len(score)) {
        f.setSelStart(0);
        f.setScrollPosition(0);
    }
    auto [cleaned, caret] = cleanScore(score, f.selStart());
    // Setting the text lays the whole score out again: on a long score that is the cost of Play.
    if (cleaned != score) f.setText(cleaned);
    textColoring();
    f.setSelStart(caret);
    f.setScrollPosition(f.lineNumAtCharPos(caret));

    std::u32string_view notes(cleaned);
    if (!saving) {
        if (!checkStart()) {
            closeNotice();
            return PresetResult::Refused;
        }
        const int from = f.selStart();
        if (from > 0) notes = notes.substr(static_cast<size_t>(from) < notes.size() ? from : notes.size());
    }
    if (volTempoCheck(notes)) {
        closeNotice();
        win_.enableDisable(true);
        win_.setPlaying(false);
        return PresetResult::Refused;
    }
    std::string startValues;
    if (!win_.ringMode())
        startValues =
            "v=" + std::to_string(win_.volSliderValue()) + ",i=" + std::to_string(win_.instrumPopRow()) + ",";
    const std::string lowered = notation::contentLower(text::toUtf8(notes));
    if (!win_.ringMode()) win_.setDurationHeader("d=4");
    const std::string head = win_.title() + ":" + win_.durationHeader() + "," + win_.octaveHeader() +
                             ",b=" + win_.tempoLabel() + ":";
    if (saving) {
        closeNotice();
        theContent = head + startValues + lowered;
        return PresetResult::Built;
    }
    theContent = head + lowered;
    const int t = text::toInt(text::val(win_.tempoLabel()));
    closeNotice();
    if (t <= 15) {
        // No usable start tempo: give the window back rather than leave it locked.
        win_.enableDisable(true);
        win_.setPlaying(false);
        return PresetResult::Refused;
    }
    win_.setTempoSliderValue(t);
    win_.startTimer4();
    return PresetResult::Built;
}

void ScoreEngine::playEnded() {
    win_.setPlaying(false);
    win_.enableDisable(true);
    ScoreField &f = win_.scoreField();
    if (f.selStart() == 0 || !win_.keepCaret()) {
        f.setSelStart(999999);
        f.setScrollPosition(f.lineNumAtCharPos(f.selStart()));
    }
    f.setFocus();
}

void ScoreEngine::playCancelled(int row, mPlayer &player) {
    win_.setPlaying(false);
    win_.enableDisable(true);
    player.goToNote(row, U"", true, win_);
    win_.startTimerForceRefr();
    win_.scoreField().setFocus();
}
