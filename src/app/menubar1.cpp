#include "app/menubar1.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <type_traits>

#include "app/menucommands.h"

namespace {

const char *const kRowProperty = "menuRow";  // the action's row in menuCommands()
const char *const kHelperName = "MenuBar1Helper";

MenuTarget *appTarget = nullptr;

const MenuCommand *rowOf(const QAction *a) {
    const QVariant v = a->property(kRowProperty);
    if (!v.isValid()) return nullptr;
    return &menuCommands()[v.toUInt()];
}

// Quit asks the bar's window first: the program's main window, which asks about unsaved work, may
// refuse, and closes the others as it goes. Qt hands its windows over in no set order, and one that
// only hides when closed alone (Find) would stop closeAllWindows() before the main window was asked.
void quit(const QMenuBar *bar) {
    if (QWidget *main = bar ? bar->window() : nullptr; main && main->isVisible() && !main->close()) return;
    QApplication::closeAllWindows();
}

// The standard items act on the focused text field, whichever window it is in.
void runStandard(const QMenuBar *bar, StandardAction action) {
    if (action == StandardAction::None) return;
    if (action == StandardAction::Quit) {
        quit(bar);
        return;
    }
    QWidget *w = QApplication::focusWidget();
    auto textAction = [action](auto *field) {
        switch (action) {
            case StandardAction::Cut:
                field->cut();
                break;
            case StandardAction::Copy:
                field->copy();
                break;
            case StandardAction::Paste:
                field->paste();
                break;
            case StandardAction::Clear:
                if (field->isReadOnly()) break;
                if constexpr (std::is_same_v<decltype(field), QLineEdit *>) {
                    if (field->hasSelectedText()) field->del();
                } else {
                    field->textCursor().removeSelectedText();
                }
                break;
            default:
                break;
        }
    };
    if (auto *line = qobject_cast<QLineEdit *>(w)) {
        textAction(line);
    } else if (auto *text = qobject_cast<QTextEdit *>(w)) {
        textAction(text);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) {
        textAction(plain);
    }
}

// A floating window without handlers (the tutorial) leaves the commands to the window under the bar.
MenuTarget *frontTarget(const QMenuBar *bar) {
    if (auto *t = dynamic_cast<MenuTarget *>(QApplication::activeWindow())) return t;
    return bar ? dynamic_cast<MenuTarget *>(bar->window()) : nullptr;
}

void run(const QMenuBar *bar, const MenuCommand &row) {
    const QString handler = row.handlerName();
    MenuTarget *front = frontTarget(bar);
    if (front && front->runMenuHandler(handler, row.index)) return;
    if (appTarget && appTarget != front && appTarget->runMenuHandler(handler, row.index)) return;
    runStandard(bar, row.standard);
}

void dispatch(const QPointer<QMenuBar> &bar, QAction *action, const MenuCommand &row) {
    // The state may have changed since the last update (a trigger from code, a change that no
    // signal told): the item is judged again now and runs only if it is still enabled.
    refreshMenuEnabling(bar);
    if (action && !action->isEnabled()) return;
    run(bar, row);
    // What the command changed shows in the menus (a header's check mark), also when no signal
    // tells of it. The bar may have gone with its window.
    if (bar) scheduleMenuUpdate(bar);
}

// Keeps the state source and lets the bar's shortcuts win over a text field's own keys (Ctrl+X, Ctrl+A),
// so that those commands, too, go through their handlers.
class MenuBarHelper : public QObject {
  public:
    explicit MenuBarHelper(QMenuBar *bar) : QObject(bar), bar_(bar) {
        setObjectName(QLatin1String(kHelperName));
        qApp->installEventFilter(this);
    }
    std::function<MenuState()> source;

    void refresh() {
        if (source && bar_) updateMenuEnabling(bar_, source());
    }
    // Many changes in one pass of the event loop (a song loaded, a paste) cost one update.
    void schedule() {
        if (pending_ || !source) return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            refresh();
        });
    }

  protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() != QEvent::ShortcutOverride || !bar_ || !bar_->isVisible()) return false;
        const QKeySequence pressed(static_cast<QKeyEvent *>(e)->keyCombination());
        for (QAction *a : bar_->findChildren<QAction *>()) {
            if (!rowOf(a) || !a->shortcuts().contains(pressed)) continue;
            refresh();
            if (!a->isEnabled()) return false;
            e->ignore();  // not taken by the focused field: the shortcut runs
            return true;
        }
        return false;
    }

  private:
    QPointer<QMenuBar> bar_;
    bool pending_ = false;
};

MenuBarHelper *helperOf(QMenuBar *bar) {
    return dynamic_cast<MenuBarHelper *>(
        bar->findChild<QObject *>(QLatin1String(kHelperName), Qt::FindDirectChildrenOnly));
}

}  // namespace

MenuTarget::~MenuTarget() = default;

void setApplicationMenuTarget(MenuTarget *target) {
    appTarget = target;
}
MenuTarget *applicationMenuTarget() {
    return appTarget;
}

QMenuBar *makeMenuBar1(QWidget *parent) {
    auto *bar = new QMenuBar(parent);
    bar->setObjectName(QStringLiteral("MenuBar1"));
    bar->setNativeMenuBar(false);  // the bar sits inside the window
    auto *helper = new MenuBarHelper(bar);
    QPointer<QMenuBar> self(bar);

    // Texts are read once, here. Parents are found by name, so a submenu's items follow its row.
    QHash<QString, QMenu *> menus;
    const auto &table = menuCommands();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const MenuCommand &row = table[i];
        const QString name = row.objectName();
        QAction *action = nullptr;
        if (row.kind == MenuRowKind::Menu) {
            QMenu *m = bar->addMenu(row.text());
            QObject::connect(m, &QMenu::aboutToShow, helper, [helper] { helper->refresh(); });
            m->setObjectName(name);
            menus.insert(name, m);
            action = m->menuAction();
        } else {
            QMenu *parentMenu = menus.value(QLatin1String(row.menu));
            Q_ASSERT(parentMenu);
            if (row.kind == MenuRowKind::Separator) {
                action = parentMenu->addSeparator();
            } else if (row.kind == MenuRowKind::Submenu) {
                QMenu *m = parentMenu->addMenu(row.text());
                m->setObjectName(name);
                menus.insert(name, m);
                action = m->menuAction();
            } else {
                action = parentMenu->addAction(row.text());
                if (*row.shortcut) {
                    // Several shortcuts are apart by "; ", the first being the one the menu shows.
                    action->setShortcuts(QKeySequence::listFromString(QLatin1String(row.shortcut)));
                    // Also while another of the program's windows (find, about box) is in front.
                    action->setShortcutContext(Qt::ApplicationShortcut);
                }
                action->setCheckable(row.checkable());
                QObject::connect(action, &QAction::triggered, bar,
                                 [self, action, &row] { dispatch(self, action, row); });
            }
        }
        action->setObjectName(name);
        action->setProperty(kRowProperty, QVariant::fromValue(static_cast<uint>(i)));
    }
    updateMenuEnabling(bar, MenuState{});
    return bar;
}

void updateMenuEnabling(QMenuBar *bar, const MenuState &state) {
    if (!bar) return;
    for (QAction *a : bar->findChildren<QAction *>()) {
        const MenuCommand *row = rowOf(a);
        if (!row || row->kind == MenuRowKind::Separator) continue;
        bool enabled = enabledIn(*row, state);
        // Items added while the program runs (the built-in songs) keep their holder usable too.
        if (!enabled && row->when == EnableWhen::AnyChild && a->menu()) {
            for (const QAction *child : a->menu()->actions())
                if (!rowOf(child) && !child->isSeparator() && child->isEnabled()) enabled = true;
        }
        a->setEnabled(enabled);
        if (const auto checked = checkedIn(*row, state)) a->setChecked(*checked);
    }
}

void setMenuStateSource(QMenuBar *bar, std::function<MenuState()> source) {
    if (!bar) return;
    if (MenuBarHelper *h = helperOf(bar)) {
        h->source = std::move(source);
        h->refresh();
    }
}

void refreshMenuEnabling(QMenuBar *bar) {
    if (MenuBarHelper *h = bar ? helperOf(bar) : nullptr) h->refresh();
}

void scheduleMenuUpdate(QMenuBar *bar) {
    if (MenuBarHelper *h = bar ? helperOf(bar) : nullptr) h->schedule();
}

bool textFieldHasFocus() {
    QWidget *w = QApplication::focusWidget();
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w);
}
