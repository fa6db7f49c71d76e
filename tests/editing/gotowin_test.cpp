// The go-to window, opened by Edit > Go to Note/Bar on the real main window: its title, its totals
// line and prompt, the jump's selection, and the numbers it refuses.
#include "editing/gotowin.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "mainwindow/mainwin.h"
#include "platform/texts.h"

namespace {

const QString kBar = QString(QChar(0x2022));

class GoToWindow : public ::testing::Test {
  protected:
    void TearDown() override { delete w; }

    // The score in the chosen mode, and the window opened over it as the menu opens it.
    gotoWin *openOn(const QString &score, bool music) {
        w->EditField1()->setText(QString());  // a mode change over notes would ask first
        w->targetBtn(music ? 0 : 1)->setValue(true);
        w->EditField1()->setText(score);
        EXPECT_TRUE(w->runMenuHandler(QStringLiteral("_editGoTo_Action"), -1));
        return gotoWin::current();
    }
    // Types the number and presses OK as a user does; false when the window stayed open.
    bool go(const QString &number) {
        gotoWin *g = gotoWin::current();
        g->EditField1()->clear();
        QTest::keyClicks(g->EditField1(), number);
        g->PushButton1()->click();
        QCoreApplication::processEvents();
        return gotoWin::current() == nullptr;
    }
    QString selection() const { return w->EditField1()->selText(); }

    mainWin *w = mainWin::instance();
};

TEST_F(GoToWindow, BarsOfAMusicScoreAreSelectedWithTheCommaThatClosesThem) {
    const QString score = "C,D," + kBar + "E,F," + kBar + "G";
    gotoWin *g = openOn(score, true);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->StaticText3()->text(), "Tot Bars: 3");
    EXPECT_EQ(g->StaticText1()->text(), "Go to bar #");
    EXPECT_FALSE(g->StaticText4()->isVisibleTo(g));
    EXPECT_FALSE(g->PushButton1()->isEnabled()) << "an empty number cannot be confirmed";

    struct Case {
        const char *number;
        QString selected;
        int start;
    };
    for (const Case &c :
         {Case{"1", "C,D,", 0}, Case{"2", "E,F,", 5}, Case{"3", "G", 10}, Case{"002", "E,F,", 5}}) {
        openOn(score, true);
        EXPECT_TRUE(go(c.number)) << c.number;
        EXPECT_EQ(selection(), c.selected) << c.number;
        EXPECT_EQ(w->EditField1()->selStart(), c.start) << c.number;
    }

    // The status line follows the jump a moment later.
    openOn(score, true);
    w->ResultFld()->setText(QString());
    EXPECT_TRUE(go("2"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->ResultFld()->text().isEmpty(); }, 1000));
    EXPECT_EQ(w->ResultFld()->text(), "Bar: 2   Note: 1");

    g = openOn(score, true);
    w->EditField1()->setSelStart(1);
    EXPECT_FALSE(go("4"));
    EXPECT_EQ(g->StaticText2()->text(), "Error: total bars being only 3 !");
    EXPECT_EQ(g->EditField1()->selectedText(), "4") << "the number is selected to be typed over";
    EXPECT_EQ(w->EditField1()->selStart(), 1) << "a refused number leaves the score's caret";
    EXPECT_EQ(w->EditField1()->selLength(), 0);
}

TEST_F(GoToWindow, TotalsLineByModeAndScore) {
    struct Case {
        QString score;
        bool music;
        QString totals, prompt;
        bool chordRemark;
    };
    const Case cases[] = {
        {"C,D,E", true, "Tot Bars: 1     Tot notes: 3", "Go to Note #", false},
        {"C*E,G", true, "Tot Bars: 1     Tot notes: 2", "Go to Note #", true},
        {"C,D,E", false, "Tot notes: 3", "Go to Note #", false},
        {"C*E,G", false, "Tot notes: 2", "Go to Note #", true},
        {"C,D,", false, "Tot notes: 3", "Go to Note #", false},
    };
    for (const Case &c : cases) {
        gotoWin *g = openOn(c.score, c.music);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->StaticText3()->text(), c.totals) << c.score.toStdString();
        EXPECT_EQ(g->StaticText1()->text(), c.prompt) << c.score.toStdString();
        EXPECT_EQ(g->StaticText4()->isVisibleTo(g), c.chordRemark) << c.score.toStdString();
        g->PushButton2()->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(gotoWin::current(), nullptr) << "Cancel closes";
    }
}

TEST_F(GoToWindow, NotesOfARingToneAreSelectedAlone) {
    openOn("C,D*F,E", false);
    EXPECT_TRUE(go("2"));
    EXPECT_EQ(selection(), "D*F");
    openOn("C,D,", false);
    EXPECT_TRUE(go("3"));
    EXPECT_EQ(w->EditField1()->selStart(), 4) << "a last empty note is the end of the score";
    EXPECT_EQ(w->EditField1()->selLength(), 0);
}

// 0 passes the field and eleven digits overflow a 32-bit number: both are refused with the
// window's message, the window stays open, the score stays untouched.
TEST_F(GoToWindow, NumbersBeyondTheNotesOrZeroAreRefused) {
    for (const char *number : {"4", "0", "00000000000", "99999999999", "4294967297", "2147483648"}) {
        gotoWin *g = openOn("C,D,E", false);
        w->EditField1()->setSelStart(2);
        EXPECT_FALSE(go(number)) << number;
        EXPECT_EQ(g->StaticText2()->text(), "Error: total totes being only 3 !") << number;
        EXPECT_EQ(w->EditField1()->selStart(), 2) << number;
        EXPECT_EQ(w->EditField1()->selLength(), 0) << number;
    }
}

// A score that opens with a bar mark: the jump splits at ",•", so the bars counted are the bars
// that can be reached, and the highest of them is.
TEST_F(GoToWindow, ALeadingBarMarkIsNoBarOfItsOwn) {
    const QString score = kBar + "C,D," + kBar + "E";
    gotoWin *g = openOn(score, true);
    EXPECT_EQ(g->StaticText3()->text(), "Tot Bars: 2");
    EXPECT_TRUE(go("2"));
    EXPECT_EQ(selection(), "E");
    g = openOn(score, true);
    EXPECT_FALSE(go("3"));
    EXPECT_EQ(g->StaticText2()->text(), "Error: total bars being only 2 !");
}

// The window is named as the menu item that opens it, in the language in use.
TEST_F(GoToWindow, TitledAsItsMenuItemInTheLanguageInUse) {
    const struct {
        const char *language;
        QString title, prompt;
    } cases[] = {
        {"en", "Go to Note/Bar", "Go to Note #"},
        {"it", "Vai a nota/battuta", "Vai alla nota n. "},
    };
    for (const auto &c : cases) {
        sonaro::texts::setLanguage(QString::fromLatin1(c.language));
        gotoWin *g = openOn("C,D,E", false);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->windowTitle(), c.title) << c.language;
        EXPECT_EQ(g->StaticText1()->text(), c.prompt) << c.language;
        g->PushButton2()->click();
        QCoreApplication::processEvents();
    }
    sonaro::texts::setLanguage(QString());
}

}  // namespace
