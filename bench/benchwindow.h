// The main window as the program sets a new one up, shown, for the benchmarks that drive it.
// Header only.
#pragma once

#include "app/pictures.h"
#include "app/tidbits.h"
#include "mainwindow/mainwin.h"
#include "shell/app.h"

namespace bench {

inline mainWin *window() {
    tidbits::btnStart = theStartBtn();
    tidbits::btnStop = theStop();
    mainWin *w = mainWin::instance();
    App::setUpNewWindow(*w);  // as the program sets a new window up
    w->VolSlider()->setValue(100);
    w->tempoSlider()->setValue(120);
    w->show();
    return w;
}

}  // namespace bench
