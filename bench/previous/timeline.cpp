// The timeline as it was worked out before rows could be held as numbers, kept here alone so that
// the benchmark can check that a song gives the same notes as before.
#include "previous/timeline.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/tagkinds.h"
#include "engine/textutil.h"

namespace previous {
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

class Builder {
  public:
    Builder(int startVelocity, int startInstrument, int currentVelocity)
        : startVelocity_(startVelocity), velocity_(currentVelocity), instrument_(startInstrument) {}

    void row(int number, const ToneRow &data) {
        TimelineRow row;
        row.row = number;
        row.start = now_;
        row.firstEvent = tl_.events.size();
        member_ = 0;

        const std::vector<std::string> durations = members(data[0]);
        std::string text = data[1];
        const std::string original = text;

        // The first member's instrument tag, then its volume tag. An empty tag ("ii", "vv") is
        // taken out so that the note still sounds: volume as a change of 0, instrument unchanged.
        if (std::string first = firstMember(text); first.find(kInstrumentLetter) != std::string::npos) {
            const std::string value = tagValue(first, kInstrumentLetter);
            if (!value.empty()) setInstrument(Voice::Song, previous::number(value), now_);
            text::eraseFirst(text, tag(kInstrumentLetter, value));
        }
        const bool chord = text.find('*') != std::string::npos;
        if (std::string first = chord ? firstMember(text) : original;
            first.find(kVolumeLetter) != std::string::npos) {
            const std::string value = tagValue(first, kVolumeLetter);
            velocity_ = heldVelocity(startVelocity_, previous::number(value));
            text::eraseFirst(text, tag(kVolumeLetter, value));
        }

        std::vector<std::string> notes = members(text);
        const std::string firstDuration = durations.empty() ? std::string() : durations[0];
        const int firstNote = notes.empty() ? 0 : previous::number(notes[0]);
        long long cursor = now_;
        std::vector<std::pair<int, int>> songNotes;  // note and the member that started it

        // A row that begins with a pause stays silent, whatever its other members say.
        if (firstNote != 0) {
            noteOn(Voice::Song, firstNote, now_);
            songNotes.emplace_back(firstNote, 0);
            for (std::size_t j = 1; j < notes.size(); ++j) {
                member_ = static_cast<int>(j);
                std::string &member = notes[j];
                if (std::count(member.begin(), member.end(), kVolumeLetter) == 2) {
                    const std::string value = tagValue(member, kVolumeLetter);
                    velocity_ = heldVelocity(startVelocity_, previous::number(value));
                    text::eraseFirst(member, tag(kVolumeLetter, value));
                }
                if (std::count(member.begin(), member.end(), kInstrumentLetter) == 2) {
                    const std::string value = tagValue(member, kInstrumentLetter);
                    if (!value.empty()) setInstrument(Voice::Song, previous::number(value), cursor);
                    text::eraseFirst(member, tag(kInstrumentLetter, value));
                }
                const int note = previous::number(member);
                const std::string duration = j < durations.size() ? durations[j] : std::string();
                if (duration == firstDuration) {
                    // Same length as the first member: sounds with it until the row ends.
                    noteOn(Voice::Song, note, cursor);
                    songNotes.emplace_back(note, member_);
                } else {
                    // Another length: sounds on its own for its own duration, holding up the
                    // members behind it.
                    if (sounds(note)) {
                        add({cursor, TimelineEvent::Kind::Instrument, Voice::Other, instrument_, 0});
                        noteOn(Voice::Other, note, cursor);
                    }
                    cursor += std::max(0, previous::number(duration));
                    if (sounds(note)) add({cursor, TimelineEvent::Kind::NoteOff, Voice::Other, note, 0});
                }
            }
        }

        // The row lasts its first member's duration, or longer when members played one after
        // another took more.
        row.end = std::max(now_ + std::max(0, previous::number(firstDuration)), cursor);
        for (auto [note, member] : songNotes) {
            member_ = member;
            if (sounds(note)) add({row.end, TimelineEvent::Kind::NoteOff, Voice::Song, note, 0});
        }
        row.endEvent = tl_.events.size();
        tl_.rows.push_back(row);
        now_ = row.end;
    }

    void start() { add({0, TimelineEvent::Kind::Instrument, Voice::Song, instrument_, 0}); }

    Timeline finish() {
        tl_.finalVelocity = velocity_;
        tl_.finalInstrument = instrument_;
        return std::move(tl_);
    }

  private:
    void add(TimelineEvent e) {
        e.member = member_;
        tl_.events.push_back(e);
    }

    void noteOn(Voice voice, int note, long long at) {
        if (sounds(note)) add({at, TimelineEvent::Kind::NoteOn, voice, note, velocity_});
    }

    void setInstrument(Voice voice, int instrument, long long at) {
        instrument_ = instrument;
        add({at, TimelineEvent::Kind::Instrument, voice, instrument, 0});
    }

    Timeline tl_;
    long long now_ = 0;
    int member_ = 0;
    const int startVelocity_;
    int velocity_;
    int instrument_;
};

}  // namespace

Timeline buildTimeline(const ToneData &toneData, int startVelocity, int startInstrument,
                       int currentVelocity) {
    Builder builder(startVelocity, startInstrument, currentVelocity);
    if (toneData.size() > 1) builder.start();
    for (std::size_t i = 1; i < toneData.size(); ++i) builder.row(static_cast<int>(i), toneData[i]);
    return builder.finish();
}

}  // namespace previous
