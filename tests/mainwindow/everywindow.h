// Each window of the program, opened over a main window in turn as its command opens it.
#pragma once

#include <QString>
#include <functional>

class QWidget;
class mainWin;

struct OpenWindow {
    QString name;  // "main", "find", ...
    QWidget *window;
};

// Opens every window over `w` in turn (the main window first) and hands each to `look` while it is
// up; each is closed before the next opens. A modal window is looked at from inside its own event
// loop. The update window asks no server: it is looked at before its request would start.
void forEveryWindow(mainWin &w, const std::function<void(const OpenWindow &)> &look);
