// The main window as a user meets it: every control where it belongs, clicks reaching the right
// control, resizing, locking around playback, the header row and the faces of the tool buttons.
#include "mainwindow/mainwin.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <stdexcept>
#include <thread>

#include "app/pictures.h"
#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "editing/toolbuttons.h"
#include "engine/mplayer.h"
#include "mainwindow/playchain.h"
#include "platform/synth.h"
#include "platform/texts.h"
#include "shell/app.h"
#include "support/scripteddialogs.h"
#include "support/silentdevice.h"
#include "support/waitfor.h"

using sonaro::Control;
using sonaro::Rgb;

namespace {

// Notes and time that go nowhere, so that the window never loads the real synthesizer.
using Silent = SilentDevice;

// A fresh main window for each test; closing it ends it.
class MainWinTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clears the three tidbits flags before each window is built, so that a flag set by an
        // earlier test does not carry over into this one's window.
        tidbits::pHeader = tidbits::pColor = tidbits::theLiteral = false;
        w = mainWin::instance();
    }
    void TearDown() override {
        // Deleting the window must end the single instance. The assertion makes sure the next
        // test's mainWin::instance() builds a fresh window rather than getting a leftover one.
        delete w;
        ASSERT_FALSE(mainWin::exists());
    }
    // Shows the window and gives it time to lay out.
    void showWindow() {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    // The control that a real click at a content point reaches.
    Control *clickTarget(QPoint p) {
        // Starts at the deepest widget under p, in content coordinates, and walks up through its
        // parents until it reaches the content widget. The first widget that belongs to a control
        // decides the hit, so a click on an inner part of a control's widget still counts for that
        // control. The result is nullptr when the point lands on the bare content area.
        for (QWidget *hit = w->content()->childAt(p); hit && hit != w->content(); hit = hit->parentWidget())
            for (const auto &c : w->controls())
                if (c->widget() == hit) return c.get();
        return nullptr;
    }
    mainWin *w = nullptr;
};

// 187 indexed controls plus Timer2 make 188. The two 61 counts are the key array and the note-name
// array. The label set lists the array indices that exist, with gaps such as 3, 4, 18 and 19.
TEST_F(MainWinTest, HasEveryControlOfTheIndexAndBindsEveryHandler) {
    // 187 controls of the index and the idle Timer2.
    EXPECT_EQ(w->controls().size(), 188u);
    // On failure, the message lists the names of every handler that found no control, joined by
    // commas.
    EXPECT_TRUE(w->unboundNames().isEmpty()) << w->unboundNames().join(", ").toStdString();
    int keys = 0, names = 0;
    QSet<int> labels;
    for (const auto &c : w->controls()) {
        if (c->name() == "can") ++keys;
        if (c->name() == "Statics") ++names;
        // The comparison ignores case, so the members named "label" fall into the same set as
        // those named "Label".
        if (c->name().compare("label", Qt::CaseInsensitive) == 0) labels.insert(c->index());
    }
    EXPECT_EQ(keys, 61);
    EXPECT_EQ(names, 61);
    EXPECT_EQ(labels,
              (QSet<int>{0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 20, 21, 22, 23, 26}));
    // Creation order sets stacking order, with later controls lying above earlier ones. The first
    // and last names pin both ends of that order.
    EXPECT_EQ(w->controls().front()->name(), "Canvas7");
    EXPECT_EQ(w->controls().back()->name(), "DebugMenu");
    EXPECT_EQ(w->timer("Timer2")->mode(), 0);
}

TEST_F(MainWinTest, ObjectNamesCarryTheIndexOfArrayMembers) {
    EXPECT_EQ(w->content()->findChild<QWidget *>("can(33)"), w->can(33));
    EXPECT_EQ(w->content()->findChild<QWidget *>("Label(21)"), w->Label(21));
    EXPECT_EQ(w->content()->findChild<QWidget *>("EditField1"), w->EditField1());
    // Members 15 and 16 were added as "label" and are still reached as Label(15), Label(16).
    EXPECT_NE(w->find("Label", 15), nullptr);
    // find ignores case in the name. Index 3 is a gap in the Label array, and index 61 is one past
    // the last key (0..60), so both give nullptr, as does an unknown name.
    EXPECT_EQ(w->find("LABEL", 16), w->find("label", 16));
    EXPECT_EQ(w->find("Label", 3), nullptr);
    EXPECT_EQ(w->find("can", 61), nullptr);
    EXPECT_EQ(w->find("NoSuchControl"), nullptr);
}

TEST_F(MainWinTest, ContentAreaIs702By482UnderTheMenuBarAndOnlyItsHeightGrows) {
    showWindow();
    // The content area is fixed at 702 wide. Its minimum height is 482, and the 32000 maximum lets
    // it grow only downwards.
    EXPECT_EQ(w->content()->size(), QSize(702, 482));
    ASSERT_NE(w->menuWidget(), nullptr);
    // A positive y shows that the content starts below the menu bar and is not covered by it.
    EXPECT_GT(w->content()->y(), 0);
    EXPECT_EQ(w->content()->minimumSize(), QSize(702, 482));
    EXPECT_EQ(w->content()->maximumSize(), QSize(702, 32000));
}

TEST_F(MainWinTest, KeyboardFollowsTheKeyRule) {
    // Each case is a key index with its expected left edge, width, height and fill. The top is 82
    // for every key. White keys are 17×68 and white, black keys 13×44 and black. For example,
    // white key 0 spans x 107..123, and black key 1, starting at 117, overlaps its right part.
    struct Case {
        int key, left, width, height;
        Rgb fill;
    } cases[] = {{0, 107, 17, 68, {0xFFFFFF}}, {1, 117, 13, 44, {0}},        {3, 133, 13, 44, {0}},
                 {4, 139, 17, 68, {0xFFFFFF}}, {5, 155, 17, 68, {0xFFFFFF}}, {33, 411, 17, 68, {0xFFFFFF}},
                 {34, 421, 13, 44, {0}},       {58, 645, 13, 44, {0}},       {60, 667, 17, 68, {0xFFFFFF}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(w->can(c.key)->rect(), QRect(c.left, 82, c.width, c.height));
        EXPECT_EQ(w->can(c.key)->fillColor(), c.fill);
    }
    // Every black key is created after both white neighbours, so it lies above them.
    const auto order = [&](int k) {
        for (size_t i = 0; i < w->controls().size(); ++i)
            if (w->controls()[i].get() == w->can(k)) return int(i);
        return -1;
    };
    // Height below 60 picks out the black keys (44 against 68). Keys 0 and 60 are white, so for
    // each black key both k-1 and k+1 are valid indices.
    for (int k = 0; k <= 60; ++k)
        if (w->can(k)->height() < 60) {
            EXPECT_GT(order(k), order(k - 1)) << k;
            EXPECT_GT(order(k), order(k + 1)) << k;
        }
}

TEST_F(MainWinTest, ClickOnABlackKeyReachesItAndALowClickReachesTheWhiteKey) {
    showWindow();
    QList<int> pressed;
    // Every key records its own index when pressed and reports the event as handled. The list
    // therefore shows which key each click reached, in click order.
    for (int k = 0; k <= 60; ++k)
        w->can(k)->install("MouseDown", Control::MouseDownFn([&](Control &c, int, int) {
                               pressed << c.index();
                               return true;
                           }));
    const auto click = [&](QPoint contentPoint) {
        // QTest clicks on the window handle take window coordinates. Mapping the content point up
        // first sends the click through the window's real hit-testing, not straight to a chosen
        // widget.
        const QPoint inWindow = w->content()->mapTo(w, contentPoint);
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, inWindow);
    };
    // Black key 1 covers x 117..129 and y 82..125, so the first and third clicks fall inside it.
    // The second and fourth land at y 140, below every black key, where only white keys reach. The
    // expected list reads 1, 2, 1, 4.
    click({123, 100});  // middle of black key 1
    click({123, 140});  // low on the keyboard: white key 1 lies beneath
    click({117, 90});   // left edge of key 1, over white key 0
    click({139 + 8, 140});
    EXPECT_EQ(pressed, (QList<int>{1, 2, 1, 4}));
}

TEST_F(MainWinTest, ControlsThatMustTakeClicksGetThemUnderLaterFramesAndTexts) {
    // GroupBox2 is made after the tag pop-ups it frames; the hint labels lie over the Play button.
    struct Case {
        QPoint p;
        const char *name;
    } cases[] = {{{250, 200}, "volPop"},    {{390, 200}, "tempoPop"}, {{600, 200}, "instrPop"},
                 {{100, 200}, "BasePop"},   {{670, 470}, "PlayBtn"},  {{535, 455}, "debugBox"},
                 {{300, 300}, "EditField1"}};
    // With the header row shown, its labels are part of the stack too. The points must still reach
    // the named controls.
    w->setHeadersVis(true);
    for (const auto &c : cases) {
        Control *hit = clickTarget(c.p);
        ASSERT_NE(hit, nullptr) << c.name;
        EXPECT_EQ(hit->name(), c.name);
    }
}

TEST_F(MainWinTest, GrowingTheWindowGrowsTheScoreFieldAndMovesBottomLockedControls) {
    showWindow();
    // The layout may settle after the window is exposed, so the score field's first rectangle is
    // polled rather than read once.
    ASSERT_EQ_EVENTUALLY(w->EditField1()->rect(), QRect(208, 241, 476, 201));
    const int playTop = w->PlayBtn()->top(), debugTop = w->DebugMenu()->top(), hintTop = w->Label(15)->top();
    const QRect helper = w->helperBox()->rect(), key = w->can(30)->rect();
    // The score field is one pixel wider until TimerResize fires; hold that tick back while looking.
    w->timer("TimerResize")->setPeriod(60000);
    // Adds 100 to the height. The content grows from 482 to 582, the score field from 201 to 301
    // tall with its top fixed at 241, and the bottom-locked controls move down by exactly 100.
    w->resize(w->width(), w->height() + 100);
    ASSERT_EQ_EVENTUALLY(w->content()->height(), 582);
    EXPECT_EQ(w->EditField1()->top(), 241);
    EXPECT_EQ(w->EditField1()->height(), 301);
    EXPECT_EQ(w->PlayBtn()->top(), playTop + 100);
    EXPECT_EQ(w->DebugMenu()->top(), debugTop + 100);
    EXPECT_EQ(w->Label(15)->top(), hintTop + 100);
    // colorBtn is checked at an absolute top after the move, while helperBox and key 30 keep their
    // rectangles because they are not locked to the bottom.
    EXPECT_EQ(w->find("colorBtn")->top(), 544);
    EXPECT_EQ(w->helperBox()->rect(), helper);
    EXPECT_EQ(w->can(30)->rect(), key);
    EXPECT_EQ(w->EditField1()->width(), 477);
    EXPECT_EQ(w->timer("TimerResize")->mode(), 1);
    // A 10 ms period lets the held-back tick fire. The width then returns to 476, the same value
    // as editW in the opening test.
    w->timer("TimerResize")->setPeriod(10);
    ASSERT_EQ_EVENTUALLY(w->EditField1()->width(), 476);
}

TEST_F(MainWinTest, HeaderRowHidesAndShowsAndTheStripMovesWithItsMembers) {
    // Hidden headers take their labels and the title field out of view. TitleFld is also disabled,
    // so it cannot take typing while unseen.
    w->setHeadersVis(false);
    for (int i : {0, 5, 14, 21, 22, 23}) EXPECT_FALSE(w->Label(i)->visible()) << i;
    EXPECT_FALSE(w->TitleFld()->visible());
    EXPECT_FALSE(w->TitleFld()->enabled());
    // The strip sits 10 pixels lower with the header row hidden (Canvas7 at 192, BasePop at 201)
    // than with it shown (182 and 191). The score field stays at 241 either way.
    EXPECT_EQ(w->canvas("Canvas7")->top(), 192);
    EXPECT_EQ(w->popup("BasePop")->top(), 201);
    EXPECT_EQ(w->Label(12)->top(), 200);
    EXPECT_EQ(w->EditField1()->top(), 241);
    w->setHeadersVis(true);
    for (int i : {0, 5, 14, 21, 22, 23}) EXPECT_TRUE(w->Label(i)->visible()) << i;
    EXPECT_TRUE(w->TitleFld()->visible());
    EXPECT_TRUE(w->TitleFld()->enabled());
    EXPECT_EQ(w->canvas("Canvas7")->top(), 182);
    EXPECT_EQ(w->popup("BasePop")->top(), 191);
    EXPECT_EQ(w->canvas("Canvas9")->rect(), QRect(482, 192, 26, 17));
}

// The enabled state after locking or unlocking, for one mode and score.
struct LockCase {
    // what names the case in failure traces. ringTone picks mode button 1 rather than 0, and score
    // is put in the score field before the call. enable is the argument to enableDisable. expected
    // maps control names to their required enabled state; controls left out of a case are not
    // checked by it.
    const char *what;
    bool ringTone;
    QString score;
    bool enable;
    std::map<QString, bool> expected;
};

TEST_F(MainWinTest, EnableDisableGivesTheTableOfEnabledControlsAndTheStopHint) {
    const std::vector<LockCase> cases = {
        {"lock",
         false,
         "C5,D5",
         false,
         {{"VolSlider", false},
          {"tempoSlider", false},
          {"instrumPop", false},
          {"debugBox", false},
          {"EditField1", false},
          {"helperBox", false},
          {"pauseBtn", false},
          {"BasePop", false},
          {"volPop", false},
          {"ChordBtn", false},
          {"BarBtn", false},
          {"testBtn", false},
          {"jollyRect", false},
          {"colorBtn", false},
          {"PlayBtn", false},
          {"TitleFld", false}}},
        {"unlock, Music, empty score",
         false,
         "",
         true,
         {{"VolSlider", true},
          {"EditField1", true},
          {"pauseBtn", true},
          {"BasePop", false},
          {"ChordBtn", false},
          {"BarBtn", false},
          {"volPop", false},
          {"tempoPop", false},
          {"instrPop", false},
          {"colorBtn", false},
          {"testBtn", true},
          {"jollyRect", true},
          {"PlayBtn", true},
          {"TitleFld", false}}},
        {"unlock, Music, one note",
         false,
         "C5",
         true,
         {{"ChordBtn", true}, {"BarBtn", false}, {"volPop", false}, {"colorBtn", false}}},
        {"unlock, Music, volume tag",
         false,
         "C5,v+20vD5",
         true,
         {{"ChordBtn", true},
          {"BarBtn", true},
          {"volPop", true},
          {"tempoPop", true},
          {"instrPop", true},
          {"colorBtn", true}}},
        {"unlock, ring tones",
         true,
         "c,d",
         true,
         {{"BasePop", true},
          {"ChordBtn", false},
          {"BarBtn", false},
          {"volPop", true},
          {"tempoPop", true},
          {"instrPop", true},
          {"testBtn", true}}},
    };
    // The cases run one after another on the same window, so each case starts from the state the
    // one before it left.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The score first: ring-tone mode refuses a score with tags.
        w->EditField1()->setText(c.score);
        // Checking one mode button unchecks the other, so the mode is set however the previous
        // case left it.
        w->targetBtn(c.ringTone ? 1 : 0)->setValue(true);
        w->enableDisable(c.enable);
        for (const auto &[name, on] : c.expected)
            EXPECT_EQ(w->find(name)->enabled(), on) << name.toStdString();
        // Locking puts the stop hint in Label(15), and unlocking empties it. Label(16) carries the
        // same text in every case.
        EXPECT_EQ(w->Label(15)->text(), c.enable ? QString() : mainWin::kToStop());
        EXPECT_EQ(w->Label(16)->text(), w->Label(15)->text());
    }
    EXPECT_EQ(mainWin::kToStop(), "To stop playback, hold down the Esc key.");
}

TEST_F(MainWinTest, UnlockingShowsTheEnabledTagIconsOnlyWithACommaInMusicMode) {
    // Without these images every backdrop comparison below would compare null with null and pass
    // for nothing.
    ASSERT_NE(speakerOffDisabled(), nullptr);
    ASSERT_NE(speakerOff(), nullptr);
    w->targetBtn(0)->setValue(true);
    w->EditField1()->setText("C5");
    // "C5" has no comma, so unlocking leaves all three tag icons in their disabled pictures.
    w->enableDisable(true);
    EXPECT_EQ(w->canvas("Canvas2")->backdrop(), speakerOffDisabled());
    EXPECT_EQ(w->canvas("Canvas8")->backdrop(), metroDisabled());
    EXPECT_EQ(w->canvas("Canvas9")->backdrop(), keybrdDisabled());
    w->EditField1()->setText("C5,D5");
    // While locked, the icon stays disabled even though the score now has a comma. Only the unlock
    // at 306 shows the enabled pictures.
    w->enableDisable(false);
    EXPECT_EQ(w->canvas("Canvas2")->backdrop(), speakerOffDisabled());
    w->enableDisable(true);
    EXPECT_EQ(w->canvas("Canvas2")->backdrop(), speakerOff());
    EXPECT_EQ(w->canvas("Canvas8")->backdrop(), metro());
    EXPECT_EQ(w->canvas("Canvas9")->backdrop(), keybrd());
}

TEST_F(MainWinTest, DebuggerModeKeepsTheHintAndFollowsTheSelectionForPlay) {
    w->EditField1()->setText("C5,D5");
    // Checking debugBox is what enables DebugMenu.
    w->debugBox()->setValue(true);
    EXPECT_TRUE(w->DebugMenu()->enabled());
    // In debugger mode locking keeps Play enabled and writes no stop hint.
    w->enableDisable(false);
    EXPECT_TRUE(w->PlayBtn()->enabled());
    EXPECT_EQ(w->Label(15)->text(), QString());
    // Selects the first two characters, "C5". After unlocking with that selection, Play is
    // disabled.
    w->EditField1()->setSelStart(0);
    w->EditField1()->setSelLength(2);
    w->enableDisable(true);
    EXPECT_FALSE(w->PlayBtn()->enabled());
}

TEST_F(MainWinTest, ShowSheetAsksTheDialogServiceOnTheMainWindow) {
    // Records each message request instead of showing a dialog, so the call returns at once and
    // its arguments can be read back.
    sonaro::ScopedScriptedDialogs fake;
    // An empty second argument leaves the Cancel button hidden, as checked below.
    w->showSheet("Bad note", "", 1);
    ASSERT_EQ(fake->messages.size(), 1u);
    EXPECT_EQ(fake->messages[0].message, "Bad note");
    EXPECT_EQ(fake->messages[0].icon, 1);
    EXPECT_FALSE(fake->messages[0].cancelVisible);
    EXPECT_EQ(fake->parents[0], w);
}

TEST_F(MainWinTest, ToolButtonFacesSurviveARepaint) {
    showWindow();
    sonaro::Canvas *chord = w->canvas("ChordBtn");
    ToolButtons *tools = w->feature<ToolButtons>();
    ASSERT_NE(tools, nullptr);
    // Paints the chord button's face in the given colour. The pixel at (8, 8) of a fresh grab
    // after a repaint proves the face is drawn, not only stored.
    tools->toggleClr(chord, Rgb{0xE1FFCC}, mainWin::kChordsOn());
    chord->repaint();
    const QImage shot = chord->grab().toImage();
    EXPECT_EQ(tools->faceColor(chord), Rgb{0xE1FFCC});
    EXPECT_EQ(Rgb::from(shot.pixelColor(8, 8)), Rgb{0xE1FFCC});
    // The timer paints the face that matches the enabled state; a later repaint keeps it.
    w->canvas("BarBtn")->setEnabled(true);
    // The face follows the enabled state only once the timer has run, so the white face is polled
    // for before the repaint check.
    w->setBtnCaptions();
    ASSERT_EQ_EVENTUALLY(tools->faceColor(w->canvas("BarBtn")), Rgb{0xFFFFFF});
    w->canvas("BarBtn")->repaint();
    EXPECT_EQ(Rgb::from(w->canvas("BarBtn")->grab().toImage().pixelColor(8, 8)), Rgb{0xFFFFFF});
}

TEST_F(MainWinTest, OpeningGivesRowsTextsAndValues) {
    EXPECT_EQ(w->popup("BasePop")->listCount(), 2);
    EXPECT_EQ(w->popup("BasePop")->list(0), "Crochet");
    EXPECT_EQ(w->popup("BasePop")->list(1), "Quaver");
    sonaro::PopupMenu *instr = w->popup("instrumPop");
    // 63 rows in three groups. Each row carries a tag beside its text; row 62 is the last one.
    ASSERT_EQ(instr->listCount(), 55 + 1 + 7);
    EXPECT_EQ(instr->list(0), "Grand Piano");
    EXPECT_EQ(instr->rowTag(25).toString(), "41");  // Violin
    EXPECT_EQ(instr->list(54), "Sitar");
    EXPECT_EQ(instr->rowTag(54).toString(), "105");
    EXPECT_EQ(instr->list(62), "Drum Kit #7");
    EXPECT_EQ(instr->rowTag(62).toString(), "16391");
    EXPECT_EQ(w->Label(15)->text(), QString());
    // Label(15) and Label(16) differ only in text colour, set when the window opens.
    EXPECT_EQ(w->Label(15)->textColor(), Rgb{0x1E00FD});
    EXPECT_EQ(w->Label(16)->textColor(), Rgb{0xFFFFFF});
    EXPECT_EQ(w->ResultFld()->text(), "Label:");
    EXPECT_EQ(w->Label(22)->text(), "o=5");
    // editW holds the score field's opening width, 476, which the resize test returns to after
    // TimerResize fires.
    EXPECT_EQ(w->editW, 476);
    EXPECT_EQ(w->DebugMenu()->caption(), "Normal");
    EXPECT_EQ(w->DebugMenu()->listCount(), 3);
    // DebugMenu starts disabled because debugBox starts unchecked.
    EXPECT_FALSE(w->DebugMenu()->enabled());
    EXPECT_EQ(w->PlayBtn()->icon(), tidbits::btnStart);
    EXPECT_EQ(w->Statics(33)->text(), "A");
    EXPECT_EQ(w->Statics(1)->text(), "C#");
    EXPECT_EQ(w->Statics(33)->rect(), QRect(412, 150, 14, 14));
    EXPECT_EQ(w->Statics(34)->rect(), QRect(421, 68, 15, 14));
    EXPECT_EQ(w->thePlayer().instrument, 1);
    EXPECT_EQ(w->targetBtn(1)->left(), 80);
    EXPECT_EQ(w->debugBox()->rect(), QRect(530, 451, 60, 16));
    EXPECT_EQ(w->canvas("ringCanvas")->rect(), QRect(420, 54, 255, 24));
}

TEST_F(MainWinTest, ItalianTextsMoveTheModeButtonAndWidenTheDebugBox) {
    // The flag is read while the window is built, so the window is deleted and built again. The
    // flag is cleared straight after, so that TearDown and later tests build English windows.
    // TearDown deletes the new w.
    delete w;
    tidbits::gItalian = true;
    w = mainWin::instance();
    tidbits::gItalian = false;
    // Mode button 1 moves from 80 to 76. The debug box grows from 60 to 70 wide while its left
    // edge moves from 530 to 520, so its right edge stays at 590.
    EXPECT_EQ(w->targetBtn(1)->left(), 76);
    EXPECT_EQ(w->debugBox()->rect(), QRect(520, 451, 70, 16));
}

TEST_F(MainWinTest, SliderValueLabelsNeverKeepTheirPlaceholder) {
    // Each value label shows its slider's number from the start and follows every later setValue.
    EXPECT_EQ(w->Label(26)->text(), QString::number(w->VolSlider()->value()));
    EXPECT_EQ(w->Label(1)->text(), QString::number(w->tempoSlider()->value()));
    w->VolSlider()->setValue(100);
    w->tempoSlider()->setValue(80);
    EXPECT_EQ(w->Label(26)->text(), "100");
    EXPECT_EQ(w->Label(1)->text(), "80");
}

TEST_F(MainWinTest, DebugMenuRowChoiceBecomesItsCaption) {
    // DebugMenu stays disabled unless debugBox is checked, so the row choice would not take.
    w->debugBox()->setValue(true);
    // Row 2 is chosen and then the Action event is raised by hand. The caption becomes that row's
    // text, "Slower".
    w->DebugMenu()->setMenuValue(2);
    w->DebugMenu()->raise("Action");
    EXPECT_EQ(w->DebugMenu()->caption(), "Slower");
    w->debugBox()->setValue(false);
    EXPECT_FALSE(w->DebugMenu()->enabled());
}

TEST_F(MainWinTest, ModeButtonsShowTheRangeBracketOnlyForRingTones) {
    w->targetBtn(1)->setValue(true);
    EXPECT_TRUE(w->canvas("ringCanvas")->visible());
    w->targetBtn(0)->setValue(true);
    // Mode buttons exclude each other. Checking 0 unchecks 1 and hides the range bracket.
    EXPECT_FALSE(w->targetBtn(1)->value());
    EXPECT_FALSE(w->canvas("ringCanvas")->visible());
}

TEST_F(MainWinTest, ResetCanGivesRestColoursWithTheCentralAColour) {
    // With pColor on, resetCan gives key 33 the colour in theAclr, while black key 34 goes back to
    // black.
    tidbits::pColor = true;
    tidbits::theAclr = Rgb{0xE2F3FF};
    w->setGrey(33);
    w->setGrey(34);
    // setGrey paints the key 0xAAAAAA until resetCan restores its rest colour.
    EXPECT_EQ(w->can(33)->fillColor(), Rgb{0xAAAAAA});
    w->resetCan();
    EXPECT_EQ(w->can(33)->fillColor(), Rgb{0xE2F3FF});
    EXPECT_EQ(w->can(34)->fillColor(), Rgb{0x000000});
    tidbits::pColor = false;
    // With pColor off, key 33 returns to plain white.
    w->resetCan();
    EXPECT_EQ(w->can(33)->fillColor(), Rgb{0xFFFFFF});
}

}  // namespace

namespace {

TEST_F(MainWinTest, ANewSongInMusicModeOffersOnlyTheToolsAnEmptyScoreAllows) {
    // New songs start in Music mode. This flag is read by setUpNewWindow on the next line.
    tidbits::pStartup = true;
    App::setUpNewWindow(*w);
    showWindow();
    ASSERT_TRUE(w->targetBtn(0)->value());
    EXPECT_FALSE(w->canvas("ChordBtn")->enabled());
    EXPECT_FALSE(w->canvas("BarBtn")->enabled());
    EXPECT_FALSE(w->PlayBtn()->isEnabled());
    EXPECT_FALSE(w->popup("BasePop")->enabled()) << "the base note is chosen in ring-tone mode only";
    ToolButtons *tools = w->feature<ToolButtons>();
    // Faces follow the enabled state on a timer, so the first face is polled for. By then the
    // other faces are painted too.
    ASSERT_EQ_EVENTUALLY(tools->faceColor(w->canvas("ChordBtn")), ToolButtons::kDisabledFace);
    EXPECT_EQ(tools->faceColor(w->canvas("BarBtn")), ToolButtons::kDisabledFace);
    EXPECT_EQ(tools->faceColor(w->canvas("pauseBtn")), ToolButtons::kNormalFace);
    // Once the window is active, keyboard focus lands in the score field.
    w->activateWindow();
    ASSERT_EQ_EVENTUALLY(QApplication::focusWidget(), static_cast<QWidget *>(w->EditField1()));
}

TEST_F(MainWinTest, TheTitleShowsTheSongAndTheModifiedMarkFollowsUnsavedWork) {
    App::setUpNewWindow(*w);
    SongDocument *doc = w->feature<SongDocument>();
    ASSERT_NE(doc, nullptr);
    // The window's modified flag follows the document's textChanged in both directions.
    EXPECT_FALSE(w->isWindowModified());
    doc->setTextChanged(true);
    EXPECT_TRUE(doc->textChanged());
    EXPECT_TRUE(w->isWindowModified());
    EXPECT_TRUE(w->windowTitle().contains(tidbits::kUntitled()));
    // Qt draws the modified mark in place of "[*]" in the window title while the window is
    // modified.
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("[*]"))) << "so that Qt draws the mark";
    doc->setTextChanged(false);
    EXPECT_FALSE(w->isWindowModified());
}

TEST_F(MainWinTest, ANoticeHoldsNothingUpAndCanBeDismissed) {
    showWindow();
    w->showNotice(QStringLiteral("Sonaro cannot make sound on this computer: no device"));
    // The notice opens no modal widget, so the window stays usable while it shows.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(w->noticeText().contains(QStringLiteral("no device")));
    auto *close = w->findChild<QToolButton *>(QStringLiteral("noticeClose"));
    ASSERT_NE(close, nullptr);
    // The notice's own close button empties the notice text.
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(w->noticeText(), QString());
}

// Without a sound device the notice shows at the top of the window: it covers no control. Every
// control shown takes a click at its own place as it does without the notice, the content keeps
// its size and its controls their places, and the window is taller by the notice alone.
TEST_F(MainWinTest, TheNoSoundNoticeCoversNoControl) {
    // Playback goes to a device that plays nothing, so no notice from a real device can appear
    // during the test.
    Silent device;  // so that no real notice comes in between
    w->playChain().setDevice(&device);
    showWindow();
    const QSize window = w->size();
    // For each control shown, the widget that a click at the middle of its own area reaches,
    // found from the window down.
    auto targets = [this] {
        QHash<const Control *, QWidget *> hit;
        for (const auto &c : w->controls()) {
            QWidget *own = c->widget();
            if (!own || !own->isVisible()) continue;
            hit[c.get()] = w->childAt(own->mapTo(w, own->rect().center()));
        }
        return hit;
    };
    const auto plain = targets();
    // The comparison below is only meaningful if it covers most controls. Fewer than 151 hits
    // stops the test.
    ASSERT_GT(plain.size(), 150);

    w->showNotice(
        QStringLiteral("There is no sound: No sound device could be opened (tried pulseaudio, alsa). ") +
        mainWin::kNoSoundHint());
    auto *bar = w->findChild<QWidget *>(QStringLiteral("noticeBar"));
    ASSERT_NE(bar, nullptr);
    // True once the bar is shown and its bottom edge is at or above the content's top, both
    // measured in window coordinates.
    const auto above = [&] {
        return bar->isVisible() &&
               bar->mapTo(w, QPoint(0, 0)).y() + bar->height() <= w->content()->mapTo(w, QPoint(0, 0)).y();
    };
    ASSERT_EVENTUALLY(above());
    ASSERT_TRUE(above());
    EXPECT_TRUE(w->noticeText().contains(QStringLiteral("Start a sound server, then press Play.")));
    EXPECT_EQ(w->content()->size(), QSize(702, 482));
    // The content keeps 702×482, so the window must grow by exactly the bar's height.
    ASSERT_EQ_EVENTUALLY(w->size(), QSize(window.width(), window.height() + bar->height()));
    EXPECT_EQ(w->size(), QSize(window.width(), window.height() + bar->height()));

    const auto shown = targets();
    EXPECT_EQ(shown.size(), plain.size());
    for (auto it = plain.cbegin(); it != plain.cend(); ++it) {
        const Control *c = it.key();
        const std::string name = c->name().toStdString() + "(" + std::to_string(c->index()) + ")";
        EXPECT_TRUE(c->widget()->isVisible()) << name;
        // Each control must be reached at its centre by the same widget as before the notice, and
        // that widget must not belong to the bar.
        EXPECT_EQ(shown.value(c), it.value()) << name;
        EXPECT_FALSE(bar->isAncestorOf(shown.value(c))) << name;
    }
    // The start settings at the top take the click themselves.
    for (const char *name : {"VolSlider", "tempoSlider", "instrumPop"}) {
        QWidget *own = w->find(QLatin1String(name))->widget();
        QWidget *hit = w->childAt(own->mapTo(w, own->rect().center()));
        EXPECT_TRUE(hit == own || own->isAncestorOf(hit)) << name;
    }

    // Closed, the window is as it was.
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("noticeClose")), Qt::LeftButton);
    EXPECT_EQ(w->noticeText(), QString());
    ASSERT_EQ_EVENTUALLY(w->size(), window);
    EXPECT_EQ(w->size(), window);
    // Once the notice is closed the content sits directly under the menu bar again.
    EXPECT_EQ(w->content()->mapTo(w, QPoint(0, 0)).y(), w->menuWidget()->height());
    EXPECT_TRUE(targets() == plain);
}

// The synthesizer may tell from a thread of its own, after the window is up: the notice still
// shows, on the window's thread.
TEST_F(MainWinTest, ANoSoundNoticeFromAnotherThreadShowsOnTheWindow) {
    Silent device;
    w->playChain().setDevice(&device);
    showWindow();
    const int height = w->height();
    // The notice function is called from a thread of its own and that thread is joined. The text
    // shows only after the window's event loop has run, which is why it is polled.
    const auto notice = PlayChain::noSoundNotice(*w);
    std::thread([&] { notice("There is no sound: No sound device could be opened (tried jack)."); }).join();
    ASSERT_EVENTUALLY(w->noticeText().contains(QStringLiteral("(tried jack).")));
    EXPECT_TRUE(w->noticeText().contains(QStringLiteral("(tried jack).")));
    EXPECT_TRUE(w->noticeText().endsWith(mainWin::kNoSoundHint()));
    ASSERT_EVENTUALLY(w->height() > height);
    EXPECT_GT(w->height(), height);
    EXPECT_EQ(w->content()->size(), QSize(702, 482));
}

// With Italian chosen, the notice for a missing sound device is Italian from end to end: why there
// is no sound and what to do about it.
TEST_F(MainWinTest, TheNoSoundNoticeForAMissingDeviceIsInTheUsersLanguage) {
    Silent device;
    w->playChain().setDevice(&device);
    showWindow();
    struct Italian {
        // Sets Italian for the rest of the test and clears the language on scope exit, including
        // when an assertion returns early.
        Italian() { sonaro::texts::setLanguage(QStringLiteral("it")); }
        ~Italian() { sonaro::texts::setLanguage(QString()); }
    } italian;
    sonaro::SynthOptions options;
    // A driver that does not exist means no device opens. The failure is passed to the window
    // through noSoundNotice.
    options.drivers = {"no-such-driver"};
    options.watchMs = 0;
    options.noSoundNotice = PlayChain::noSoundNotice(*w);
    sonaro::Synth synth(options);
    // On failure, the synth's own reason is printed.
    ASSERT_TRUE(synth.hasSoundFont()) << synth.noSoundReason();
    ASSERT_EVENTUALLY(!w->noticeText().isEmpty());
    EXPECT_EQ(w->noticeText(),
              QStringLiteral("Nessun suono: non è stato possibile aprire alcun dispositivo audio "
                             "(provati: no-such-driver). Avvia un server audio, poi premi Riproduci."));
    // The log keeps its one English line.
    EXPECT_EQ(synth.noSoundReason(),
              "There is no sound: No sound device could be opened (tried no-such-driver).");
}

TEST(HandlerRegistry, TwoFeaturesCannotClaimOneHandler) {
    sonaro::HandlerTable controls;
    QHash<QString, HandlerRegistry::MenuFn> menus;
    HandlerRegistry::WindowKeyFn key;
    HandlerRegistry r(controls, menus, key);
    r.plain("PlayBtn_Action", [](Control &) {});
    // Registering a plain handler under a name that is already taken throws std::logic_error. The
    // same holds for a menu handler name and for a second window key handler.
    EXPECT_THROW(r.plain("PlayBtn_Action", [](Control &) {}), std::logic_error);
    r.menu("_fileOpen_Action", [](int) { return true; });
    EXPECT_THROW(r.menu("_fileOpen_Action", [](int) { return true; }), std::logic_error);
    r.windowKeyDown([](const QString &) { return false; });
    EXPECT_THROW(r.windowKeyDown([](const QString &) { return false; }), std::logic_error);
}

}  // namespace
