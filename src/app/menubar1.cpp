#include "app/menubar1.h"

#include <QMenuBar>

#include "app/tidbits.h"

QMenuBar *makeMenuBar1(QWidget *parent) {
    auto *bar = new QMenuBar(parent);
    bar->setObjectName(QStringLiteral("MenuBar1"));
    // The titles are read once, when the bar is built; "Headers" is not translated.
    const struct {
        const char *name;
        QString title;
    } menus[] = {{"FileMenu", tidbits::kFile()},      {"EditMenu", tidbits::kEdit()},
                 {"sizeMenu", tidbits::kSize()},      {"HeadersMenu", QStringLiteral("Headers")},
                 {"CustomTunes", tidbits::kCustom()}, {"winMenu", tidbits::kWindow()},
                 {"helpMenu", tidbits::kHelp()}};
    for (const auto &m : menus) bar->addMenu(m.title)->setObjectName(QLatin1String(m.name));
    bar->setNativeMenuBar(false);  // the bar sits inside the window
    return bar;
}
