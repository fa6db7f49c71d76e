// What a screen reader is told about every window of Sonaro: one line per visible control that takes
// a click or the focus, "window<TAB>control<TAB>name<TAB>role<TAB>value<TAB>states<TAB>actions", in
// the language given ("en" unless an argument names another). Its own home and configuration
// folders keep the user's preferences and Archive out of it.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "app/tidbits.h"
#include "mainwindow/everywindow.h"
#include "mainwindow/mainwin.h"
#include "platform/texts.h"
#include "shell/app.h"
#include "support/screenreader.h"
#include "support/scripteddialogs.h"

int main(int argc, char **argv) {
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    qputenv("HOME", home.path().toLocal8Bit());
    for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(var, (home.path() + QLatin1Char('/') + QString::fromLatin1(var).toLower()).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    sonaro::texts::setLanguage(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("en"));
    tidbits::gItalian = tidbits::italianInUse();
    sonaro::ScopedScriptedDialogs dialogs;
    App::wireFeatures();
    mainWin *w = mainWin::instance();
    App::setUpNewWindow(*w);
    int unnamed = 0;
    forEveryWindow(*w, [&](const OpenWindow &open) {
        for (const sonaro::AccessibleControl &c : sonaro::accessibleControls(open.window)) {
            if (!c.takesInput) continue;
            if (c.name.trimmed().isEmpty()) ++unnamed;
            std::printf("%s\t%s\t%s\t%s\t%s\t%s\t%s\n", qPrintable(open.name),
                        qPrintable(c.widget->objectName()), qPrintable(c.name), qPrintable(c.role),
                        qPrintable(c.value), qPrintable(c.states),
                        qPrintable(c.actions.join(QLatin1Char(','))));
        }
    });
    delete w;
    std::fprintf(stderr, "%d controls without a name\n", unnamed);
    return unnamed == 0 ? 0 : 1;
}
