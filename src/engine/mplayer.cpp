#include "engine/mplayer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "engine/notation.h"
#include "engine/tagkinds.h"
#include "engine/textutil.h"
#include "engine/tonetable.h"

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

// A sign and digits (as a Tempo tag's value mostly is): read directly; anything else goes through
// the general number reading.
inline double signedValue(std::string_view s) {
    if (s.size() > 1 && (s[0] == '+' || s[0] == '-') && isDigit(s[1])) {
        const double v = digitsValue(s.substr(1));
        return s[0] == '-' ? -v : v;
    }
    return digitsValue(s);
}

// Songs use a handful of durations over and over, at a handful of tempos; remembering them saves
// the divisions without changing a single result. A row per tempo holds the short duration values,
// dotted and not; rows are found by the tempo's low bits, and a tempo takes over the row of another
// when it needs its place.
class DurationCache {
  public:
    static constexpr int kShort = 33;  // duration values 0 to 32
    struct Row {
        int tempo = 0;
        std::array<int32_t, 2 * kShort> micros{};  // 0: not worked out yet (or of no length)
    };

    [[gnu::always_inline]] Row &row(int tempo) {
        Row &r = rows_[static_cast<unsigned>(tempo) % kRows];
        if (r.tempo != tempo) [[unlikely]]
            take(r, tempo);
        return r;
    }
    // A short duration value d (0 <= d < kShort) at the row's tempo.
    [[gnu::always_inline]] static int32_t get(Row &r, int d, bool dotted) {
        int32_t &m = r.micros[2 * static_cast<unsigned>(d) + dotted];
        if (m == 0) [[unlikely]]
            m = notation::durationMicros(r.tempo, d, dotted);
        return m;
    }
    int32_t get(int tempo, double d, bool dotted) {
        const int di = static_cast<int>(d);
        if (di == d && di >= 0 && di < kShort) return get(row(tempo), di, dotted);
        return notation::durationMicros(tempo, d, dotted);
    }

  private:
    [[gnu::noinline]] static void take(Row &r, int tempo) {
        r.tempo = tempo;
        r.micros.fill(0);
    }

    static constexpr unsigned kRows = 128;
    Row rows_[kRows];
};

// Songs are written with a small set of tokens, used over and over. A token that is a note alone,
// without tag, bar mark or chord, is known by its text once read: its note (at the base octave
// every parse sets), its written duration value (0: the header's) and whether it is dotted. Tokens
// of up to seven characters are kept, looked up by their text and comma read at once.
class TokenMemo {
  public:
    struct Entry {
        uint64_t key = 0;  // 0: empty
        int32_t duration = 0;
        uint8_t note = 0;
        bool dotted = false;
        uint8_t length = 0;  // of the token and its comma
    };

    // The key of the token at p, whose text and comma lie in the 8 bytes from p: those bytes up to
    // the comma, which is kept too (so no key is 0 and keys of different lengths differ). 0 when the
    // token is longer.
    [[gnu::always_inline]] static uint64_t key(const char *p) {
        uint64_t w;
        std::memcpy(&w, p, sizeof w);
        if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
        // The first comma is the lowest zero byte of x, marked by its high bit.
        constexpr uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
        const uint64_t x = w ^ (ones * ',');
        const uint64_t zeros = (x - ones) & ~x & highs;
        const uint64_t comma = zeros & -zeros;
        return w & ((comma << 1) - 1) & -static_cast<uint64_t>(comma != 0);
    }
    [[gnu::always_inline]] Entry &slot(uint64_t key) {
        return entries_[(key * 0x9E3779B97F4A7C15u) >> (64 - kBits)];
    }

  private:
    static constexpr unsigned kBits = 12;
    std::array<Entry, size_t{1} << kBits> entries_{};
};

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
constexpr std::string_view kBar = text::kBarUtf8;

// What can open a token's part before its note, for the one-pass reading: a bar mark, or a tag.
enum : uint8_t { kBarLead = 1, kTagLead = 2 };
constexpr std::array<uint8_t, 256> makeLeads() {
    std::array<uint8_t, 256> t{};
    t[static_cast<uint8_t>(kBar[0])] = kBarLead;
    for (const tags::TagKind &k : tags::kKinds)
        if (k.hasValue()) t[static_cast<uint8_t>(k.ascii())] = kTagLead;
    return t;
}
constexpr std::array<uint8_t, 256> kLeads = makeLeads();
constexpr char kTempoLetter = tags::kind(tags::Kind::Tempo).ascii();
constexpr char kVolumeLetter = tags::kind(tags::Kind::Volume).ascii();

// The one-pass reading (TokenReader::fast) keeps a member's tags in two slots, the Volume tag in
// the first and the other member tag in the second, writes them into the note code in that order,
// and takes any other tag with a value for the Tempo tag. The general reading follows the tag table
// whatever it holds; a table the one-pass reading cannot follow stops the build here.
static_assert(tags::count(tags::Scope::Member) == 2,
              "the one-pass reading in TokenReader::fast keeps exactly two member tags; "
              "change it with the member tags in tags::kKinds");
static_assert(tags::kind(tags::Kind::Volume).scope == tags::Scope::Member &&
                  tags::kind(tags::Kind::Volume).codePlace == 1,
              "the one-pass reading in TokenReader::fast writes the Volume tag first in a note code; "
              "change it with the Volume row of tags::kKinds");
static_assert(tags::count(tags::Scope::Token) == 1 &&
                  tags::kind(tags::Kind::Tempo).scope == tags::Scope::Token,
              "the one-pass reading in TokenReader::fast takes every tag with a value that is not a "
              "member tag for the Tempo tag; change it with the token tags in tags::kKinds");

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
void readHeader(std::string_view header, mPlayer &p) {
    p.baseDuration = notation::kDefaultBaseDuration;
    p.baseOctave = notation::kBaseOctave;
    // A field "x=value": the value is read up to the field's end.
    auto read = [](const char *from, const char *to, int &target) {
        const char *eq = from;
        while (eq != to && *eq != '=') ++eq;
        if (eq != to)
            target = text::toInt(digitsValue(std::string_view(eq + 1, static_cast<size_t>(to - eq - 1))));
    };
    // The header is short: one look at each character, without a search per field.
    const char *from = header.data(), *const end = from + header.size();
    for (int field = 0;; ++field) {
        const char *to = from;
        while (to != end && *to != ',') ++to;
        if (field == 0) read(from, to, p.baseDuration);
        if (field == 2) {
            read(from, to, p.tempo);
            break;
        }
        if (to == end) break;
        from = to + 1;
    }
}

// The note letters: their offset ("a" 9 … "g" 19, upper case as lower), 0 for the pause "p", -1
// for anything else; [1] with a "#" after them, -1 where there is no such note.
struct NoteTable {
    std::array<std::array<int8_t, 256>, 2> of{};
};
NoteTable makeNoteTable() {
    NoteTable t;
    for (auto &row : t.of) row.fill(-1);
    for (char c = 'a'; c <= 'g'; ++c) {
        const char name[2] = {c, '#'};
        const auto plain = notation::letterOffset(std::string_view(name, 1));
        const auto sharp = notation::letterOffset(std::string_view(name, 2));
        for (char letter : {c, static_cast<char>(c - 'a' + 'A')}) {
            t.of[0][static_cast<uint8_t>(letter)] = static_cast<int8_t>(*plain);
            t.of[1][static_cast<uint8_t>(letter)] = static_cast<int8_t>(sharp ? *sharp : -1);
        }
    }
    t.of[0]['p'] = t.of[0]['P'] = 0;
    return t;
}
const NoteTable kNotes = makeNoteTable();

// Reads the tokens of the notes into the player's rows, in order, from p (the start of a token)
// on; each read leaves p at the start of the next token, or one past the end of the notes after
// the last.
class TokenReader {
  public:
    // readEnd: the end of what may be read around the notes (the text's closing zero included).
    TokenReader(mPlayer &player, std::string_view notes, const char *readEnd, bool debug,
                ToneTable::Writer &rows)
        : p_(player),
          notes_(notes),
          last_(notes.data() + notes.size()),
          readEnd_(readEnd),
          debug_(debug),
          headerTempo_(player.tempo),
          rows_(rows),
          durations_(memory().durations),
          memo_(memory().tokens) {}

    // Most tokens are written the usual way: bar marks in front, then chord members of a note
    // ("8c#6", "p", "4e.", "C") with its tags before it ("v-10vi41i8c", "t+10t4e"), each tag letter
    // at most once in a member and the Tempo tag in the first member only. They are read straight
    // from the text in one pass, one after another from pos (with One, one token alone).
    // Returns the number of the first token not read: one written otherwise, left with nothing
    // written and the tempo as it was before it for the general path (which reports it when it is a
    // bad note), or the one past the last.
    template <bool One>
    [[gnu::noinline]] size_t fast(const char *&pos) {
        const char *p = pos;
        const char *const last = last_;
        // Kept here while the rows are written, which the compiler could not otherwise tell apart.
        int tempo = p_.tempo;
        const int baseOctave = p_.baseOctave, baseDuration = p_.baseDuration;
        DurationCache::Row *durations = &durations_.row(tempo);
        ToneTable::Writer::Cursor out = rows_.take();
        const char *start;
        int tempoBefore;
        std::string_view tagsOf[2];  // a member's Volume and Instrument tags, as written
        // Tokens are looked up in the memo while 8 bytes can be read from them (the memo's notes are
        // for the base octave every parse sets).
        const char *const memoStop = baseOctave == notation::kBaseOctave && readEnd_ - notes_.data() >= 8
                                         ? readEnd_ - 7
                                         : notes_.data();
        // The notes are followed by ":" or the text's closing zero, so no look runs past them.
        do {
            start = p;
            tempoBefore = tempo;
            TokenMemo::Entry *known = nullptr;
            uint64_t key = 0;
            if (p < memoStop) {
                key = TokenMemo::key(p);
                if (key) {
                    known = &memo_.slot(key);
                    if (known->key == key) {
                        const int duration = known->duration ? known->duration : baseDuration;
                        if (duration <= 0) goto bail;
                        rows_.add(out, micros(durations, tempo, duration, known->dotted), known->note);
                        rows_.closeRow(out);
                        p += known->length;
                        continue;
                    }
                }
            }
            bool tempoSeen = false;
            for (int j = 0;; ++j) {
                bool tagged = false;
                if (kLeads[static_cast<uint8_t>(*p)]) [[unlikely]] {
                    tagsOf[0] = tagsOf[1] = {};
                    if (j == 0 && kLeads[static_cast<uint8_t>(*p)] == kBarLead)
                        while (p[0] == kBar[0] && p[1] == kBar[1] && p[2] == kBar[2]) p += 3;
                    while (kLeads[static_cast<uint8_t>(*p)] == kTagLead) {
                        const char letter = *p;
                        const char *q = p + 1;
                        while (isDigit(*q) || *q == '+' || *q == '-' || *q == '.') ++q;
                        if (*q != letter) goto bail;
                        const std::string_view tag(p, static_cast<size_t>(q - p + 1));
                        if (letter == kTempoLetter) {
                            if (j > 0 || tempoSeen) goto bail;
                            tempoSeen = true;
                            tempo = text::toInt(headerTempo_ + signedValue(tag.substr(1, tag.size() - 2)));
                            durations = &durations_.row(tempo);
                        } else {
                            std::string_view &slot = tagsOf[letter == kVolumeLetter ? 0 : 1];
                            if (!slot.empty()) goto bail;
                            slot = tag;
                            tagged = true;
                        }
                        p = q + 1;
                    }
                }

                // Each part of the note is read without a branch on its length where one or two
                // characters are the rule: songs mix lengths, and a wrong guess costs more than the
                // reading. An empty member at the end of the notes goes the general way, so here
                // the next character can always be looked at.
                if (p >= last) goto bail;
                const unsigned a = static_cast<uint8_t>(p[0]) - '0', b = static_cast<uint8_t>(p[1]) - '0';
                const bool one = a < 10, two = one & (b < 10);
                int digits = one + two;
                // a, a * 10 + b or 0, by masks: the compiler would otherwise branch on it.
                int d = static_cast<int>(a & -static_cast<unsigned>(one));
                d += static_cast<int>((a * 9 + b) & -static_cast<unsigned>(two));
                p += digits;
                if (two & isDigit(*p)) [[unlikely]]
                    for (; isDigit(*p) && digits < 9; ++p, ++digits) d = d * 10 + (*p - '0');
                const uint8_t letter = static_cast<uint8_t>(*p);
                if (kNotes.of[0][letter] < 0) goto bail;  // not a note the fast way
                const bool sharp = p[1] == '#';
                const int off = kNotes.of[sharp][letter];  // 0: the pause
                if (off < 0) goto bail;
                p += 1 + sharp;
                const bool dotted = *p == '.';
                p += dotted;
                const unsigned o = static_cast<uint8_t>(*p) - '0';
                const bool hasOctave = o < 10;
                int octave =
                    baseOctave + static_cast<int>((o - baseOctave) & -static_cast<unsigned>(hasOctave));
                p += hasOctave;
                if (hasOctave & isDigit(*p)) [[unlikely]]
                    for (int n = 1; isDigit(*p) && n < 3; ++p, ++n) octave = octave * 10 + (*p - '0');
                // The member must end here, at a "*", the token's comma or the end of the notes.
                const bool join = *p == '*';
                if (!(join | (*p == ',') | (p == last))) goto bail;
                const int note = (octave * 12 + off) & -static_cast<int>(off > 0);
                const int duration = digits ? d : baseDuration;
                // A duration value of 0, written or from the header, is left to the general path,
                // which reports it.
                if ((note > 127) | (duration <= 0)) goto bail;
                if (tagged) [[unlikely]]
                    out = rows_.add(out, micros(durations, tempo, duration, dotted), note, tagsOf[0],
                                    tagsOf[1]);
                else
                    rows_.add(out, micros(durations, tempo, duration, dotted), note);
                // A note alone, ending at its comma (the memo's key saw it), is kept for the next
                // time.
                if ((known != nullptr) & (j == 0) & (*p == ',') & !tagged & !tempoSeen &
                    !kLeads[static_cast<uint8_t>(*start)])
                    *known = {key, digits ? d : 0, static_cast<uint8_t>(note), dotted,
                              static_cast<uint8_t>(p + 1 - start)};
                ++p;
                if (!join) break;
            }
            rows_.closeRow(out);
        } while (!One && p <= last);
        rows_.giveBack(out);
        p_.tempo = tempo;
        pos = p;
        return rows_.rows();
    bail:
        ToneTable::Writer::dropOpenRow(out);
        rows_.giveBack(out);
        p_.tempo = tempoBefore;
        pos = start;
        return rows_.rows();
    }

    [[gnu::always_inline]] static int32_t micros(DurationCache::Row *row, int tempo, int duration,
                                                 bool dotted) {
        return duration < DurationCache::kShort ? DurationCache::get(*row, duration, dotted)
                                                : notation::durationMicros(tempo, duration, dotted);
    }

    // Token i, whatever its form: tags, chords, bar marks, blanks around it, odd spellings. False on
    // a bad note, with the player's badMember and badToken set and the token's members so far left
    // for the caller to drop.
    [[gnu::noinline]] bool general(size_t i, const char *&pos) {
        // Find the token's end and which of the slower steps it needs.
        uint8_t classes = 0;
        const char *end = pos;
        // The notes are always followed by ":" or the text's closing zero, so the look needs no
        // bounds test of its own; a zero inside the notes is caught just after.
        for (uint8_t cls; !((cls = kClasses[static_cast<uint8_t>(*end)]) & kStop); ++end) classes |= cls;
        for (; end < last_ && *end != ','; ++end)
            classes |= kClasses[static_cast<uint8_t>(*end)] | kMark;  // the careful way
        const bool hasTokenTag = classes & kTokenTag, hasMarks = classes & kMark;
        bool chord = classes & kJoin;
        std::string_view tok(pos, static_cast<size_t>(end - pos));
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

        std::string_view rest = tok;
        for (int j = 0;; ++j) {
            const size_t star = chord ? rest.find('*') : std::string_view::npos;
            const std::string_view kept = rest.substr(0, star);
            if (!member(i, j, kept, hasMarks)) {
                p_.lastStatus = ParseStatus::BadNote;
                p_.badMember.assign(kept);
                p_.badToken = static_cast<int>(i);
                return false;
            }
            if (star == std::string_view::npos) break;
            rest = rest.substr(star + 1);
        }
        rows_.closeRow();
        return true;
    }

  private:
    // Chord member j of token i, as written: adds its duration, note and tags to the rows (and,
    // in debugger mode, its key to the key lists). False when it is a bad note.
    bool member(size_t i, int j, std::string_view kept, bool hasMarks) {
        std::string_view mv = kept;
        std::array<std::string, tags::kMemberLetters.size()> memberTags;
        const bool bars = hasMarks && j == 0 && kept.find(text::kBarUtf8) != std::string_view::npos;
        const bool hasTags =
            bars || (hasMarks && kept.find_first_of(memberLetters) != std::string_view::npos);
        if (hasTags) {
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

        const int32_t micros = durations_.get(p_.tempo, d, dotted);
        if (hasTags) {
            code_.clear();
            for (size_t place : tags::kCodeOrder) code_ += memberTags[place];
            rows_.add(micros, note, code_);
        } else {
            rows_.add(micros, note);
        }
        if (debug_) {
            if (j == 0)
                p_.keyboardKey[i] = key;
            else
                p_.chordboardkey.push_back(std::to_string(i) + "*" + std::to_string(key));
        }
        return true;
    }

    // What parses remember: kept from parse to parse, one set per thread (so parsers on other
    // threads never share it), made on the thread's first parse (so threads that never parse do
    // not carry it).
    struct Memory {
        DurationCache durations;
        TokenMemo tokens;
    };
    static Memory &memory() {
        static thread_local std::unique_ptr<Memory> kept;
        if (!kept) kept = std::make_unique<Memory>();
        return *kept;
    }

    mPlayer &p_;
    const std::string_view notes_;
    const char *const last_;  // the end of the notes
    const char *const readEnd_;
    const bool debug_;
    const int headerTempo_;  // Tempo tags are relative to it and do not add up
    ToneTable::Writer &rows_;
    DurationCache &durations_;
    TokenMemo &memo_;
    std::string token_, member_, code_;
};

}  // namespace

bool mPlayer::setRingToneText(const std::string &songText, ParseHost *host) {
    WaitCursorOff cursor(host);
    lastStatus = ParseStatus::Ok;
    badMember.clear();
    badToken = 0;
    keyboardKey.clear();
    chordboardkey.clear();

    ToneTable::Writer rows(toneData);
    std::string_view header, notes;
    if (!splitSong(songText, header, notes)) {
        rows.finish(0);
        lastStatus = ParseStatus::Malformed;
        return false;
    }
    const bool debug = host && host->debugMode();
    readHeader(header, *this);

    if (text::trim(notes).empty()) {  // an empty note list gives no rows
        rows.finish(0);
        return true;
    }

    // One token per comma, and one after the last. Only a parse that stops early, and the
    // debugger's key list, need their number.
    const auto tokens = [&] { return text::count(notes, ',') + 1; };
    if (debug) keyboardKey.assign(tokens() + 1, 0);
    // On every way out before the end, the rows not reached are left empty.
    const auto emptyTheRest = [&] { rows.finish(tokens() + 1 - rows.rows()); };

    // In debugger mode every token takes the general path, which fills the key lists.
    TokenReader reader(*this, notes, songText.data() + songText.size() + 1, debug, rows);
    const char *p = notes.data();
    const char *const last = p + notes.size();
    try {
        for (size_t i = 1; p <= last;) {
            if (host && host->userCancelled()) {
                lastStatus = ParseStatus::Cancelled;
                emptyTheRest();
                return true;
            }
            if (!debug) {
                // With a host to poll, one token at a time; without, as far as the usual way goes.
                const size_t from = i;
                i = host ? reader.fast<true>(p) : reader.fast<false>(p);
                if (i != from && (host || p > last)) continue;
            }
            if (!reader.general(i, p)) {
                emptyTheRest();
                if (host) host->errorParsing(badMember, badToken);
                return false;
            }
            ++i;
        }
    } catch (...) {
        emptyTheRest();
        throw;
    }
    rows.finish(0);
    return true;
}
