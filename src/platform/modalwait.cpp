#include "platform/modalwait.h"

#include <QCoreApplication>
#include <QTimer>
#include <utility>
#include <vector>

namespace sonaro {

namespace {
int depth = 0;
std::vector<std::function<void()>> &waiting() {
    static std::vector<std::function<void()>> w;
    return w;
}
}  // namespace

ModalWait::ModalWait() {
    ++depth;
}

ModalWait::~ModalWait() {
    --depth;
    if (waiting().empty() || !QCoreApplication::instance()) return;
    // Queued, so that the code after the box runs first and hands control back to a loop.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        auto calls = std::exchange(waiting(), {});
        for (auto &call : calls) call();
    });
}

bool modalWaiting() {
    return depth > 0;
}

void whenModalWaitEnds(std::function<void()> then) {
    waiting().push_back(std::move(then));
}

}  // namespace sonaro
