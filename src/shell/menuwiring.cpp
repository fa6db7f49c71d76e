#include "shell/menuwiring.h"

#include <QApplication>
#include <QMenuBar>

#include "app/menubar1.h"
#include "documents/songdocument.h"
#include "mainwindow/mainwin.h"

std::unique_ptr<WindowFeature> MenuWiring::make(mainWin &w, HandlerRegistry &) {
    return std::unique_ptr<WindowFeature>(new MenuWiring(w));
}

void MenuWiring::opened() {
    QMenuBar *bar = w_.menuBar();
    setMenuStateSource(bar, [this] { return state(); });
    QObject::connect(&w_, &mainWin::playStateChanged, bar, [this, bar] { updateMenuEnabling(bar, state()); });
    updateMenuEnabling(bar, state());
}

MenuState MenuWiring::state() const {
    MenuState s;
    const QWidget *front = QApplication::activeWindow();
    if (front && front != &w_) {
        const QString name = front->objectName();
        if (name == QLatin1String("FindWin") || name == QLatin1String("aboutDialog"))
            s.front = FrontWindow::ClosableByMenu;
        else if (name != QLatin1String("tutorialWin"))
            s.front = FrontWindow::Other;
    }
    const QString score = w_.EditField1()->text();
    s.playing = w_.playing();
    if (const auto *doc = w_.feature<SongDocument>()) s.textChanged = doc->textChanged();
    s.scoreEmpty = score.isEmpty();
    s.scoreHasComma = score.contains(QLatin1Char(','));
    s.titleVisible = w_.TitleFld()->visible();
    s.titleEmpty = w_.TitleFld()->text().isEmpty();
    s.ringToneMode = w_.targetBtn(1)->value();
    for (const QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == QLatin1String("FindWin")) s.findWindowOpen = true;
    s.textFocus = textFieldHasFocus();
    s.sizeInUse = w_.sizeInUse;
    s.durationHeader = w_.Label(21)->text();
    s.octaveHeader = w_.Label(23)->text();
    return s;
}
