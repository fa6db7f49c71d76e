#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Sonaro");
    QMainWindow w;
    w.setWindowTitle("Untitled");
    w.resize(702, 482);
    w.show();
    return app.exec();
}
