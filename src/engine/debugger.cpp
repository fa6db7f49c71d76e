#include "engine/debugger.h"

#include <algorithm>
#include <stdexcept>

#include "engine/textutil.h"

namespace {

int len(const std::u32string &s) {
    return static_cast<int>(s.size());
}
bool onKeyboard(int key) {
    return key >= 0 && key <= 60;
}

// The first m members of a row, as the parser writes them.
ToneRow firstMembers(const ToneRow &row, size_t m) {
    ToneRow out;
    for (int c = 0; c < 2; ++c) {
        auto parts = text::split(row[c], '*');
        if (parts.size() == 1) {
            out[c] = row[c];
            continue;
        }
        for (size_t k = 0; k < m && k < parts.size(); ++k) {
            out[c].append(parts[k]);
            out[c].push_back('*');
        }
    }
    return out;
}

// A member of another length sounds for its own time whatever Esc does; only a quit (the window
// closing) ends the wait early. False then.
bool waitOrQuit(PlayHost &host, long long deadline) {
    for (long long at = host.nowMicros(); deadline - at > kWaitStepMicros;) {
        if (host.quitRequested()) return false;
        host.waitUntil(at + kWaitStepMicros);
        at = std::max(at + kWaitStepMicros, host.nowMicros());
    }
    if (host.quitRequested()) return false;
    host.waitUntil(deadline);
    return true;
}

}  // namespace

int DebugRun::setDebugPeriod(int menuValue) {
    static constexpr int periods[] = {100, 1000, 2000};
    return periods[std::clamp(menuValue, 0, 2)];
}

void DebugRun::begin() {
    ScoreField &f = win_.scoreField();
    const std::u32string all = f.text();
    const int from = std::clamp(f.selStart(), 0, len(all));
    songArray.clear();
    for (std::u32string_view t : text::split(std::u32string_view(all).substr(from), U','))
        songArray.emplace_back(t);
    whichNote = 1;
    win_.setFieldEnabled(true);
    win_.scoreField().setFocus();
    theStart = from;
    f.setSelLength(len(songArray[0]));
    theStart += len(songArray[0]) + 1;
    win_.resetCan();
    if (player_.keyboardKey.size() > 1) greyToken(1);  // an empty parse has no keys to grey
    tempVelocity = player_.velocity;
}

void DebugRun::greyToken(int token) {
    // A token past the key list means the field's tokens and the parsed rows disagree (the field
    // still held tokens that the clean-up removed): an error of the step, which ends the run.
    const int key = player_.keyboardKey.at(static_cast<size_t>(token));
    if (!onKeyboard(key)) return;  // a pause or a note off the keyboard: nothing turns grey
    win_.setGrey(key);
    for (const std::string &entry : player_.chordboardkey) {
        size_t star = entry.find('*');
        if (star == std::string::npos) continue;
        const std::string_view e(entry);
        if (text::toInt(text::val(e.substr(0, star))) != token) continue;
        const int member = text::toInt(text::val(e.substr(star + 1)));
        if (onKeyboard(member)) win_.setGrey(member);
    }
}

bool DebugRun::step(PlayHost &host) {
    try {
        win_.forceDehighlight();
        if (win_.fieldEnabled()) win_.setFieldEnabled(false);
        const long long stepStart = host.nowMicros();
        if (static_cast<int>(player_.toneData.size()) - 1 < whichNote) {
            stopSequence();
            return false;
        }
        soundRow(host, stepStart);

        if (win_.debugMode()) {
            ScoreField &f = win_.scoreField();
            f.setSelStart(theStart);
            const int last = static_cast<int>(songArray.size()) - 1;
            if (whichNote + 1 <= last) {
                const std::u32string &t = songArray.at(whichNote);
                const int bar = t.find(text::kBar) != std::u32string::npos ? 1 : 0;
                f.setSelStart(theStart + bar);
                f.setSelLength(len(t) - bar);
                theStart += len(t) + 1;
            } else {
                const std::u32string &t = songArray.at(last);
                const int bar = t.find(text::kBar) != std::u32string::npos ? 1 : 0;
                f.setSelStart(len(f.text()) - len(t) + bar);
                f.setSelLength(999);
            }
            f.setScrollPosition(f.lineNumAtCharPos(f.selStart()));
        }
        ++whichNote;
        engine_.setNoteBarResult();
        return true;
    } catch (const std::exception &) {
        host.notes().allNotesOff();
        errorRecovery();
        return false;
    }
}

void DebugRun::soundRow(PlayHost &host, long long stepStart) {
    const ToneRow row = player_.toneData.row(whichNote);  // a copy: the step lets the event loop run
    const ToneData one{ToneRow{}, row};
    const Timeline tl = buildTimeline(one, player_.velocity, player_.instrument, tempVelocity);
    NoteSink &sink = host.notes();
    host.resetCancel();

    // Members start one after another; Esc before a further member skips it and every member
    // after it, tags included, and cuts the step short.
    int skipFrom = -1;
    bool quit = false;  // the window is closing: the step ends at once, the rest of the row unplayed
    int lastStarted = 0;
    std::vector<std::pair<Voice, int>> sounding;
    const long long rowEnd = tl.rows.empty() ? 0 : tl.rows.front().end;
    for (const TimelineEvent &e : tl.events) {
        const bool finalOff =
            e.kind == TimelineEvent::Kind::NoteOff && e.time >= rowEnd && e.voice == Voice::Song;
        if (finalOff) continue;  // the note-offs close the step below
        if (e.member > lastStarted && skipFrom < 0) {
            if (host.cancelRequested()) skipFrom = e.member;
            lastStarted = e.member;
        }
        if (skipFrom >= 0 && e.member >= skipFrom) continue;
        if (!waitOrQuit(host, stepStart + e.time)) {
            quit = true;
            break;
        }
        sendEvent(sink, e);
        if (e.kind == TimelineEvent::Kind::Instrument && e.voice == Voice::Song) player_.instrument = e.value;
        if (e.kind == TimelineEvent::Kind::NoteOn) sounding.emplace_back(e.voice, e.value);
        if (e.kind == TimelineEvent::Kind::NoteOff)
            std::erase(sounding, std::pair<Voice, int>(e.voice, e.value));
    }
    if (quit) {
        for (const auto &[voice, note] : sounding) sink.noteOff(voice, note);
        sink.allNotesOff();
        return;
    }
    if (skipFrom >= 0) {
        tempVelocity = buildTimeline(ToneData{ToneRow{}, firstMembers(row, static_cast<size_t>(skipFrom))},
                                     player_.velocity, player_.instrument, tempVelocity)
                           .finalVelocity;
    } else {
        tempVelocity = tl.finalVelocity;
    }

    if (win_.debugMode() && whichNote + 1 <= static_cast<int>(songArray.size()) - 1) greyToken(whichNote + 1);

    // The rest of the first member's time, unless Esc cuts it short.
    const long long end = stepStart + rowEnd;
    while (skipFrom < 0 && !host.cancelRequested() && !host.quitRequested() && host.nowMicros() < end)
        host.waitUntil(std::min(end, host.nowMicros() + kWaitStepMicros));
    for (const auto &[voice, note] : sounding) sink.noteOff(voice, note);
}

void DebugRun::stopSequence() {
    win_.stopDebugTimer();
    win_.showPlayPicture();
    win_.setPlaying(false);
    win_.dehighlighAll();
    win_.enableDisable(true);
    ScoreField &f = win_.scoreField();
    f.setSelLength(0);
    f.setSelStart(999999);
    f.setScrollPosition(f.lineNumAtCharPos(f.selStart()));
}

void DebugRun::errorRecovery() {
    win_.stopDebugTimer();
    win_.setDebugBoxEnabled(true);
    win_.showPlayPicture();
    win_.setPlaying(false);
    win_.enableDisable(true);
    ScoreField &f = win_.scoreField();
    f.setSelLength(0);
    if (!win_.keepCaret()) {
        f.setSelStart(999999);
        f.setScrollPosition(f.lineNumAtCharPos(f.selStart()));
    }
    f.setFocus();
}

void DebugRun::stop() {
    win_.stopDebugTimer();
    win_.showPlayPicture();
    win_.setPlaying(false);
    win_.enableDisable(true);
}
