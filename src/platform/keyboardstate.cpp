/*
 * Keeps the keyboard state the editing code asks about: the modifier key map, a slot where another
 * KeyboardState can be installed, and the Qt-backed default. QtKeyboardState sits as an
 * application-wide event filter, turns presses and releases of Z, X, Esc and Help/F1 into down
 * flags and press counts, and clears the down flags when the application stops being active.
 * keyboard() returns the installed state if there is one, else the static real one, calling
 * watch() each time so that filtering starts once an application exists.
 */
#include "platform/keyboardstate.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputEvent>
#include <QKeyEvent>
#include <optional>

namespace sonaro {

namespace {

KeyMap &currentMap() {
    static KeyMap map;
    return map;
}

std::unique_ptr<KeyboardState> &installed() {
    static std::unique_ptr<KeyboardState> state;
    return state;
}

// Help and F1 both count as the Help key; any other key is untracked and leaves the state alone.
std::optional<TrackedKey> tracked(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Z:
            return TrackedKey::Z;
        case Qt::Key_X:
            return TrackedKey::X;
        case Qt::Key_Escape:
            return TrackedKey::Esc;
        case Qt::Key_Help:
        case Qt::Key_F1:
            return TrackedKey::Help;
        default:
            return std::nullopt;
    }
}

}  // namespace

const KeyMap &keyMap() {
    return currentMap();
}

void setKeyMap(const KeyMap &map) {
    currentMap() = map;
}

// The classic code picks the tracked key, e.g. 53 reads isDown(TrackedKey::Esc).
bool KeyboardState::AsyncKeyDown(int code) const {
    switch (code) {
        case kKeyCodeZ:
            return isDown(TrackedKey::Z);
        case kKeyCodeX:
            return isDown(TrackedKey::X);
        case kKeyCodeEsc:
            return isDown(TrackedKey::Esc);
        case kKeyCodeHelp:
            return isDown(TrackedKey::Help);
        default:
            return false;
    }
}

QtKeyboardState::QtKeyboardState() {
    watch();
}

// The filter is removed only if watch() installed it and an application object still exists.
QtKeyboardState::~QtKeyboardState() {
    if (watching_)
        if (QCoreApplication *app = QCoreApplication::instance()) app->removeEventFilter(this);
}

// Without an application this does nothing and leaves watching_ false, so a later call can still
// start watching.
void QtKeyboardState::watch() {
    if (watching_) return;
    if (QCoreApplication *app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        watching_ = true;
    }
}

Qt::KeyboardModifiers QtKeyboardState::modifiersNow() const {
    return QGuiApplication::queryKeyboardModifiers();
}

Qt::KeyboardModifiers QtKeyboardState::eventModifiers(const QInputEvent *event) const {
    return event ? event->modifiers() : QGuiApplication::keyboardModifiers();
}

bool QtKeyboardState::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto *key = static_cast<const QKeyEvent *>(event);
            // A held key repeats as press/release pairs: none of them says anything new.
            if (key->isAutoRepeat()) break;
            const auto which = tracked(key->key());
            if (!which) break;
            const bool press = event->type() == QEvent::KeyPress;
            // One key event can pass the filter more than once (sent on to a parent widget):
            // a press is counted only when the key was up.
            if (press && !down_[index(*which)]) ++presses_[index(*which)];
            // Set on every pass, so a release clears the flag even if the press was never counted.
            down_[index(*which)] = press;
            break;
        }
        // Only down flags are cleared; press counts keep what was seen.
        case QEvent::ApplicationDeactivate:
            releaseAll();
            break;
        case QEvent::ApplicationStateChange:
            if (static_cast<const QApplicationStateChangeEvent *>(event)->applicationState() !=
                Qt::ApplicationActive)
                releaseAll();
            break;
        default:
            break;
    }
    // The base filter's answer is passed on, so tracked events still reach their widgets.
    return QObject::eventFilter(watched, event);
}

// An installed keyboard takes precedence; the real one is built on the first call that finds none.
KeyboardState &keyboard() {
    if (installed()) return *installed();
    static QtKeyboardState real;
    real.watch();
    return real;
}

std::unique_ptr<KeyboardState> installKeyboard(std::unique_ptr<KeyboardState> state) {
    auto previous = std::move(installed());
    installed() = std::move(state);
    return previous;
}

}  // namespace sonaro
