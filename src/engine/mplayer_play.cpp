// Playing toneData: each row is worked out into its timeline events when playback reaches it, and
// each event is sent at its deadline counted from the song's start, so that no delay adds up from row
// to row. Also the player's own notes, for a piano key.
#include <algorithm>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "engine/mplayer.h"
#include "engine/timeline.h"

namespace {

// No note may keep sounding once playback has left, whichever way it leaves; the sink hears that
// the song has begun and, on the way out, that it is over.
class Silencer {
  public:
    explicit Silencer(NoteSink &sink) : sink_(sink) { sink_.songStarts(); }
    ~Silencer() {
        try {
            sink_.allNotesOff();
            sink_.songEnds();
        } catch (...) {
        }
    }
    Silencer(const Silencer &) = delete;
    Silencer &operator=(const Silencer &) = delete;

  private:
    NoteSink &sink_;
};

// Waits for the deadlines of one playback in short steps, so that Esc and a quit are seen while a
// long row sounds.
class RowWait {
  public:
    explicit RowWait(PlayHost &host) : host_(host) {}

    // True once the clock has reached the deadline. False at a quit, and once when Esc is first
    // seen: the caller then works out where playback ends.
    bool until(long long deadline) {
        // Steps count from where the last one was due, so that a host whose clock lags behind its
        // waits is not asked again and again for the same step.
        for (long long at = host_.nowMicros();;) {
            if (quit_ || host_.quitRequested()) {
                quit_ = true;
                return false;
            }
            if (!escSeen_ && host_.cancelRequested()) {
                escSeen_ = true;
                return false;
            }
            if (deadline - at > kWaitStepMicros) {
                host_.waitUntil(at + kWaitStepMicros);
                at = std::max(at + kWaitStepMicros, host_.nowMicros());
                continue;
            }
            // The last step lands on the deadline itself.
            host_.waitUntil(deadline);
            return true;
        }
    }
    bool quit() const { return quit_; }

  private:
    PlayHost &host_;
    bool escSeen_ = false;
    bool quit_ = false;
};

// Esc ends a row that goes on sounding for a second after the press there; the press is seen up to
// one wait step late.
constexpr long long kEscGrace = 1'000'000 - kWaitStepMicros;

}  // namespace

void mPlayer::playTone(PlayHost &host) {
    // Each row's events are worked out when playback reaches the row: however long the song, its
    // first note does not wait for the rest to be worked out.
    TimelineBuilder builder(velocity, instrument, velocity);
    Timeline part;  // the row being played, with the song's opening event before the first
    if (toneData.size() > 1) builder.start(part);
    NoteSink &sink = host.notes();
    host.resetCancel();

    int cancelledAt = 0;
    int rowReached = 0;
    std::vector<std::pair<long long, int>> instruments;  // the song voice's changes sent, with their time
    std::optional<long long> end;  // where Esc or a quit ends playback, from the song's start
    // The song voice's instrument is the last one heard.
    const auto settleInstrument = [&] {
        for (const auto &[at, value] : instruments)
            if (!end || at < *end) instrument = value;
    };
    {
        Silencer silencer(sink);
        try {
            const long long start = host.nowMicros();
            const long long lead = host.leadMicros();
            RowWait wait(host);
            // The rows sent whose end was not yet reached: the first is the one heard now, and the
            // others went ahead of it.
            std::deque<TimelineRow> sent;
            // Forgets the rows over by `by`, but the last one.
            const auto forgetOver = [&](long long by) {
                while (sent.size() > 1 && sent.front().end <= by) sent.pop_front();
            };
            // Waits until `ahead` before song time `at`, or before the end of playback if that comes
            // first. Esc ends it at the end of the row heard when it was pressed (cut a second after
            // the press), a quit where it is; what was sent ahead of that is taken back at once.
            const auto reach = [&](long long at, long long ahead) {
                if (end && wait.quit()) return;
                while (!wait.until(start + (end ? std::min(at, *end) : at) - ahead)) {
                    const long long now = host.nowMicros() - start;
                    forgetOver(now);
                    cancelledAt = sent.empty() ? 0 : sent.front().row;
                    const bool atOnce = wait.quit() || sent.empty();
                    const long long here = atOnce ? now : std::min(sent.front().end, now + kEscGrace);
                    end = end ? std::min(*end, here) : here;
                    sink.takeBack(*end);
                    if (atOnce) return;
                }
            };
            long long songEnd = 0;
            // The size is read again for each row: the rows are read as playback reaches them.
            for (std::size_t i = 1; i < toneData.size() && !end; ++i) {
                builder.row(part, toneData, i);
                const TimelineRow &row = part.rows.back();
                rowReached = row.row;
                // The rows whose end is heard by the time this one's first events go out are over.
                forgetOver(row.start - lead);
                sent.push_back(row);
                songEnd = row.end;
                for (std::size_t next = 0; next < row.endEvent; ++next) {
                    const TimelineEvent &event = part.events[next];
                    reach(event.time, lead);
                    // Past the end only the notes of the row it ends end there.
                    if (end && event.time >= *end &&
                        !(event.time == *end && row.end == *end &&
                          event.kind == TimelineEvent::Kind::NoteOff))
                        continue;
                    sink.sendDue(event, event.time);
                    if (event.kind == TimelineEvent::Kind::Instrument && event.voice == Voice::Song)
                        instruments.emplace_back(event.time, event.value);
                }
                // Nothing of the next row is worked out before this one's end is as near.
                reach(row.end, lead);
                part.events.clear();
                part.rows.clear();
            }
            // The events went ahead of their time: the song is over only at its own end, and the
            // notes are silenced there, not before its last ones. Esc may still come meanwhile.
            reach(songEnd, 0);
        } catch (...) {
            // Give the window back at the row reached before the error goes on to the caller.
            settleInstrument();
            sink.allNotesOff();
            if (rowReached > 0)
                host.playCancelled(rowReached);
            else
                host.playEnded();
            throw;
        }
    }
    settleInstrument();
    if (cancelledAt > 0)
        host.playCancelled(cancelledAt);
    else
        host.playEnded();
}

void mPlayer::attachNotes(NoteSink *sink) {
    notes_ = sink;
    // The first key played through the new sink sounds with the instrument in force; attaching alone
    // sends nothing, so a sink that only ever plays songs hears only the songs.
    instrumentOwed_ = true;
}

void mPlayer::PlayNote(int note, int velocity) {
    if (!notes_ || note < 1 || note > 127) return;
    if (velocity > 0 && instrumentOwed_) {
        notes_->setInstrument(Voice::Song, instrument);
        instrumentOwed_ = false;
    }
    if (velocity <= 0)
        notes_->noteOff(Voice::Song, note);
    else
        notes_->noteOn(Voice::Song, note, velocity > 127 ? 127 : velocity);
}

void mPlayer::setInstrument(int value) {
    instrument = value;
    if (!notes_) return;
    notes_->setInstrument(Voice::Song, value);
    instrumentOwed_ = false;
}
