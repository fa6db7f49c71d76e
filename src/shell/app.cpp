#include "shell/app.h"

#include <QApplication>

#include "app/filetypes.h"
#include "app/pictures.h"
#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "editing/pianokeys.h"
#include "editing/scorefield.h"
#include "editing/startsettings.h"
#include "editing/tagstrip.h"
#include "editing/toolbuttons.h"
#include "mainwindow/mainwin.h"
#include "mainwindow/playcontrols.h"
#include "platform/fonts.h"
#include "platform/keyboardstate.h"
#include "shell/menuwiring.h"

namespace App {

void wireFeatures() {
    if (mainWin::hasFeatures()) return;
    mainWin::addFeature(&PlayControls::make);
    mainWin::addFeature(&ScoreFieldEvents::make);
    mainWin::addFeature(&PianoKeys::make);
    mainWin::addFeature(&ToolButtons::make);
    mainWin::addFeature(&TagStrip::make);
    mainWin::addFeature(&StartSettings::make);
    mainWin::addFeature(&SongDocument::make);
    mainWin::addFeature(&MenuWiring::make);
}

// Until the preferences file is read at start-up, the main window gets the values of a first start
// without one: volume 100, tempo 80, the first instrument, Music mode, the central A coloured,
// key names and header row hidden.
void setUpNewWindow(mainWin &w) {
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
    // The tools that an empty score in this mode allows, and the caret in the score.
    if (auto *f = w.feature<ScoreFieldEvents>()) {
        f->afterTextChange();
        f->updateTools();
    }
    if (auto *doc = w.feature<SongDocument>()) doc->setTextChanged(false);
    w.EditField1()->setFocus();
}

int run(int argc, char **argv, const std::function<void(QApplication &)> &beforeShow) {
    sonaro::fonts::WarmUp fontsAhead;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sonaro"));
    // Z, X and Esc are tracked from the first event on, so that a key held early is seen.
    sonaro::keyboard();
    if (beforeShow) beforeShow(app);

    FileTypes::init();
    tidbits::gItalian = tidbits::italianInUse();
    tidbits::btnStart = theStartBtn();
    tidbits::btnStop = theStop();
    fontsAhead.wait();
    wireFeatures();
    mainWin *w = mainWin::instance();
    setUpNewWindow(*w);
    w->show();
    QApplication::setQuitOnLastWindowClosed(true);
    return app.exec();
}

}  // namespace App
