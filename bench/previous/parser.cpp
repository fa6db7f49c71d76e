// The song parser as it stood before its rows were kept as numbers, kept here alone so that the
// benchmark can set the two side by side on the same songs (and check that they agree).
#include "previous/parser.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/notation.h"
#include "engine/tagkinds.h"
#include "engine/textutil.h"

namespace previous {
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

// Builds one column of a row in place; grows only for very long chords.
class Column {
  public:
    void clear() { n_ = 0; }
    void put(char c) { *room(1) = c, ++n_; }
    void put(std::string_view v) {
        if (v.empty()) return;
        std::memcpy(room(v.size()), v.data(), v.size());
        n_ += v.size();
    }
    std::string_view view() const { return {buf_.data(), n_}; }

  private:
    char *room(size_t k) {
        if (n_ + k > buf_.size()) buf_.resize(std::max(buf_.size() * 2, n_ + k + 64));
        return buf_.data() + n_;
    }
    std::string buf_ = std::string(128, '\0');
    size_t n_ = 0;
};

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

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits only (as the parser's duration and octave texts are when the letter group is in one
// piece): read directly; anything else goes through the general number reading.
[[gnu::always_inline]] inline double digitsValue(std::string_view s) {
    if (s.size() == 1 && isDigit(s[0])) return s[0] - '0';
    if (s.size() > 9) return text::val(s);
    int v = 0;
    for (char c : s) {
        if (!isDigit(c)) return text::val(s);
        v = v * 10 + (c - '0');
    }
    return v;
}

// Songs use a handful of durations over and over, mostly at a handful of tempos; remembering
// them (as text) saves the divisions and the formatting without changing a single result.
class DurationCache {
  public:
    [[gnu::always_inline]] std::string_view get(int tempo, double d, bool dotted) {
        const int di = static_cast<int>(d);
        if (di == d && di >= 0 && di < 256) {
            const unsigned key =
                (static_cast<unsigned>(tempo) << 9) ^ (static_cast<unsigned>(di) << 1) ^ dotted;
            Entry &e = slots_[(key * 2654435761u) >> (32 - kBits)];
            if (e.len && e.key == key && e.tempo == tempo) return {e.text, e.len};
            return fill(e, key, tempo, d, dotted);
        }
        spare_.len = format(notation::durationMicros(tempo, d, dotted), spare_.text);
        return {spare_.text, spare_.len};
    }

    static size_t format(int32_t v, char *out) {
        char tmp[12];
        size_t k = 0;
        uint32_t u = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
        do {
            tmp[k++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u);
        size_t n = 0;
        if (v < 0) out[n++] = '-';
        while (k) out[n++] = tmp[--k];
        return n;
    }

  private:
    struct Entry;
    [[gnu::noinline]] std::string_view fill(Entry &e, unsigned key, int tempo, double d, bool dotted) {
        e.key = key;
        e.tempo = tempo;
        e.len = format(notation::durationMicros(tempo, d, dotted), e.text);
        return {e.text, e.len};
    }

    struct Entry {
        unsigned key = 0;
        int tempo = 0;
        size_t len = 0;  // 0: empty slot
        char text[12];
    };
    static constexpr unsigned kBits = 11;
    Entry slots_[1u << kBits];
    Entry spare_;
};

// The note numbers a row can hold, as text.
struct NoteTexts {
    char text[128][4];
    uint8_t len[128];
    NoteTexts() {
        for (int i = 0; i < 128; ++i) len[i] = static_cast<uint8_t>(DurationCache::format(i, text[i]));
    }
    std::string_view operator[](int i) const { return {text[i], len[i]}; }
};

// Overwrites a cell of a reused row; rows mostly keep their length from parse to parse, so
// the copy usually needs no reallocation or general replace.
[[gnu::always_inline]] inline void setCell(std::string &cell, std::string_view v) {
    const size_t n = v.size();
    // Shrinking only moves the end; growing goes through the general resize.
    if (cell.size() > n)
        cell.erase(n);
    else if (cell.size() < n)
        cell.resize(n);
    char *d = cell.data();
    const char *src = v.data();
    if (n >= 4 && n <= 8) {  // durations and most note codes: two overlapping word copies
        uint32_t a, b;
        std::memcpy(&a, src, 4);
        std::memcpy(&b, src + n - 4, 4);
        std::memcpy(d, &a, 4);
        std::memcpy(d + n - 4, &b, 4);
    } else if (n < 4) {
        for (size_t k = 0; k < n; ++k) d[k] = src[k];
    } else {
        std::memcpy(d, src, n);
    }
}

// The letter group of a member: every non-digit, in order (lower-cased for the note
// table), with where it starts and ends in the member and where its first dot is.
struct LetterGroup {
    static constexpr size_t npos = std::string_view::npos;
    size_t first = npos, last = 0, len = 0, dot = npos;
    char text[8];

    void add(char c, size_t k) {
        if (first == npos) first = k;
        last = k;
        if (c == '.' && dot == npos) dot = len;
        if (len < sizeof text) text[len] = static_cast<char>(c | ((c >= 'A' && c <= 'Z') ? 0x20 : 0));
        ++len;
    }
    void scan(std::string_view m) {
        for (size_t k = 0; k < m.size(); ++k)
            if (!isDigit(m[k])) add(m[k], k);
    }
    // No note name is this long.
    bool tooLong() const { return len > sizeof text; }
    // The group is one piece of the member only when no digit breaks it up.
    bool together() const { return first != npos && last - first + 1 == len; }
};

// Character classes for the one look at each token.
// The first byte of a character in UTF-8.
constexpr uint8_t utf8Lead(char32_t c) {
    if (c < 0x80) return static_cast<uint8_t>(c);
    if (c < 0x800) return static_cast<uint8_t>(0xC0 | (c >> 6));
    if (c < 0x10000) return static_cast<uint8_t>(0xE0 | (c >> 12));
    return static_cast<uint8_t>(0xF0 | (c >> 18));
}

// kTokenTag: a letter of a tag that reaches the whole token; kMark: a member tag's letter or the
// first byte of the bar mark.
enum : uint8_t { kDigit = 1, kTokenTag = 2, kJoin = 4, kMark = 8, kBlank = 16, kStop = 32 };
constexpr std::array<uint8_t, 256> makeClasses() {
    std::array<uint8_t, 256> t{};
    for (int c = '0'; c <= '9'; ++c) t[c] = kDigit;
    t['*'] = kJoin;
    for (const tags::TagKind &k : tags::kKinds) {
        if (k.scope == tags::Scope::Token) t[k.ascii()] = kTokenTag;
        if (k.scope == tags::Scope::Member) t[k.ascii()] = kMark;
        if (k.scope == tags::Scope::Mark) t[utf8Lead(k.letter)] = kMark;
    }
    t[' '] = t['\t'] = t['\r'] = t['\n'] = kBlank;
    // What can end a token: its comma, and what stands right after the notes (the ":" of a
    // further piece, or the text's closing zero).
    t[','] = t[':'] = t[0] = kStop;
    return t;
}
constexpr std::array<uint8_t, 256> kClasses = makeClasses();
constexpr std::string_view memberLetters(tags::kMemberLetters.data(), tags::kMemberLetters.size());

// title : header : notes; pieces after the third are ignored. False when there is no notes part.
bool splitSong(std::string_view all, std::string_view &header, std::string_view &notes) {
    const size_t c1 = all.find(':');
    const size_t c2 = c1 == std::string_view::npos ? c1 : all.find(':', c1 + 1);
    if (c2 == std::string_view::npos) return false;
    header = all.substr(c1 + 1, c2 - c1 - 1);
    notes = all.substr(c2 + 1);
    notes = notes.substr(0, notes.find(':'));
    return true;
}

// The header's fields are read by position: 1 the base duration, 3 the tempo (the tempo held
// before stays when the field is missing). The octave is always the base octave.
void readHeader(std::string_view header, Player &p) {
    p.baseDuration = notation::kDefaultBaseDuration;
    p.baseOctave = notation::kBaseOctave;
    auto field = [&](int index) -> std::string_view {
        std::string_view rest = header;
        for (int k = 0; k < index; ++k) {
            size_t comma = rest.find(',');
            if (comma == std::string_view::npos) return {};
            rest = rest.substr(comma + 1);
        }
        return rest.substr(0, rest.find(','));
    };
    auto read = [](std::string_view f, int &target) {
        size_t eq = f.find('=');
        if (!f.empty() && eq != std::string_view::npos) target = text::toInt(text::val(f.substr(eq + 1)));
    };
    read(field(0), p.baseDuration);
    read(field(2), p.tempo);
}

// Reads the tokens of the notes into the player's rows, one token per call, from pos (the start
// of the token) on; each call leaves pos at the start of the next token.
class TokenReader {
  public:
    TokenReader(Player &player, std::string_view notes, bool debug)
        : p_(player), notes_(notes), debug_(debug), headerTempo_(player.tempo) {}

    // Most tokens are one note written the usual way ("8c#6", "p", "4e.", "C"): read straight
    // from the text in one pass. False, with nothing written, for anything else, which the
    // general path reads (and reports when it is a bad note).
    [[gnu::always_inline]] bool fast(size_t i, size_t &pos) {
        const char *p = notes_.data() + pos;
        int d = 0, digits = 0;
        for (; isDigit(*p) && digits < 9; ++p, ++digits) d = d * 10 + (*p - '0');
        const char letter = static_cast<char>(*p | 0x20);
        int off = -1;  // -1: not a note the fast way; 0: the pause
        if (letter >= 'a' && letter <= 'g') {
            static constexpr int base[7] = {9, 11, 12, 14, 16, 17, 19};
            off = base[letter - 'a'];
            if (*++p == '#') {
                off = letter == 'b' || letter == 'e' ? -1 : off + 1;
                ++p;
            }
        } else if (letter == 'p') {
            off = 0;
            ++p;
        }
        const bool dotted = *p == '.';
        p += dotted;
        int octave = 0, octaveDigits = 0;
        for (; isDigit(*p) && octaveDigits < 3; ++p, ++octaveDigits) octave = octave * 10 + (*p - '0');
        // The token must end here, at its comma or at the end of the notes.
        const bool ends = *p == ',' || p == notes_.data() + notes_.size();
        if (!octaveDigits) octave = p_.baseOctave;
        const int note = off > 0 ? octave * 12 + off : 0;
        // A duration value of 0, written or from the header, is left to the general path, which
        // reports it.
        if (off < 0 || !ends || isDigit(*p) || note > 127 || !(digits ? d > 0 : p_.baseDuration > 0))
            return false;
        setCell(p_.toneData[i][0], durations_.get(p_.tempo, digits ? d : p_.baseDuration, dotted));
        setCell(p_.toneData[i][1], noteTexts_[note]);
        pos = static_cast<size_t>(p - notes_.data()) + 1;
        return true;
    }

    // Any token: tags, chords, bar marks, blanks around it, odd spellings. False on a bad note,
    // with the player's badMember and badToken set and the token's row left as it was.
    bool general(size_t i, size_t &pos) {
        // Find the token's end and which of the slower steps it needs.
        uint8_t classes = 0;
        size_t end = pos;
        // The notes are always followed by ":" or the text's closing zero, so the look needs no
        // bounds test of its own; a zero inside the notes is caught just after.
        for (uint8_t cls; !((cls = kClasses[static_cast<uint8_t>(notes_.data()[end])]) & kStop); ++end)
            classes |= cls;
        for (; end < notes_.size() && notes_[end] != ','; ++end)
            classes |= kClasses[static_cast<uint8_t>(notes_[end])] | kMark;  // the careful way
        const bool hasTokenTag = classes & kTokenTag, hasMarks = classes & kMark;
        bool chord = classes & kJoin;
        std::string_view tok(notes_.data() + pos, end - pos);
        if (classes & kBlank) tok = text::trim(tok);
        pos = end + 1;

        // The Tempo tag applies to the whole token and is relative to the header tempo.
        if (hasTokenTag) {
            token_.assign(tok);
            std::string ttag = cutTag(token_, tags::kind(tags::Kind::Tempo).ascii());
            if (!ttag.empty())
                p_.tempo =
                    text::toInt(headerTempo_ + text::val(std::string_view(ttag).substr(1, ttag.size() - 2)));
            tok = token_;
            chord = tok.find('*') != std::string_view::npos;  // a "*" inside the tag went with it
        }

        col0_.clear();
        col1_.clear();
        std::string_view rest = tok;
        for (int j = 0;; ++j) {
            const size_t star = chord ? rest.find('*') : std::string_view::npos;
            const std::string_view kept = rest.substr(0, star);
            if (!member(i, j, kept, hasMarks, chord)) {
                p_.lastStatus = ParseStatus::BadNote;
                p_.badMember.assign(kept);
                p_.badToken = static_cast<int>(i);
                return false;
            }
            if (star == std::string_view::npos) break;
            rest = rest.substr(star + 1);
        }
        setCell(p_.toneData[i][0], col0_.view());
        setCell(p_.toneData[i][1], col1_.view());
        return true;
    }

  private:
    // Chord member j of token i, as written: adds its duration and note code to the columns (and,
    // in debugger mode, its key to the key lists). False when it is a bad note.
    bool member(size_t i, int j, std::string_view kept, bool hasMarks, bool chord) {
        std::string_view mv = kept;
        std::array<std::string, tags::kMemberLetters.size()> memberTags;
        const bool bars = hasMarks && j == 0 && kept.find(text::kBarUtf8) != std::string_view::npos;
        if (bars || (hasMarks && kept.find_first_of(memberLetters) != std::string_view::npos)) {
            member_.assign(kept);
            if (bars) text::eraseAll(member_, text::kBarUtf8);
            for (size_t t = 0; t < memberTags.size(); ++t)
                memberTags[t] = cutTag(member_, tags::kMemberLetters[t]);
            mv = member_;
        }

        // The letter group is every non-digit; the digits before it are the duration and those
        // after it the octave. When it is broken up by digits it does not occur in the member,
        // and the whole member is read as the duration.
        LetterGroup g;
        g.scan(mv);
        const bool longGroup = g.tooLong(), together = g.together();
        std::string_view durationText = together ? mv.substr(0, g.first) : mv;
        std::string_view octaveText = together ? mv.substr(g.last + 1) : std::string_view{};
        std::string_view letters(g.text, longGroup ? sizeof g.text : g.len);
        // The first dot makes the member dotted and leaves the group.
        const bool dotted = g.dot != LetterGroup::npos && !longGroup;
        if (dotted) {
            std::memmove(g.text + g.dot, g.text + g.dot + 1, g.len - g.dot - 1);
            letters = std::string_view(g.text, g.len - 1);
        }

        const double d = durationText.empty() ? p_.baseDuration : digitsValue(durationText);
        int note = 0, key = -1;
        if (longGroup) return false;
        if (letters.size() != 1 || letters[0] != 'p') {
            auto off = notation::letterOffset(letters);
            const double octave = octaveText.empty() ? p_.baseOctave : digitsValue(octaveText);
            if (!off || octave * 12 + *off > 127) return false;
            note = static_cast<int>(octave) * 12 + *off;
            const char last = mv.empty() ? '\0' : mv.back();
            const int k = last >= '1' && last <= '9' ? last - '0' : p_.baseOctave;
            key = 12 * k + *off - notation::kLowestKeyNote;
        }
        // A duration value of 0 (or one past any integer) has no length.
        if (!(d > 0) || d > 2147483647.0) return false;

        col0_.put(durations_.get(p_.tempo, d, dotted));
        for (size_t place : tags::kCodeOrder) col1_.put(memberTags[place]);
        col1_.put(noteTexts_[note]);
        if (chord) {
            col0_.put('*');
            col1_.put('*');
        }
        if (debug_) {
            if (j == 0)
                p_.keyboardKey[i] = key;
            else
                p_.chordboardkey.push_back(std::to_string(i) + "*" + std::to_string(key));
        }
        return true;
    }

    // Songs repeat a handful of durations: kept from parse to parse, one per thread, so parsers
    // on other threads never share it.
    static DurationCache &durationCache() {
        static thread_local DurationCache cache;
        return cache;
    }

    Player &p_;
    const std::string_view notes_;
    const bool debug_;
    const int headerTempo_;  // Tempo tags are relative to it and do not add up
    DurationCache &durations_ = durationCache();
    const NoteTexts &noteTexts_ = noteTexts();
    std::string token_, member_;
    Column col0_, col1_;

    static const NoteTexts &noteTexts() {
        static const NoteTexts texts;
        return texts;
    }
};

}  // namespace

bool Player::setRingToneText(const std::string &songText, ParseHost *host) {
    WaitCursorOff cursor(host);
    lastStatus = ParseStatus::Ok;
    badMember.clear();
    badToken = 0;
    keyboardKey.clear();
    chordboardkey.clear();

    std::string_view header, notes;
    if (!splitSong(songText, header, notes)) {
        toneData.assign(1, ToneRow{});
        lastStatus = ParseStatus::Malformed;
        return false;
    }
    const bool debug = host && host->debugMode();
    readHeader(header, *this);

    if (text::trim(notes).empty()) {  // an empty note list gives no rows
        toneData.assign(1, ToneRow{});
        return true;
    }

    const size_t n = text::count(notes, ',') + 1;
    // Rows are reused from the last parse: each is overwritten, and rows a parse does not reach
    // are emptied on the way out.
    toneData.resize(n + 1);
    toneData[0] = ToneRow{};
    auto emptyFrom = [&](size_t first) {
        for (size_t k = first; k <= n; ++k) {
            toneData[k][0].clear();
            toneData[k][1].clear();
        }
    };
    if (debug) keyboardKey.assign(n + 1, 0);

    // In debugger mode every token takes the general path, which fills the key lists.
    TokenReader reader(*this, notes, debug);
    for (size_t i = 1, pos = 0; i <= n; ++i) {
        if (host && host->userCancelled()) {
            lastStatus = ParseStatus::Cancelled;
            emptyFrom(i);
            return true;
        }
        if (!debug && reader.fast(i, pos)) continue;
        if (!reader.general(i, pos)) {
            emptyFrom(i);
            if (host) host->errorParsing(badMember, badToken);
            return false;
        }
    }
    return true;
}

}  // namespace previous
