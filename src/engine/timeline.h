// The playback timeline: every note-on, note-off and instrument change of a parsed song with its
// time from the song's start. Playback works it out row by row (TimelineBuilder) as it reaches each
// row, and sends each event at its deadline counted from the song's start, so that a long song does
// not drift. buildTimeline works out a whole table of rows at once, with the same events: the
// debugger's step (a table of one row), and offline rendering, which lets tests hear what was played.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/tonetable.h"

// Which note player an event goes to: the song player itself, or the separate player that sounds
// a chord member of another length one after another (each such member sets its own instrument).
enum class Voice { Song = 0, Other = 1 };

struct TimelineEvent {
    enum class Kind { Instrument, NoteOn, NoteOff };

    long long time = 0;  // microseconds from the song's start
    Kind kind = Kind::NoteOn;
    Voice voice = Voice::Song;
    int value = 0;     // note number, or the instrument for Kind::Instrument
    int velocity = 0;  // note-on only
    int member = 0;    // which chord member of its row the event belongs to (bookkeeping only)

    bool operator==(const TimelineEvent &o) const {
        return time == o.time && kind == o.kind && voice == o.voice && value == o.value &&
               velocity == o.velocity;
    }
};

// Where a row (a token of the song) starts and ends, and which events belong to it. A cancel takes
// effect at the end of the row during which it was asked for.
struct TimelineRow {
    int row = 0;  // toneData row number, from 1
    long long start = 0;
    long long end = 0;
    std::size_t firstEvent = 0;  // events[firstEvent, endEvent) sound in this row
    std::size_t endEvent = 0;
};

struct Timeline {
    std::vector<TimelineEvent> events;  // in time order
    std::vector<TimelineRow> rows;
    int finalVelocity = 0;    // the velocity in force after the last row
    int finalInstrument = 0;  // the song player's instrument after the last row

    long long length() const { return rows.empty() ? 0 : rows.back().end; }
};

// Builds the timeline of toneData rows 1…n, starting at the given velocity and instrument.
// Volume tags are relative to the start velocity and held to 10…127; instrument and volume
// changes stay in force from row to row. Notes outside 1…127 are left out: no player can sound them.
Timeline buildTimeline(const ToneData &toneData, int startVelocity, int startInstrument);
Timeline buildTimeline(const ToneTable &toneData, int startVelocity, int startInstrument);
// The same, with another velocity in force at the start than the one tags are relative to
// (the debugger plays one row at a time and carries the velocity from row to row).
Timeline buildTimeline(const ToneData &toneData, int startVelocity, int startInstrument, int currentVelocity);

// Works a timeline out row by row, so that playback can start before a long song is all worked
// out: the rows added to a timeline are those buildTimeline gives, with the same events.
class TimelineBuilder {
  public:
    TimelineBuilder(int startVelocity, int startInstrument, int currentVelocity)
        : startVelocity_(startVelocity), velocity_(currentVelocity), instrument_(startInstrument) {}

    // The song's first event, the instrument in force, due before the first row.
    void start(Timeline &into);
    // Adds the row with the given number, as text or as row i of a table.
    void row(Timeline &into, int number, const ToneRow &data);
    void row(Timeline &into, const ToneTable &table, std::size_t i);

    int velocity() const { return velocity_; }
    int instrument() const { return instrument_; }

  private:
    void add(Timeline &into, TimelineEvent e);
    void noteOn(Timeline &into, Voice voice, int note, long long at);
    void setInstrument(Timeline &into, Voice voice, int instrument, long long at);
    void endRow(Timeline &into, TimelineRow &row, long long firstDuration, long long cursor);

    long long now_ = 0;
    int member_ = 0;
    int startVelocity_;
    int velocity_;
    int instrument_;
    std::vector<std::pair<int, int>> songNotes_;  // the row's notes on the song voice, with their member
};

// Where the notes go. Notes and instruments arrive as the song asks for them.
struct NoteSink {
    virtual ~NoteSink() = default;
    virtual void setInstrument(Voice voice, int instrument) = 0;
    virtual void noteOn(Voice voice, int note, int velocity) = 0;
    virtual void noteOff(Voice voice, int note) = 0;
    // Silences every voice at once; sent on every way out of playback.
    virtual void allNotesOff() = 0;
    // A song begins, and ends: every event between the two belongs to it, however long its rests.
    // The end is told on every way out of playback (played to its end, Esc, a quit, an error),
    // after the notes are silenced.
    virtual void songStarts() {}
    virtual void songEnds() {}
    // An event of a song, sent the host's lead ahead of its time, which is `songMicros` from the
    // song's start. A sink that places a note at its time in the song, rather than when it arrives,
    // uses it; by default the event is simply sent.
    virtual void sendDue(const TimelineEvent &event, long long songMicros);
    // Playback ends at `songMicros` from the song's start (Esc, or a quit): the events sent ahead
    // that are due there or later are never heard. A sink that sounds events as they arrive has
    // none.
    virtual void takeBack(long long songMicros) { (void)songMicros; }
};

// Sends one event to a sink.
void sendEvent(NoteSink &sink, const TimelineEvent &event);

// Playback waits in steps no longer than this, so that however long a row, Esc and a quit are seen
// while it sounds.
inline constexpr long long kWaitStepMicros = 10'000;

// What playback needs of its surroundings: the note sink, a clock, the Esc key and the window.
struct PlayHost {
    virtual ~PlayHost() = default;

    virtual NoteSink &notes() = 0;

    // Monotonic clock in microseconds.
    virtual long long nowMicros() = 0;

    // How far ahead of its time each event of a song is sent, for a sink that places events at their
    // time in the song (sendDue): long enough that none arrives after its sound was made. Esc ends
    // the song at the end of the row heard when it was pressed, which may be before the rows sent
    // ahead: what was sent of those is taken back (NoteSink::takeBack).
    virtual long long leadMicros() { return 0; }

    // Returns once the clock has reached the deadline, letting the rest of the program run
    // meanwhile (the event loop keeps turning; no busy wait).
    virtual void waitUntil(long long deadlineMicros) = 0;

    // The cancel key is latched: resetCancel() forgets earlier presses, and cancelRequested() is
    // true once Esc has been pressed since (or is still held down), however short the press.
    virtual void resetCancel() = 0;
    virtual bool cancelRequested() = 0;

    // The window is closing or the program quitting: playback stops at once, not at a row's end.
    virtual bool quitRequested() { return false; }

    // The two ways playback ends: the song played to its end, or Esc stopped it after `row`.
    virtual void playEnded() = 0;
    virtual void playCancelled(int row) = 0;
};
