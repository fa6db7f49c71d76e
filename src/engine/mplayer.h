// The score player: parses a song text into timed rows (toneData) and plays them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One row per token: column 0 the durations in microseconds, column 1 the note codes
// (each chord member followed by "*"). Row 0 is never written.
using ToneRow = std::array<std::string, 2>;
using ToneData = std::vector<ToneRow>;

// One chord member as the parser read it: its duration, its note number (0 a pause) and the tags
// written before the number in its note code (the Volume tag, then the Instrument tag).
struct ToneMember {
    int32_t micros = 0;
    int32_t note = 0;
    uint32_t tagsFrom = 0;  // in ToneTable::tags()
    uint32_t tagsLength = 0;
};

// The player's rows. A parse keeps them as numbers, one entry per chord member; the rows of text
// (ToneData) are written out only when someone reads them, and then kept until the next change.
// Rows set as text are kept as they are.
class ToneTable {
  public:
    ToneTable() = default;
    ToneTable(const ToneTable &) = default;
    ToneTable(ToneTable &&) = default;
    ToneTable &operator=(const ToneTable &) = default;
    ToneTable &operator=(ToneTable &&) = default;
    ToneTable &operator=(ToneData rows);

    // The rows as text.
    const ToneData &rows() const;
    operator const ToneData &() const { return rows(); }
    const ToneRow &operator[](size_t i) const { return rows()[i]; }
    const ToneRow &at(size_t i) const { return rows().at(i); }
    const ToneRow &front() const { return rows().front(); }
    ToneData::const_iterator begin() const { return rows().begin(); }
    ToneData::const_iterator end() const { return rows().end(); }
    const ToneRow *data() const { return rows().data(); }
    // Row i alone, written out without the others (the same text as rows()[i]); throws
    // std::out_of_range past the last row.
    ToneRow row(size_t i) const;

    // Rows 0 to n: n + 1, or 0 before the first parse.
    size_t size() const { return numeric_ ? ends_.size() : text_.size(); }
    bool empty() const { return size() == 0; }

    // Whether the rows are held as numbers (then the member accessors below apply).
    bool numeric() const { return numeric_; }
    // Row i's members, i >= 1 (none for a row left empty).
    const ToneMember *membersBegin(size_t i) const { return members_.data() + ends_[i - 1]; }
    const ToneMember *membersEnd(size_t i) const { return members_.data() + ends_[i]; }
    std::string_view tags(const ToneMember &m) const {
        return std::string_view(tags_).substr(m.tagsFrom, m.tagsLength);
    }

    class Writer;

  private:
    friend class Writer;
    void writeRow(size_t i, ToneRow &out) const;

    bool numeric_ = false;
    ToneData text_;
    // Numbers: row i holds members_[ends_[i - 1], ends_[i]); ends_[0] is 0. Past the last row's
    // end, members_ keeps the room of earlier parses, so that the next one fills it without
    // clearing it first.
    std::vector<ToneMember> members_;
    std::vector<uint32_t> ends_;
    std::string tags_;
    mutable ToneData written_;  // rows() of numbers, written out on the first read
    mutable bool writtenValid_ = false;
};

// For the parser: fills a table with rows held as numbers, from row 1 on, in order. The number of
// rows need not be known beforehand. Until finish() the table is not to be read.
class ToneTable::Writer {
  public:
    // Where the next member and the next row's end go, in the table's own storage. A reader may
    // take a copy, write through it with the functions that take one (the compiler then keeps it in
    // registers) and give it back before any other call.
    struct Cursor {
        ToneMember *members, *member, *memberEnd;
        uint32_t *end, *endEnd;
    };

    explicit Writer(ToneTable &table);
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    Cursor take() const { return c_; }
    void giveBack(const Cursor &c) { c_ = c; }

    void add(Cursor &c, int32_t micros, int32_t note) {
        if (c.member == c.memberEnd) [[unlikely]]
            c = growMembers(c);
        *c.member++ = ToneMember{micros, note, 0, 0};
    }
    // With the tags written before the note number in its code.
    [[nodiscard]] Cursor add(Cursor c, int32_t micros, int32_t note, std::string_view tagText,
                             std::string_view moreTags);
    // Closes the next row with the members added since the last one.
    void closeRow(Cursor &c) {
        if (c.end == c.endEnd) [[unlikely]]
            c = growRows(c);
        *c.end++ = static_cast<uint32_t>(c.member - c.members);
    }
    // Drops the members added since the last row was closed.
    static void dropOpenRow(Cursor &c) { c.member = c.members + c.end[-1]; }

    // The same, on the writer's own cursor.
    void add(int32_t micros, int32_t note) { add(c_, micros, note); }
    void add(int32_t micros, int32_t note, std::string_view tagText) {
        c_ = add(c_, micros, note, tagText, {});
    }
    void closeRow() { closeRow(c_); }
    void dropOpenRow() { dropOpenRow(c_); }

    // Rows closed so far, row 0 included.
    size_t rows() const { return static_cast<size_t>(c_.end - t_.ends_.data()); }
    // Drops the open row's members and ends the table with `empty` empty rows after the closed ones.
    void finish(size_t empty);

  private:
    [[gnu::noinline]] Cursor growMembers(Cursor c);
    [[gnu::noinline]] Cursor growRows(Cursor c);

    ToneTable &t_;
    Cursor c_;
};

// What the parser needs of its surroundings; the main window implements it.
struct ParseHost {
    virtual ~ParseHost() = default;
    // Debugger mode: the parser then fills the key lists.
    virtual bool debugMode() const { return false; }
    // Polled once per token; true stops the parse (the result is still a success).
    virtual bool userCancelled() { return false; }
    // A bad note: the member's text as written and its 1-based token number.
    virtual void errorParsing(const std::string &member, int token) {
        (void)member;
        (void)token;
    }
    // The automatic wait cursor, off while parsing.
    virtual void setWaitCursor(bool on) { (void)on; }
};

struct PlayHost;    // playback surroundings, see timeline.h
struct NoteSink;    // where notes go, see timeline.h
class ScoreWindow;  // the score field and the window around it, see scorewindow.h

// How the last parse ended.
enum class ParseStatus {
    Ok,         // every token parsed
    Cancelled,  // the cancel key stopped it; later rows stay empty (still a success)
    BadNote,    // a member names no note; badMember / badToken tell which
    Malformed,  // the text has no header and notes part ("title:header:notes")
};

class mPlayer {
  public:
    int baseOctave = 5;
    int baseDuration = 4;
    int tempo = 120;
    ToneTable toneData;
    int velocity = 100;
    int instrument = 1;  // the note player's current instrument (read it through Instrument())

    // Debugger key lists, refilled by every parse in debugger mode (empty otherwise).
    std::vector<int> keyboardKey;
    std::vector<std::string> chordboardkey;

    // Outcome of the last parse.
    ParseStatus lastStatus = ParseStatus::Ok;
    std::string badMember;  // the bad member as written (bar mark and tags included)
    int badToken = 0;       // its 1-based token number

    // Parses a song text into toneData. False on a bad note (reported to the host) or a
    // text without its three ":" pieces.
    bool setRingToneText(const std::string &songText, ParseHost *host = nullptr);

    // Places the caret on token n counted from the caret (1 = the first token after it);
    // with highlight False selects the first occurrence of find from there on.
    void goToNote(int n, const std::u32string &find, bool highlight, ScoreWindow &win);

    // Plays toneData in real time through the host; returns when it ended or was cancelled.
    void playTone(PlayHost &host);

    // The player is also a note player of its own, for a piano key that sounds until it is
    // released. Its notes go to the song voice of the sink attached from outside (the window
    // attaches the synthesizer's); with none attached nothing sounds. The sink must outlive the
    // attachment; nullptr detaches.
    void attachNotes(NoteSink *sink);
    bool hasNotes() const { return notes_ != nullptr; }
    // Starts a note at a velocity (held to 127); velocity 0 or below ends it. Notes outside 1…127
    // are not sent.
    void PlayNote(int note, int velocity);
    // General MIDI program 1…128 or drum kit 16385…16391; songs change it with their tags.
    int Instrument() const { return instrument; }
    // Keeps the instrument and sends it to the attached sink.
    void setInstrument(int value);

  private:
    NoteSink *notes_ = nullptr;
    bool instrumentOwed_ = false;  // the attached sink has not heard the instrument yet
};
