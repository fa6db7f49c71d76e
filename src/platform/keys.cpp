/*
 * Translates key events into the classic character codes the editing code expects, and keeps the
 * full keyboard access mode. A replaceable Source reports the mode, getMode caches it in
 * isFullKeyboard, and setControls applies it to a window's buttons, combo boxes, sliders and tab
 * bars through their focus policy.
 */
#include "platform/keys.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QKeyEvent>
#include <QTabBar>
#include <QWidget>

#include "platform/widgets.h"

namespace sonaro {

// Named keys map to classic control codes: Return gives 13 but keypad Enter gives 3, Left arrow
// 28. Other keys fall back to the event's text, which may be empty.
QString keyString(const QKeyEvent &e) {
    auto code = [](int c) { return QString(QChar(c)); };
    switch (e.key()) {
        case Qt::Key_Escape:
            return code(27);
        case Qt::Key_Return:
            return code(13);
        case Qt::Key_Enter:
            return code(3);
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return code(9);
        case Qt::Key_Backspace:
            return code(8);
        case Qt::Key_Delete:
            return code(127);
        case Qt::Key_Left:
            return code(28);
        case Qt::Key_Right:
            return code(29);
        case Qt::Key_Up:
            return code(30);
        case Qt::Key_Down:
            return code(31);
        default:
            break;
    }
    return e.text();
}

namespace fullKeyboard {

bool isFullKeyboard = false;

namespace {

Source &source() {
    static Source s;
    return s;
}

}  // namespace

void setSource(Source s) {
    source() = std::move(s);
}

bool getMode() {
    // With no source set the reading is true; a source returning no value makes getMode false and
    // leaves isFullKeyboard as it was.
    const std::optional<bool> reading = source() ? source()() : std::optional<bool>(true);
    if (!reading) return false;
    isFullKeyboard = *reading;
    return *reading;
}

void setControls(QWidget &window, bool full) {
    // Out of the Tab order, a control still takes the focus when clicked, as it does elsewhere.
    const Qt::FocusPolicy joined = Qt::StrongFocus;
    const Qt::FocusPolicy apart = Qt::ClickFocus;
    for (QWidget *c : window.findChildren<QWidget *>()) {
        // Tested before the general button types: when the mode is off a BevelButton takes no
        // focus at all, not even from a click.
        if (dynamic_cast<BevelButton *>(c)) {
            c->setFocusPolicy(full ? joined : Qt::NoFocus);
        } else if (qobject_cast<QAbstractButton *>(c) || qobject_cast<QComboBox *>(c) ||
                   qobject_cast<QAbstractSlider *>(c) || qobject_cast<QTabBar *>(c)) {
            c->setFocusPolicy(full ? joined : apart);
        }
    }
}

}  // namespace fullKeyboard

}  // namespace sonaro
