// The score player: parses a song text into timed rows (toneData) and plays them.
#pragma once

#include <string>
#include <vector>

#include "engine/tonetable.h"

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
