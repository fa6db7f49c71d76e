// The main window's menu commands, each chosen through its menu item and through its shortcut: New,
// Open, Close Window, Save, Save As, Cut, Copy, Paste, Select All, the Size, Headers and Window
// menus, and what the window leaves alone.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/tidbits.h"
#include "documents/favoriteswin.h"
#include "documents/prefwin.h"
#include "documents/savewin.h"
#include "documents/songdocument.h"
#include "documents/songsaver.h"
#include "editing/findwin.h"
#include "editing/gotowin.h"
#include "mainwindow/mainwin.h"
#include "shell/aboutbox.h"
#include "shell/app.h"
#include "shell/tutorialwin.h"
#include "shell/updatecheck.h"
#include "support/scripteddialogs.h"

namespace {

// The program wires saving in; until it does, the tests add it, once.
template <class F>
void wireIfMissing(std::unique_ptr<WindowFeature> (*make)(mainWin &, HandlerRegistry &)) {
    // Builds a throwaway window only to see whether feature F is already wired, then deletes it.
    // The factory is added only when F is missing, so calling this from every SetUp adds it once.
    mainWin *probe = mainWin::instance();
    const bool wired = probe->feature<F>() != nullptr;
    delete probe;
    if (!wired) mainWin::addFeature(make);
}

// How a command is chosen: its item in the menu, or its keys in the score field.
struct Way {
    // keys tells choose to check that the item has a shortcut. choose carries out the command on
    // the window.
    bool keys;
    std::function<void(mainWin &, QAction *)> choose;
};

// Lets gtest print the parameter by the way it chooses, not by raw bytes.
void PrintTo(const Way &way, std::ostream *os) {
    *os << (way.keys ? "shortcut" : "menu item");
}

const Way kMenu{false, [](mainWin &, QAction *a) { a->trigger(); }};
const Way kKeys{true, [](mainWin &w, QAction *a) {
                    // Sends the first key combination of the item's shortcut to the score field.
                    // The shortcut must not be empty; MenuCommands::choose checks this first.
                    const QKeyCombination k = a->shortcut()[0];
                    QTest::keyClick(w.EditField1(), k.key(), k.keyboardModifiers());
                }};

class MenuCommands : public ::testing::TestWithParam<Way> {
  protected:
    void SetUp() override {
        wireIfMissing<SaveCommands>(&SaveCommands::make);
        // The two flags are saved here and restored in TearDown, since the test body changes them.
        oldPlay = tidbits::pPlay;
        oldStartup = tidbits::pStartup;
        w = mainWin::instance();
        App::setUpNewWindow(*w);
        tidbits::pPlay = false;
        tidbits::pStartup = true;  // new songs in Music mode
        w->show();
        // Key clicks reach the window only while it is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        // w is a QPointer, so when a test has already closed the window it is null here, and
        // deleting null does nothing.
        delete w.data();
        tidbits::pPlay = oldPlay;
        tidbits::pStartup = oldStartup;
    }
    QAction *item(const QString &name) const { return w->menuBar()->findChild<QAction *>(name); }
    SongDocument &doc() const { return *w->feature<SongDocument>(); }
    // Chooses the item the way the test runs with, after the event loop has brought the menus up
    // to date, as it does before the user acts.
    void choose(const QString &name) {
        // Processing events first lets the menus update their enabled state, as they would before
        // a user acts. Processing after the choice runs any work the command posted.
        QCoreApplication::processEvents();
        QAction *a = item(name);
        ASSERT_NE(a, nullptr) << name.toStdString();
        // A disabled item fails the test here instead of silently doing nothing.
        ASSERT_TRUE(a->isEnabled()) << name.toStdString();
        if (GetParam().keys) {
            ASSERT_FALSE(a->shortcut().isEmpty()) << name.toStdString();
        }
        GetParam().choose(*w, a);
        QCoreApplication::processEvents();
    }
    // A saved song in the score, in Music mode.
    void song(const QString &score) {
        w->targetBtn(0)->setValue(true);
        w->EditField1()->setText(score);
        // Clears the mark, so that only the command under test can set it.
        doc().setTextChanged(false);
    }
    QString writeSong(const char *name, const QByteArray &text) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        // A failed open is recorded, but the path is still returned.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }

    // Scripted answers for every dialog the window asks for. Each entry in files answers one file
    // request, and an empty queue answers as a cancel.
    sonaro::ScopedScriptedDialogs dialogs;
    QPointer<mainWin> w;
    QTemporaryDir dir;
    bool oldPlay = false, oldStartup = false;
};

TEST_P(MenuCommands, NewEmptiesTheWindow) {
    song(QStringLiteral("C,D,E"));
    w->TitleFld()->setText(QStringLiteral("Tune"));
    choose(QStringLiteral("fileNew"));
    EXPECT_EQ(w->EditField1()->text(), QString());
    EXPECT_EQ(w->TitleFld()->text(), QString());
    // The song was saved, so New asks nothing. The empty messages list shows that no question came
    // up.
    EXPECT_EQ(w->title(), tidbits::kUntitled());
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_P(MenuCommands, OpenLoadsTheChosenSong) {
    song(QStringLiteral("C,D"));
    dialogs->files.push_back(writeSong("Tune.qo4c", "Tune:d=4,o=5,b=120:c,d,e,f"));
    choose(QStringLiteral("fileOpen"));
    ASSERT_EQ(dialogs->fileRequests.size(), 1u);
    EXPECT_EQ(dialogs->fileRequests[0], mainWin::kSelFile());
    // The file's notes are lower case, and the score shows them upper case. The title comes from
    // the name before the first colon.
    EXPECT_EQ(w->EditField1()->text(), "C,D,E,F");
    EXPECT_EQ(w->TitleFld()->text(), "Tune");
    EXPECT_FALSE(doc().textChanged());

    // A cancelled dialog changes nothing.
    choose(QStringLiteral("fileOpen"));
    EXPECT_EQ(w->EditField1()->text(), "C,D,E,F");
}

TEST_P(MenuCommands, SaveAndSaveAsWriteTheSong) {
    song(QStringLiteral("C,D"));
    w->TitleFld()->setText(QStringLiteral("Tune"));
    w->EditField1()->setText(QStringLiteral("C,D,E"));
    doc().setTextChanged(true);
    const QString path = dir.filePath(QStringLiteral("Tune.qo4c"));
    dialogs->files.push_back(path);
    // Save on a song with no document yet asks for a file. Save As asks again, so the window has
    // made two file requests by the end.
    choose(QStringLiteral("filesave"));  // no document yet: asks for a file
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_FALSE(doc().textChanged());

    const QString other = dir.filePath(QStringLiteral("Other.qo4c"));
    dialogs->files.push_back(other);
    choose(QStringLiteral("fileSaveAs"));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_EQ(dialogs->fileRequests.size(), 2u);
}

TEST_P(MenuCommands, CutMarksTheSongOnlyWhenThereIsSomethingToCut) {
    song(QStringLiteral("C,D,E"));
    w->EditField1()->setFocus();
    // An empty selection at the end of "C,D,E" leaves nothing to cut, so the text and the mark
    // stay as they are.
    w->EditField1()->setSelStart(5);
    w->EditField1()->setSelLength(0);
    choose(QStringLiteral("EditCut"));
    EXPECT_EQ(w->EditField1()->text(), "C,D,E");
    EXPECT_FALSE(doc().textChanged());

    // Selects characters 3 and 4, ",E". Cutting puts them on the clipboard and marks the song.
    w->EditField1()->setSelStart(3);
    w->EditField1()->setSelLength(2);
    choose(QStringLiteral("EditCut"));
    EXPECT_EQ(w->EditField1()->text(), "C,D");
    EXPECT_EQ(QApplication::clipboard()->text(), ",E");
    EXPECT_TRUE(doc().textChanged());
}

TEST_P(MenuCommands, CopyAndPaste) {
    song(QStringLiteral("C,D"));
    w->EditField1()->setFocus();
    w->EditField1()->setSelStart(0);
    w->EditField1()->setSelLength(2);
    choose(QStringLiteral("EditCopy"));
    EXPECT_EQ(QApplication::clipboard()->text(), "C,");
    EXPECT_FALSE(doc().textChanged());

    // Pastes the copied "C," at offset 3, the end of "C,D", giving "C,DC,".
    w->EditField1()->setSelStart(3);
    w->EditField1()->setSelLength(0);
    choose(QStringLiteral("EditPaste"));
    EXPECT_EQ(w->EditField1()->text(), "C,DC,");
    EXPECT_TRUE(doc().textChanged());

    // Nothing on the clipboard: swallowed, the song stays unmarked.
    doc().setTextChanged(false);
    QApplication::clipboard()->clear();
    choose(QStringLiteral("EditPaste"));
    EXPECT_EQ(w->EditField1()->text(), "C,DC,");
    EXPECT_FALSE(doc().textChanged());
}

TEST_P(MenuCommands, SelectAllSelectsTheScore) {
    song(QStringLiteral("C,D,E"));
    w->EditField1()->setFocus();
    w->EditField1()->setSelStart(1);
    choose(QStringLiteral("editSelect"));
    EXPECT_EQ(w->EditField1()->selStart(), 0);
    // 5 is the length of "C,D,E".
    EXPECT_EQ(w->EditField1()->selLength(), 5);
}

TEST_P(MenuCommands, MinimizeMinimizesTheWindow) {
    choose(QStringLiteral("winMinimize"));
    EXPECT_TRUE(w->windowState() & Qt::WindowMinimized);
}

TEST_P(MenuCommands, CloseWindowClosesTheSavedWindow) {
    song(QStringLiteral("C,D"));
    choose(QStringLiteral("fileClose"));
    // Closing deletes the window later. Running the deferred deletions lets the QPointer show it
    // is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

// The program's other windows that the menu bar reaches while they are in front.
struct FrontWindowCase {
    // name labels the case in failure traces. open brings that window up and returns it.
    const char *name;
    std::function<QWidget *(mainWin &)> open;
};

const FrontWindowCase kFrontWindows[] = {
    {"find",
     [](mainWin &w) -> QWidget * {
         FindWin *f = FindWin::instance(w);
         f->showFind();
         return f;
     }},
    {"go-to", [](mainWin &w) -> QWidget * { return gotoWin::open(w); }},
    {"preferences", [](mainWin &w) -> QWidget * { return prefWin::open(w); }},
    {"about box", [](mainWin &) -> QWidget * { return aboutDialog::showAbout(); }},
    {"tutorial",
     [](mainWin &w) -> QWidget * {
         shell::tutorialWin *t = shell::tutorialWin::instance(w);
         t->show();
         return t;
     }},
};

TEST_P(MenuCommands, CloseWindowClosesTheWindowInFrontAndLeavesTheMainWindowAlone) {
    for (const FrontWindowCase &c : kFrontWindows) {
        for (const bool unsaved : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (unsaved ? ", unsaved song" : ", saved song"));
            song(QStringLiteral("C,D,E"));
            doc().setTextChanged(unsaved);
            QPointer<QWidget> front = c.open(*w);
            ASSERT_TRUE(front);
            front->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(front));
            QCoreApplication::processEvents();
            QAction *close = item(QStringLiteral("fileClose"));
            ASSERT_TRUE(close->isEnabled());
            if (GetParam().keys) {
                // Keys go to the front window's focus widget, or to the window itself when nothing
                // in it has focus.
                QWidget *target = front->focusWidget() ? front->focusWidget() : front.data();
                const QKeyCombination k = close->shortcut()[0];
                QTest::keyClick(target, k.key(), k.keyboardModifiers());
            } else {
                close->trigger();
            }
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_FALSE(w.isNull()) << "the main window stays";
            EXPECT_TRUE(w->isVisible());
            // The front window may be deleted or only hidden; either counts as closed.
            EXPECT_TRUE(front.isNull() || !front->isVisible()) << "the window in front is gone";
            EXPECT_EQ(w->EditField1()->text(), "C,D,E");
            EXPECT_EQ(doc().textChanged(), unsaved);
            // Even with an unsaved song no question is asked, because only the front window
            // closes.
            EXPECT_TRUE(dialogs->messages.empty()) << "no question asked";
            // Tidies up and makes the main window active again before the next round.
            if (front) front->close();
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        }
    }
}

// Runs every MenuCommands test once by menu item and once by shortcut, naming the runs Menu and
// Shortcut.
INSTANTIATE_TEST_SUITE_P(Ways, MenuCommands, ::testing::Values(kMenu, kKeys),
                         [](const auto &info) { return info.index == 0 ? "Menu" : "Shortcut"; });

// The modal windows: while one is up the menu bar cannot be used, and the window answers the
// Close Window keys itself.
class ModalWindows : public MenuCommands {};

TEST_P(ModalWindows, CloseWindowKeysCloseTheModalWindowAndLeaveTheMainWindowAlone) {
    // Settings of the test's own: an update check that got as far as asking would ask no one.
    QTemporaryDir config;
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Points the settings location at a new temporary directory. The update server written there
    // uses a host under .invalid, a name that does not resolve. The guard puts the old value back
    // on every exit.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QSettings(config.path() + QStringLiteral("/Sonaro Prefs/Sonaro Updates.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("server"), QStringLiteral("https://sonaro.invalid"));
    const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", oldConfig); });
    const struct {
        const char *name;
        std::function<void(mainWin &)> open;  // returns once the window has closed when it waits for it
    } cases[] = {
        {"Archive Manager", [](mainWin &w) { FavoritesWin::open(w); }},
        {"save-format sheet", [](mainWin &w) { saveWin::showModal(&w); }},
        {"update check", [](mainWin &) { updateWin::check(); }},
    };
    for (const auto &c : cases) {
        for (const bool unsaved : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (unsaved ? ", unsaved song" : ", saved song"));
            song(QStringLiteral("C,D,E"));
            doc().setTextChanged(unsaved);
            bool closedByKeys = false;
            // Acts once the window is up; a window that stays is closed after all, so that the test ends.
            QTimer::singleShot(0, [&] {
                QPointer<QWidget> modal;
                if (!QTest::qWaitFor([&] { return (modal = QApplication::activeModalWidget()) != nullptr; }))
                    return;
                if (!QTest::qWaitForWindowActive(modal)) return;
                QWidget *target = modal->focusWidget() ? modal->focusWidget() : modal.data();
                // The keys come from the Close Window item's shortcut, even though the menu bar
                // itself cannot be used while the modal window is up.
                const QKeyCombination k = item(QStringLiteral("fileClose"))->shortcut()[0];
                QTest::keyClick(target, k.key(), k.keyboardModifiers());
                QCoreApplication::processEvents();
                closedByKeys = modal.isNull() || !modal->isVisible();
                if (!closedByKeys) modal->close();
            });
            c.open(*w);
            // Waits until no modal window is left and then runs deferred deletions, before
            // checking the main window and the song.
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == nullptr; }));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(closedByKeys);
            ASSERT_FALSE(w.isNull()) << "the main window stays";
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->EditField1()->text(), "C,D,E");
            EXPECT_EQ(doc().textChanged(), unsaved);
        }
    }
}

// Only the shortcut way is run, since the menu bar is out of reach while a modal window is up.
INSTANTIATE_TEST_SUITE_P(Keys, ModalWindows, ::testing::Values(kKeys),
                         [](const auto &) { return "Shortcut"; });

// The items without shortcuts, chosen from their menus.
class MenuOnlyCommands : public MenuCommands {};

TEST_P(MenuOnlyCommands, SizeChangesTheViewNotTheSong) {
    song(QStringLiteral("C,D"));
    // Size item 3 sets the text size in use to 14. This changes the view only, so the song stays
    // unmarked. The size items are checked one at a time.
    choose(QStringLiteral("mSize(3)"));
    EXPECT_EQ(w->sizeInUse, 14);
    EXPECT_EQ(w->EditField1()->textSize(), 14);
    EXPECT_FALSE(doc().textChanged());
    EXPECT_TRUE(item(QStringLiteral("mSize(3)"))->isChecked());
    EXPECT_FALSE(item(QStringLiteral("mSize(2)"))->isChecked());
}

TEST_P(MenuOnlyCommands, AboutHeadersExplains) {
    choose(QStringLiteral("headerExpl"));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].message, mainWin::kHexpl());
    // The explanation shows as a message with icon 0, not as a sheet with a song change.
    EXPECT_EQ(dialogs->messages[0].icon, 0);
}

TEST_P(MenuOnlyCommands, BaseNoteItemsWriteTheDurationHeader) {
    // Loading this text with that file name puts the window in ring-tone mode, as the next
    // assertion requires.
    ASSERT_TRUE(doc().setTags(QStringLiteral("Tune:d=4,o=5,b=125:c,d"), QStringLiteral("cell_Tune.txt")));
    ASSERT_TRUE(w->targetBtn(1)->value());
    doc().setTextChanged(false);
    // Writes d=16 into both duration labels and marks the song. BasePop keeps row 0, since it has
    // only Crochet and Quaver rows.
    choose(QStringLiteral("headersItem(3)"));  // Semi-quaver: the pop-up offers no such row
    EXPECT_EQ(w->Label(14)->text(), "d=16");
    EXPECT_EQ(w->Label(21)->text(), "d=16");
    EXPECT_EQ(w->popup("BasePop")->listIndex(), 0);
    EXPECT_TRUE(doc().textChanged());
    EXPECT_TRUE(item(QStringLiteral("headersItem(3)"))->isChecked());

    // Quaver is row 1 of BasePop, so the pop-up moves to it. Only one duration item stays checked.
    choose(QStringLiteral("headersItem(2)"));  // Quaver: the pop-up follows
    EXPECT_EQ(w->popup("BasePop")->listIndex(), 1);
    EXPECT_EQ(w->Label(14)->text(), "d=8");
    EXPECT_EQ(w->Label(21)->text(), "d=8");
    EXPECT_TRUE(item(QStringLiteral("headersItem(2)"))->isChecked());
    EXPECT_FALSE(item(QStringLiteral("headersItem(3)"))->isChecked());
}

TEST_P(MenuOnlyCommands, OctaveItemsWriteTheOctaveHeader) {
    ASSERT_TRUE(doc().setTags(QStringLiteral("Tune:d=4,o=5,b=125:c,d"), QStringLiteral("cell_Tune.txt")));
    doc().setTextChanged(false);
    // Octave item 2 turns o=5 into o=6 in both octave labels and marks the song.
    choose(QStringLiteral("subOctave(2)"));
    EXPECT_EQ(w->Label(22)->text(), "o=6");
    EXPECT_EQ(w->Label(23)->text(), "o=6");
    EXPECT_TRUE(doc().textChanged());
    EXPECT_TRUE(item(QStringLiteral("subOctave(2)"))->isChecked());
}

// A header chosen for an empty score has nothing to change, and must not hide unsaved work that the
// mark still tells of (a song name typed, say).
TEST_P(MenuOnlyCommands, AHeaderOnAnEmptyScoreKeepsTheModifiedMark) {
    w->targetBtn(1)->setValue(true);
    w->EditField1()->setText(QString());
    // Runs once with the song marked and once unmarked. Both header items must leave the mark and
    // the window's modified flag exactly as they were.
    for (const bool marked : {true, false}) {
        doc().setTextChanged(marked);
        choose(QStringLiteral("subOctave(3)"));
        EXPECT_EQ(doc().textChanged(), marked);
        EXPECT_EQ(w->isWindowModified(), marked);
        choose(QStringLiteral("headersItem(4)"));
        EXPECT_EQ(doc().textChanged(), marked);
        EXPECT_EQ(w->isWindowModified(), marked);
    }
}

// These items have no shortcuts, so only the menu way is run.
INSTANTIATE_TEST_SUITE_P(Ways, MenuOnlyCommands, ::testing::Values(kMenu),
                         [](const auto &) { return "Menu"; });

}  // namespace
