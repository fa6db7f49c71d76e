#include "platform/playclock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

namespace sonaro {

namespace {

// Qt's precise timers fire to the millisecond, give or take one; the rest is slept.
constexpr long long kSleepBelowMicros = 2000;

}  // namespace

long long clockMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

bool waitUntilMicros(long long deadline) {
    bool undisturbed = true;
    for (;;) {
        const long long left = deadline - clockMicros();
        if (left <= 0) return undisturbed;
        if (left > kSleepBelowMicros && QCoreApplication::instance()) {
            if (undisturbed) {
                QEventLoop loop;
                QTimer timer;
                timer.setTimerType(Qt::PreciseTimer);
                timer.setSingleShot(true);
                QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
                timer.start(static_cast<int>((left - kSleepBelowMicros / 2) / 1000));
                loop.exec();
                // Ended by someone else: the application is quitting, and new event loops would
                // return at once from now on.
                if (timer.isActive()) undisturbed = false;
            } else {
                QCoreApplication::processEvents();
                std::this_thread::sleep_for(
                    std::chrono::microseconds(std::min(left - kSleepBelowMicros / 2, 5000LL)));
            }
        } else {
            std::this_thread::sleep_until(
                std::chrono::steady_clock::time_point(std::chrono::microseconds(deadline)));
        }
    }
}

}  // namespace sonaro
