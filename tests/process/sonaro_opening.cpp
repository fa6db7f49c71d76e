// Sonaro as it is installed (one per user), saying on stdout which song file its window shows:
// "document: PATH" once the window is up and again whenever it changes. The test that starts Sonaro
// twice reads it. A start that hands its file to a running Sonaro says nothing.
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "mainwindow/mainwin.h"
#include "shell/app.h"
#include "support/scripteddialogs.h"

int main(int argc, char **argv) {
    // Questions are answered by script (the welcome of a first start among them): nobody is there.
    sonaro::ScopedScriptedDialogs dialogs;
    return App::run(
        argc, argv,
        [](QApplication &app) {
            auto *watch = new QTimer(&app);
            QObject::connect(watch, &QTimer::timeout, [first = true, last = QString()]() mutable {
                if (!mainWin::exists()) return;
                // Opened songs are not played: the test needs no sound device.
                tidbits::pPlay = false;
                const SongDocument *doc = mainWin::instance()->feature<SongDocument>();
                if (!first && doc->document == last) return;
                first = false;
                last = doc->document;
                std::printf("document: %s\n", last.toUtf8().constData());
                std::fflush(stdout);
            });
            watch->start(20);
        },
        App::Instances::OnePerUser);
}
