// A keyboard for tests: the modifiers and held keys are whatever the test sets. Header only, so
// that nothing of it goes into the program.
#pragma once

#include <QInputEvent>
#include <memory>

#include "platform/keyboardstate.h"

namespace sonaro {

class FakeKeyboard : public KeyboardState {
  public:
    // Modifiers down "now", and those recorded with the event handled last (an event handed in
    // brings its own).
    Qt::KeyboardModifiers now = Qt::NoModifier;
    Qt::KeyboardModifiers lastEvent = Qt::NoModifier;

    void press(TrackedKey key) {
        if (!down_[i(key)]) ++presses_[i(key)];
        down_[i(key)] = true;
    }
    void release(TrackedKey key) { down_[i(key)] = false; }
    // Both modifier sets at once, as when the keys are held through the event.
    void hold(Qt::KeyboardModifiers modifiers) { now = lastEvent = modifiers; }

    Qt::KeyboardModifiers modifiersNow() const override { return now; }
    Qt::KeyboardModifiers eventModifiers(const QInputEvent *event = nullptr) const override {
        return event ? event->modifiers() : lastEvent;
    }
    bool isDown(TrackedKey key) const override { return down_[i(key)]; }
    unsigned long presses(TrackedKey key) const override { return presses_[i(key)]; }

  private:
    static int i(TrackedKey key) { return static_cast<int>(key); }
    std::array<bool, 4> down_{};
    std::array<unsigned long, 4> presses_{};
};

// Installs a FakeKeyboard for the life of the object and puts the previous keyboard back.
class ScopedFakeKeyboard {
  public:
    ScopedFakeKeyboard() {
        auto fake = std::make_unique<FakeKeyboard>();
        fake_ = fake.get();
        previous_ = installKeyboard(std::move(fake));
    }
    ~ScopedFakeKeyboard() { installKeyboard(std::move(previous_)); }
    ScopedFakeKeyboard(const ScopedFakeKeyboard &) = delete;
    ScopedFakeKeyboard &operator=(const ScopedFakeKeyboard &) = delete;
    FakeKeyboard &operator*() { return *fake_; }
    FakeKeyboard *operator->() { return fake_; }

  private:
    FakeKeyboard *fake_;
    std::unique_ptr<KeyboardState> previous_;
};

}  // namespace sonaro
