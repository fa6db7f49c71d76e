// The find and replace window over a real main window: searching, replacing and its fields' keys.
#include "editing/findwin.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "documents/songdocument.h"
#include "mainwindow/mainwin.h"
#include "shell/menuwiring.h"
#include "platform/keys.h"
#include "platform/widgets.h"

namespace {

// Each test gets a new main window and the find window over it. The find window's beep is swapped
// for a counter, so that refusals and "Not found" can be counted instead of heard.
class FindWinTest : public ::testing::Test {
  protected:
    void SetUp() override {
        w = mainWin::instance();
        f = FindWin::instance(*w);
        // The beep is saved so that TearDown can put it back. Otherwise a later test would still
        // call a lambda that holds the `this` of a fixture that no longer exists.
        saved = FindWin::beep();
        FindWin::beep() = [this] { ++beeps; };
    }
    void TearDown() override {
        FindWin::beep() = saved;
        delete w;
    }
    // The score, with the caret at `caret`; then Edit > Find, as the user opens the window.
    void score(const QString &text, int caret) {
        // The field's text is set first and the selection after it. Setting the length to 0 turns
        // the position into a plain caret, so the search starts exactly there and nothing is
        // selected.
        w->EditField1()->setText(text);
        w->EditField1()->setSelStart(caret);
        w->EditField1()->setSelLength(0);
        // The window is opened last, as a user opens it over a score that is already in place.
        f->showFind();
    }
    int selStart() const { return w->EditField1()->selStart(); }
    int selLength() const { return w->EditField1()->selLength(); }
    // The find window's status line, which shows texts such as "3 replaced" or "Not found".
    QString result() const { return f->StaticText1()->text(); }

    mainWin *w = nullptr;
    FindWin *f = nullptr;
    int beeps = 0;
    std::function<void()> saved;
};

TEST_F(FindWinTest, ReplaceAllCountsAndReplacesWithoutRegardToCase) {
    struct Case {
        const char *score, *find, *with, *result, *after;
        int beeps;
    };
    // Case 1: "C" also matches the lower-case c, so there are three hits and all three become G.
    // Case 2: a volume tag is matched and replaced as plain text. Case 3: the chord "D*E" becomes
    // a single note. Case 4: with no hit the score is left alone and there is one beep.
    const Case cases[] = {
        {"C,D,c,E,C,", "C", "G", "3 replaced", "G,D,G,E,G,", 0},
        {"C,«v+20v»D,", "«v+20v»", "«v+30v»", "1 replaced", "C,«v+30v»D,", 0},
        {"C.,D*E,", "D*E", "F", "1 replaced", "C.,F,", 0},
        {"C,D,E,", "G", "A", "Not found", "C,D,E,", 1},
    };
    for (const Case &c : cases) {
        // The counter belongs to the fixture and keeps counting across cases, so it is reset for
        // each case.
        beeps = 0;
        score(QString::fromUtf8(c.score), 0);
        f->findFld()->setText(QString::fromUtf8(c.find));
        f->Changefld()->setText(QString::fromUtf8(c.with));
        f->ChangeAllBtn()->click();
        EXPECT_EQ(result(), QString::fromUtf8(c.result)) << c.score;
        EXPECT_EQ(w->EditField1()->text(), QString::fromUtf8(c.after)) << c.score;
        EXPECT_EQ(beeps, c.beeps) << c.score;
    }
}

TEST_F(FindWinTest, TypedKeysAreRewrittenOrRefusedInBothFields) {
    struct Case {
        const char *typed, *written;
        int beeps;
    };
    // Each case is a typed key, what the field ends up holding, and how many beeps it caused. A
    // lower-case note letter is raised, "I" is lowered, "/" becomes the bar mark, "x" is refused
    // with a beep, and "v+2" stays as typed.
    const Case cases[] = {{"c", "C", 0}, {"I", "i", 0}, {"/", "•", 0}, {"x", "", 1}, {"v+2", "v+2", 0}};
    // The same table is run on both fields, so the find field and the replace field must filter
    // keys in the same way.
    for (FindField *field : {f->findFld(), f->Changefld()}) {
        for (const Case &c : cases) {
            beeps = 0;
            field->clear();
            QTest::keyClicks(field, QString::fromUtf8(c.typed));
            EXPECT_EQ(field->text(), QString::fromUtf8(c.written)) << c.typed;
            EXPECT_EQ(beeps, c.beeps) << c.typed;
        }
    }
}

TEST_F(FindWinTest, ReturnInEitherFieldRunsNextAndEscHides) {
    for (FindField *field : {f->findFld(), f->Changefld()}) {
        score(QStringLiteral("C,D,E,D,"), 0);
        f->findFld()->setText(QStringLiteral("D"));
        // In "C,D,E,D," the first D is at index 2 with length 1, whichever field has the Return.
        // Return itself is never written, so the untouched replace field stays empty.
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(selStart(), 2);
        EXPECT_EQ(selLength(), 1);
        EXPECT_EQ(field->text(), field == f->findFld() ? QStringLiteral("D") : QString());
    }
    ASSERT_TRUE(f->isVisible());
    // The refresh timer is set to 0 first, so that a mode of 1 afterwards can only come from the
    // hide that Esc causes.
    w->timer("TimerForceRefr")->setMode(0);
    QTest::keyClick(f->Changefld(), Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
    // The score gets the focus back and is redrawn, once.
    EXPECT_EQ(w->timer("TimerForceRefr")->mode(), 1);
    EXPECT_EQ(FindWin::existing(), f);  // hidden, not closed: the texts wait for the next Find
    EXPECT_EQ(f->findFld()->text(), QStringLiteral("D"));
}

TEST_F(FindWinTest, NextFindsConsecutiveHitsThenNotFoundWithoutWrapping) {
    // The indices are C0 C1 ,2 C3 C4 ,5 E6 ,7. The lower-case "cc" matches at 0 and then at 3. The
    // third search starts at 5 and finds nothing, because the search does not go back to the
    // start.
    score(QStringLiteral("CC,CC,E,"), 0);
    f->findFld()->setText(QStringLiteral("cc"));
    f->FindBtn()->click();
    EXPECT_EQ(selStart(), 0);
    f->FindBtn()->click();
    EXPECT_EQ(selStart(), 3);
    EXPECT_EQ(selLength(), 2);
    f->FindBtn()->click();
    EXPECT_EQ(result(), QStringLiteral("Not found"));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(selStart(), 5);  // collapsed to the end of the last hit, no jump back to the start
    EXPECT_EQ(selLength(), 0);
}

TEST_F(FindWinTest, SearchAfterBarMarksStartsAtTheCaretAndSelectsTheRightCharacters) {
    // C0 ,1 •2 D3 ,4 •5 C6 ,7 •8 C9 ,10
    score(QStringLiteral("C,•D,•C,•C,"), 4);
    f->findFld()->setText(QStringLiteral("C,"));
    f->FindBtn()->click();
    // The search starts at caret 4, so the "C," at 0 is skipped and the first hit is at 6.
    EXPECT_EQ(selStart(), 6);
    EXPECT_EQ(selLength(), 2);
    EXPECT_EQ(w->EditField1()->selText(), QStringLiteral("C,"));
    f->FindBtn()->click();
    // The next search goes on after the end of the last hit, at 8, and finds the "C," at 9.
    EXPECT_EQ(selStart(), 9);
    f->findFld()->setText(QStringLiteral("•C"));
    // Here the caret is moved to 3 by hand. "•C" is then found at the bar mark at 5, which shows
    // that the search starts from wherever the caret is.
    w->EditField1()->setSelStart(3);
    f->FindBtn()->click();
    EXPECT_EQ(selStart(), 5);
    EXPECT_EQ(w->EditField1()->selText(), QStringLiteral("•C"));
}

TEST_F(FindWinTest, PastedTextIsSearchedLiterallyWithoutRegardToCase) {
    struct Case {
        const char *pasted;
        int start;  // -1: not found
    };
    // The score is C0 8 1 ,2 D3 ,4 C5 .6 *7 ,8. "C.*" is found only at 5. Read as a pattern, "C.*"
    // and "C8|D" would match at 0, and "(C" and "D[" would not be valid patterns at all.
    const Case cases[] = {{"C.*", 5}, {"c.*", 5}, {"(C", -1}, {"D[", -1}, {"C8|D", -1}};
    for (const Case &c : cases) {
        beeps = 0;
        score(QStringLiteral("C8,D,C.*,"), 0);
        f->findFld()->setText(QString::fromUtf8(c.pasted));  // as a paste puts it, past the key filter
        f->FindBtn()->click();
        if (c.start < 0) {
            EXPECT_EQ(result(), QStringLiteral("Not found")) << c.pasted;
            EXPECT_EQ(beeps, 1) << c.pasted;
        } else {
            EXPECT_EQ(selStart(), c.start) << c.pasted;
            EXPECT_EQ(selLength(), 3) << c.pasted;
        }
    }
}

TEST_F(FindWinTest, WithAnEmptyFindTextTheButtonsAreOffAndDoNothing) {
    score(QStringLiteral("C,D,"), 0);
    f->Changefld()->setText(QStringLiteral("E"));
    // The find text is set and then cleared, so the buttons must be switched off by a change of
    // text and not just by how the window starts.
    f->findFld()->setText(QStringLiteral("C"));
    f->findFld()->clear();
    for (QPushButton *b : {f->FindBtn(), f->ReplaceBtn(), f->ReplFindBtn(), f->ChangeAllBtn()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    // The handlers are called directly, past the disabled buttons. This checks that each of them
    // also refuses an empty find text on its own, with no beep and no status text.
    f->ChangeAllBtn_Action();
    f->ReplaceBtn_Action();
    f->ReplFindBtn_Action();
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("C,D,"));
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(result(), QString());
}

TEST_F(FindWinTest, ReplaceWritesAtTheCaretAndReplaceAndFindGoesOn) {
    // The caret is at 2 and nothing is selected. Replace still writes "E" at the caret, so
    // "C,D,C," becomes "C,ED,C,".
    score(QStringLiteral("C,D,C,"), 2);
    f->findFld()->setText(QStringLiteral("C"));
    f->Changefld()->setText(QStringLiteral("E"));
    f->ReplaceBtn()->click();
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("C,ED,C,"));
    EXPECT_TRUE(w->feature<SongDocument>()->textChanged());
    // A selection is replaced, then the next one is found.
    w->EditField1()->setSelStart(0);
    w->EditField1()->setSelLength(1);
    // The first C is selected and replaced, which gives "E,ED,C,". The search then goes on after
    // the replacement and finds the C at 5.
    f->ReplFindBtn()->click();
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("E,ED,C,"));
    EXPECT_EQ(selStart(), 5);
    EXPECT_EQ(selLength(), 1);
}

TEST_F(FindWinTest, ThePopUpPutsAnInstrumentTagIntoItsField) {
    sonaro::PopupMenu *pop = f->PopupMenu1(1);
    EXPECT_EQ(pop->list(0), QStringLiteral("Select..."));
    int drum = -1;
    for (int r = 0; r < pop->listCount(); ++r)
        if (pop->rowTag(r).toInt() == 16385) drum = r;
    ASSERT_GT(drum, 0);
    pop->setCurrentIndex(drum);
    // activated is emitted by hand, as a user's choice would emit it. The tag then goes into the
    // replace field, the menu falls back to its prompt, and the find field is left as it was.
    emit pop->activated(drum);
    EXPECT_EQ(f->Changefld()->text(), QStringLiteral("i16385i"));
    EXPECT_EQ(pop->listIndex(), 0);
    EXPECT_EQ(f->findFld()->text(), QString());
}

// Each activation selects the find text for typing over it, and lets Tab reach the buttons and
// pop-ups exactly while the desktop gives full keyboard access.
TEST_F(FindWinTest, ActivationSelectsTheFindTextAndFollowsFullKeyboardAccess) {
    f->findFld()->setText(QStringLiteral("4C"));
    w->show();
    // Going from off to on and back to off checks that the window follows each change in both
    // directions.
    for (bool full : {false, true, false}) {
        SCOPED_TRACE(full ? "full keyboard access" : "text fields only");
        sonaro::fullKeyboard::setSource([full] { return std::optional<bool>(full); });
        // The text is deselected first, so any selection seen afterwards must come from opening
        // the window.
        f->findFld()->deselect();
        f->showFind();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        EXPECT_EQ(f->findFld()->selectedText(), QStringLiteral("4C"));
        EXPECT_TRUE(f->findFld()->hasFocus());
        // The buttons and pop-ups follow the keyboard-access setting, but the replace field takes
        // Tab either way.
        const Qt::FocusPolicy tabbed = full ? Qt::StrongFocus : Qt::ClickFocus;
        EXPECT_EQ(f->ChangeAllBtn()->focusPolicy(), tabbed);
        EXPECT_EQ(f->FindBtn()->focusPolicy(), tabbed);
        EXPECT_EQ(f->PopupMenu1(0)->focusPolicy(), tabbed);
        EXPECT_EQ(f->Changefld()->focusPolicy(), Qt::StrongFocus);
        f->closeRequest();
        w->activateWindow();  // as the window hides, the main window is the active one again
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // Passing an empty source restores the default one for the tests that come after.
    sonaro::fullKeyboard::setSource({});
}

TEST_F(FindWinTest, FindNextWorksWhileTheWindowIsHidden) {
    // The first D is at 2 and the second at 4. A third Next finds nothing and beeps, and the caret
    // collapses to 5, the end of the last hit, even though the window is hidden.
    score(QStringLiteral("C,D,D,"), 0);
    f->findFld()->setText(QStringLiteral("D"));
    f->closeRequest();
    ASSERT_FALSE(f->isVisible());
    EXPECT_TRUE(w->feature<MenuWiring>()->state().findWindowOpen) << "Find Next stays on";
    f->theNextFind();
    EXPECT_EQ(selStart(), 2);
    f->theNextFind();
    f->theNextFind();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(selStart(), 5);
}

}  // namespace
