// The tutorial window: its topics and headings, the examples it loads and plays, and the song the
// user was working on.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "editing/findwin.h"
#include "mainwindow/mainwin.h"
#include "mainwindow/playchain.h"
#include "platform/texts.h"
#include "shell/app.h"
#include "shell/opener.h"
#include "shell/tutorialwin.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"

using shell::tutorialWin;

namespace {

class TutorialTest : public ::testing::Test {
  protected:
    void SetUp() override {
        oldPlay = tidbits::pPlay;
        w = mainWin::instance();
        App::setUpNewWindow(*w);
        tidbits::pPlay = false;
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    void TearDown() override {
        if (w && w->playState() == PlayState::Stepping) w->playChain().stopDebugRun();
        if (tutorialWin *t = tutorialWin::existing()) t->close();
        QCoreApplication::processEvents();
        delete w.data();
        tidbits::pPlay = oldPlay;
    }
    SongDocument &doc() const { return *w->feature<SongDocument>(); }
    // Chooses Help > Tutorial > item.
    tutorialWin *choose(int item) {
        w->runMenuHandler(QStringLiteral("_tutor_Action"), item);
        QCoreApplication::processEvents();
        return tutorialWin::existing();
    }
    // A song of the user's with unsaved changes.
    void modifiedSong() {
        w->EditField1()->setText(QStringLiteral("C,D,E"));
        doc().setTextChanged(true);
    }

    sonaro::ScopedScriptedDialogs dialogs;
    QPointer<mainWin> w;
    bool oldPlay = false;
};

TEST_F(TutorialTest, TextOnlyOpensAtIntroductionWithEveryTopicUnderItsHeading) {
    tutorialWin *t = choose(11);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isVisible());
    EXPECT_EQ(t->PopupMenu1()->listIndex(), 0);
    const QStringList rows = {"  Introduction",
                              "  Debugger Mode",
                              "• Base-Note",
                              "• Inserting Bars",
                              "• Inserting Instruments etc.",
                              "  About Chords",
                              "• Full Chords",
                              "• Arpeggio Chords 1",
                              "• Arpeggio Chords 2",
                              "• Arpeggio Chords 3",
                              "  Portamento"};
    ASSERT_EQ(t->PopupMenu1()->listCount(), rows.size());
    for (int i = 0; i < rows.size(); ++i) EXPECT_EQ(t->PopupMenu1()->list(i), rows[i]) << i;

    const QString text = t->EditField1()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Introduction\r")));
    EXPECT_FALSE(text.endsWith(QChar(13)));
    const QStringList titles = tutorialWin::kTutTitles().split(QChar(13));
    ASSERT_EQ(titles.size(), 11);
    for (int i = 1; i < titles.size(); ++i) {
        // One empty line before each heading but the first; the heading red, bold and italic.
        const qsizetype at = text.indexOf(QStringLiteral("\r\r") + titles[i] + QChar(13));
        ASSERT_GE(at, 0) << titles[i].toStdString();
        EXPECT_NE(text[at - 1], QChar(13)) << titles[i].toStdString();
        QTextCursor c(t->EditField1()->document());
        c.setPosition(static_cast<int>(at + 3));
        EXPECT_EQ(c.charFormat().foreground().color(), QColor(0xFF, 0, 0)) << titles[i].toStdString();
        EXPECT_TRUE(c.charFormat().fontItalic());
        EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    }
}

TEST_F(TutorialTest, LiesOverTheUpperPartOfTheMainWindow) {
    w->move(40, 60);
    tutorialWin *t = choose(11);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->geometry().topLeft(), w->geometry().topLeft() + QPoint(0, 14));
    EXPECT_EQ(t->contentSize(), QSize(702, 185));
}

TEST_F(TutorialTest, DebuggerModeFindsItsHeadingWhateverTheCase) {
    tutorialWin *t = choose(11);
    ASSERT_NE(t, nullptr);
    t->PopupMenu1()->setListIndex(1);
    const qsizetype heading = t->EditField1()->text().indexOf(QStringLiteral("Debugger mode\r"));
    ASSERT_GT(heading, 0);
    EXPECT_EQ(t->EditField1()->selStart(), heading);
}

TEST_F(TutorialTest, BaseNoteLoadsItsRingToneExampleAndStepsThroughIt) {
    w->popup("BasePop")->setListIndex(1);
    tutorialWin *t = choose(2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->PopupMenu1()->listIndex(), 2);
    EXPECT_EQ(w->TitleFld()->text(), QStringLiteral("Tutor1"));
    EXPECT_TRUE(w->targetBtn(1)->value());  // "cell_" names a ring tone
    EXPECT_TRUE(w->EditField1()->text().startsWith(QStringLiteral("C4,8D4,8E4")));
    EXPECT_EQ(w->popup("BasePop")->listIndex(), 0);
    EXPECT_TRUE(w->debugBox()->value());
    EXPECT_TRUE(w->DebugMenu()->isEnabled());
    EXPECT_EQ(w->playState(), PlayState::Stepping);
    EXPECT_FALSE(doc().textChanged());
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(TutorialTest, InsertingBarsLoadsItsExampleUnderTheItemsName) {
    choose(3);
    EXPECT_EQ(w->TitleFld()->text(), QStringLiteral("Tutor2"));
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("Inserting Bars")));
    EXPECT_EQ(w->playState(), PlayState::Stepping);
}

// An example replaces the song: unsaved work goes only when the user says so.
TEST_F(TutorialTest, AnExampleAsksFirstWhenTheSongIsModified) {
    tutorialWin *t = choose(11);
    ASSERT_NE(t, nullptr);
    modifiedSong();
    dialogs->answers = {sonaro::Answer::Cancel};
    t->PopupMenu1()->setListIndex(3);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].message, mainWin::kSaveFirst());
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("C,D,E"));
    EXPECT_TRUE(doc().textChanged());
    EXPECT_EQ(w->playState(), PlayState::Idle);

    dialogs->answers = {sonaro::Answer::Action};
    t->PopupMenu1()->setListIndex(4);
    EXPECT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(w->TitleFld()->text(), QStringLiteral("Tutor3"));
    EXPECT_FALSE(doc().textChanged());
}

TEST_F(TutorialTest, ATopicWithoutAnExampleLeavesTheSongAndItsMarkAlone) {
    tutorialWin *t = choose(11);
    ASSERT_NE(t, nullptr);
    modifiedSong();
    for (int row : {5, 1, 10}) {
        t->PopupMenu1()->setListIndex(row);
        EXPECT_TRUE(doc().textChanged()) << row;
        EXPECT_EQ(w->EditField1()->text(), QStringLiteral("C,D,E")) << row;
    }
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(TutorialTest, TheMenuAsksBeforeItEmptiesAModifiedSong) {
    modifiedSong();
    dialogs->answers = {sonaro::Answer::Cancel};
    EXPECT_EQ(choose(11), nullptr);
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("C,D,E"));
    ASSERT_EQ(dialogs->messages.size(), 1u);
}

TEST_F(TutorialTest, AnExampleIsNotSavedOverTheFileShownBefore) {
    doc().document = QStringLiteral("/somewhere/my song.qo4c");
    choose(6);
    EXPECT_TRUE(doc().document.isEmpty());
}

TEST_F(TutorialTest, ClosingLeavesDebuggerMode) {
    tutorialWin *t = choose(2);
    ASSERT_NE(t, nullptr);
    w->playChain().stopDebugRun();
    ASSERT_TRUE(w->debugBox()->value());
    t->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w->debugBox()->value());
    EXPECT_FALSE(w->DebugMenu()->isDown());
    EXPECT_EQ(tutorialWin::existing(), nullptr);
}

// A song that replaces the one in the window (opened or new) closes the tutorial, whose examples
// it replaces; the window itself stays.
TEST_F(TutorialTest, ASongThatReplacesTheWindowsSongClosesTheTutorial) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Song.qo4c"));
    ASSERT_TRUE(sonaro::writeFile(path, "Song:d=4,o=5,b=120:c,d,e"));
    const struct {
        const char *what;
        std::function<void()> replace;
    } cases[] = {
        {"open", [&] { EXPECT_TRUE(doc().openFile(path)); }},
        {"new", [&] { doc().openNew(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<tutorialWin> t = choose(11);
        ASSERT_TRUE(t);
        ASSERT_TRUE(t->isVisible());
        c.replace();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!t || !t->isVisible());
        EXPECT_EQ(tutorialWin::existing(), nullptr);
        EXPECT_TRUE(w->isVisible());
    }
}

// The main window's close request closes the tutorial and really closes the Find window, which a
// close of its own only hides.
TEST_F(TutorialTest, TheMainWindowsCloseRequestClosesTheTutorialAndTheFindWindow) {
    QPointer<tutorialWin> t = choose(11);
    ASSERT_TRUE(t);
    FindWin *find = FindWin::instance(*w);
    find->showFind();
    ASSERT_FALSE(find->closer);
    ASSERT_FALSE(w->feature<Opener>()->Event_CancelClose());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!t || !t->isVisible());
    EXPECT_TRUE(find->closer);
    EXPECT_FALSE(find->isVisible());
}

// ---- from the keyboard ----

// Esc closes the window wherever its focus is; in the open topic list it closes the list alone.
TEST_F(TutorialTest, EscClosesTheTutorial) {
    for (const char *where : {"PopupMenu1", "EditField1"}) {
        SCOPED_TRACE(where);
        QPointer<tutorialWin> t = choose(11);
        ASSERT_TRUE(t);
        ASSERT_TRUE(QTest::qWaitForWindowActive(t));
        QWidget *field = QByteArray(where) == "EditField1" ? static_cast<QWidget *>(t->EditField1())
                                                           : static_cast<QWidget *>(t->PopupMenu1());
        field->setFocus();
        if (field == t->PopupMenu1()) {
            QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
            ASSERT_TRUE(QTest::qWaitFor([&] { return t->PopupMenu1()->view()->isVisible(); }));
            QTest::keyClick(t->PopupMenu1()->view(), Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !t->PopupMenu1()->view()->isVisible(); }));
            EXPECT_TRUE(t->isVisible()) << "Esc in the open list closes the list only";
        }
        QTest::keyClick(field, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!t || !t->isVisible());
        EXPECT_EQ(tutorialWin::existing(), nullptr);
    }
}

// The tutorial opens with the focus on its topics; an example chosen there with the arrow keys
// plays in the main window while the focus stays on the topics, so the next key goes on.
TEST_F(TutorialTest, TopicsChosenWithTheArrowKeysKeepTheFocusOnTheTopics) {
    QList<QWindow *> focusWindows;
    const QObject listening;  // the record is kept for this test only
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &listening,
                     [&](QWindow *now) { focusWindows << now; });
    tutorialWin *t = choose(11);
    ASSERT_NE(t, nullptr);
    const auto focusOnTopics = [&] {
        return QApplication::activeWindow() == t && QApplication::focusWidget() == t->PopupMenu1();
    };
    EXPECT_TRUE(QTest::qWaitFor(focusOnTopics)) << "the tutorial did not take the focus";

    focusWindows.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(t->PopupMenu1()->listIndex(), 2);
    EXPECT_EQ(w->TitleFld()->text(), QStringLiteral("Tutor1"));
    EXPECT_EQ(w->playState(), PlayState::Stepping);
    // The main window takes the activation to play; then the focus is back on the topics.
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusWindows.contains(w->windowHandle()); }));
    EXPECT_TRUE(QTest::qWaitFor(focusOnTopics));

    // The next topic while the example plays: the new example follows, the focus stays.
    focusWindows.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(t->PopupMenu1()->listIndex(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->TitleFld()->text() == QStringLiteral("Tutor2"); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusWindows.contains(w->windowHandle()); }));
    EXPECT_TRUE(QTest::qWaitFor(focusOnTopics));
}

// Going to the main window while the example plays, with a click or with the desktop's window
// switching, is the user's move: the activation stays where the user put it. The second time the
// Help menu chooses the topic with the main window in front and the tutorial open behind it.
TEST_F(TutorialTest, GoingToTheMainWindowDuringAnExampleKeepsItActive) {
    QList<QWindow *> focusWindows;
    const QObject listening;  // the record is kept for this test only
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &listening,
                     [&](QWindow *now) { focusWindows << now; });
    for (const bool click : {true, false}) {
        SCOPED_TRACE(click ? "a click" : "the desktop's window switching");
        focusWindows.clear();
        tutorialWin *t = choose(2);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(w->playState(), PlayState::Stepping);
        // The example takes the main window to the front, and gives the focus back.
        ASSERT_TRUE(QTest::qWaitFor([&] { return focusWindows.contains(w->windowHandle()); }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == t->PopupMenu1(); }));
        if (click) QTest::mouseClick(w->centralWidget(), Qt::LeftButton, {}, QPoint(5, 5));
        w->activateWindow();  // what the desktop does on the click, or on its switching keys
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), w);
        EXPECT_EQ(w->playState(), PlayState::Stepping);
        w->playChain().stopDebugRun();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->playState() == PlayState::Idle; }));
    }
}

// A translation with fewer titles than topics shows the topics that have a title.
TEST_F(TutorialTest, FewerTitlesThanTopicsShowsThoseWithBoth) {
    QTemporaryDir tables;
    ASSERT_TRUE(sonaro::writeFile(tables.path() + QStringLiteral("/xx.tsv"),
                                  "tutorialWin.kTutTitles\tIntroduction\\rDebugger mode\\rBase-Note\n"));
    sonaro::texts::setTableFolder(tables.path());
    sonaro::texts::setLanguage(QStringLiteral("xx"));
    tutorialWin *t = choose(11);
    sonaro::texts::setLanguage(QString());
    sonaro::texts::setTableFolder(QStringLiteral(":/texts"));
    ASSERT_NE(t, nullptr);
    const QString text = t->EditField1()->text();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\rBase-Note\r")));
    EXPECT_FALSE(text.contains(QStringLiteral("Bars (•)")));  // the fourth topic
}

// Another example chosen while a step of the first one sounds: the first run ends and the new
// example is stepped through, not the old one's notes over the new text.
TEST_F(TutorialTest, AnotherExampleChosenDuringAStepIsPlayedInItsTurn) {
    tutorialWin *t = choose(2);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(w->playState(), PlayState::Stepping);
    QList<PlayState> after;
    bool changed = false;
    // A step plays with the event loop running: the change is made from within it, as a click is.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (changed || !w->playChain().busy()) return;
        changed = true;
        QObject::connect(w, &mainWin::playStateChanged, [&](PlayState s) { after << s; });
        t->PopupMenu1()->setListIndex(6);  // Full Chords, while the step's note sounds
    });
    poll.start(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed; }, 3000)) << "no step sounded";
    // The old run ends, then a new one starts.
    const auto restarted = [&] {
        const qsizetype ended = after.indexOf(PlayState::Idle);
        return ended >= 0 && after.indexOf(PlayState::Stepping, ended) > ended;
    };
    EXPECT_TRUE(QTest::qWaitFor(restarted, 4000));
    EXPECT_EQ(w->TitleFld()->text(), QStringLiteral("Tutor4"));
}

// Each row of the topic pop-up finds its own heading, in every language the program ships: the
// row's menu text and the heading differ at most in case.
class TutorialInLanguage : public TutorialTest, public ::testing::WithParamInterface<const char *> {
  protected:
    void TearDown() override {
        TutorialTest::TearDown();
        sonaro::texts::setLanguage(QString());
    }
};

TEST_P(TutorialInLanguage, EveryRowScrollsToItsOwnHeading) {
    sonaro::texts::setLanguage(QString::fromLatin1(GetParam()));
    tutorialWin *t = choose(11);
    ASSERT_NE(t, nullptr);
    const QString text = t->EditField1()->text();
    const QStringList titles = tutorialWin::kTutTitles().split(QChar(13));
    ASSERT_EQ(t->PopupMenu1()->listCount(), titles.size());
    // From the last row up, so that every row is a change from the one before.
    for (int row = int(titles.size()) - 1; row >= 0; --row) {
        t->PopupMenu1()->setListIndex(row);
        const QString rowText = t->PopupMenu1()->list(row).mid(2);
        const int at = t->EditField1()->selStart();
        const QString line = text.mid(at, text.indexOf(QChar(13), at) - at);
        EXPECT_EQ(line, titles[row]) << GetParam() << " row " << row << ": " << rowText.toStdString();
        EXPECT_EQ(line.compare(rowText, Qt::CaseInsensitive), 0) << GetParam() << " row " << row;
        QTextCursor c(t->EditField1()->document());
        c.setPosition(at + 1);
        EXPECT_EQ(c.charFormat().foreground().color(), QColor(0xFF, 0, 0)) << GetParam() << " row " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TutorialInLanguage, ::testing::Values("en", "it"));

}  // namespace
