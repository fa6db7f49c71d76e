// Typing into the score: which characters are written, rewritten or refused in each mode, the keys
// that act instead of writing (Space, X, Z), and the window's own keys when no field has the focus.
// Keys go through the real score field as the keyboard sends them.
#include "editing/keyfilter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "app/menubar1.h"
#include "app/pictures.h"
#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "editing/scorefield.h"
#include "editing/toolbuttons.h"
#include "mainwindow/mainwin.h"
#include "mainwindow/playchain.h"
#include "shell/app.h"
#include "support/fakekeyboard.h"
#include "support/scripteddialogs.h"
#include "support/silentdevice.h"

namespace {

// The message that ring-tone mode shows when it refuses a key. It is compared as a whole text.
const QString kInCell = QStringLiteral(
    "In 'Cellphone-Rings' mode chords, volume-changings, Tempo-variations and/or bars are not allowed.");

using Silence = SilentDevice;

class Typing : public ::testing::Test {
  protected:
    // The play button's icons are set before the window is made, so that its icon can later be
    // compared with them.
    void SetUp() override {
        tidbits::btnStart = theStartBtn();
        tidbits::btnStop = theStop();
        w = mainWin::instance();
        App::setUpNewWindow(*w);
        // A silent device takes the place of real output, so playing makes no sound. The window is
        // shown and exposed so that focus and key events reach the real widgets.
        w->playChain().setDevice(&device);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        field()->setFocus();
    }
    void TearDown() override {
        w->playChain().setDevice(nullptr);
        delete w;
    }
    sonaro::EditField *field() const { return w->EditField1(); }
    SongDocument &doc() const { return *w->feature<SongDocument>(); }
    void mode(bool ringTone) { w->targetBtn(ringTone ? 1 : 0)->setValue(true); }
    // A score put there by the program, unchanged as far as the document knows.
    void score(const QString &text, int caret, int selLength = 0) {
        field()->setText(text);
        field()->setSelStart(caret);
        field()->setSelLength(selLength);
        // The document's changed flag and the message list are both cleared. Each check then sees
        // only what the key being tested did.
        doc().setTextChanged(false);
        dialogs->messages.clear();
    }
    // One key as the keyboard sends it: its key code, and the text it types.
    // True when a handler took the key.
    static bool press(QWidget *target, const QString &text) {
        // Control characters stand for keys. 8 is Backspace, 127 Delete, 28 and 29 the left and
        // right arrows, 13 Return and 9 Tab. ASCII letters map to Key_A up to Key_Z through their
        // upper case, and anything else goes out as Key_unknown carrying only its text.
        const QChar c = text.isEmpty() ? QChar() : text.front();
        int key = Qt::Key_unknown;
        switch (c.unicode()) {
            case 8:
                key = Qt::Key_Backspace;
                break;
            case 127:
                key = Qt::Key_Delete;
                break;
            case 28:
                key = Qt::Key_Left;
                break;
            case 29:
                key = Qt::Key_Right;
                break;
            case 13:
                key = Qt::Key_Return;
                break;
            case 9:
                key = Qt::Key_Tab;
                break;
            case ' ':
                key = Qt::Key_Space;
                break;
            default:
                if (c.isLetter() && c.unicode() < 128) key = Qt::Key_A + (c.toUpper().unicode() - 'A');
                break;
        }
        // Backspace, Delete and the arrows are sent with no text, as a keyboard sends them. Every
        // other key carries its character.
        const QString typed =
            key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Left || key == Qt::Key_Right
                ? QString()
                : text;
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, typed);
        QApplication::sendEvent(target, &up);
        // Only the press counts: the result is whether some handler accepted the press event.
        return down.isAccepted();
    }
    // A tool button's face, as the pixel at (8, 8) shows it.
    QRgb face(const char *name) const { return w->canvas(name)->grab().toImage().pixel(8, 8) & 0xFFFFFF; }
    void normalFaces() {
        auto *tools = w->feature<ToolButtons>();
        // Both buttons are put back to their normal faces. An "on" face left by one case would
        // otherwise carry into the next.
        tools->toggleClr(w->canvas("testBtn"), ToolButtons::kNormalFace, QStringLiteral("Test (X)"));
        tools->toggleClr(w->canvas("ChordBtn"), ToolButtons::kNormalFace, mainWin::kChordZ());
    }
    // The faces that the Test and Chord buttons show while their modes are on.
    static constexpr QRgb kTestOn = 0x8EAADA, kChordsOn = 0xE1FFCC;
    bool ringMessageShown() {
        for (const auto &m : dialogs->messages)
            if (m.message == kInCell) return true;
        return false;
    }

    sonaro::ScopedScriptedDialogs dialogs;
    sonaro::ScopedFakeKeyboard keys;
    Silence device;
    mainWin *w = nullptr;
};

TEST_F(Typing, EachCharacterIsWrittenRewrittenOrRefusedByMode) {
    const QString bar = QStringLiteral("\u2022");
    struct Case {
        bool ringTone;
        QString before;  // "|" is the caret, "[...]" a selection
        QString key;
        QString after;
        bool marked;
        bool ringMessage;
    };
    const Case cases[] = {
        {false, "|", "c", "C", true, false},
        {false, "|", "C", "C", true, false},
        {false, "A,|", "h", "A,H", true, false},
        {false, "|", "I", "i", true, false},
        {false, "|", "P", "p", true, false},
        {false, "|", "T", "t", true, false},
        {false, "|", "V", "v", true, false},
        {false, "4C|", "/", "4C" + bar, true, false},
        {false, "A|", "*", "A*", true, false},
        {false, "A|", "+", "A+", true, false},
        {false, "[A],B", "e", "E,B", true, false},  // a letter replaces the selection
        {false, "A|", "\r", "A", false, false},     // Return is never written
        {false, "A|", "\t", "A", false, false},     // nor Tab
        {false, "A|", "k", "A", false, false},      // letters other than the accepted ones
        {false, "A|", ":", "A", false, false},
        {false, "A|", "x", "A", false, false},                // Test mode, not text
        {false, "A|", "z", "A", false, false},                // chord mode, not text
        {false, "A|,B", bar, "A" + bar + ",B", true, false},  // the bar mark typed as it is
        {false, "|A", QString(QChar(8)), "A", true, false},   // backspace at the start still marks
        {false, "A|,B", QString(QChar(8)), ",B", true, false},
        {false, "A|,B", QString(QChar(127)), "AB", true, false},
        {false, "A|,B", QString(QChar(29)), "A,B", false, false},  // arrows move, nothing more
        {true, "|", "c", "C", true, false},
        {true, "C|", "#", "C#", true, false},
        {true, "C|", ".", "C.", true, false},
        {true, "C|", ",", "C,", true, false},
        {true, "C|", "p", "Cp", true, false},
        {true, "C|", "/", "C", false, true},
        {true, "C|", "5", "C", false, true},
        {true, "C|", "+", "C", false, true},
        {true, "C|", "*", "C", false, true},
        {true, "C|", "I", "C", false, true},
        {true, "C|", "z", "C", false, true},
        {true, "C|", bar, "C", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1 mode, \"%2\" + key \"%3\"")
                         .arg(c.ringTone ? "ring-tone" : "Music", c.before, c.key)
                         .toStdString());
        mode(c.ringTone);
        QString text = c.before;
        // In "[A],B" the "[" is at 0 and the "]" at 2, so the length is 2 - 0 - 1 = 1 and the text
        // becomes "A,B" with the "A" selected.
        int start = static_cast<int>(text.indexOf('|')), length = 0;
        if (start >= 0) {
            text.remove(start, 1);
        } else {
            start = static_cast<int>(text.indexOf('['));
            length = static_cast<int>(text.indexOf(']')) - start - 1;
            text.remove(']').remove('[');
        }
        score(text, start, length);
        press(field(), c.key);
        EXPECT_EQ(field()->text(), c.after);
        // Being marked does not depend on the text changing: a backspace at the start leaves "A"
        // as it was but still marks the document.
        EXPECT_EQ(doc().textChanged(), c.marked);
        EXPECT_EQ(ringMessageShown(), c.ringMessage);
    }
}

TEST_F(Typing, XStartsTestModeAndZChordModeEvenOnAnEmptyScore) {
    score("", 0);
    // Held, as when typed: a tick of the hold timers would end the modes otherwise.
    keys->press(sonaro::TrackedKey::X);
    keys->press(sonaro::TrackedKey::Z);
    // The lower-case x switches Test mode on and the upper-case Z switches chord mode on. Neither
    // of them writes anything into the empty score.
    press(field(), "x");
    EXPECT_EQ(face("testBtn"), kTestOn);
    EXPECT_EQ(w->timer("TimerTest")->mode(), 2);
    press(field(), "Z");
    EXPECT_EQ(face("ChordBtn"), kChordsOn);
    EXPECT_EQ(w->timer("TimerChord")->mode(), 2);
    EXPECT_EQ(field()->text(), "");
}

TEST_F(Typing, TabKeysLeaveTheScoreForItsNeighboursInTheTabOrderAndWriteNothing) {
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    const struct {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *reached;
    } cases[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier, "volPop"},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "debugBox"},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, "volPop"},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "debugBox"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The caret sits inside "4C,4D". Tab must move the focus away without writing anything or
        // marking the document, whichever modifiers come with it.
        score("4C,4D", 3);
        field()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return field()->hasFocus(); }));
        // The fake keyboard holds the same modifiers as the event. Code that reads the keyboard's
        // state, and code that reads the event, then agree.
        keys->hold(c.modifiers);
        // Through the window, as the keyboard sends it.
        QTest::keyClick(w->windowHandle(), c.key, c.modifiers);
        keys->hold(Qt::NoModifier);
        const QWidget *now = QApplication::focusWidget();
        EXPECT_EQ(now ? now->objectName() : QString(), QLatin1String(c.reached));
        EXPECT_EQ(field()->text(), "4C,4D");
        EXPECT_FALSE(doc().textChanged());
    }
}

TEST_F(Typing, CommandKeysAreNotWrittenButCommandSpacePlays) {
    score("4C,4D", 5);
    keys->hold(Qt::ControlModifier);  // Command
    press(field(), "c");
    press(field(), "x");
    EXPECT_EQ(field()->text(), "4C,4D");
    EXPECT_EQ(w->timer("TimerTest")->mode(), 0) << "Command+X is no Test mode";
    // Command is still held here, which shows that the space bar plays even with a modifier down.
    press(field(), " ");
    EXPECT_TRUE(w->playing()) << "the space bar plays whatever modifier is held";
}

TEST_F(Typing, SpacePlaysFromTheCaretButNotWithASelectionNorOnAnEmptyScore) {
    score("", 0);
    press(field(), " ");
    EXPECT_FALSE(w->playing());
    EXPECT_EQ(field()->text(), "");

    // Two characters are selected from 0, so the song does not start and the score stays as it
    // was.
    score("4C,4D", 0, 2);
    press(field(), " ");
    EXPECT_FALSE(w->playing()) << "a selection keeps the song from starting";
    EXPECT_EQ(field()->text(), "4C,4D");

    score("4C,4D", 5);
    press(field(), " ");
    EXPECT_TRUE(w->playing());
    EXPECT_EQ(w->timer("Timer4")->mode(), 1) << "the song starts on the next tick";
    // During the song every key is swallowed, the space bar too.
    press(field(), "c");
    press(field(), " ");
    EXPECT_TRUE(w->playing());
    EXPECT_EQ(field()->text(), "4C,4D");
}

TEST_F(Typing, SpaceStopsADebuggerRun) {
    // The debugger box is on. Timer4 is then stopped and its Action is raised by hand, which runs
    // the first tick and brings the window into Stepping.
    w->debugBox()->setValue(true);
    score("4C,4D,4E", 0);
    press(field(), " ");
    ASSERT_EQ(w->timer("Timer4")->mode(), 1);
    w->timer("Timer4")->setMode(0);
    w->timer("Timer4")->raise(QStringLiteral("Action"));
    ASSERT_EQ(w->playState(), PlayState::Stepping);
    ASSERT_EQ(w->PlayBtn()->icon(), tidbits::btnStop);
    // Whether the field or the window has the key.
    QWidget *target = field()->isEnabled() ? static_cast<QWidget *>(field()) : w;
    press(target, " ");
    EXPECT_EQ(w->playState(), PlayState::Idle);
    EXPECT_EQ(w->PlayBtn()->icon(), tidbits::btnStart);
    EXPECT_TRUE(w->VolSlider()->isEnabled()) << "the window's controls are back";
}

TEST_F(Typing, TheWindowTakesFewerKeysWhenNoFieldHasTheFocus) {
    // The window itself has the focus, so the keys go to the window's own handler and not to the
    // score field.
    w->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), w);
    struct Case {
        bool ringTone;
        QString score, key;
        bool handled;
        bool testOn, chordsOn, ringMessage;
    };
    // On an empty score every key is swallowed, but X still starts Test mode. In ring-tone mode, Z
    // is refused with the message. A plain letter is left to other handlers and writes nothing.
    const Case cases[] = {
        {false, "", "z", true, false, false, false},  // an empty score: every key swallowed...
        {false, "", "x", true, true, false, false},   // ...but X still starts Test mode
        {false, "4C", "z", true, false, true, false},   {true, "C", "z", true, false, false, true},
        {false, "4C", "c", false, false, false, false},  // left to others, nothing written
    };
    // X and Z stay held through every case, so the hold timers cannot end the modes partway
    // through.
    keys->press(sonaro::TrackedKey::X);
    keys->press(sonaro::TrackedKey::Z);
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("\"%1\" + key \"%2\"").arg(c.score, c.key).toStdString());
        mode(c.ringTone);
        // The caret is placed at the end of each case's score.
        score(c.score, static_cast<int>(c.score.size()));
        normalFaces();
        w->setFocus();
        EXPECT_EQ(press(w, c.key), c.handled);
        EXPECT_EQ(face("testBtn") == kTestOn, c.testOn);
        EXPECT_EQ(face("ChordBtn") == kChordsOn, c.chordsOn);
        EXPECT_EQ(ringMessageShown(), c.ringMessage);
        EXPECT_EQ(field()->text(), c.score);
    }
}

// The help page is the application's, whatever window is in front: the window passes the Help key
// and Command-"/" on to the application's commands and writes nothing.
TEST_F(Typing, TheHelpKeyAndCommandSlashAskTheApplicationForHelp) {
    // This menu target records each handler name it is asked to run and reports every one of them
    // as handled.
    struct App : MenuTarget {
        QStringList run;
        bool runMenuHandler(const QString &name, int) override {
            run << name;
            return true;
        }
    } app;
    // The application's target is saved here and put back at the end of the test.
    MenuTarget *previous = applicationMenuTarget();
    setApplicationMenuTarget(&app);
    score("4C", 2);
    w->setFocus();
    press(w, "/");
    EXPECT_TRUE(app.run.isEmpty()) << "a plain / is no help key";
    keys->press(sonaro::TrackedKey::Help);
    // While the Help key is held, even a plain "a" asks for help and is taken by the window.
    EXPECT_TRUE(press(w, "a"));
    keys->release(sonaro::TrackedKey::Help);
    keys->hold(Qt::ControlModifier);
    EXPECT_TRUE(press(w, "/"));
    keys->hold(Qt::NoModifier);
    EXPECT_EQ(app.run, QStringList({"_helpHelp_Action", "_helpHelp_Action"}));
    EXPECT_EQ(field()->text(), "4C");
    setApplicationMenuTarget(previous);
}

TEST_F(Typing, TheWindowsSpaceBarPlaysFromTheScoresCaret) {
    score("4C,4D", 0);
    w->setFocus();
    press(w, " ");
    EXPECT_TRUE(w->playing());
}

TEST(KeyRules, PastedTextKeepsToTheTypingRules) {
    const QString bar = QStringLiteral("\u2022");
    struct Case {
        bool ringTone;
        QString in, out;
        bool ringRefused;
    };
    // ":" and "=" are dropped, and so are spaces and line breaks. X and Z are removed. In
    // ring-tone mode a paste holding a duration or a bar mark is refused as a whole rather than
    // cut down.
    const Case cases[] = {
        {false, "c,d/e", "C,D" + bar + "E", false},
        {false, "4c*4e*4g,V+10vA,I41iB", "4C*4E*4G,v+10vA,i41iB", false},
        {false, "c:d=4", "CD4", false},
        {false, "c d\ne\r\n", "CDE", false},
        {false, "xz", "", false},
        {true, "c,d#,e.", "C,D#,E.", false},
        {true, "4c,d", "", true},  // refused whole: the durations would be lost
        {true, "c" + bar + "d", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        // The paste rules are checked on their own, through the filter and without any window.
        const scorekeys::Inserted r = scorekeys::filterInserted(c.in, c.ringTone);
        EXPECT_EQ(r.text, c.out);
        EXPECT_EQ(r.ringRefused, c.ringRefused);
    }
}

}  // namespace
