// The yardstick of the start-up benchmark: a bare Qt program that shows one empty window.
// It reports when the window is first shown, with its resident memory then, and quits, as the
// probed sonaro does.
#include <QApplication>
#include <QWidget>

#include "startupprobe.h"

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    sonaro::StartupProbe probe;
    app.installEventFilter(&probe);
    QWidget w;
    w.resize(702, 482);
    w.show();
    return app.exec();
}
