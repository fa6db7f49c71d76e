// The player's rows: the durations and note codes of a parsed song, one row per token, held as
// numbers by a parse and written out as text when read.
#pragma once

#include <array>
#include <cstddef>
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
