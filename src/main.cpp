// Sonaro: starts the application and shows the main window.
#include <QApplication>

#include "app/filetypes.h"
#include "app/pictures.h"
#include "app/tidbits.h"
#include "mainwindow/mainwin.h"
#include "platform/fonts.h"
#include "platform/startupprobe.h"

namespace {

// Until the preferences file is read at start-up, the main window gets the values of a first start
// without one: volume 100, tempo 80, the first instrument, Music mode, the central A coloured,
// key names and header row hidden.
void startWithoutPreferences(mainWin &w) {
    tidbits::pPlay = tidbits::pStartup = tidbits::pUncheck = tidbits::pColor = true;
    tidbits::theAclr = sonaro::Rgb{0xE2F3FF};
    w.sizeInUse = 12;
    w.VolSlider()->setValue(100);
    w.tempoSlider()->setValue(80);
    w.popup("instrumPop")->setListIndex(0);
    w.Label(1)->setText(QString::number(w.tempoSlider()->value()));
    for (int i = 0; i <= 60; ++i) w.Statics(i)->setVisible(tidbits::theLiteral);
    if (tidbits::pColor) w.can(33)->setFillColor(tidbits::theAclr);
    w.setHeadersVis(tidbits::pHeader);
    // A new, empty document.
    w.setTitle(tidbits::kUntitled());
    w.popup("BasePop")->setListIndex(0);
    w.Label(14)->setText(QStringLiteral("d=4"));
    w.Label(21)->setText(QStringLiteral("d=4"));
    w.debugBox()->setValue(false);
    w.DebugMenu()->setEnabled(false);
    w.DebugMenu()->setMenuValue(tidbits::pDebugMenu);
    w.DebugMenu()->setCaption(w.DebugMenu()->list(tidbits::pDebugMenu));
    w.targetBtn(tidbits::pStartup ? 0 : 1)->setValue(true);
    w.textChanged = false;
    w.setWindowModified(false);
}

}  // namespace

int main(int argc, char **argv) {
    sonaro::fonts::WarmUp fontsAhead;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sonaro"));
    sonaro::StartupProbe probe;
    if (qEnvironmentVariableIsSet("SONARO_STARTUP_PROBE")) app.installEventFilter(&probe);

    FileTypes::init();
    tidbits::gItalian = tidbits::italianInUse();
    tidbits::btnStart = theStartBtn();
    tidbits::btnStop = theStop();
    fontsAhead.wait();
    mainWin *w = mainWin::instance();
    startWithoutPreferences(*w);
    w->show();
    QApplication::setQuitOnLastWindowClosed(true);
    return app.exec();
}
