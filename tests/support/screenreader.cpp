/*
 * Reads, for each visible widget of a window, what Qt's accessibility layer reports about it, so
 * tests can check what a screen reader would say. accessibleControls walks the window and then all
 * its descendant widgets, asks each one for its accessible interface, and fills one
 * AccessibleControl per widget. statesOf turns the state flags into words, roleName turns the role
 * into its enum key, and takesClicks helps decide whether the widget takes input. spoken then
 * joins the filled parts into one line.
 */
#include "support/screenreader.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaEnum>
#include <QTextEdit>
#include <QWidget>

#include "platform/control.h"

namespace sonaro {

namespace {

// A widget that reacts to the mouse: Qt's own input widgets, and our controls with a mouse handler.
bool takesClicks(QWidget *w) {
    // A widget marked transparent for the mouse never takes clicks, whatever its class.
    if (w->testAttribute(Qt::WA_TransparentForMouseEvents)) return false;
    if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) ||
        qobject_cast<QAbstractSlider *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) ||
        qobject_cast<QAbstractItemView *>(w))
        return true;
    // Any other widget counts only if it is a Control whose handlesMouse says so.
    const auto *c = dynamic_cast<const Control *>(w);
    return c && c->handlesMouse();
}

// A checkable widget always says either checked or unchecked, so an unchecked box is still heard
// as one; with no flags set the result is empty.
QString statesOf(const QAccessible::State &s) {
    QStringList out;
    if (s.disabled) out << QStringLiteral("disabled");
    if (s.focusable) out << QStringLiteral("focusable");
    if (s.focused) out << QStringLiteral("focused");
    if (s.checkable) out << (s.checked ? QStringLiteral("checked") : QStringLiteral("unchecked"));
    if (s.pressed) out << QStringLiteral("pressed");
    if (s.readOnly) out << QStringLiteral("read-only");
    if (s.editable) out << QStringLiteral("editable");
    if (s.multiLine) out << QStringLiteral("multi-line");
    return out.join(QLatin1Char(' '));
}

}  // namespace

QString roleName(QAccessible::Role role) {
    const QMetaEnum e = QMetaEnum::fromType<QAccessible::Role>();
    const char *key = e.valueToKey(role);
    // A role value with no key in the enum falls back to its number.
    return key ? QString::fromLatin1(key) : QString::number(role);
}

QString AccessibleControl::spoken() const {
    // For example, name "Play", role "Button", no value and states "focusable" gives "Play |
    // Button | focusable".
    QStringList parts{name.isEmpty() ? QStringLiteral("(no name)") : name, role};
    if (!value.isEmpty()) parts << value;
    if (!states.isEmpty()) parts << states;
    return parts.join(QStringLiteral(" | "));
}

std::vector<AccessibleControl> accessibleControls(QWidget *window) {
    std::vector<AccessibleControl> out;
    QList<QWidget *> widgets{window};
    widgets += window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // isVisible is false under a hidden ancestor too, so whole hidden panels drop out.
        if (!w->isVisible()) continue;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        if (!a) continue;
        AccessibleControl c;
        c.widget = w;
        c.path =
            QStringLiteral("%1 / %2 (%3)")
                .arg(window->windowTitle(), w->objectName(), QLatin1String(w->metaObject()->className()));
        c.name = a->text(QAccessible::Name);
        c.role = roleName(a->role());
        // A slider's or scroll bar's number, a pop-up's row.
        if (QAccessibleValueInterface *v = a->valueInterface())
            c.value = v->currentValue().toString();
        else if (a->role() == QAccessible::ComboBox)
            c.value = a->text(QAccessible::Value);
        c.states = statesOf(a->state());
        if (QAccessibleActionInterface *actions = a->actionInterface()) c.actions = actions->actionNames();
        // The window itself never counts as taking input.
        c.takesInput = w != window && (w->focusPolicy() != Qt::NoFocus || takesClicks(w));
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace sonaro
