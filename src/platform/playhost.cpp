/*
 * EscLatch watches application-wide key events for Esc. QtPlayHost gives playback the clock, the
 * deadline waits and the cancel check through that latch.
 */
#include "platform/playhost.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

#include "platform/playclock.h"

namespace sonaro {

EscLatch::EscLatch() {
    // Without an application no filter is installed, and only press() can set the latch.
    if (QCoreApplication *app = QCoreApplication::instance()) app->installEventFilter(this);
}

EscLatch::~EscLatch() {
    if (QCoreApplication *app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool EscLatch::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            // A release clears only down_, so a press stays remembered until reset().
            if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) pressed_ = down_ = true;
            break;
        }
        case QEvent::KeyRelease: {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) down_ = false;
            break;
        }
        case QEvent::ApplicationDeactivate:
            down_ = false;
            break;
        default:
            break;
    }
    // The event is always passed on; Esc is never consumed here.
    return QObject::eventFilter(watched, event);
}

long long QtPlayHost::nowMicros() {
    return clockMicros();
}

// waitUntilMicros returns false when quitting disturbed the wait; pressing the latch then makes
// the next cancel check true.
void QtPlayHost::waitUntil(long long deadlineMicros) {
    // The program being asked to quit stops the song at the end of the row, like Esc.
    if (!waitUntilMicros(deadlineMicros)) esc_.press();
}

}  // namespace sonaro
