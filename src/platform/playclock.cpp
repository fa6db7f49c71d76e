#include "platform/playclock.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

namespace sonaro {

namespace {

// A one-shot kernel timer at an absolute time of the steady clock, as a file descriptor that the
// event loop watches like any other: it wakes the loop at the deadline itself, to the microsecond.
class DeadlineTimer {
  public:
    explicit DeadlineTimer(long long deadlineMicros)
        : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
        if (fd_ < 0) return;
        itimerspec spec{};
        spec.it_value.tv_sec = static_cast<time_t>(deadlineMicros / 1000000);
        spec.it_value.tv_nsec = static_cast<long>(deadlineMicros % 1000000) * 1000;
        if (timerfd_settime(fd_, TFD_TIMER_ABSTIME, &spec, nullptr) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~DeadlineTimer() {
        if (fd_ >= 0) close(fd_);
    }
    DeadlineTimer(const DeadlineTimer &) = delete;
    DeadlineTimer &operator=(const DeadlineTimer &) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

void sleepUntil(long long deadline) {
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::microseconds(deadline)));
}

}  // namespace

long long clockMicros() {
    // steady_clock is CLOCK_MONOTONIC, the clock the deadline timer counts on.
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

bool waitUntilMicros(long long deadline) {
    if (clockMicros() >= deadline) return true;
    if (!QCoreApplication::instance()) {
        sleepUntil(deadline);
        return true;
    }
    {
        // A timer of its own per wait, so that a wait started from inside this one cannot move it.
        DeadlineTimer timer(deadline);
        if (timer.fd() < 0) {
            sleepUntil(deadline);
            return true;
        }
        QEventLoop loop;
        QSocketNotifier notifier(timer.fd(), QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (clockMicros() >= deadline) return true;
    // The loop was ended by someone else: the application is quitting, and new event loops would
    // return at once from now on. Wait out the rest still handling events now and then.
    for (long long left; (left = deadline - clockMicros()) > 0;) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(std::min(left, 5000LL)));
    }
    return false;
}

}  // namespace sonaro
