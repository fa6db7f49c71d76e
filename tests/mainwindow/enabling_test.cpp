// The menus of the real main window follow its state as it changes, without a menu being opened:
// the mode and headers check their items, playback and unsaved work switch commands off, and an item
// that the state has just switched off runs nothing even when triggered before the menus were redrawn.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "documents/songsaver.h"
#include "mainwindow/mainwin.h"
#include "shell/app.h"
#include "support/scripteddialogs.h"

namespace {

// The program wires saving in; until it does, the tests add it, once.
template <class F>
void wireIfMissing(std::unique_ptr<WindowFeature> (*make)(mainWin &, HandlerRegistry &)) {
    mainWin *probe = mainWin::instance();
    const bool wired = probe->feature<F>() != nullptr;
    delete probe;
    if (!wired) mainWin::addFeature(make);
}

class Enabling : public ::testing::Test {
  protected:
    void SetUp() override {
        wireIfMissing<SaveCommands>(&SaveCommands::make);
        oldPlay = tidbits::pPlay;
        w = mainWin::instance();
        App::setUpNewWindow(*w);
        tidbits::pPlay = false;
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    void TearDown() override {
        delete w.data();
        tidbits::pPlay = oldPlay;
    }
    QAction *item(const char *name) const { return w->menuBar()->findChild<QAction *>(QLatin1String(name)); }
    SongDocument &doc() const { return *w->feature<SongDocument>(); }
    // Lets the changes of state reach the menus, as the event loop does between two user actions.
    static void settle() { QCoreApplication::processEvents(); }

    sonaro::ScopedScriptedDialogs dialogs;
    QPointer<mainWin> w;
    bool oldPlay = false;
};

TEST_F(Enabling, ARingToneChecksItsBaseNoteAndOctave) {
    ASSERT_TRUE(doc().setTags(QStringLiteral("Tune:d=8,o=6,b=125:c,d,e"), QStringLiteral("cell_Tune.txt")));
    ASSERT_TRUE(w->targetBtn(1)->value());
    settle();
    EXPECT_TRUE(item("HeadersBase")->isEnabled());
    EXPECT_TRUE(item("headersOctave")->isEnabled());
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("headersItem(%1)").arg(i);
        EXPECT_TRUE(item(name.toLatin1())->isEnabled()) << i;
        EXPECT_EQ(item(name.toLatin1())->isChecked(), i == 2) << i;  // Quaver (1/8)
    }
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("subOctave(%1)").arg(i);
        EXPECT_EQ(item(name.toLatin1())->isChecked(), i == 2) << i;  // 6
    }

    // Music mode: the Headers submenus go off.
    w->EditField1()->setText(QString());
    w->targetBtn(0)->setValue(true);
    settle();
    EXPECT_FALSE(item("HeadersBase")->isEnabled());
    EXPECT_FALSE(item("headersOctave")->isEnabled());
}

TEST_F(Enabling, PlayingSwitchesOffWhatWouldReplaceOrEditTheSong) {
    ASSERT_TRUE(doc().setTags(QStringLiteral("Tune:d=4,o=5,b=125:c,d,e"), QStringLiteral("cell_Tune.txt")));
    doc().setTextChanged(true);
    settle();
    const char *const offWhilePlaying[] = {"filesave",    "fileSaveAs",    "editFind",       "editGoTo",
                                           "HeadersBase", "headersOctave", "headersItem(1)", "subOctave(0)",
                                           "EditCut",     "EditPaste",     "tutor(0)"};
    for (const char *name : offWhilePlaying) EXPECT_TRUE(item(name)->isEnabled()) << name;

    w->setPlayState(PlayState::Playing);  // no event loop in between: the menus follow at once
    for (const char *name : offWhilePlaying) EXPECT_FALSE(item(name)->isEnabled()) << name;
    EXPECT_FALSE(item("editFindNext")->isEnabled());
    for (const char *name : {"fileClose", "winMinimize", "editPrefs", "fileAudacity", "mSize(2)", "FileQuit"})
        EXPECT_TRUE(item(name)->isEnabled()) << name;

    // The shortcuts of switched-off commands do nothing: no save dialog, no change of the score.
    QTest::keyClick(w->EditField1(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(dialogs->fileRequests.empty());

    w->setPlayState(PlayState::Idle);
    for (const char *name : offWhilePlaying) EXPECT_TRUE(item(name)->isEnabled()) << name;
}

TEST_F(Enabling, NewAndOpenOnlyWithoutUnsavedWork) {
    w->EditField1()->setText(QStringLiteral("C,D"));
    doc().setTextChanged(false);
    settle();
    EXPECT_TRUE(item("fileNew")->isEnabled());
    EXPECT_TRUE(item("fileOpen")->isEnabled());
    EXPECT_FALSE(item("filesave")->isEnabled());

    doc().setTextChanged(true);
    settle();
    EXPECT_FALSE(item("fileNew")->isEnabled());
    EXPECT_FALSE(item("fileOpen")->isEnabled());
    EXPECT_TRUE(item("filesave")->isEnabled());
    QTest::keyClick(w->EditField1(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(w->EditField1(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(w->EditField1()->text(), "C,D");
    EXPECT_TRUE(dialogs->fileRequests.empty());
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(Enabling, AnItemSwitchedOffSinceTheLastRedrawRunsNothing) {
    w->EditField1()->setText(QStringLiteral("C,D"));
    doc().setTextChanged(false);
    settle();
    ASSERT_TRUE(item("fileNew")->isEnabled());
    // The work becomes unsaved; the menus have not been redrawn yet when New is chosen.
    doc().setTextChanged(true);
    item("fileNew")->trigger();
    EXPECT_EQ(w->EditField1()->text(), "C,D");
    EXPECT_TRUE(doc().textChanged());
    EXPECT_FALSE(item("fileNew")->isEnabled());
}

TEST_F(Enabling, SelectAllFollowsTheFieldLastUsed) {
    w->setHeadersVis(true);
    ASSERT_TRUE(w->TitleFld()->visible());
    w->EditField1()->setText(QString());
    w->TitleFld()->setText(QStringLiteral("Tune"));
    w->EditField1()->setFocus();
    settle();
    EXPECT_FALSE(item("editSelect")->isEnabled());  // the score is empty
    EXPECT_FALSE(item("fileSaveAs")->isEnabled());
    EXPECT_FALSE(item("editFind")->isEnabled());
    w->TitleFld()->setFocus();
    w->TitleFld()->selectAll();
    settle();
    EXPECT_TRUE(item("editSelect")->isEnabled());

    // With the header controls hidden only the score counts.
    w->setHeadersVis(false);
    settle();
    EXPECT_FALSE(item("editSelect")->isEnabled());
}

// The header row shown while a song plays (OK in the Preferences window, which stays open) does
// not unlock the song's name: the window stays locked until the song ends.
TEST_F(Enabling, TheHeaderRowShownDuringPlayKeepsTheNameLocked) {
    tidbits::pHeader = true;
    w->EditField1()->setText(QStringLiteral("C,D"));
    w->setPlayState(PlayState::Playing);
    w->enableDisable(false);
    w->setHeadersVis(true);
    EXPECT_TRUE(w->TitleFld()->visible());
    EXPECT_FALSE(w->TitleFld()->isEnabled());
    w->setPlayState(PlayState::Idle);
    w->enableDisable(true);
    EXPECT_TRUE(w->TitleFld()->isEnabled());
    tidbits::pHeader = false;
}

TEST_F(Enabling, TheSizeItemCheckedIsTheSizeInUse) {
    w->sizeInUse = 16;
    item("mSize(0)")->trigger();  // any change of state brings the menus up to date
    settle();
    EXPECT_EQ(w->sizeInUse, 9);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(item(QStringLiteral("mSize(%1)").arg(i).toLatin1())->isChecked(), i == 0) << i;
}

}  // namespace
