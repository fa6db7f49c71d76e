// Sonaro itself, with a long note playing: once its window is up it types a score of one 90-second
// note, presses Play and says "playing" on stdout while the note sounds. The test that stops it
// from outside starts this program. With the argument "quit" it then quits as the application's Quit
// does (which asks the windows to close); with "exit" it tells its event loop to exit without
// asking any window, as a session that ends can.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "mainwindow/mainwin.h"
#include "shell/app.h"
#include "support/scripteddialogs.h"

int main(int argc, char **argv) {
    // Questions are answered by script (the welcome of a first start among them): nobody is there.
    sonaro::ScopedScriptedDialogs dialogs;
    const QByteArray how = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    // The argument is this program's, not a song file for Sonaro to open.
    return App::run(1, argv, [how](QApplication &) {
        // The window is made after this hook and shown before the event loop turns.
        QTimer::singleShot(0, [how] {
            mainWin *w = mainWin::instance();
            w->EditField1()->setFocus();
            const QString score = QStringLiteral("0.05c,d,e");  // at tempo 80, a dotted 90-second c
            w->EditField1()->setText(score);
            w->EditField1()->setSelStart(static_cast<int>(score.size()));
            QTest::mouseClick(w->PlayBtn(), Qt::LeftButton);
            // Looks inside the song, once Timer4 has started it, however long that takes; after
            // a minute it gives up.
            auto *poll = new QTimer(w);
            QElapsedTimer since;
            since.start();
            QObject::connect(poll, &QTimer::timeout, w, [w, how, poll, since] {
                const bool playing = w->playState() == PlayState::Playing;
                if (!playing && since.elapsed() < 60000) return;
                poll->stop();
                std::puts(playing ? "playing" : "not playing");
                std::fflush(stdout);
                if (how == "quit") QCoreApplication::quit();
                if (how == "exit") QCoreApplication::exit(0);
            });
            poll->start(10);
        });
    });
}
