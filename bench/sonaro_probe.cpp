// Sonaro as the start-up benchmark runs it: the program itself, with the probe that reports when its
// window is first shown and quits.
#include <QApplication>

#include "shell/app.h"
#include "startupprobe.h"

int main(int argc, char **argv) {
    sonaro::StartupProbe probe;
    return App::run(argc, argv, [&probe](QApplication &app) { app.installEventFilter(&probe); });
}
