// The menu bar built from the command table, its enabling rules, and how a chosen item reaches its
// handler by name.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <functional>
#include <memory>

#include "app/menubar1.h"
#include "app/menucommands.h"
#include "platform/keys.h"
#include "platform/texts.h"
#include "platform/widgets.h"

namespace {

// Searches the whole bar, submenus included, because findChild is recursive by default; a name no
// action carries gives null.
QAction *item(QMenuBar *bar, const QString &name) {
    return bar->findChild<QAction *>(name);
}

// Gives the object names in menu order, separators included, since they are actions too; a submenu
// appears under the name of the action that holds it.
QStringList namesOf(const QMenu *m) {
    QStringList names;
    for (const QAction *a : m->actions()) names << a->objectName();
    return names;
}

// Every test starts in English and resets the language afterwards, so one test's language never
// leaks into the next.
class MenuBarTest : public ::testing::Test {
  protected:
    void SetUp() override { sonaro::texts::setLanguage("en"); }
    void TearDown() override { sonaro::texts::setLanguage(""); }
};

TEST_F(MenuBarTest, SevenMenusInOrderWithTheirTitles) {
    // With no parent, the unique_ptr owns the bar, and deleting it also deletes the menus and
    // actions made as its children.
    std::unique_ptr<QMenuBar> bar(makeMenuBar1(nullptr));
    QStringList names, titles;
    for (const QAction *a : bar->actions()) {
        // Each top-level action is dereferenced for its menu; an action without one would crash
        // the test rather than fail it.
        names << a->menu()->objectName();
        titles << a->text();
    }
    EXPECT_EQ(names, (QStringList{"FileMenu", "EditMenu", "sizeMenu", "headersMenu", "CustomTunes", "winMenu",
                                  "helpMenu"}));
    // Titles pair with the names above by position, so "CustomTunes" is the menu titled "Archive".
    EXPECT_EQ(titles, (QStringList{"File", "Edit", "Size", "Headers", "Archive", "Window", "Help"}));
}

TEST_F(MenuBarTest, FileAndHelpMenusHoldTheirItemsInOrder) {
    std::unique_ptr<QMenuBar> bar(makeMenuBar1(nullptr));
    // Separators are listed by their own names ("UntitledMenu9", "UntitledSeparator",
    // "UntitledMenu8"), so both count and order include them.
    EXPECT_EQ(namesOf(bar->findChild<QMenu *>("FileMenu")),
              (QStringList{"fileNew", "fileOpen", "UntitledMenu9", "fileClose", "filesave", "fileSaveAs",
                           "UntitledSeparator", "fileAudacity", "fileiTunes", "UntitledMenu8", "FileQuit"}));
    EXPECT_EQ(
        namesOf(bar->findChild<QMenu *>("helpMenu")),
        (QStringList{"helpTutorial", "UntitledMenu0", "helpHelp", "appleM", "appleUpdate", "appleSep"}));
    const QStringList tutorial = namesOf(bar->findChild<QMenu *>("helpTutorial"));
    // Thirteen entries: tutor(0) to tutor(10) at positions 0 to 10, a separator at 11, then
    // tutor(11) at 12, so from there the command index is one less than the position.
    ASSERT_EQ(tutorial.size(), 13);
    EXPECT_EQ(tutorial[10], "tutor(10)");
    EXPECT_EQ(tutorial[11], "UntitledMenu1");
    EXPECT_EQ(tutorial[12], "tutor(11)");
    EXPECT_TRUE(bar->findChild<QMenu *>("helpTutorial")->actions()[11]->isSeparator());
    // The Archive menu's fixed head, where the songs are added below.
    EXPECT_EQ(namesOf(bar->findChild<QMenu *>("CustomTunes")),
              (QStringList{"extraOpen", "UntitledMenu2", "extraItems"}));
    // The duration submenu holds only its five items, with no separators.
    EXPECT_EQ(namesOf(bar->findChild<QMenu *>("HeadersBase")),
              (QStringList{"headersItem(0)", "headersItem(1)", "headersItem(2)", "headersItem(3)",
                           "headersItem(4)"}));
}

TEST_F(MenuBarTest, ItemsCarryTheirTextsAndShortcuts) {
    std::unique_ptr<QMenuBar> bar(makeMenuBar1(nullptr));
    // An empty shortcut text gives an empty QKeySequence, so those rows check that no shortcut is
    // set.
    const struct {
        const char *name, *text, *shortcut;
    } cases[] = {
        {"fileNew", "New", "Ctrl+N"},
        {"fileSaveAs", "Save As...", "Ctrl+Shift+S"},
        {"fileAudacity", "Create MP3/AIFF audio-file", "Ctrl+R"},
        {"fileiTunes", "Match file to iTunes", ""},
        {"FileQuit", "Quit", "Ctrl+Q"},
        {"EditClear", "Clear", ""},
        {"editGoTo", "Go to Note/Bar...", "Ctrl+K"},
        {"editPrefs", "Preferences...", "Ctrl+,"},
        {"mSize(0)", "9 pt", ""},
        {"mSize(5)", "18 pt", ""},
        {"headersItem(4)", "Demisemi-quaver (1/32)", ""},
        {"subOctave(2)", "6", ""},
        {"extraOpen", "Archive Manager", "Ctrl+Shift+M"},
        {"extraItems", "VelbiSoftware", ""},
        {"winMinimize", "Minimize", "Ctrl+M"},
        {"tutor(10)", "Portamento", ""},
        {"tutor(11)", "Text only", "Ctrl+T"},
        {"helpHelp", "Sonaro Help", "Ctrl+?"},
        {"appleUpdate", "Check for Updates", ""},
    };
    for (const auto &c : cases) {
        // Labels every failure inside this pass of the loop with the item's name.
        SCOPED_TRACE(c.name);
        QAction *a = item(bar.get(), c.name);
        // ASSERT ends the test at the first missing item instead of dereferencing null.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), c.text);
        // Compares parsed key sequences, not their texts.
        EXPECT_EQ(a->shortcut(), QKeySequence(c.shortcut));
    }
    // Size and octave items carry check marks; plain commands do not.
    EXPECT_TRUE(item(bar.get(), "mSize(3)")->isCheckable());
    EXPECT_TRUE(item(bar.get(), "subOctave(0)")->isCheckable());
    EXPECT_FALSE(item(bar.get(), "fileOpen")->isCheckable());
}

TEST_F(MenuBarTest, ItalianTextsExceptTheFixedOnes) {
    sonaro::texts::setLanguage("it");
    std::unique_ptr<QMenuBar> bar(makeMenuBar1(nullptr));
    // Menu titles and item texts are translated, except "Headers", "Portamento" and the point
    // sizes, which read the same in both languages.
    EXPECT_EQ(bar->findChild<QMenu *>("FileMenu")->title(), "Archivio");
    EXPECT_EQ(bar->findChild<QMenu *>("headersMenu")->title(), "Headers");
    EXPECT_EQ(item(bar.get(), "fileNew")->text(), "Nuovo");
    EXPECT_EQ(item(bar.get(), "tutor(0)")->text(), "Introduzione");
    EXPECT_EQ(item(bar.get(), "tutor(10)")->text(), "Portamento");
    EXPECT_EQ(item(bar.get(), "mSize(2)")->text(), "12 pt");
}

// The main window's state for a saved song "c,d" in Music mode.
MenuState saved() {
    // Only these fields are set here; every case below starts from this base and changes one or
    // two fields.
    MenuState s;
    s.scoreEmpty = false;
    s.scoreHasComma = true;
    s.durationHeader = "d=4";
    s.octaveHeader = "o=5";
    return s;
}

// what labels the failure message, change edits the base state, name and index pick the table row
// (-1 for rows without an index), and enabled is the expected answer.
struct EnablingCase {
    const char *what;
    std::function<void(MenuState &)> change;
    const char *name;
    int index;
    bool enabled;
};

// A missing row is reported through EXPECT_NE and answers false, so the loop runs on instead of
// crashing; a case expecting false still shows the failure through that EXPECT_NE.
bool enabled(const char *name, int index, const MenuState &s) {
    const MenuCommand *row = findMenuCommand(name, index);
    EXPECT_NE(row, nullptr) << name;
    return row && enabledIn(*row, s);
}

// The combined cases capture the helper lambdas by reference, which holds because all of them live
// until the end of this test.
TEST(MenuEnabling, FollowsTheStateOfSongWindowAndPlayback) {
    auto unsaved = [](MenuState &s) { s.textChanged = true; };
    auto empty = [](MenuState &s) {
        s.scoreEmpty = true;
        s.scoreHasComma = false;
    };
    // Playing also sets ring-tone mode, so the Headers rows listed under "playing" are off because
    // of playback; ring-tone mode alone turns them on.
    auto playing = [](MenuState &s) {
        s.playing = true;
        s.ringToneMode = true;
    };
    auto ringTone = [](MenuState &s) { s.ringToneMode = true; };
    // The score is empty, but a non-empty title is selected, so Select All still has something to
    // select.
    auto titlePicked = [](MenuState &s) {
        s.scoreEmpty = true;
        s.scoreHasComma = false;
        s.titleSelected = true;
        s.titleEmpty = false;
    };
    // In the case texts, the front window that the menu can close is called the find window.
    auto findFront = [](MenuState &s) { s.front = FrontWindow::ClosableByMenu; };
    auto otherFront = [](MenuState &s) { s.front = FrontWindow::Other; };
    const EnablingCase cases[] = {
        {"saved", [](MenuState &) {}, "fileNew", -1, true},
        {"saved", [](MenuState &) {}, "fileOpen", -1, true},
        {"saved", [](MenuState &) {}, "filesave", -1, false},
        {"unsaved", unsaved, "fileNew", -1, false},
        {"unsaved", unsaved, "fileOpen", -1, false},
        {"unsaved", unsaved, "filesave", -1, true},
        {"empty score", empty, "editSelect", -1, false},
        {"empty score", empty, "fileSaveAs", -1, false},
        {"empty score", empty, "editFind", -1, false},
        {"title selected", titlePicked, "editSelect", -1, true},
        {"title selected, headers hidden",
         [&](MenuState &s) {
             // The same selected title, but with the headers hidden, leaves Select All with
             // nothing to act on.
             titlePicked(s);
             s.titleVisible = false;
         },
         "editSelect", -1, false},
        {"score selected, empty title",
         [](MenuState &s) {
             // Starts from the saved score, so Select All stays on even though the title is empty.
             s.titleSelected = false;
             s.titleEmpty = true;
         },
         "editSelect", -1, true},
        {"one note", [](MenuState &s) { s.scoreHasComma = false; }, "editGoTo", -1, false},
        {"two notes", [](MenuState &) {}, "editGoTo", -1, true},
        {"no find window", [](MenuState &) {}, "editFindNext", -1, false},
        {"find window open", [](MenuState &s) { s.findWindowOpen = true; }, "editFindNext", -1, true},
        {"find window, empty score",
         [&](MenuState &s) {
             // An open Find window is not enough: Find Next also needs a non-empty score.
             empty(s);
             s.findWindowOpen = true;
         },
         "editFindNext", -1, false},
        {"playing, unsaved",
         [&](MenuState &s) {
             // While playing, Save stays off even with unsaved changes.
             playing(s);
             unsaved(s);
         },
         "filesave", -1, false},
        {"playing", playing, "fileSaveAs", -1, false},
        {"playing", playing, "editFind", -1, false},
        {"playing", playing, "editGoTo", -1, false},
        {"playing", playing, "HeadersBase", -1, false},
        {"playing", playing, "headersOctave", -1, false},
        {"playing", playing, "subOctave", 1, false},
        // Nothing replaces or edits the song under the player.
        {"playing", playing, "fileNew", -1, false},
        {"playing", playing, "fileOpen", -1, false},
        {"playing", playing, "EditCut", -1, false},
        {"playing", playing, "EditPaste", -1, false},
        {"playing, text focus",
         [&](MenuState &s) {
             // With text focus during playback, Copy is on (next case) but Clear, which would
             // edit, is off.
             playing(s);
             s.textFocus = true;
         },
         "EditClear", -1, false},
        {"playing, text focus",
         [&](MenuState &s) {
             playing(s);
             s.textFocus = true;
         },
         "EditCopy", -1, true},
        {"playing", playing, "tutor", 0, false},
        {"playing", playing, "helpTutorial", -1, false},
        {"playing", playing, "headersItem", 2, false},
        {"playing", playing, "fileClose", -1, true},
        {"playing", playing, "winMinimize", -1, true},
        {"playing", playing, "editPrefs", -1, true},
        {"playing", playing, "fileAudacity", -1, true},
        {"playing", playing, "mSize", 4, true},
        {"Music mode", [](MenuState &) {}, "HeadersBase", -1, false},
        {"Music mode", [](MenuState &) {}, "headersOctave", -1, false},
        {"Music mode", [](MenuState &) {}, "headersItem", 2, false},
        {"ring-tone mode", ringTone, "HeadersBase", -1, true},
        {"ring-tone mode", ringTone, "headersOctave", -1, true},
        {"ring-tone mode", ringTone, "headersItem", 0, true},
        {"ring-tone mode", ringTone, "subOctave", 3, true},
        {"main window", [](MenuState &) {}, "EditCut", -1, true},
        {"main window", [](MenuState &) {}, "tutor", 11, true},
        {"main window", [](MenuState &) {}, "helpTutorial", -1, true},
        {"main window", [](MenuState &) {}, "EditCopy", -1, false},
        {"main window, text focus", [](MenuState &s) { s.textFocus = true; }, "EditCopy", -1, true},
        {"main window", [](MenuState &) {}, "extraItems", -1, false},
        {"find window in front", findFront, "fileClose", -1, true},
        {"find window in front", findFront, "fileNew", -1, false},
        {"find window in front", findFront, "winMinimize", -1, false},
        {"find window in front", findFront, "mSize", 0, false},
        {"find window in front", findFront, "EditCut", -1, false},
        {"find window in front", findFront, "helpTutorial", -1, false},
        {"find window in front", findFront, "appleM", -1, true},
        {"find window in front", findFront, "helpHelp", -1, true},
        {"find window in front, text focus",
         [&](MenuState &s) {
             // With focus in the find window's text, Paste is on, though plain EditCut is off for
             // that front window.
             findFront(s);
             s.textFocus = true;
         },
         "EditPaste", -1, true},
        {"find window in front, text focus, playing",
         [&](MenuState &s) {
             // Playback blocks Clear for the main window only; in the find window's text it stays
             // on.
             findFront(s);
             playing(s);
             s.textFocus = true;
         },
         "EditClear", -1, true},
        {"other window in front", otherFront, "fileClose", -1, false},
        {"other window in front", otherFront, "appleUpdate", -1, true},
        {"other window in front", otherFront, "FileQuit", -1, true},
    };
    for (const auto &c : cases) {
        // A fresh saved() for every case, so no change carries over to the next.
        MenuState s = saved();
        c.change(s);
        EXPECT_EQ(enabled(c.name, c.index, s), c.enabled)
            << c.what << ": " << c.name << "(" << c.index << ")";
    }
}

TEST(MenuEnabling, CheckMarksFollowSizeAndHeaders) {
    // Expected marks: d=8 is headersItem(2), o=6 is subOctave(2), whose text is "6", and 14 pt is
    // mSize(3), counting from mSize(0) at 9 pt.
    MenuState s = saved();
    s.ringToneMode = true;
    s.durationHeader = "d=8";
    s.octaveHeader = "o=6";
    s.sizeInUse = 14;
    // checkedIn answers true or false to set the mark, and nullopt to leave the mark as it is; the
    // row is dereferenced unchecked, so every name used here must exist.
    auto checked = [&](const char *name, int index) { return checkedIn(*findMenuCommand(name, index), s); };
    for (int i = 0; i < 5; ++i) EXPECT_EQ(checked("headersItem", i), std::optional<bool>(i == 2)) << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(checked("subOctave", i), std::optional<bool>(i == 2)) << i;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(checked("mSize", i), std::optional<bool>(i == 3)) << i;

    // A header or size that no item carries checks none.
    s.durationHeader = "d=1";
    // Eleven points lies between the listed sizes and matches no item, so every mSize answers
    // false rather than nullopt.
    s.sizeInUse = 11;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(checked("headersItem", i), std::optional<bool>(false)) << i;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(checked("mSize", i), std::optional<bool>(false)) << i;

    // While playing the Headers marks stay as they were; the sizes still follow.
    s.playing = true;
    // Nine points is mSize(0), which is checked even during playback.
    s.sizeInUse = 9;
    // During playback the octave marks answer nullopt, so whatever was shown stays.
    EXPECT_EQ(checked("subOctave", 2), std::nullopt);
    EXPECT_EQ(checked("mSize", 0), std::optional<bool>(true));

    // In Music mode only the matching item is set; the others keep their marks.
    s.playing = false;
    s.ringToneMode = false;
    s.durationHeader = "d=4";
    // In Music mode d=4 sets headersItem(1), while the items that do not match answer nullopt, not
    // false.
    EXPECT_EQ(checked("headersItem", 1), std::optional<bool>(true));
    EXPECT_EQ(checked("headersItem", 2), std::nullopt);
    // A command that carries no mark always answers nullopt.
    EXPECT_EQ(checked("fileOpen", -1), std::nullopt);
}

TEST_F(MenuBarTest, UpdateSetsEnabledAndCheckedOnTheBar) {
    std::unique_ptr<QMenuBar> bar(makeMenuBar1(nullptr));
    MenuState s = saved();
    s.ringToneMode = true;
    // o=7 is the last octave item, subOctave(3).
    s.octaveHeader = "o=7";
    // Applies both the enabled state and the check marks of every row to the bar's actions.
    updateMenuEnabling(bar.get(), s);
    EXPECT_TRUE(item(bar.get(), "fileNew")->isEnabled());
    EXPECT_FALSE(item(bar.get(), "filesave")->isEnabled());
    EXPECT_TRUE(item(bar.get(), "HeadersBase")->isEnabled());
    EXPECT_TRUE(item(bar.get(), "subOctave(3)")->isChecked());
    EXPECT_TRUE(item(bar.get(), "headersItem(1)")->isChecked());

    s.playing = true;
    s.textChanged = true;
    // o=4 would be subOctave(0), but during playback the marks are left alone, so subOctave(3)
    // stays checked and subOctave(0) stays unchecked.
    s.octaveHeader = "o=4";
    updateMenuEnabling(bar.get(), s);
    EXPECT_FALSE(item(bar.get(), "fileNew")->isEnabled());
    EXPECT_FALSE(item(bar.get(), "filesave")->isEnabled());
    EXPECT_FALSE(item(bar.get(), "HeadersBase")->isEnabled());
    EXPECT_TRUE(item(bar.get(), "subOctave(3)")->isChecked());  // kept while playing
    EXPECT_FALSE(item(bar.get(), "subOctave(0)")->isChecked());
}

// The holder is enabled only while its submenu holds at least one action; the bar reads the live
// menu, so the update must run again after a song is added.
TEST_F(MenuBarTest, TheBuiltInSongsHolderIsUsableOnceItHoldsASong) {
    std::unique_ptr<QMenuBar> bar(makeMenuBar1(nullptr));
    QAction *holder = item(bar.get(), "extraItems");
    updateMenuEnabling(bar.get(), saved());
    EXPECT_FALSE(holder->isEnabled());
    holder->menu()->addAction("Song");
    updateMenuEnabling(bar.get(), saved());
    EXPECT_TRUE(holder->isEnabled());
}

// Records the handlers asked for; answers true for the names it is told to end.
struct Recorder : MenuTarget {
    QStringList calls;
    QStringList ends;
    // The name is recorded with "(index)" only for an index of 0 or more; the answer depends on
    // the name alone, so ending "_tutor_Action" ends every tutor item, and false passes the
    // command on.
    bool runMenuHandler(const QString &handlerName, int index) override {
        calls << (index < 0 ? handlerName : QStringLiteral("%1(%2)").arg(handlerName).arg(index));
        return ends.contains(handlerName);
    }
};

// Being both a main window and a MenuTarget lets dispatch find the handlers through the window
// itself.
class TargetWindow : public QMainWindow, public Recorder {
  public:
    bool refuseClose = false;

  protected:
    void closeEvent(QCloseEvent *e) override {
        // Without refuseClose the close event keeps its default acceptance and the window closes.
        if (refuseClose) e->ignore();
    }
};

class MenuDispatchTest : public MenuBarTest {
  protected:
    void SetUp() override {
        MenuBarTest::SetUp();
        win = std::make_unique<TargetWindow>();
        // The bar is made with the window as its parent and installed as its menu bar, so the
        // window owns it and the raw pointer dies with the window.
        bar = makeMenuBar1(win.get());
        win->setMenuBar(bar);
        // The line edit gives the shortcut and editing tests a focused field inside the window.
        field = new QLineEdit(win.get());
        win->setCentralWidget(field);
        // The application-level target that receives whatever the window passes on.
        setApplicationMenuTarget(&app);
    }
    void TearDown() override {
        // The target is cleared first so nothing reaches the Recorder during teardown; resetting
        // win also destroys bar and field.
        setApplicationMenuTarget(nullptr);
        win.reset();
        MenuBarTest::TearDown();
    }
    // An ASSERT in a void helper only returns from the helper, so the calling test carries on even
    // if the window never became active.
    void showActive(QWidget *w) {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    std::unique_ptr<TargetWindow> win;
    QMenuBar *bar = nullptr;
    QLineEdit *field = nullptr;
    Recorder app;
};

TEST_F(MenuDispatchTest, ATriggeredItemReachesTheWindowsHandlerByName) {
    // Both handlers are told to end, so nothing goes on to the application; tutor(11) arrives as
    // the name "_tutor_Action" with 11 as its index.
    win->ends = QStringList{"_fileOpen_Action", "_tutor_Action"};
    item(bar, "fileOpen")->trigger();
    item(bar, "tutor(11)")->trigger();
    EXPECT_EQ(win->calls, (QStringList{"_fileOpen_Action", "_tutor_Action(11)"}));
    EXPECT_TRUE(app.calls.isEmpty());
    // Separators and submenu holders have no handler.
    item(bar, "UntitledMenu9")->trigger();
    item(bar, "helpTutorial")->trigger();
    EXPECT_EQ(win->calls.size(), 2);
    EXPECT_TRUE(app.calls.isEmpty());
}

TEST_F(MenuDispatchTest, WhatTheWindowPassesOnGoesToTheApplication) {
    // The window's Recorder ends nothing here, so the same handler name goes on to the application
    // target.
    item(bar, "appleM")->trigger();
    EXPECT_EQ(win->calls, QStringList{"_appleM_Action"});
    EXPECT_EQ(app.calls, QStringList{"_appleM_Action"});
}

TEST_F(MenuDispatchTest, ADisabledItemRunsNothing) {
    updateMenuEnabling(bar, saved());  // no unsaved changes: Save is off
    ASSERT_FALSE(item(bar, "filesave")->isEnabled());
    // Neither trigger() nor the Ctrl+S shortcut reaches a handler while Save is disabled.
    item(bar, "filesave")->trigger();
    showActive(win.get());
    QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(win->calls.isEmpty());
    EXPECT_TRUE(app.calls.isEmpty());
}

TEST_F(MenuDispatchTest, AShortcutReachesTheFrontWindowsHandler) {
    showActive(win.get());
    win->ends = QStringList{"_fileOpen_Action", "_tutor_Action"};
    QTest::keyClick(field, Qt::Key_O, Qt::ControlModifier);
    // Ctrl+T reaches tutor(11), the last tutorial item.
    QTest::keyClick(field, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(win->calls, (QStringList{"_fileOpen_Action", "_tutor_Action(11)"}));
}

TEST_F(MenuDispatchTest, CutInAFocusedFieldGoesThroughTheHandlerThenTheStandardCut) {
    showActive(win.get());
    field->setText("abc");
    field->setFocus();
    field->selectAll();
    // The handler runs first; because it does not end the command, the field's standard cut
    // follows and moves "abc" to the clipboard.
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(win->calls, QStringList{"_EditCut_Action"});
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), "abc");

    // A handler that ends the command leaves the field alone.
    field->setText("xyz");
    field->selectAll();
    // Now the handler ends the command, so the standard cut never runs and the selection stays.
    win->ends = QStringList{"_EditCut_Action"};
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "xyz");
}

TEST_F(MenuDispatchTest, ClearRemovesTheSelectionOfTheFocusedField) {
    showActive(win.get());
    field->setText("abcd");
    field->setFocus();
    // Selects "bc" of "abcd"; EditClear is enabled by hand because no state has been applied to
    // the bar.
    field->setSelection(1, 2);
    item(bar, "EditClear")->setEnabled(true);
    item(bar, "EditClear")->trigger();
    EXPECT_EQ(field->text(), "ad");
}

TEST_F(MenuDispatchTest, AnotherWindowInFrontGetsTheCommand) {
    showActive(win.get());
    TargetWindow find;
    find.setCentralWidget(new QLineEdit(&find));
    find.ends = QStringList{"_fileClose_Action"};
    showActive(&find);
    // The active window gets the command, not the window that owns the bar.
    QTest::keyClick(find.centralWidget(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(find.calls, QStringList{"_fileClose_Action"});
    EXPECT_TRUE(win->calls.isEmpty());
}

TEST_F(MenuDispatchTest, AWindowWithoutHandlersLeavesTheCommandToTheBarsWindow) {
    showActive(win.get());
    win->ends = QStringList{"_winMinimize_Action"};
    // A plain QWidget is no MenuTarget, so the command falls back to the bar's window.
    QWidget floating;  // as the tutorial window, which has no menu handlers
    showActive(&floating);
    item(bar, "winMinimize")->trigger();
    EXPECT_EQ(win->calls, QStringList{"_winMinimize_Action"});
}

// A window that only hides when asked to close, as the Find window does.
class HidingWindow : public QWidget {
  protected:
    // Ignoring the event keeps the widget alive; hiding it is the only visible effect.
    void closeEvent(QCloseEvent *e) override {
        e->ignore();
        hide();
    }
};

TEST_F(MenuDispatchTest, QuitClosesTheBarsWindowWhateverOtherWindowsDo) {
    showActive(win.get());
    // Qt hands its windows over in no set order: with several that only hide, one of them comes
    // before the bar's window nearly always.
    std::vector<std::unique_ptr<HidingWindow>> others;
    // Twelve hiding windows, so that one of them almost surely comes before the bar's window.
    for (int i = 0; i < 12; ++i) {
        others.push_back(std::make_unique<HidingWindow>());
        others.back()->show();
    }
    // Quit must close the main window and still pass "_FileQuit_Action" on to the application.
    item(bar, "FileQuit")->trigger();
    EXPECT_FALSE(win->isVisible());
    EXPECT_EQ(app.calls, QStringList{"_FileQuit_Action"});

    // A main window that refuses (its close question was cancelled) keeps every window open.
    win->show();
    for (auto &o : others) o->show();
    win->refuseClose = true;
    // With the main window refusing, the test requires that no hiding window has been hidden
    // either.
    item(bar, "FileQuit")->trigger();
    EXPECT_TRUE(win->isVisible());
    for (auto &o : others) EXPECT_TRUE(o->isVisible());
}

TEST_F(MenuDispatchTest, TheStateSourceIsReadBeforeAShortcutRuns) {
    showActive(win.get());
    MenuState s = saved();
    // The bar calls this before a shortcut runs; the lambda holds s by reference, so later edits
    // to s are seen without any update call.
    setMenuStateSource(bar, [&s] { return s; });
    win->ends = QStringList{"_filesave_Action", "_fileNew_Action"};
    // The song changes; nobody tells the bar. Save comes on and New goes off for the keys at once.
    s.textChanged = true;
    // Unsaved changes turn New off, so Ctrl+N runs nothing and only Save is recorded.
    QTest::keyClick(field, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(win->calls, QStringList{"_filesave_Action"});
}

// Full keyboard access, which the dialogs apply to their controls each time they come to the front.
class FullKeyboardAccess : public ::testing::Test {
  protected:
    // The flag is reset to false, so the next test can show that getMode sets it back to true.
    void TearDown() override {
        sonaro::fullKeyboard::setSource({});
        sonaro::fullKeyboard::isFullKeyboard = false;
    }
};

TEST_F(FullKeyboardAccess, OnByDefaultAndAFailedReadingKeepsTheLastOne) {
    EXPECT_TRUE(sonaro::fullKeyboard::getMode());
    EXPECT_TRUE(sonaro::fullKeyboard::isFullKeyboard);

    // An empty optional stands for a failed reading: getMode answers false while the stored flag
    // keeps its last value, true.
    std::optional<bool> reading;  // the reading fails
    sonaro::fullKeyboard::setSource([&reading] { return reading; });
    EXPECT_FALSE(sonaro::fullKeyboard::getMode());
    EXPECT_TRUE(sonaro::fullKeyboard::isFullKeyboard);

    // A successful reading sets the stored flag as well as the answer.
    reading = false;
    EXPECT_FALSE(sonaro::fullKeyboard::getMode());
    EXPECT_FALSE(sonaro::fullKeyboard::isFullKeyboard);
    reading = true;
    EXPECT_TRUE(sonaro::fullKeyboard::getMode());
    EXPECT_TRUE(sonaro::fullKeyboard::isFullKeyboard);
}

TEST_F(FullKeyboardAccess, ControlsJoinAndLeaveTheTabOrder) {
    QWidget dialog;
    auto *push = new QPushButton("OK", &dialog);
    auto *bevel = new sonaro::BevelButton(&dialog);
    auto *check = new QCheckBox("Play", &dialog);
    auto *pop = new QComboBox(&dialog);
    auto *slider = new QSlider(&dialog);
    auto *text = new QLineEdit(&dialog);
    // The line edit is given StrongFocus explicitly to show that setControls leaves text fields as
    // they are.
    text->setFocusPolicy(Qt::StrongFocus);
    // The bevel button and the text field are left out because their expectations differ.
    QWidget *const buttonsAndAll[] = {push, check, pop, slider};

    // Off: these controls lose TabFocus but keep ClickFocus, while the bevel button gets NoFocus.
    sonaro::fullKeyboard::setControls(dialog, false);
    for (QWidget *c : buttonsAndAll) {
        EXPECT_FALSE(c->focusPolicy() & Qt::TabFocus) << c->metaObject()->className();
        EXPECT_TRUE(c->focusPolicy() & Qt::ClickFocus) << c->metaObject()->className();
    }
    EXPECT_EQ(bevel->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(text->focusPolicy(), Qt::StrongFocus);

    // On: every control listed, the bevel button included, gets StrongFocus.
    sonaro::fullKeyboard::setControls(dialog, true);
    for (QWidget *c : buttonsAndAll)
        EXPECT_EQ(c->focusPolicy(), Qt::StrongFocus) << c->metaObject()->className();
    EXPECT_EQ(bevel->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(text->focusPolicy(), Qt::StrongFocus);
}

}  // namespace
