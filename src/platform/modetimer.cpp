/*
 * ModeTimer drives a QTimer from Mode and Period. Each change goes through restart, which stops
 * the QTimer and starts it again only when the mode is not 0. fire raises Action, and for mode 1
 * it first turns the mode off. Both classes take record properties as integers only. ObjectControl
 * forwards each one to the setters its owner declared.
 */
#include "platform/modetimer.h"

namespace sonaro {

using namespace Qt::StringLiterals;

ModeTimer::ModeTimer(QObject *parent) : QObject(parent), Control("Timer") {
    // PreciseTimer asks Qt to keep to the millisecond instead of coarsening the period.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { fire(); });
}

void ModeTimer::setMode(int m) {
    // Out-of-range modes are clamped: 5 becomes 2 and -1 becomes 0.
    mode_ = std::clamp(m, 0, 2);
    restart();
}

void ModeTimer::setPeriod(int ms) {
    // A negative period becomes 0.
    period_ = std::max(ms, 0);
    if (mode_ != 0) restart();
}

void ModeTimer::restart() {
    timer_.stop();
    if (mode_ == 0) return;
    timer_.setSingleShot(mode_ == 1);
    timer_.start(period_);
}

void ModeTimer::fire() {
    // A single shot is over before its handler runs, so the handler may start it again.
    if (mode_ == 1)
        mode_ = 0;
    else if (mode_ == 0)
        return;
    raise(QStringLiteral("Action"));
}

std::optional<PropType> ModeTimer::ownPropertyType(const QString &n) const {
    // The names arrive in lower case from the record lookup, so they are compared in lower case.
    if (n == "period"_L1 || n == "mode"_L1) return PropType::Integer;
    return std::nullopt;
}

void ModeTimer::setOwnProperty(const QString &n, const PropValue &v) {
    // A value that is not an integer is ignored without notice.
    const auto *i = std::get_if<std::int32_t>(&v);
    if (!i) return;
    if (n == "period"_L1)
        setPeriod(*i);
    else if (n == "mode"_L1)
        setMode(*i);
}

void ObjectControl::declareInteger(const QString &lowerName, std::function<void(std::int32_t)> setter) {
    ints_.emplace_back(lowerName, std::move(setter));
}

std::optional<PropType> ObjectControl::ownPropertyType(const QString &n) const {
    for (const auto &[name, f] : ints_)
        if (name == n) return PropType::Integer;
    return std::nullopt;
}

void ObjectControl::setOwnProperty(const QString &n, const PropValue &v) {
    const auto *i = std::get_if<std::int32_t>(&v);
    if (!i) return;
    // Every entry with this name runs, so a name declared twice calls both setters. An empty
    // setter is skipped.
    for (auto &[name, f] : ints_)
        if (name == n && f) f(*i);
}

}  // namespace sonaro
