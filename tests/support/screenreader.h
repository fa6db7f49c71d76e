// What a screen reader is told about the widgets of a window, read through Qt's accessibility
// layer as the desktop's accessibility bridge reads it: name, role, value and state of each.
#pragma once

#include <QAccessible>
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace sonaro {

struct AccessibleControl {
    const QWidget *widget = nullptr;
    QString path;  // "window title / object name (class)": where the widget is, for messages
    QString name, role, value, states;
    QStringList actions;  // what the screen reader can make it do ("Press", "SetFocus", ...)
    // Shown, and takes a click or the keyboard focus: a screen reader user needs its name.
    bool takesInput = false;
    // "name | role | value | states" as a screen reader would say it, empty parts left out.
    QString spoken() const;
};

// Every visible widget of a window, the window first, in the order Qt made them.
std::vector<AccessibleControl> accessibleControls(QWidget *window);
QString roleName(QAccessible::Role role);

}  // namespace sonaro
