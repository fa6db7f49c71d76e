/*
 * Keeps a song's rows either as text or as numbers, and writes numeric rows out as text when they
 * are read. A Writer fills members_ and ends_ through a Cursor of raw pointers into their storage,
 * regrowing the vectors and re-pointing the cursor as needed, and finish() sets the row count.
 * rows() then writes every row once and caches the result until operator= or a new Writer marks it
 * stale.
 */
#include "engine/tonetable.h"

#include <stdexcept>

namespace {

// Decimal digits with a leading "-" when negative.
void appendNumber(std::string &out, int32_t v) {
    char tmp[12];
    size_t k = 0;
    // Negating in unsigned arithmetic gives the magnitude even of the most negative int32_t;
    // digits land in tmp least significant first and are pushed back reversed, so -305 yields
    // "503" in tmp, then "-305".
    uint32_t u = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    do {
        tmp[k++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0) out.push_back('-');
    while (k) out.push_back(tmp[--k]);
}

}  // namespace

// Back to text: the numeric storage and the cached text are dropped, so size(), rows() and row()
// read text_ from here on.
ToneTable &ToneTable::operator=(ToneData rows) {
    text_ = std::move(rows);
    numeric_ = false;
    members_.clear();
    ends_.clear();
    tags_.clear();
    written_.clear();
    writtenValid_ = false;
    return *this;
}

ToneTable::Writer::Writer(ToneTable &table) : t_(table) {
    t_.numeric_ = true;
    t_.text_.clear();
    t_.tags_.clear();
    t_.writtenValid_ = false;
    // The room the last parse left is filled again without being cleared first.
    if (t_.members_.size() < 16) t_.members_.resize(16);
    if (t_.ends_.size() < 16) t_.ends_.resize(16);
    c_.members = c_.member = t_.members_.data();
    c_.memberEnd = c_.members + t_.members_.size();
    c_.end = t_.ends_.data();
    c_.endEnd = c_.end + t_.ends_.size();
    *c_.end++ = 0;  // row 0, never written
}

ToneTable::Writer::Cursor ToneTable::Writer::add(Cursor c, int32_t micros, int32_t note,
                                                 std::string_view tagText, std::string_view moreTags) {
    c_ = c;  // the writer's own cursor is the true one should the appends throw
    add(c_, micros, note);
    // The member just added is the last one before the cursor; its tag offset is taken before the
    // appends, so it marks where this member's text begins in tags_.
    ToneMember &m = c_.member[-1];
    m.tagsFrom = static_cast<uint32_t>(t_.tags_.size());
    m.tagsLength = static_cast<uint32_t>(tagText.size() + moreTags.size());
    t_.tags_.append(tagText);
    t_.tags_.append(moreTags);
    return c_;
}

// Both growths leave the writer's own cursor true first, so that a parse that fails for want of
// memory can still end the table.
ToneTable::Writer::Cursor ToneTable::Writer::growMembers(Cursor c) {
    c_ = c;
    // Offsets are kept across the resize, since doubling may move the storage and leave the
    // cursor's pointers dangling.
    const size_t at = static_cast<size_t>(c.member - c.members);
    t_.members_.resize(2 * t_.members_.size());
    c.members = t_.members_.data();
    c.member = c.members + at;
    c.memberEnd = c.members + t_.members_.size();
    return c_ = c;
}

ToneTable::Writer::Cursor ToneTable::Writer::growRows(Cursor c) {
    c_ = c;
    const size_t at = static_cast<size_t>(c.end - t_.ends_.data());
    t_.ends_.resize(2 * t_.ends_.size());
    c.end = t_.ends_.data() + at;
    c.endEnd = t_.ends_.data() + t_.ends_.size();
    return c_ = c;
}

void ToneTable::Writer::finish(size_t empty) {
    // Padding rows repeat the last closed end, so they have no members, and the open row's members
    // fall outside every row: closed rows 0–3 with empty 2 give six ends, rows 4 and 5 both ending
    // where row 3 did.
    const uint32_t kept = c_.end[-1];
    const size_t rows = this->rows();
    t_.ends_.resize(rows);
    t_.ends_.resize(rows + empty, kept);
}

void ToneTable::writeRow(size_t i, ToneRow &out) const {
    out[0].clear();
    out[1].clear();
    if (i == 0) return;
    const ToneMember *from = membersBegin(i), *to = membersEnd(i);
    // Two or more members make a chord, and then every member ends in "*": notes 60 and 64 with
    // durations 500000 and 250000 give "500000*250000*" and "60*64*".
    const bool chord = to - from > 1;
    for (const ToneMember *m = from; m != to; ++m) {
        appendNumber(out[0], m->micros);
        out[1].append(tags(*m));
        appendNumber(out[1], m->note);
        if (chord) {
            out[0].push_back('*');
            out[1].push_back('*');
        }
    }
}

const ToneData &ToneTable::rows() const {
    if (!numeric_) return text_;
    if (!writtenValid_) {
        written_.resize(ends_.size());
        for (size_t i = 0; i < written_.size(); ++i) writeRow(i, written_[i]);
        writtenValid_ = true;
    }
    return written_;
}

ToneRow ToneTable::row(size_t i) const {
    if (i >= size()) throw std::out_of_range("ToneTable::row");
    if (!numeric_) return text_[i];
    // Without a valid cache only this row is written, and the cache stays unfilled.
    if (writtenValid_) return written_[i];
    ToneRow out;
    writeRow(i, out);
    return out;
}
