// The keyboard as the editing code asks about it: which modifier keys are down (now, or as recorded
// with an event) and whether one of the few keys the program watches is held at this moment.
#pragma once

#include <QObject>
#include <Qt>
#include <array>
#include <memory>

class QInputEvent;

namespace sonaro {

// Which Linux modifier stands for each of the design's four modifier keys. Changed here, it
// changes for every question asked below.
struct KeyMap {
    Qt::KeyboardModifier command = Qt::ControlModifier;
    Qt::KeyboardModifier option = Qt::AltModifier;
    Qt::KeyboardModifier control = Qt::MetaModifier;
    Qt::KeyboardModifier shift = Qt::ShiftModifier;
};

// The map in use; setKeyMap replaces it.
const KeyMap &keyMap();
void setKeyMap(const KeyMap &map);

// The keys whose state is tracked, with their classic virtual key codes.
enum class TrackedKey { Z, X, Esc, Help };
inline constexpr int kKeyCodeZ = 6;
inline constexpr int kKeyCodeX = 7;
inline constexpr int kKeyCodeEsc = 53;
inline constexpr int kKeyCodeHelp = 114;

// The design's four modifier keys read from a set of Qt modifiers through the key map.
struct Modifiers {
    Qt::KeyboardModifiers qt;
    bool command() const { return qt.testFlag(keyMap().command); }
    bool option() const { return qt.testFlag(keyMap().option); }
    bool control() const { return qt.testFlag(keyMap().control); }
    bool shift() const { return qt.testFlag(keyMap().shift); }
};

class KeyboardState {
  public:
    virtual ~KeyboardState() = default;

    // The modifier keys down at this moment, whatever event is being handled.
    virtual Qt::KeyboardModifiers modifiersNow() const = 0;
    // The modifier keys recorded with an event; with none given, those of the event handled last.
    virtual Qt::KeyboardModifiers eventModifiers(const QInputEvent *event = nullptr) const = 0;
    // Whether a tracked key is held down at this moment.
    virtual bool isDown(TrackedKey key) const = 0;
    // How many times the key went down so far (auto-repeat not counted): a press and release that
    // both fall between two looks still shows here.
    virtual unsigned long presses(TrackedKey key) const = 0;

    // The questions by the names the editing code uses.
    bool AsyncShiftKey() const { return Modifiers{modifiersNow()}.shift(); }
    bool AsyncCommandKey() const { return Modifiers{modifiersNow()}.command(); }
    bool AsyncOptionKey() const { return Modifiers{modifiersNow()}.option(); }
    bool AsyncControlKey() const { return Modifiers{modifiersNow()}.control(); }
    // By virtual key code: 6 Z, 7 X, 53 Esc, 114 Help; false for any other code.
    bool AsyncKeyDown(int code) const;
    Modifiers now() const { return {modifiersNow()}; }
    Modifiers withEvent(const QInputEvent *event = nullptr) const { return {eventModifiers(event)}; }
};

// The real keyboard: Qt's modifier state and an application-wide event filter that follows presses
// and releases of the tracked keys. Auto-repeat changes nothing; when the application loses the
// focus every key counts as released, since their releases will go to another program.
class QtKeyboardState : public QObject, public KeyboardState {
  public:
    QtKeyboardState();
    ~QtKeyboardState() override;

    Qt::KeyboardModifiers modifiersNow() const override;
    Qt::KeyboardModifiers eventModifiers(const QInputEvent *event = nullptr) const override;
    bool isDown(TrackedKey key) const override { return down_[index(key)]; }
    unsigned long presses(TrackedKey key) const override { return presses_[index(key)]; }

    // Starts watching once there is an application to watch (keyboard() asks at every call).
    void watch();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    static int index(TrackedKey key) { return static_cast<int>(key); }
    void releaseAll() { down_.fill(false); }

    bool watching_ = false;
    std::array<bool, 4> down_{};
    std::array<unsigned long, 4> presses_{};
};

// The keyboard in use: the real one unless a test installed another. The real one watches from the
// first call made with an application running, so the program asks for it once at start-up: a key
// already held before that is not known to be down.
KeyboardState &keyboard();
// Installs a keyboard and returns the one it replaces (null for the built-in real one).
std::unique_ptr<KeyboardState> installKeyboard(std::unique_ptr<KeyboardState> state);

}  // namespace sonaro
