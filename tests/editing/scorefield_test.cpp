// The score field's and the song-name field's events: what the score's content enables, the
// modified mark for every way the user changes the score, the song name's rules, the refresh
// timers and the ring-tone range strip.
#include "editing/scorefield.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>

#include "app/pictures.h"
#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "mainwindow/mainwin.h"
#include "mainwindow/playchain.h"
#include "shell/app.h"
#include "support/fakekeyboard.h"
#include "support/scripteddialogs.h"

namespace {

// The bar mark the score keeps between bars; the typing rules turn a typed slash into it, as the
// paste test expects.
const QString kBar = QStringLiteral("\u2022");

// Each test gets a new main window set up as a new one. Dialogs are scripted, so message boxes are
// recorded and not shown, and held modifiers come from the fake keyboard.
class ScoreField : public ::testing::Test {
  protected:
    void SetUp() override {
        tidbits::btnStart = theStartBtn();
        tidbits::btnStop = theStop();
        w = mainWin::instance();
        App::setUpNewWindow(*w);
        w->show();
        // The tests send real mouse and key events at points of the views, and those need a window
        // that is exposed on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        // Key clicks go to the focused widget, so the score field takes the focus before any test
        // types.
        field()->setFocus();
    }
    // The test owns the window that mainWin::instance() gave it, and deleting it here means the
    // next test starts from a new one.
    void TearDown() override { delete w; }
    sonaro::EditField *field() const { return w->EditField1(); }
    SongDocument &doc() const { return *w->feature<SongDocument>(); }
    ScoreFieldEvents &events() const { return *w->feature<ScoreFieldEvents>(); }
    // Puts a score in the way the program would, then clears the changed flag and the recorded
    // messages. The clear comes after the text and caret are set, so whatever those two steps did
    // is not counted against the step under test.
    void score(const QString &text, int caret) {
        field()->setText(text);
        field()->setSelStart(caret);
        doc().setTextChanged(false);
        dialogs->messages.clear();
    }
    // Gives the caller ownership of mime data that holds plain text. The drag events only borrow
    // the pointer, so the data must outlive all three events.
    static std::unique_ptr<QMimeData> textData(const QString &t) {
        auto m = std::make_unique<QMimeData>();
        m->setText(t);
        return m;
    }
    // A drop of text from outside the field at a point of its view.
    static void drop(sonaro::EditField *f, const QString &t, QPoint at = QPoint(4, 4)) {
        // Enter, move and drop are sent in that order to the viewport, where the field takes drag
        // events, as a real drag would deliver them.
        auto data = textData(t);
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f->viewport(), &move);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f->viewport(), &dropped);
    }
    // An input method event that carries only a commit string inserts its text as finished
    // composition, a route into the field that is not a key press.
    static void commit(QWidget *f, const QString &t) {
        QInputMethodEvent e;
        e.setCommitString(t);
        QApplication::sendEvent(f, &e);
    }
    // The song-name field is shown only with the headers and is enabled here explicitly, so that
    // it takes typing and clicks.
    sonaro::EditField *showTitle() {
        w->setHeadersVis(true);
        w->TitleFld()->setEnabled(true);
        return w->TitleFld();
    }
    // True when any recorded message is the ring-tone refusal text; other messages in the list do
    // not change the answer.
    bool ringMessageShown() {
        for (const auto &m : dialogs->messages)
            if (m.message == mainWin::kInCell()) return true;
        return false;
    }

    sonaro::ScopedScriptedDialogs dialogs;
    sonaro::ScopedFakeKeyboard keys;
    mainWin *w = nullptr;
};

TEST_F(ScoreField, WhatTheScoreEnablesByMode) {
    struct Case {
        bool ringTone;
        QString score;
        bool play, chord, bar, vol, tempo, instr, colour;
    };
    // Each row gives the mode and the score, then the expected state of play, chord, bar, volume,
    // tempo, instrument and colour. "4C" enables only play and chord, and a comma is needed for
    // the rest. Colour also needs content after the first comma: "4C," leaves it off, while a tag
    // or a bar mark after the comma turns it on. In ring-tone mode only play is enabled.
    const Case cases[] = {
        {false, "", false, false, false, false, false, false, false},
        {false, "4C", true, true, false, false, false, false, false},
        {false, "4C*4E", true, true, false, true, false, true, false},  // a lone chord: no tempo, no bar
        {false, "4C,", true, true, true, true, true, true, false},
        {false, "4C,v+10v4D", true, true, true, true, true, true, true},
        {false, "4C," + kBar + "4D", true, true, true, true, true, true, true},
        {true, "C", true, false, false, false, false, false, false},
        {true, "C,D,E", true, false, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(
            QString("%1 mode, \"%2\"").arg(c.ringTone ? "ring-tone" : "Music", c.score).toStdString());
        score("", 0);  // a switch to ring-tone mode is refused while the score holds a tag
        // The mode button's value is set directly rather than clicked: value true on button 1
        // selects ring-tone mode, and on button 0 it selects Music.
        w->targetBtn(c.ringTone ? 1 : 0)->setValue(true);
        // The score goes in only after the mode is set, so the mode switch sees the empty score
        // from the line above.
        score(c.score, 0);
        // The checks below read the state that the caret-move handler leaves, which includes the
        // empty-score case where the caret stays at 0.
        field()->setSelStart(static_cast<int>(c.score.size()));  // a caret move
        EXPECT_EQ(w->PlayBtn()->isEnabled(), c.play);
        EXPECT_EQ(w->canvas("ChordBtn")->isEnabled(), c.chord);
        EXPECT_EQ(w->canvas("BarBtn")->isEnabled(), c.bar);
        EXPECT_EQ(w->popup("volPop")->isEnabled(), c.vol);
        EXPECT_EQ(w->popup("tempoPop")->isEnabled(), c.tempo);
        EXPECT_EQ(w->popup("instrPop")->isEnabled(), c.instr);
        EXPECT_EQ(w->colorBtn()->isEnabled(), c.colour);
        // The three icons follow the volume and instrument pop-ups.
        EXPECT_EQ(w->canvas("Canvas2")->backdrop(), c.vol ? speakerOff() : speakerOffDisabled());
        EXPECT_EQ(w->canvas("Canvas8")->backdrop(), c.vol ? metro() : metroDisabled());
        EXPECT_EQ(w->canvas("Canvas9")->backdrop(), c.vol ? keybrd() : keybrdDisabled());
    }
}

// Typing a comma at the end of "4C" enables the tempo pop-up and the bar button and lights the
// metronome icon, all on the key press itself.
TEST_F(ScoreField, TypingTheFirstCommaEnablesTheTagTools) {
    score("4C", 2);
    ASSERT_FALSE(w->popup("tempoPop")->isEnabled());
    QTest::keyClick(field(), ',');
    EXPECT_TRUE(w->popup("tempoPop")->isEnabled());
    EXPECT_TRUE(w->canvas("BarBtn")->isEnabled());
    EXPECT_EQ(w->canvas("Canvas8")->backdrop(), metro());
}

// In Music mode the base-note pop-up is locked again by the first change of the score, even after
// it was enabled by hand. Here the typed "d" disables it.
TEST_F(ScoreField, BasePopFollowsTheModeAtEachChangeOfTheScore) {
    sonaro::Control *base = w->find(QStringLiteral("BasePop"));
    w->targetBtn(1)->setValue(true);
    score("C", 1);
    EXPECT_TRUE(base->enabled());
    w->targetBtn(0)->setValue(true);
    base->setEnabled(true);
    QTest::keyClick(field(), 'd');
    EXPECT_FALSE(base->enabled()) << "the first change in Music mode";
}

// While a song plays, a caret move leaves the tools alone. The play button disabled by hand stays
// disabled, the chord button stays off although the score has notes, and the status line stays
// empty. The play state is set back to idle at the end.
TEST_F(ScoreField, DuringAPlaybackACaretMoveEnablesNothing) {
    score("4C,4D,4E", 0);
    w->setPlayState(PlayState::Playing);
    w->PlayBtn()->setEnabled(false);
    w->ResultFld()->setText(QString());
    field()->setSelStart(5);
    EXPECT_FALSE(w->PlayBtn()->isEnabled());
    EXPECT_FALSE(w->canvas("ChordBtn")->isEnabled());
    EXPECT_EQ(w->ResultFld()->text(), "") << "the status line waits for the end of the song";
    w->setPlayState(PlayState::Idle);
}

// A text size set by hand gives way to the window's sizeInUse at the next caret move.
TEST_F(ScoreField, ACaretMovePutsTheSizeInUseBack) {
    score("4C,4D", 0);
    field()->setTextSize(18);
    field()->setSelStart(2);
    EXPECT_EQ(field()->textSize(), w->sizeInUse);
}

// Every way the user changes the score marks the song changed, and text that comes in by other
// ways than a key keeps to the typing rules.
TEST_F(ScoreField, PasteDropAndTheInputMethodKeepToTheTypingRulesAndMarkTheSong) {
    // Each way brings text into the score field by one route: clipboard paste, drag and drop, or
    // an input method commit.
    struct Way {
        const char *name;
        std::function<void(const QString &)> put;
    };
    const Way ways[] = {
        {"paste",
         [this](const QString &t) {
             QApplication::clipboard()->setText(t);
             field()->paste();
         }},
        {"drop", [this](const QString &t) { drop(field(), t); }},
        {"input method", [this](const QString &t) { commit(field(), t); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        w->targetBtn(0)->setValue(true);
        score("", 0);
        // In Music mode the lower-case notes become upper case, the slash becomes the bar mark,
        // and the blank and ":x" are dropped, so "c,d/e f:x" ends up as "C,D" followed by the bar
        // mark and "EF".
        way.put(QStringLiteral("c,d/e f:x"));
        EXPECT_EQ(field()->text(), "C,D" + kBar + "EF");
        EXPECT_TRUE(doc().textChanged());

        // In ring-tone mode a text that the mode does not allow is refused whole, and told.
        score("", 0);
        w->targetBtn(1)->setValue(true);
        ASSERT_TRUE(w->targetBtn(1)->value());
        score("C", 1);
        way.put(QStringLiteral("4d,8e"));
        // Pending events are run, so anything the put posted has taken effect before the checks.
        QApplication::processEvents();
        EXPECT_EQ(field()->text(), "C");
        EXPECT_FALSE(doc().textChanged());
        EXPECT_TRUE(ringMessageShown());
    }
}

TEST_F(ScoreField, CutUndoAndABarTypedAsItIsMarkTheSong) {
    // Each way returns the score as it was just before its change.
    const std::pair<const char *, std::function<QString()>> ways[] = {
        {"cut",
         [this] {
             // With the caret at 0, a two-character selection takes "4C", and cutting it leaves
             // ",4D".
             field()->setSelLength(2);
             field()->cut();
             return QStringLiteral("4C,4D");
         }},
        {"undo",
         [this] {
             field()->setSelLength(2);
             QTest::keyClick(field(), 'e');  // "4C" becomes "E"
             // The flag is cleared after the typed change, so only the undo can set it again.
             doc().setTextChanged(false);
             const QString typed = field()->text();
             // Undo returns to "4C,4D", which differs from the typed "E,4D" that this way returns.
             field()->undo();
             return typed;
         }},
        {"bar mark",
         [this] {
             // A key press with no known key code whose text is the bar mark, the way a character
             // typed directly arrives. It is inserted at caret 0.
             QKeyEvent k(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, kBar);
             QApplication::sendEvent(field(), &k);
             return QStringLiteral("4C,4D");
         }},
    };
    for (const auto &[name, change] : ways) {
        SCOPED_TRACE(name);
        score("4C,4D", 0);
        // before holds the text just before the change, so a text that differs from it proves the
        // change took effect.
        const QString before = change();
        EXPECT_NE(field()->text(), before) << "the change is there";
        EXPECT_TRUE(doc().textChanged());
    }
}

// Text set through setText, setSelText and the play chain's handle on the score field is all the
// program's own, and none of it marks the song.
TEST_F(ScoreField, TheProgramsOwnChangesOfTheScoreDoNotMarkTheSong) {
    score("4C", 2);
    field()->setText(QStringLiteral("4C,4D"));
    field()->setSelText(QStringLiteral(",4E"));
    w->playChain().scoreField().setText(U"4C,4D,4E,4F");
    EXPECT_EQ(field()->text(), "4C,4D,4E,4F");
    EXPECT_FALSE(doc().textChanged());
}

// On every input route the song name drops blanks, tabs and colons and keeps at most ten
// characters. "My: song" gives "Mysong", and seven more letters stop at "Mysongabcd". The pasted
// "Ring: tone\tsong" becomes "Ringtonesong" and is cut to "Ringtoneso".
TEST_F(ScoreField, TheSongNameTakesTenCharactersWithoutBlanksOrColons) {
    sonaro::EditField *title = showTitle();
    title->setFocus();
    QTest::keyClicks(title, QStringLiteral("My: song"));
    EXPECT_EQ(title->text(), "Mysong");
    QTest::keyClicks(title, QStringLiteral("abcdefg"));
    EXPECT_EQ(title->text(), "Mysongabcd") << "an eleventh character is not taken";

    title->setText(QString());
    QApplication::clipboard()->setText(QStringLiteral("Ring: tone\tsong"));
    title->paste();
    EXPECT_EQ(title->text(), "Ringtoneso");
    title->setText(QString());
    commit(title, QStringLiteral("a b:c"));
    EXPECT_EQ(title->text(), "abc");
    title->setText(QString());
    drop(title, QStringLiteral("x:y z"));
    EXPECT_EQ(title->text(), "xyz");
}

// Control is held on the fake keyboard and is also carried by the event. Control-A selects all
// four characters of "Tune" and types no "a".
TEST_F(ScoreField, CommandAInTheSongNameSelectsItAll) {
    sonaro::EditField *title = showTitle();
    title->setText(QStringLiteral("Tune"));
    title->setFocus();
    title->setSelStart(2);
    keys->hold(Qt::ControlModifier);
    QKeyEvent k(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
    QApplication::sendEvent(title, &k);
    EXPECT_EQ(title->selLength(), 4);
    EXPECT_EQ(title->text(), "Tune");
}

// With an empty score, typing in the song name does not mark the song, and with "4C" it does. In
// both cases the click sets objEntered, and the title counts as selected until the score field
// takes the focus again.
TEST_F(ScoreField, EditingTheSongNameMarksTheSongOnlyWhenThereIsAScore) {
    sonaro::EditField *title = showTitle();
    for (const bool withScore : {false, true}) {
        SCOPED_TRACE(withScore ? "with a score" : "empty score");
        score(withScore ? "4C" : "", 0);
        w->objEntered = false;
        title->setText(QString());
        QTest::mouseClick(title->viewport(), Qt::LeftButton);  // the user works in the field
        EXPECT_TRUE(w->objEntered);
        QTest::keyClicks(title, QStringLiteral("Tu"));
        EXPECT_EQ(doc().textChanged(), withScore);
        EXPECT_TRUE(events().titleSelected());
        field()->setFocus();
        EXPECT_FALSE(events().titleSelected()) << "the score field has the focus again";
    }
}

// The caret starts at 8, the end of "4C,4D,4E", and a click at x 2 on the caret's line moves it to
// the start. The click only starts TimerResult (mode 1). The test stops the timer and raises its
// action by hand, and the status line then names note 1.
TEST_F(ScoreField, AClickInTheScoreUpdatesTheStatusLineATickLater) {
    score("4C,4D,4E", 8);
    w->ResultFld()->setText(QString());
    const QRect r = field()->cursorRect(field()->textCursor());
    QTest::mouseClick(field()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(2, r.center().y()));
    ASSERT_EQ(w->timer("TimerResult")->mode(), 1);
    w->timer("TimerResult")->setMode(0);
    w->timer("TimerResult")->raise(QStringLiteral("Action"));
    EXPECT_EQ(w->ResultFld()->text(), "Note: 1") << "for the caret where the click put it";
}

// Raising the forced-refresh timer's action takes the focus away from the song-name field and
// gives it back to the score.
TEST_F(ScoreField, TheRedrawTimerGivesTheScoreTheFocusBack) {
    showTitle()->setFocus();
    ASSERT_FALSE(field()->hasFocus());
    w->timer("TimerForceRefr")->raise(QStringLiteral("Action"));
    EXPECT_TRUE(field()->hasFocus());
}

// The range strip as the window draws it: the top lines from each end, the side lines down to
// the bottom edge, also when the strip is made lower to clear the note names.
TEST_F(ScoreField, TheRangeStripsArmsAreLongerInItalianAndItsSidesReachTheBottom) {
    // The language switch is global, so it is saved here and put back at the end for the tests
    // that follow.
    const bool italian = tidbits::gItalian;
    sonaro::Canvas *strip = w->canvas("ringCanvas");
    w->targetBtn(1)->setValue(true);
    ASSERT_TRUE(strip->isVisible());
    // Two strip heights, the normal one and a lower one; at each height the side lines must reach
    // the last pixel row.
    for (const int height : {24, 16}) {
        strip->setHeight(height);
        for (const bool it : {false, true}) {
            tidbits::gItalian = it;
            // The grab is converted to 32-bit RGB so that pixel() returns colours that compare
            // directly with qRgb values.
            const QImage img = strip->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The strip is 255 pixels wide, so its last column is 254. The arms mirror about the
            // width: a 28-pixel arm is checked at x 28 and x 227.
            ASSERT_EQ(img.size(), QSize(255, height));
            const QRgb blue = qRgb(0x1E, 0x00, 0xFD);
            // The top line runs in from each end as far as x = arm. Two pixels further in must not
            // be blue, so the line ends before arm + 2.
            const int arm = it ? 40 : 28;
            SCOPED_TRACE(QString("height %1, %2").arg(height).arg(it ? "Italian" : "English").toStdString());
            EXPECT_EQ(img.pixel(arm, 7), blue);
            EXPECT_NE(img.pixel(arm + 2, 7), blue);
            EXPECT_EQ(img.pixel(255 - arm, 7), blue);
            EXPECT_NE(img.pixel(255 - arm - 2, 7), blue);
            // Blue in the bottom row at x 0 and x 254 proves that both side lines go down to the
            // bottom edge.
            EXPECT_EQ(img.pixel(0, height - 1), blue);
            EXPECT_EQ(img.pixel(254, height - 1), blue);
        }
    }
    tidbits::gItalian = italian;
}

}  // namespace
