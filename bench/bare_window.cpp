// The yardstick of the start-up benchmark: a bare Qt program that shows one empty window.
// With SONARO_STARTUP_PROBE set it reports when the window is first shown, with its resident
// memory then, and quits, as sonaro does.
#include <QApplication>
#include <QWidget>

#include "platform/startupprobe.h"

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    sonaro::StartupProbe probe;
    if (qEnvironmentVariableIsSet("SONARO_STARTUP_PROBE")) app.installEventFilter(&probe);
    QWidget w;
    w.resize(702, 482);
    w.show();
    return app.exec();
}
