#include <stdexcept>

#include "engine/mplayer.h"

namespace {

// Decimal digits with a leading "-" when negative.
void appendNumber(std::string &out, int32_t v) {
    char tmp[12];
    size_t k = 0;
    uint32_t u = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    do {
        tmp[k++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0) out.push_back('-');
    while (k) out.push_back(tmp[--k]);
}

}  // namespace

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

void ToneTable::startNumeric(size_t n) {
    numeric_ = true;
    text_.clear();
    members_.clear();
    members_.reserve(n);
    ends_.assign(n + 1, 0);
    tags_.clear();
    writtenValid_ = false;
}

void ToneTable::addMember(int32_t micros, int32_t note, std::string_view tagText, std::string_view moreTags) {
    members_.push_back({micros, note, static_cast<uint32_t>(tags_.size()),
                        static_cast<uint32_t>(tagText.size() + moreTags.size())});
    tags_.append(tagText);
    tags_.append(moreTags);
}

void ToneTable::emptyFrom(size_t i) {
    const uint32_t kept = ends_[i - 1];
    members_.resize(kept);
    for (size_t k = i; k < ends_.size(); ++k) ends_[k] = kept;
}

void ToneTable::writeRow(size_t i, ToneRow &out) const {
    out[0].clear();
    out[1].clear();
    if (i == 0) return;
    const ToneMember *from = membersBegin(i), *to = membersEnd(i);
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
    if (writtenValid_) return written_[i];
    ToneRow out;
    writeRow(i, out);
    return out;
}
