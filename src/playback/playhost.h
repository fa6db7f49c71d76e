// Real-time playback surroundings on Qt: note players on the shared synthesizer, the steady clock,
// deadlines awaited with the event loop running, and Esc latched from the shared keyboard.
#pragma once

#include <functional>

#include "engine/timeline.h"
#include "platform/keyboardstate.h"
#include "playback/notesink.h"

namespace sonaro {

// Remembers an Esc press from the moment it is armed, however short the press; a key still held
// down counts too. It reads the shared keyboard, which ignores auto-repeat and forgets a held key
// (not a press) when the application loses the focus.
class EscLatch {
  public:
    EscLatch() { reset(); }
    void reset();
    bool pressed() const;

  private:
    const KeyboardState *keyboard_ = nullptr;  // only compared: a test may swap the keyboard
    unsigned long presses_ = 0;
};

class QtPlayHost : public PlayHost {
  public:
    // `leadMicros`: how far ahead of their time a song's events are sent; kSongLead for a sink that
    // places them at their time in the song (NotePlayerSink).
    explicit QtPlayHost(NoteSink &sink, long long leadMicros = 0) : sink_(sink), lead_(leadMicros) {}
    // More than a song device's block (93 ms) and the rush of blocks a new device asks for as it
    // fills, with room for a busy window that is late with the events.
    static constexpr long long kSongLead = 300'000;

    // What the window does at each ending (release the controls, move the caret, …).
    std::function<void()> onEnded;
    std::function<void(int row)> onCancelled;

    NoteSink &notes() override { return sink_; }
    long long nowMicros() override;
    long long leadMicros() override { return lead_; }
    void waitUntil(long long deadlineMicros) override;
    void resetCancel() override {
        esc_.reset();
        quitting_ = false;
    }
    bool cancelRequested() override { return esc_.pressed(); }
    bool quitRequested() override { return quitting_; }
    void playEnded() override {
        if (onEnded) onEnded();
    }
    void playCancelled(int row) override {
        if (onCancelled) onCancelled(row);
    }

  private:
    NoteSink &sink_;
    long long lead_;
    EscLatch esc_;
    bool quitting_ = false;  // the application's event loop was told to exit during a wait
};

}  // namespace sonaro
