// The tool buttons as the user meets them: faces read back from the painted widgets, the presses
// and their sheets, the Chords tooltip, the X and Z hold modes with a fake keyboard, Insert Bar and
// Insert Pause writing into the score, and the refresh that follows the enabled flags.
#include "editing/toolbuttons.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QImage>
#include <QTest>
#include <functional>

#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "engine/mplayer.h"
#include "engine/timeline.h"
#include "mainwindow/mainwin.h"
#include "shell/app.h"
#include "support/fakekeyboard.h"
#include "support/scripteddialogs.h"

using sonaro::Rgb;
using sonaro::TrackedKey;

namespace {

// The order here matches the want[5] columns in the refresh test, so index 0 is BarBtn and index 4
// is pauseBtn.
constexpr const char *kButtons[] = {"BarBtn", "ChordBtn", "testBtn", "jollyRect", "pauseBtn"};

// Notes as the window's player sends them.
struct RecordingSink : NoteSink {
    // Holds "on <note> <velocity>" and "off <note>" strings in arrival order. setInstrument and
    // allNotesOff record nothing, so only note starts and ends show up here.
    std::vector<std::string> events;
    void setInstrument(Voice, int) override {}
    void noteOn(Voice, int n, int v) override {
        events.push_back("on " + std::to_string(n) + " " + std::to_string(v));
    }
    void noteOff(Voice, int n) override { events.push_back("off " + std::to_string(n)); }
    void allNotesOff() override {}
};

// Scripted dialogs that also run a probe at the moment a sheet goes up.
struct WatchingDialogs : sonaro::ScriptedDialogs {
    // The probe runs before the scripted answer is taken. It therefore sees the buttons exactly as
    // they look while the sheet is up.
    std::function<void()> onMessage;
    // Runs the probe first, then hands the call to ScriptedDialogs for its scripted answer.
    sonaro::Answer message(QWidget *parent, const sonaro::MessageSpec &spec) override {
        if (onMessage) onMessage();
        return ScriptedDialogs::message(parent, spec);
    }
};

class ToolButtonsTest : public ::testing::Test {
  protected:
    // The watching dialogs are installed before the window is built, so any sheet raised from here
    // on goes to the script. The raw pointer is taken before ownership moves into installDialogs.
    // Whatever set was installed before is kept for TearDown. An ASSERT failing in SetUp skips the
    // test body.
    void SetUp() override {
        auto d = std::make_unique<WatchingDialogs>();
        dialogs = d.get();
        previousDialogs = sonaro::installDialogs(std::move(d));
        tidbits::pHeader = tidbits::theLiteral = false;
        w = mainWin::instance();
        App::setUpNewWindow(*w);  // Music mode, empty score
        // The sink is attached before the window is shown, so every note the player sends
        // afterwards is recorded.
        w->thePlayer().attachNotes(&sink);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        tools = w->feature<ToolButtons>();
        ASSERT_NE(tools, nullptr);
    }
    // The window is deleted while the watching dialogs are still installed, and only then is the
    // earlier set put back.
    void TearDown() override {
        delete w;
        sonaro::installDialogs(std::move(previousDialogs));
    }

    sonaro::Canvas *button(const char *name) const { return w->canvas(name); }
    // The fill at (8, 8) of the widget as it paints now.
    Rgb fill(const char *name) const { return Rgb::from(button(name)->grab().toImage().pixelColor(8, 8)); }
    // The caption's ink read from the painted widget: the darkest grey inside the face.
    int darkestInk(const char *name) const {
        // grab() renders the widget as it is now, so the result follows the latest face and
        // caption.
        const QImage shot = button(name)->grab().toImage();
        // Starts at 255, so a face with no ink at all reads as 255 and fails both ink checks in
        // expectFace.
        int darkest = 255;
        // Skips a 3-pixel border so frame and edge pixels cannot count as caption ink.
        for (int y = 3; y < shot.height() - 3; ++y)
            for (int x = 3; x < shot.width() - 3; ++x) darkest = std::min(darkest, qGray(shot.pixel(x, y)));
        return darkest;
    }
    // Checks the fill's value, the caption text and the ink. Black ink must be darker than 0x50,
    // and grey ink must lie in 0xA0..0xD0 inclusive. A darkest pixel of 0x90, for example, fails
    // both checks.
    void expectFace(const char *name, Rgb want, const QString &caption, bool blackInk) const {
        SCOPED_TRACE(name);
        EXPECT_EQ(fill(name).value, want.value);
        EXPECT_EQ(tools->faceCaption(button(name)), caption);
        const int ink = darkestInk(name);
        if (blackInk) {
            EXPECT_LT(ink, 0x50) << "black caption";
        } else {
            EXPECT_TRUE(ink >= 0xA0 && ink <= 0xD0) << "grey caption, darkest " << ink;
        }
    }
    // Puts the caret at the end, so "C5,D5" gets selStart 5 and later insertions go after the last
    // token.
    void setScore(const QString &score) {
        w->EditField1()->setText(score);
        w->EditField1()->setSelStart(static_cast<int>(score.size()));
    }
    // Runs a timer's action as its period would, when it is running.
    bool tick(const char *timer) {
        // Mode 0 counts as stopped: the action is not run and false comes back. Mode 1 is
        // one-shot, so it is set to 0 before the action fires. Any other mode, such as 2, keeps
        // running, and the action itself may change the mode.
        sonaro::ModeTimer *t = w->timer(timer);
        if (t->mode() == 0) return false;
        if (t->mode() == 1) t->setMode(0);
        t->raise(QStringLiteral("Action"));
        return true;
    }
    // Requires TimerBtnEnable to be running once setBtnCaptions returns. A fatal ASSERT inside
    // this void helper only leaves the helper, so callers keep going after a failure.
    void refresh() {
        w->setBtnCaptions();
        ASSERT_TRUE(tick("TimerBtnEnable"));
    }
    // Presses and releases at (8, 8), the same point fill() samples.
    void press(const char *name) { QTest::mousePress(button(name), Qt::LeftButton, {}, QPoint(8, 8)); }
    void release(const char *name) { QTest::mouseRelease(button(name), Qt::LeftButton, {}, QPoint(8, 8)); }
    void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(4, 4)); }
    // Sends the enter event straight to the button, with local, scene and global positions all at
    // (4, 4). Hover handling runs without moving a real cursor.
    void enter(const char *name) {
        QEnterEvent e(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QCoreApplication::sendEvent(button(name), &e);
    }

    WatchingDialogs *dialogs = nullptr;
    std::unique_ptr<sonaro::Dialogs> previousDialogs;
    sonaro::ScopedFakeKeyboard keys;
    // Declared before w and outlives it. The window, which holds a pointer to this sink through
    // its player, is deleted in TearDown first.
    RecordingSink sink;
    mainWin *w = nullptr;
    ToolButtons *tools = nullptr;
};

// The cases run in order and each builds on the state the earlier ones left. A row with an empty
// lambda reads the faces reached by the row above it.
TEST_F(ToolButtonsTest, EveryFaceReadsBackFromThePaintedWidget) {
    const Rgb normal = ToolButtons::kNormalFace, disabled = ToolButtons::kDisabledFace,
              pressed = ToolButtons::kPressedFace;
    struct Case {
        const char *what;
        std::function<void()> reach;
        const char *name;
        Rgb fill;
        QString caption;
        bool blackInk;
    };
    // Each lambda uses the comma operator, so its two calls run left to right, for example
    // setScore then refresh.
    const std::vector<Case> cases = {
        {"refreshed, usable", [&] { setScore("C5,D5"), refresh(); }, "BarBtn", normal, "Insert Bar", true},
        {"refreshed, usable", [] {}, "ChordBtn", normal, "Chords (Z)", true},
        {"refreshed, usable", [] {}, "testBtn", normal, "Test (X)", true},
        {"refreshed, usable", [] {}, "jollyRect", normal, "Extra Keys", true},
        {"refreshed, usable", [] {}, "pauseBtn", normal, "Insert Pause", true},
        {"ring-tone mode", [&] { w->targetBtn(1)->setValue(true), refresh(); }, "BarBtn", disabled,
         "Insert Bar", false},
        {"ring-tone mode", [] {}, "ChordBtn", disabled, "Chords (Z)", false},
        {"ring-tone mode", [] {}, "pauseBtn", normal, "Insert Pause", true},
        {"pressed", [&] { press("pauseBtn"); }, "pauseBtn", pressed, "Insert Pause", false},
        {"released", [&] { release("pauseBtn"); }, "pauseBtn", normal, "Insert Pause", true},
        {"pressed", [&] { press("jollyRect"); }, "jollyRect", pressed, "Extra Keys", false},
        {"released", [&] { release("jollyRect"); }, "jollyRect", normal, "Extra Keys", true},
        {"X held", [&] { keys->press(TrackedKey::X), tools->holdTest(); }, "testBtn",
         ToolButtons::kTestOnFace, "Test ON", true},
        {"Music mode, Z held",
         [&] {
             // The ring-tone rows left ring-tone mode selected, so Music mode is chosen again and
             // refreshed before Z is held.
             w->targetBtn(0)->setValue(true), refresh();
             keys->press(TrackedKey::Z), tools->holdChords();
         },
         "ChordBtn", ToolButtons::kChordsOnFace, "Chords ON", true},
    };
    // SCOPED_TRACE names the row, since several rows share a description and differ only by
    // button.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.reach();
        expectFace(c.name, c.fill, c.caption, c.blackInk);
    }
}

// A press alone raises no sheet. The sheet comes on release, by which time the face is already
// back to normal.
TEST_F(ToolButtonsTest, TheExplainingButtonsShowThePressedFaceThenTheNormalFaceAndTheirSheet) {
    const QString chordHelp =
        "Hold down the 'Z' key while inserting notes to have them treated as one chord. See Help -> "
        "Tutorial.";
    const struct {
        const char *name;
        QString caption;
        QString message;
    } cases[] = {
        {"testBtn", "Test (X)",
         "Holding down the 'X' key while clicking notes, such notes will be played but NOT added to the "
         "text-field below."},
        {"jollyRect", "Extra Keys", mainWin::kShouldRange()},
        {"ChordBtn", "Chords (Z)", chordHelp},
    };
    setScore("C5,D5");
    refresh();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so exactly one sheet per release can be checked.
        dialogs->messages.clear();
        Rgb faceAtSheet{0};
        // Records the ChordBtn, testBtn or jollyRect fill at the instant its sheet goes up.
        dialogs->onMessage = [&] { faceAtSheet = fill(c.name); };
        press(c.name);
        EXPECT_EQ(fill(c.name), ToolButtons::kPressedFace);
        EXPECT_TRUE(dialogs->messages.empty());
        release(c.name);
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].message, c.message);
        EXPECT_EQ(dialogs->messages[0].explanation, QString());
        EXPECT_EQ(dialogs->messages[0].icon, 0);
        EXPECT_EQ(faceAtSheet, ToolButtons::kNormalFace) << "the normal face comes before the sheet";
        expectFace(c.name, ToolButtons::kNormalFace, c.caption, true);
    }
    // Clicking testBtn, as opposed to holding X, leaves TimerTest stopped.
    EXPECT_EQ(w->timer("TimerTest")->mode(), 0) << "clicking Test never enters Test mode";
    EXPECT_TRUE(mainWin::kShouldRange().startsWith("Should the range of the piano-keyboard"));
    // QChar(13) is a carriage return, so two of them split the text into three paragraphs.
    EXPECT_EQ(mainWin::kShouldRange().count(QChar(13)), 2) << "three paragraphs";
}

// No refresh runs here, so ChordBtn is not disabled for the empty score. It is enabled and given
// the normal face by hand to make the press possible. The sheet then carries a second paragraph
// after "\r\r".
TEST_F(ToolButtonsTest, AChordsPressOnAnEmptyScoreAddsTheParagraphThatAskForANote) {
    // A press that reaches the normal face before a refresh has disabled the button.
    button("ChordBtn")->setEnabled(true);
    tools->toggleClr(button("ChordBtn"), ToolButtons::kNormalFace, mainWin::kChordZ());
    press("ChordBtn");
    release("ChordBtn");
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].message,
              "Hold down the 'Z' key while inserting notes to have them treated as one chord.\r\r"
              "But the text-field below must contain at least one note! See Help -> Tutorial.");
}

// Holding X and Z with the hold calls puts both buttons on their ON faces. Neither a press nor a
// release changes those faces or raises a sheet.
TEST_F(ToolButtonsTest, APressOnAnOnFaceIsIgnored) {
    setScore("C5");
    refresh();
    keys->press(TrackedKey::X);
    keys->press(TrackedKey::Z);
    tools->holdTest();
    tools->holdChords();
    // Structured bindings over an initializer list of (button name, expected ON face) pairs.
    for (const auto &[name, on] : {std::pair{"testBtn", ToolButtons::kTestOnFace},
                                   std::pair{"ChordBtn", ToolButtons::kChordsOnFace}}) {
        SCOPED_TRACE(name);
        press(name);
        EXPECT_EQ(fill(name), on);
        release(name);
        EXPECT_EQ(fill(name), on);
    }
    EXPECT_TRUE(dialogs->messages.empty());
}

// Only the normal face gives the hold text. An empty score adds the parenthetical about needing a
// note, and every other face gives the release text.
TEST_F(ToolButtonsTest, TheChordsTooltipFollowsTheFaceAndTheScore) {
    const QString hold = "Hold down the 'Z' key while inserting notes to have them treated as one chord";
    const QString release = "Release 'Z' key to turn Chords OFF.";
    const struct {
        const char *what;
        QString score;
        Rgb face;
        QString tip;
    } cases[] = {
        {"normal, notes", "C5", ToolButtons::kNormalFace, hold + ". See Help -> Tutorial."},
        {"normal, empty score", "", ToolButtons::kNormalFace,
         hold + " (but the text-field below must contain at least one note). See Help -> Tutorial."},
        {"Chords ON", "C5", ToolButtons::kChordsOnFace, release},
        {"pressed", "C5", ToolButtons::kPressedFace, release},
        {"disabled", "", ToolButtons::kDisabledFace, release},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        setScore(c.score);
        // toggleClr sets the face directly without a refresh, so setScore alone does not change
        // whether the button is enabled.
        tools->toggleClr(button("ChordBtn"), c.face, mainWin::kChordZ());
        enter("ChordBtn");
        EXPECT_EQ(button("ChordBtn")->helpTag(), c.tip);
    }
    // Hovering over the disabled button of an empty score.
    setScore("");
    refresh();
    ASSERT_FALSE(button("ChordBtn")->enabled());
    // The tag is emptied first, so the check proves that entering sets it even on a disabled
    // button.
    button("ChordBtn")->setHelpTag(QString());
    enter("ChordBtn");
    EXPECT_EQ(button("ChordBtn")->helpTag(), release);
}

TEST_F(ToolButtonsTest, HoldingXSoundsKeysWithoutWritingThemUntilTheTickAfterItsRelease) {
    setScore("C5");
    // objEntered is set beforehand, so the later write of A is checked against a state where it is
    // already true.
    w->objEntered = true;
    keys->press(TrackedKey::X);
    tools->holdTest();
    // Mode 2 means the timer keeps running across ticks, since tick only stops mode 1.
    ASSERT_EQ(w->timer("TimerTest")->mode(), 2);
    // Key 33 sounds note 69 at velocity 100, and the score stays "C5".
    click(w->can(33));
    EXPECT_EQ(sink.events, (std::vector<std::string>{"on 69 100", "off 69"}));
    // Insert Pause shows its faces but writes nothing either.
    press("pauseBtn");
    EXPECT_EQ(fill("pauseBtn"), ToolButtons::kPressedFace);
    release("pauseBtn");
    EXPECT_EQ(fill("pauseBtn"), ToolButtons::kNormalFace);
    EXPECT_EQ(w->EditField1()->text(), "C5");

    // While X stays down, the tick keeps the Test ON face and leaves the timer in mode 2.
    ASSERT_TRUE(tick("TimerTest"));
    expectFace("testBtn", ToolButtons::kTestOnFace, "Test ON", true);
    EXPECT_EQ(w->timer("TimerTest")->mode(), 2) << "X is still down";

    keys->release(TrackedKey::X);
    // The first tick after X is released restores the normal face and stops the timer. Only after
    // that does a key click write to the score.
    ASSERT_TRUE(tick("TimerTest"));
    expectFace("testBtn", ToolButtons::kNormalFace, "Test (X)", true);
    EXPECT_EQ(w->timer("TimerTest")->mode(), 0);
    click(w->can(33));
    // The click appends ",A" at the caret, which setScore left at the end.
    EXPECT_EQ(w->EditField1()->text(), "C5,A") << "keys are written again";
}

// TimerChord mirrors TimerTest: each tick keeps the Chords ON look while Z is down and drops it
// once Z is up.
TEST_F(ToolButtonsTest, TheChordsLookLastsWhileZIsDownInMusicMode) {
    setScore("C5");
    refresh();
    keys->press(TrackedKey::Z);
    tools->holdChords();
    ASSERT_TRUE(tick("TimerChord"));
    expectFace("ChordBtn", ToolButtons::kChordsOnFace, "Chords ON", true);
    EXPECT_EQ(w->timer("TimerChord")->mode(), 2);
    keys->release(TrackedKey::Z);
    ASSERT_TRUE(tick("TimerChord"));
    expectFace("ChordBtn", ToolButtons::kNormalFace, "Chords (Z)", true);
    EXPECT_EQ(w->timer("TimerChord")->mode(), 0);

    // Switching to ring-tone mode with Z still down ends the look at the next tick.
    keys->press(TrackedKey::Z);
    tools->holdChords();
    // Ring-tone mode is selected without a refresh. toggleClr then forces the ON face back, so the
    // tick has a look to end.
    w->targetBtn(1)->setValue(true);
    tools->toggleClr(button("ChordBtn"), ToolButtons::kChordsOnFace, mainWin::kChordsOn());
    // Even with Z still held, the tick in ring-tone mode returns the normal face and caption and
    // stops the timer.
    ASSERT_TRUE(tick("TimerChord"));
    EXPECT_EQ(fill("ChordBtn"), ToolButtons::kNormalFace);
    EXPECT_EQ(tools->faceCaption(button("ChordBtn")), "Chords (Z)");
    EXPECT_EQ(w->timer("TimerChord")->mode(), 0);
}

// The selection at 3 with length 2 covers "D5". The press collapses it to a caret at 3 without
// deleting anything, and the release writes "p," there, giving "C5,p,D5".
TEST_F(ToolButtonsTest, InsertPauseCollapsesTheSelectionAndWritesAtItsStart) {
    setScore("C5,D5");
    refresh();
    // Cleared first, so the later check shows that the insert itself sets objEntered.
    w->objEntered = false;
    w->EditField1()->setSelStart(3);
    w->EditField1()->setSelLength(2);
    press("pauseBtn");
    EXPECT_EQ(w->EditField1()->selLength(), 0);
    EXPECT_EQ(w->EditField1()->selStart(), 3);
    release("pauseBtn");
    EXPECT_EQ(w->EditField1()->text(), "C5,p,D5");
    EXPECT_TRUE(w->objEntered);
    EXPECT_TRUE(w->feature<SongDocument>()->textChanged());
    EXPECT_EQ(fill("pauseBtn"), ToolButtons::kNormalFace);
}

TEST_F(ToolButtonsTest, InsertBarWritesAMarkAndKeepsThePressedFaceWhileARefusalIsRead) {
    // The trailing comma leaves the caret at 6, right after a comma, where a bar mark is accepted.
    setScore("C5,D5,");
    refresh();
    w->objEntered = false;
    click(button("BarBtn"));
    EXPECT_EQ(w->EditField1()->text(), "C5,D5,•");
    EXPECT_TRUE(w->objEntered);
    EXPECT_TRUE(dialogs->messages.empty());

    // Refused in the middle of a note: the sheet is read while the button still looks pressed.
    w->EditField1()->setSelStart(1);
    Rgb faceAtSheet{0};
    dialogs->onMessage = [&] { faceAtSheet = fill("BarBtn"); };
    click(button("BarBtn"));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].message, "Bars can be auto-inserted only after a comma (,).");
    // The pressed face lasts while the refusal is read, and the normal face only returns once the
    // sheet is gone.
    EXPECT_EQ(faceAtSheet, ToolButtons::kPressedFace);
    EXPECT_EQ(fill("BarBtn"), ToolButtons::kNormalFace);
    EXPECT_EQ(w->EditField1()->text(), "C5,D5,•");
}

// Reading the rows: BarBtn needs a comma in the score, and ChordBtn needs at least one note in
// Music mode. Ring-tone mode disables both. Playback disables all five.
TEST_F(ToolButtonsTest, TheRefreshDrawsEachButtonByItsFlagsTheModeAndPlayback) {
    const Rgb N = ToolButtons::kNormalFace, D = ToolButtons::kDisabledFace;
    const struct {
        const char *what;
        QString score;
        bool ringTone;
        bool playing;
        Rgb want[5];  // BarBtn, ChordBtn, testBtn, jollyRect, pauseBtn
    } cases[] = {
        {"Music, a comma", "C5,D5", false, false, {N, N, N, N, N}},
        {"Music, one note", "C5", false, false, {D, N, N, N, N}},
        {"Music, empty", "", false, false, {D, D, N, N, N}},
        {"ring-tone", "C5,D5", true, false, {D, D, N, N, N}},
        {"playing", "C5,D5", false, true, {D, D, D, D, D}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row picks its mode, because the window carries state over from the row before.
        w->targetBtn(c.ringTone ? 1 : 0)->setValue(true);
        setScore(c.score);
        if (c.playing) {
            // The play state and enableDisable(false) are set before the refresh, so the refresh
            // draws the playing faces.
            w->setPlayState(PlayState::Playing);
            w->enableDisable(false);
        }
        refresh();
        for (int i = 0; i < 5; ++i) EXPECT_EQ(fill(kButtons[i]), c.want[i]) << kButtons[i];
        if (c.playing) {
            // Returning to Idle and re-enabling, then refreshing, brings "C5,D5" in Music mode
            // back to all normal faces.
            w->setPlayState(PlayState::Idle);
            w->enableDisable(true);
            refresh();
            for (int i = 0; i < 5; ++i) EXPECT_EQ(fill(kButtons[i]), N) << "after playback " << kButtons[i];
        }
    }
}

}  // namespace
