// For the start-up benchmark only: a program that installs it reports the moment its
// first window is shown, with its resident memory then, and quits. Header-only, so that the bare
// Qt program the benchmark compares against uses the same probe without linking Sonaro.
#pragma once

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>

namespace sonaro {

class StartupProbe : public QObject {
  public:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Expose && o->isWindowType()) {
            QFile status(QStringLiteral("/proc/self/status"));
            QByteArray rss = "0";
            if (status.open(QIODevice::ReadOnly))
                for (const QByteArray &line : status.readAll().split('\n'))
                    if (line.startsWith("VmRSS:")) rss = line.mid(6).trimmed().split(' ').value(0);
            std::printf("shown %s\n", rss.constData());
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            qApp->removeEventFilter(this);
        }
        return false;
    }
};

}  // namespace sonaro
