// Playing toneData: each row is worked out into its timeline events when playback reaches it, and
// each event is sent at its deadline counted from the song's start, so that no delay adds up from row
// to row. Also the player's own notes, for a piano key.
#include <algorithm>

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

// Waits for the deadlines of one playback in short steps. Esc still ends playback at the end of the
// row, but a row that goes on sounding for a second after the press is cut there; a quit ends the
// wait at once.
class RowWait {
  public:
    explicit RowWait(PlayHost &host) : host_(host) {}

    // False when playback must stop before the deadline.
    bool until(long long deadline) {
        // Steps count from where the last one was due, so that a host whose clock lags behind its
        // waits is not asked again and again for the same step.
        for (long long at = host_.nowMicros();;) {
            if (host_.quitRequested()) return false;
            if (!escSeen_ && host_.cancelRequested()) {
                escSeen_ = true;
                cutAt_ = at + kEscGrace;
            }
            const long long target = escSeen_ ? std::min(deadline, cutAt_) : deadline;
            if (target - at > kWaitStepMicros) {
                host_.waitUntil(at + kWaitStepMicros);
                at = std::max(at + kWaitStepMicros, host_.nowMicros());
                continue;
            }
            // The last step lands on the deadline itself.
            host_.waitUntil(target);
            return target == deadline;
        }
    }
    bool escSeen() const { return escSeen_; }

  private:
    // The press is seen up to one wait step late; the cut still comes within a second of it.
    static constexpr long long kEscGrace = 1'000'000 - kWaitStepMicros;
    PlayHost &host_;
    bool escSeen_ = false;
    long long cutAt_ = 0;
};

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
    {
        Silencer silencer(sink);
        try {
            const long long start = host.nowMicros();
            const long long lead = host.leadMicros();
            RowWait wait(host);
            long long endAt = start;  // where the last row reached ends
            bool cut = false;
            // The size is read again for each row: the rows are read as playback reaches them.
            for (std::size_t i = 1; i < toneData.size(); ++i) {
                builder.row(part, toneData, i);
                const TimelineRow &row = part.rows.back();
                rowReached = row.row;
                endAt = start + row.end;
                for (std::size_t next = 0; next < row.endEvent; ++next) {
                    const TimelineEvent &event = part.events[next];
                    cut = !wait.until(start + event.time - lead);
                    if (cut) break;
                    sink.sendDue(event, event.time);
                    if (event.kind == TimelineEvent::Kind::Instrument && event.voice == Voice::Song)
                        instrument = event.value;
                }
                if (!cut) cut = !wait.until(start + row.end - lead);
                // A press at any moment of the row stops playback here, at the row's end (or where
                // the row was cut); the notes still sounding are silenced on the way out.
                if (cut || wait.escSeen() || host.cancelRequested()) {
                    cancelledAt = row.row;
                    break;
                }
                part.events.clear();
                part.rows.clear();
            }
            // The events went ahead of their time: the song, or the row Esc ended it at, is over
            // only at its own end, and the notes are silenced there, not before its last ones.
            if (!cut) wait.until(endAt);
        } catch (...) {
            // Give the window back at the row reached before the error goes on to the caller.
            sink.allNotesOff();
            if (rowReached > 0)
                host.playCancelled(rowReached);
            else
                host.playEnded();
            throw;
        }
    }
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
