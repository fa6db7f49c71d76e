/*
 * Opens each window of the program over one main window in turn, hands it to look while it is up,
 * and closes it before the next opens. lookAndClose runs pending events twice: before the look, so
 * the window is shown and laid out, and after closing, so it is gone before the next one.
 * lookInside serves windows that run their own event loop, and it queues the look before starting
 * them.
 */
#include "mainwindow/everywindow.h"

#include <QCoreApplication>
#include <QTimer>

#include "documents/favoriteswin.h"
#include "documents/prefwin.h"
#include "documents/savewin.h"
#include "editing/findwin.h"
#include "editing/gotowin.h"
#include "mainwindow/mainwin.h"
#include "shell/aboutbox.h"
#include "shell/tutorialwin.h"
#include "shell/updatecheck.h"

namespace {

void lookAndClose(const QString &name, QWidget *window, const std::function<void(const OpenWindow &)> &look) {
    QCoreApplication::processEvents();
    look({name, window});
    window->close();
    QCoreApplication::processEvents();
}

// A window that runs its own loop: looked at from inside it, then closed.
void lookInside(const QString &name, const std::function<QWidget *()> &current,
                const std::function<void()> &run, const std::function<void(const OpenWindow &)> &look) {
    // A zero-delay single shot fires at the next pass of whichever event loop runs, here the one
    // that run() starts; if current() gives null, nothing is looked at or closed.
    QTimer::singleShot(0, [&] {
        if (QWidget *win = current()) lookAndClose(name, win, look);
    });
    run();
}

}  // namespace

void forEveryWindow(mainWin &w, const std::function<void(const OpenWindow &)> &look) {
    w.show();
    QCoreApplication::processEvents();
    look({QStringLiteral("main"), &w});

    FindWin *find = FindWin::instance(w);
    find->showFind();
    lookAndClose(QStringLiteral("find"), find, look);
    lookAndClose(QStringLiteral("go to"), gotoWin::open(w), look);
    lookAndClose(QStringLiteral("preferences"), prefWin::open(w), look);
    lookAndClose(QStringLiteral("archive manager"), FavoritesWin::open(w), look);
    shell::tutorialWin *tutorial = shell::tutorialWin::instance(w);
    tutorial->show();
    lookAndClose(QStringLiteral("tutorial"), tutorial, look);
    lookAndClose(QStringLiteral("about"), aboutDialog::showAbout(), look);

    // The request waits long enough for the window to be looked at and closed first.
    updateWin::setTimings(60 * 60 * 1000, 30000);
    lookInside(
        QStringLiteral("update"), [] { return updateWin::existing(); }, [] { updateWin::check(); }, look);
    updateWin::setTimings(1000, 30000);
    lookInside(
        QStringLiteral("save format"), [] { return saveWin::current(); }, [&] { saveWin::showModal(&w); },
        look);
}
