#include "engine/mplayer.h"

#include <charconv>

#include "engine/notation.h"
#include "engine/textutil.h"

namespace {

// Turns the wait cursor off for the parse and back on at every way out.
class WaitCursorOff {
public:
    explicit WaitCursorOff(ParseHost *h) : host_(h) {
        if (host_) host_->setWaitCursor(false);
    }
    ~WaitCursorOff() {
        if (host_) host_->setWaitCursor(true);
    }
    WaitCursorOff(const WaitCursorOff &) = delete;
    WaitCursorOff &operator=(const WaitCursorOff &) = delete;

private:
    ParseHost *host_;
};

void appendInt(std::string &out, long long v) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

// A tag "x…x" is recognised when its letter occurs exactly twice; cuts the first occurrence
// of the whole tag out of s and returns it (empty when there is none).
std::string cutTag(std::string &s, char letter) {
    size_t first = s.find(letter);
    if (first == std::string::npos) return {};
    size_t second = s.find(letter, first + 1);
    if (second == std::string::npos || s.find(letter, second + 1) != std::string::npos) return {};
    std::string tag = s.substr(first, second - first + 1);
    s.erase(first, tag.size());
    return tag;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct Member {
    int32_t duration = 0;
    int note = 0;
    int key = -1;
    std::string tags;  // Volume tag then Instrument tag, as written
};

}  // namespace

bool mPlayer::setRingToneText(const std::string &songText, ParseHost *host) {
    WaitCursorOff cursor(host);
    lastStatus = ParseStatus::Ok;
    badMember.clear();
    badToken = 0;
    keyboardKey.clear();
    chordboardkey.clear();
    toneData.assign(1, ToneRow{});

    // title : header : notes; pieces after the third are ignored.
    std::string_view all(songText);
    size_t c1 = all.find(':');
    size_t c2 = c1 == std::string_view::npos ? c1 : all.find(':', c1 + 1);
    if (c2 == std::string_view::npos) {
        lastStatus = ParseStatus::Malformed;
        return false;
    }
    std::string_view header = all.substr(c1 + 1, c2 - c1 - 1);
    std::string_view notes = all.substr(c2 + 1);
    notes = notes.substr(0, notes.find(':'));

    const bool debug = host && host->debugMode();
    baseDuration = notation::kDefaultBaseDuration;
    baseOctave = notation::kBaseOctave;

    // Header fields are read by position: 1 the base duration, 3 the tempo.
    auto headerField = [&](int index) -> std::string_view {
        auto fields = text::split(header, ',');
        return index < static_cast<int>(fields.size()) ? fields[index] : std::string_view{};
    };
    auto fieldValue = [](std::string_view f, int &target) {
        size_t eq = f.find('=');
        if (!f.empty() && eq != std::string_view::npos) target = text::toInt(text::val(f.substr(eq + 1)));
    };
    fieldValue(headerField(0), baseDuration);
    fieldValue(headerField(2), tempo);
    const int headerTempo = tempo;

    if (text::trim(notes).empty()) return true;  // an empty note list gives no rows

    const size_t n = text::count(notes, ',') + 1;
    toneData.assign(n + 1, ToneRow{});
    if (debug) keyboardKey.assign(n + 1, 0);

    std::string token, member;
    std::vector<Member> members;
    size_t pos = 0;
    for (size_t i = 1; i <= n; ++i) {
        size_t comma = notes.find(',', pos);
        std::string_view field = notes.substr(pos, comma == std::string_view::npos ? notes.npos : comma - pos);
        pos = comma == std::string_view::npos ? notes.size() : comma + 1;

        if (host && host->userCancelled()) {
            lastStatus = ParseStatus::Cancelled;
            return true;
        }
        token.assign(text::trim(field));

        // The Tempo tag applies to the whole token and is relative to the header tempo.
        std::string ttag = cutTag(token, 't');
        if (!ttag.empty())
            tempo = text::toInt(headerTempo + text::val(std::string_view(ttag).substr(1, ttag.size() - 2)));

        members.clear();
        std::string_view rest(token);
        for (int j = 0;; ++j) {
            size_t star = rest.find('*');
            std::string_view kept = rest.substr(0, star);
            member.assign(kept);
            if (j == 0) {
                for (size_t b; (b = member.find(text::kBarUtf8)) != std::string::npos;)
                    member.erase(b, text::kBarUtf8.size());
            }
            Member m;
            std::string itag = cutTag(member, 'i');
            std::string vtag = cutTag(member, 'v');
            m.tags = vtag + itag;

            // The letter group is every non-digit; digits before it are the duration, after it
            // the octave. When the group is not contiguous the whole member is the duration.
            std::string letters;
            for (char c : member)
                if (!isDigit(c)) letters.push_back(c);
            size_t at = letters.empty() ? std::string::npos : member.find(letters);
            for (char &c : letters)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            std::string_view mv(member);
            std::string_view octaveText = at == std::string::npos ? std::string_view{} : mv.substr(at + letters.size());
            std::string_view durationText = at == std::string::npos ? mv : mv.substr(0, at);
            double d = durationText.empty() ? baseDuration : text::val(durationText);
            double octave = octaveText.empty() ? baseOctave : text::val(octaveText);

            bool dotted = false;
            if (size_t dot = letters.find('.'); dot != std::string::npos) {
                letters.erase(dot, 1);
                dotted = true;
            }
            bool bad;
            if (letters == "p") {
                m.note = 0;
                m.key = -1;
                bad = false;
            } else {
                auto off = notation::letterOffset(letters);
                double note = off ? octave * 12 + *off : -1;
                bad = !off || note > 127;
                if (!bad) {
                    m.note = static_cast<int>(note);
                    char last = member.empty() ? '\0' : member.back();
                    int k = last >= '1' && last <= '9' ? last - '0' : baseOctave;
                    m.key = 12 * k + *off - notation::kLowestKeyNote;
                }
            }
            // A duration value of 0 (or one past any integer) has no length.
            if (!bad && (!(d > 0) || d > 2147483647.0)) bad = true;
            if (bad) {
                lastStatus = ParseStatus::BadNote;
                badMember.assign(kept);
                badToken = static_cast<int>(i);
                if (host) host->errorParsing(badMember, badToken);
                return false;
            }
            m.duration = notation::durationMicros(tempo, d, dotted);
            if (debug) {
                if (j == 0) {
                    keyboardKey[i] = m.key;
                } else {
                    std::string entry;
                    appendInt(entry, static_cast<long long>(i));
                    entry.push_back('*');
                    appendInt(entry, m.key);
                    chordboardkey.push_back(std::move(entry));
                }
            }
            members.push_back(std::move(m));
            if (star == std::string_view::npos) break;
            rest = rest.substr(star + 1);
        }

        ToneRow &row = toneData[i];
        const bool chord = members.size() > 1;
        for (const Member &m : members) {
            appendInt(row[0], m.duration);
            row[1] += m.tags;
            appendInt(row[1], m.note);
            if (chord) {
                row[0].push_back('*');
                row[1].push_back('*');
            }
        }
    }
    return true;
}
