// The yardstick of the start-up benchmark: a bare Qt program that shows one empty window.
// With SONARO_STARTUP_PROBE set it reports when the window is first shown, with its resident
// memory then, and quits, as sonaro does.
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {
class Probe : public QObject {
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
}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    Probe probe;
    if (qEnvironmentVariableIsSet("SONARO_STARTUP_PROBE")) app.installEventFilter(&probe);
    QWidget w;
    w.resize(702, 482);
    w.show();
    return app.exec();
}
