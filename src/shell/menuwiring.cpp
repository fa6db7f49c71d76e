#include "shell/menuwiring.h"

#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QPointer>

#include "app/menubar1.h"
#include "documents/songdocument.h"
#include "editing/findwin.h"
#include "editing/scorefield.h"
#include "mainwindow/mainwin.h"
#include "shell/tutorialwin.h"
#include "shell/windowcommands.h"

// Hears the changes of the window that no signal tells: its modified mark and its activation.
class MenuWiring::Watcher : public QObject {
  public:
    explicit Watcher(QMenuBar *bar) : bar_(bar) {}

  protected:
    bool eventFilter(QObject *, QEvent *e) override {
        switch (e->type()) {
            case QEvent::ModifiedChange:
            case QEvent::ActivationChange:
            case QEvent::WindowStateChange:
            case QEvent::Show:
            case QEvent::Hide:
                scheduleMenuUpdate(bar_);
                break;
            default:
                break;
        }
        return false;
    }

  private:
    QPointer<QMenuBar> bar_;
};

std::unique_ptr<WindowFeature> MenuWiring::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new MenuWiring(w, r));
}

MenuWiring::MenuWiring(mainWin &w, HandlerRegistry &r) : w_(w), commands_(WindowCommands::make(w, r)) {}

MenuWiring::~MenuWiring() {
    // The window's parts go away after this: the bar must not ask a state of them any more.
    setMenuStateSource(w_.menuBar(), {});
}

void MenuWiring::opened() {
    commands_->opened();
    QMenuBar *bar = w_.menuBar();
    setMenuStateSource(bar, [this] { return state(); });
    // Playback is judged at once: from its first moment nothing may replace the song.
    QObject::connect(&w_, &mainWin::playStateChanged, bar, [bar] { refreshMenuEnabling(bar); });
    const auto later = [bar] { scheduleMenuUpdate(bar); };
    QObject::connect(w_.EditField1(), &QTextEdit::textChanged, bar, later);
    QObject::connect(w_.TitleFld(), &QTextEdit::textChanged, bar, later);
    QObject::connect(w_.TitleFld(), &QTextEdit::selectionChanged, bar, later);
    QObject::connect(w_.targetBtn(1), &QAbstractButton::toggled, bar, later);
    // The focus tells which field the Edit items act on, and which window is in front.
    QObject::connect(qApp, &QApplication::focusChanged, bar, later);
    watcher_ = std::make_unique<Watcher>(bar);
    w_.installEventFilter(watcher_.get());
    refreshMenuEnabling(bar);
}

MenuState MenuWiring::state() const {
    MenuState s;
    const QWidget *front = QApplication::activeWindow();
    if (front && front != &w_) {
        // A window with menu handlers of its own closes itself with Close Window.
        if (dynamic_cast<const MenuTarget *>(front))
            s.front = FrontWindow::ClosableByMenu;
        else if (front != shell::tutorialWin::existing())
            s.front = FrontWindow::Other;
    }
    const QString score = w_.EditField1()->text();
    s.playing = w_.playing();
    if (const auto *doc = w_.feature<SongDocument>()) s.textChanged = doc->textChanged();
    s.scoreEmpty = score.isEmpty();
    s.scoreHasComma = score.contains(QLatin1Char(','));
    if (const auto *field = w_.feature<ScoreFieldEvents>()) s.titleSelected = field->titleSelected();
    s.titleVisible = w_.TitleFld()->visible();
    s.titleEmpty = w_.TitleFld()->text().isEmpty();
    s.ringToneMode = w_.targetBtn(1)->value();
    // Find Next works whenever a find window exists, hidden too: it keeps its text.
    s.findWindowOpen = FindWin::existing() != nullptr;
    s.textFocus = textFieldHasFocus();
    s.sizeInUse = w_.sizeInUse;
    s.durationHeader = w_.Label(21)->text();
    s.octaveHeader = w_.Label(23)->text();
    return s;
}
