// Real-time playback surroundings on Qt: note players on the shared synthesizer, the steady clock,
// deadlines awaited with the event loop running, and Esc latched by an application-wide filter.
#pragma once

#include <QObject>
#include <functional>

#include "engine/timeline.h"
#include "platform/notesink.h"

namespace sonaro {

// Remembers an Esc press from the moment it is armed, however short the press; a key still held
// down counts too. Auto-repeat is ignored; losing the focus forgets a held key (not a press).
class EscLatch : public QObject {
  public:
    EscLatch();
    ~EscLatch() override;
    void reset() { pressed_ = false; }
    void press() { pressed_ = true; }
    bool pressed() const { return pressed_ || down_; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    bool pressed_ = false;
    bool down_ = false;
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
    void resetCancel() override { esc_.reset(); }
    bool cancelRequested() override { return esc_.pressed(); }
    void playEnded() override {
        if (onEnded) onEnded();
    }
    void playCancelled(int row) override {
        if (onCancelled) onCancelled(row);
    }

  private:
    NoteSink &sink_;
    EscLatch esc_;
};

}  // namespace sonaro
