// The second yardstick of the start-up benchmark: a plain Qt program that shows a window with as
// many widgets of each kind as Sonaro's first window (counted in the running program: a menu bar
// of 20 menus with 87 items, 83 labels and 83 plain widgets, most of them hidden as there, two text
// fields, five combo boxes, two group boxes, sliders, check boxes, radio and push buttons), in the
// same fonts, made the plain way: no layout records, no features, no sound. What it takes over the
// bare window is what showing such a window costs with Qt widgets; what Sonaro takes over it is
// Sonaro's own. It reports its first shown window as the other two programs do.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTextEdit>
#include <QWidget>

#include "startupprobe.h"

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    sonaro::StartupProbe probe;
    app.installEventFilter(&probe);
    QWidget w;
    w.resize(702, 502);

    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(10);
    small.setStyleStrategy(QFont::PreferAntialias);
    QFont bold = small;
    bold.setBold(true);
    QFont score = small;
    score.setPixelSize(12);
    score.setKerning(false);
    score.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::PreferNoShaping));

    auto *bar = new QMenuBar(&w);
    QList<QMenu *> menus;
    for (const char *title : {"File", "Edit", "Size", "Headers", "Archive", "Window", "Help"})
        menus << bar->addMenu(QString::fromLatin1(title));
    for (int i = 0; i < 13; ++i) menus << menus.at(i % 7)->addMenu(QStringLiteral("Submenu %1").arg(i));
    for (int i = 0; i < 87; ++i) menus.at(i % 20)->addAction(QStringLiteral("Menu item number %1").arg(i));
    bar->setGeometry(0, 0, 702, 20);

    auto *content = new QWidget(&w);
    content->setGeometry(0, 20, 702, 482);
    content->setFont(small);
    // The keys, each painted by itself, with a name for a screen reader.
    for (int i = 0; i < 61; ++i) {
        auto *key = new QWidget(content);
        key->setGeometry(100 + i * 9, 80, 9, 60);
        key->setAutoFillBackground(true);
        key->setAccessibleName(QStringLiteral("Key %1").arg(i));
    }
    for (int i = 0; i < 21; ++i) {
        auto *canvas = new QWidget(content);
        canvas->setGeometry(5, 200 + i * 5, 20, 5);
        canvas->setVisible(i >= 15);
    }
    // The labels; the first 61 are the hidden key names.
    for (int i = 0; i < 83; ++i) {
        auto *label = new QLabel(QStringLiteral("L%1").arg(i), content);
        label->setGeometry(5 + (i % 20) * 30, 150 + (i / 20) * 12, 28, 12);
        label->setVisible(i >= 61);
    }
    auto *table = new QGroupBox(QStringLiteral("Note-duration Table"), content);
    table->setFont(bold);
    table->setGeometry(10, 240, 180, 190);
    (new QGroupBox(content))->setGeometry(200, 200, 470, 30);
    for (int i = 0; i < 5; ++i) {
        auto *pop = new QComboBox(content);
        pop->addItem(QStringLiteral("Grand Piano"));
        pop->setGeometry(200 + i * 90, 200, 80, 20);
    }
    for (int i = 0; i < 2; ++i) {
        (new QSlider(Qt::Horizontal, content))->setGeometry(10 + i * 230, 20, 150, 20);
        (new QCheckBox(QStringLiteral("Debug"), content))->setGeometry(500, 450 + i, 60, 16);
        (new QRadioButton(QStringLiteral("Music"), content))->setGeometry(10 + i * 60, 50, 60, 16);
    }
    for (int i = 0; i < 3; ++i)
        (new QPushButton(QStringLiteral("Normal"), content))->setGeometry(560 + i * 40, 450, 40, 20);
    auto *name = new QTextEdit(content);
    name->setGeometry(10, 5, 200, 14);
    name->setVisible(false);
    auto *field = new QTextEdit(content);
    field->setFont(score);
    field->setWordWrapMode(QTextOption::WrapAnywhere);
    field->setGeometry(200, 240, 470, 200);

    w.show();
    return app.exec();
}
