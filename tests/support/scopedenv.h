// An environment variable a test sets, put back as it was when the object goes. Header only.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace sonaro {

class ScopedEnv {
  public:
    ScopedEnv(const char *name, const QByteArray &value) : name_(name), old_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (old_.isNull())
            qunsetenv(name_);
        else
            qputenv(name_, old_);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

  private:
    const char *name_;
    QByteArray old_;
};

}  // namespace sonaro
