// A timer with the modes of the design: 0 off, 1 fires once, 2 fires every Period milliseconds.
// Setting Mode (or Period while on) starts the count anew; the Action event is its only event.
#pragma once

#include <QObject>
#include <QTimer>

#include "platform/control.h"

namespace sonaro {

class ModeTimer : public QObject, public Control {
  public:
    explicit ModeTimer(QObject *parent = nullptr);
    int mode() const { return mode_; }
    void setMode(int m);
    int period() const { return period_; }
    void setPeriod(int ms);
    using Control::raise;

  protected:
    std::optional<PropType> ownPropertyType(const QString &n) const override;
    void setOwnProperty(const QString &n, const PropValue &v) override;
    bool eventSupported(const QString &e) const override { return e == QLatin1String("action"); }

  private:
    void restart();
    void fire();
    QTimer timer_;
    int mode_ = 0, period_ = 1000;
};

// A non-visual control that only carries a name and a few properties (the note player control):
// the owner tells which properties it has and what setting them does.
class ObjectControl : public Control {
  public:
    explicit ObjectControl(const char *cls) : Control(cls) {}
    void declareInteger(const QString &lowerName, std::function<void(std::int32_t)> setter);

  protected:
    std::optional<PropType> ownPropertyType(const QString &n) const override;
    void setOwnProperty(const QString &n, const PropValue &v) override;
    bool eventSupported(const QString &) const override { return false; }

  private:
    std::vector<std::pair<QString, std::function<void(std::int32_t)>>> ints_;
};

}  // namespace sonaro
