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
    explicit QtPlayHost(NoteSink &sink) : sink_(sink) {}

    // What the window does at each ending (release the controls, move the caret, …).
    std::function<void()> onEnded;
    std::function<void(int row)> onCancelled;

    NoteSink &notes() override { return sink_; }
    long long nowMicros() override;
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
    EscLatch esc_;
    bool quitting_ = false;  // the application's event loop was told to exit during a wait
};

}  // namespace sonaro
