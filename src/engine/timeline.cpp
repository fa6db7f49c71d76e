#include "engine/timeline.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/tagkinds.h"
#include "engine/textutil.h"

namespace {

// Numbers in rows are read the way the parser reads the song: the number at the start of the
// text, 0 when there is none, held as a 32-bit integer.
int number(std::string_view s) {
    return text::toInt(text::val(s));
}

// The members of a column: split at "*", without the empty piece after the closing "*".
std::vector<std::string> members(const std::string &column) {
    std::vector<std::string> out;
    if (column.find('*') == std::string::npos) {
        out.push_back(column);
        return out;
    }
    std::size_t from = 0;
    for (;;) {
        const std::size_t star = column.find('*', from);
        if (star == std::string::npos) {
            if (from < column.size()) out.push_back(column.substr(from));
            break;
        }
        out.push_back(column.substr(from, star - from));
        from = star + 1;
    }
    return out;
}

// The text between the first and the second occurrence of the tag letter (to the end when
// there is no second one).
std::string tagValue(const std::string &text, char letter) {
    const std::size_t first = text.find(letter);
    if (first == std::string::npos) return {};
    const std::size_t second = text.find(letter, first + 1);
    return text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

std::string firstMember(const std::string &text) {
    return text.substr(0, text.find('*'));
}

// The tags a note code can carry: the member's instrument and volume.
constexpr char kInstrumentLetter = tags::kind(tags::Kind::Instrument).ascii();
constexpr char kVolumeLetter = tags::kind(tags::Kind::Volume).ascii();

// The tag as written: letter, value, letter.
std::string tag(char letter, const std::string &value) {
    return letter + value + letter;
}

bool sounds(int note) {
    return note >= 1 && note <= 127;
}

int heldVelocity(int startVelocity, int change) {
    const long long v = static_cast<long long>(startVelocity) + change;
    return static_cast<int>(std::clamp<long long>(v, 10, 127));
}

}  // namespace

void TimelineBuilder::start(Timeline &into) {
    add(into, {0, TimelineEvent::Kind::Instrument, Voice::Song, instrument_, 0});
}

void TimelineBuilder::row(Timeline &into, int number, const ToneRow &data) {
    TimelineRow row;
    row.row = number;
    row.start = now_;
    row.firstEvent = into.events.size();
    member_ = 0;
    songNotes_.clear();

    const std::vector<std::string> durations = members(data[0]);
    std::string text = data[1];
    const std::string original = text;

    // The first member's instrument tag, then its volume tag. An empty tag ("ii", "vv") is
    // taken out so that the note still sounds: volume as a change of 0, instrument unchanged.
    if (std::string first = firstMember(text); first.find(kInstrumentLetter) != std::string::npos) {
        const std::string value = tagValue(first, kInstrumentLetter);
        if (!value.empty()) setInstrument(into, Voice::Song, ::number(value), now_);
        text::eraseFirst(text, tag(kInstrumentLetter, value));
    }
    const bool chord = text.find('*') != std::string::npos;
    if (std::string first = chord ? firstMember(text) : original;
        first.find(kVolumeLetter) != std::string::npos) {
        const std::string value = tagValue(first, kVolumeLetter);
        velocity_ = heldVelocity(startVelocity_, ::number(value));
        text::eraseFirst(text, tag(kVolumeLetter, value));
    }

    std::vector<std::string> notes = members(text);
    const std::string firstDuration = durations.empty() ? std::string() : durations[0];
    const int firstNote = notes.empty() ? 0 : ::number(notes[0]);
    long long cursor = now_;

    // A row that begins with a pause stays silent, whatever its other members say.
    if (firstNote != 0) {
        noteOn(into, Voice::Song, firstNote, now_);
        songNotes_.emplace_back(firstNote, 0);
        for (std::size_t j = 1; j < notes.size(); ++j) {
            member_ = static_cast<int>(j);
            std::string &member = notes[j];
            if (std::count(member.begin(), member.end(), kVolumeLetter) == 2) {
                const std::string value = tagValue(member, kVolumeLetter);
                velocity_ = heldVelocity(startVelocity_, ::number(value));
                text::eraseFirst(member, tag(kVolumeLetter, value));
            }
            if (std::count(member.begin(), member.end(), kInstrumentLetter) == 2) {
                const std::string value = tagValue(member, kInstrumentLetter);
                if (!value.empty()) setInstrument(into, Voice::Song, ::number(value), cursor);
                text::eraseFirst(member, tag(kInstrumentLetter, value));
            }
            const int note = ::number(member);
            const std::string duration = j < durations.size() ? durations[j] : std::string();
            if (duration == firstDuration) {
                // Same length as the first member: sounds with it until the row ends.
                noteOn(into, Voice::Song, note, cursor);
                songNotes_.emplace_back(note, member_);
            } else {
                // Another length: sounds on its own for its own duration, holding up the
                // members behind it.
                if (sounds(note)) {
                    add(into, {cursor, TimelineEvent::Kind::Instrument, Voice::Other, instrument_, 0});
                    noteOn(into, Voice::Other, note, cursor);
                }
                cursor += std::max(0, ::number(duration));
                if (sounds(note)) add(into, {cursor, TimelineEvent::Kind::NoteOff, Voice::Other, note, 0});
            }
        }
    }
    endRow(into, row, ::number(firstDuration), cursor);
}

void TimelineBuilder::row(Timeline &into, const ToneTable &table, std::size_t i) {
    if (!table.numeric()) {
        row(into, static_cast<int>(i), table.rows()[i]);
        return;
    }
    const ToneMember *from = table.membersBegin(i), *to = table.membersEnd(i);
    // A member with tags is read from its text, as a row set as text would be.
    for (const ToneMember *m = from; m != to; ++m)
        if (m->tagsLength) {
            row(into, static_cast<int>(i), table.row(i));
            return;
        }

    // Numbers only: the same steps as for the text, without reading it. A row left empty reads
    // as a pause of no length.
    TimelineRow row;
    row.row = static_cast<int>(i);
    row.start = now_;
    row.firstEvent = into.events.size();
    member_ = 0;
    songNotes_.clear();
    const int firstNote = from == to ? 0 : from->note;
    const int32_t firstDuration = from == to ? 0 : from->micros;
    long long cursor = now_;
    if (firstNote != 0) {
        noteOn(into, Voice::Song, firstNote, now_);
        songNotes_.emplace_back(firstNote, 0);
        for (const ToneMember *m = from + 1; m < to; ++m) {
            member_ = static_cast<int>(m - from);
            if (m->micros == firstDuration) {
                noteOn(into, Voice::Song, m->note, cursor);
                songNotes_.emplace_back(m->note, member_);
            } else {
                if (sounds(m->note)) {
                    add(into, {cursor, TimelineEvent::Kind::Instrument, Voice::Other, instrument_, 0});
                    noteOn(into, Voice::Other, m->note, cursor);
                }
                cursor += std::max(0, m->micros);
                if (sounds(m->note))
                    add(into, {cursor, TimelineEvent::Kind::NoteOff, Voice::Other, m->note, 0});
            }
        }
    }
    endRow(into, row, firstDuration, cursor);
}

// The row lasts its first member's duration, or longer when members played one after another
// took more; the notes on the song voice end with it.
void TimelineBuilder::endRow(Timeline &into, TimelineRow &row, long long firstDuration, long long cursor) {
    row.end = std::max(now_ + std::max(0LL, firstDuration), cursor);
    for (auto [note, member] : songNotes_) {
        member_ = member;
        if (sounds(note)) add(into, {row.end, TimelineEvent::Kind::NoteOff, Voice::Song, note, 0});
    }
    row.endEvent = into.events.size();
    into.rows.push_back(row);
    now_ = row.end;
}

void TimelineBuilder::add(Timeline &into, TimelineEvent e) {
    e.member = member_;
    into.events.push_back(e);
}

void TimelineBuilder::noteOn(Timeline &into, Voice voice, int note, long long at) {
    if (sounds(note)) add(into, {at, TimelineEvent::Kind::NoteOn, voice, note, velocity_});
}

void TimelineBuilder::setInstrument(Timeline &into, Voice voice, int instrument, long long at) {
    instrument_ = instrument;
    add(into, {at, TimelineEvent::Kind::Instrument, voice, instrument, 0});
}

namespace {

template <class Rows>
Timeline buildAll(const Rows &toneData, int startVelocity, int startInstrument, int currentVelocity) {
    TimelineBuilder builder(startVelocity, startInstrument, currentVelocity);
    Timeline tl;
    if (toneData.size() > 1) builder.start(tl);
    for (std::size_t i = 1; i < toneData.size(); ++i) {
        if constexpr (std::is_same_v<Rows, ToneTable>)
            builder.row(tl, toneData, i);
        else
            builder.row(tl, static_cast<int>(i), toneData[i]);
    }
    tl.finalVelocity = builder.velocity();
    tl.finalInstrument = builder.instrument();
    return tl;
}

}  // namespace

Timeline buildTimeline(const ToneData &toneData, int startVelocity, int startInstrument) {
    return buildAll(toneData, startVelocity, startInstrument, startVelocity);
}

Timeline buildTimeline(const ToneTable &toneData, int startVelocity, int startInstrument) {
    return buildAll(toneData, startVelocity, startInstrument, startVelocity);
}

Timeline buildTimeline(const ToneData &toneData, int startVelocity, int startInstrument,
                       int currentVelocity) {
    return buildAll(toneData, startVelocity, startInstrument, currentVelocity);
}

void NoteSink::sendDue(const TimelineEvent &event, long long) {
    sendEvent(*this, event);
}

void sendEvent(NoteSink &sink, const TimelineEvent &event) {
    switch (event.kind) {
        case TimelineEvent::Kind::Instrument:
            sink.setInstrument(event.voice, event.value);
            break;
        case TimelineEvent::Kind::NoteOn:
            sink.noteOn(event.voice, event.value, event.velocity);
            break;
        case TimelineEvent::Kind::NoteOff:
            sink.noteOff(event.voice, event.value);
            break;
    }
}
