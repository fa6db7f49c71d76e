// Playing from the main window through its real controls: Play, the checks and their messages,
// the song that reaches the note sink, Esc, the bad-note report, the debugger and colouring.
#include "mainwindow/playchain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>
#include <utility>

#include "app/loaderwin.h"
#include "app/pictures.h"
#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "engine/textutil.h"
#include "mainwindow/mainwin.h"
#include "platform/fluidlib.h"
#include "platform/texts.h"
#include "support/scripteddialogs.h"
#include "support/waitfor.h"

namespace {

// Notes, a clock that moves only when playback waits, and an Esc press at a chosen moment.
struct Device : PlayHost, NoteSink {
    // Events are stamped with clock minus start, so a song that begins at once reads from 0. Only
    // waitUntil moves the clock. A test can re-base the times by setting start to the current
    // clock.
    long long clock = 10'000'000, start = 10'000'000;
    long long escAt = -1;  // relative to start; -1 never
    // Once set, the Esc press stays latched and cancelRequested keeps returning true until
    // resetCancel clears it. A test may set it directly to stand for an Esc pressed before
    // playback polls.
    bool latched = false;
    std::vector<std::string> events;  // "t on note vel", "t off note", "t instr n"
    // Counts allNotesOff calls; the tests expect at least one whenever a song ends, fails or is
    // cut short.
    int allOff = 0;

    NoteSink &notes() override { return *this; }
    long long nowMicros() override { return clock; }
    std::function<void()> onWait;  // something the user does while a note sounds
    long long onWaitAt = 0;        // from this moment of the song on (relative to start)
    // The clock never runs backwards: a deadline already passed leaves it where it is. onWaitAt
    // defaults to 0, so an onWait set without a moment fires at the first wait of the song.
    void waitUntil(long long d) override {
        clock = std::max(clock, d);
        // std::exchange clears onWait before calling it. The action therefore runs once, even if
        // it plays or waits again and so comes back into waitUntil. For example, with onWaitAt
        // 100'000 and a wait until 500'000 after start, the test 500'000 >= 100'000 holds and the
        // action fires.
        if (clock - start >= onWaitAt)
            if (auto f = std::exchange(onWait, nullptr)) f();
    }
    void resetCancel() override { latched = false; }
    bool cancelRequested() override {
        // Esc takes hold at the first poll whose song time has reached escAt. With escAt 700'000,
        // a poll at 500'000 returns false and a poll at 1'000'000 latches it.
        if (escAt >= 0 && clock - start >= escAt) latched = true;
        return latched;
    }
    void playEnded() override {}
    void playCancelled(int) override {}
    std::string at() const { return std::to_string(clock - start) + " "; }
    void setInstrument(Voice v, int i) override {
        // Only the song's own voice is recorded, so instrument changes on any other voice do not
        // show in the expected event lists.
        if (v == Voice::Song) events.push_back(at() + "instr " + std::to_string(i));
    }
    int failOn = -1;  // a note whose note-on fails
    // A multiset of (voice, note), so the same note sounded twice needs two note-offs before it
    // leaves. The tests check it is empty to prove no note was left sounding.
    std::multiset<std::pair<Voice, int>> sounding;
    void noteOn(Voice v, int n, int vel) override {
        // Throws before anything is recorded, so the failing note appears neither in events nor in
        // sounding.
        if (n == failOn) throw std::runtime_error("The synthesizer stopped.");
        events.push_back(at() + "on " + std::to_string(n) + " " + std::to_string(vel));
        sounding.emplace(v, n);
    }
    void noteOff(Voice v, int n) override {
        events.push_back(at() + "off " + std::to_string(n));
        // Erasing through the iterator removes one instance only; erasing by key would drop every
        // copy of the same voice and note.
        if (auto it = sounding.find({v, n}); it != sounding.end()) sounding.erase(it);
    }
    void allNotesOff() override {
        ++allOff;
        // allNotesOff silences everything at once, so sounding is emptied whatever it held.
        sounding.clear();
    }
};

// Each test gets a shown main window whose play chain drives the Device above, with scripted
// dialogs that record every message instead of showing it.
class PlayFromWindow : public ::testing::Test {
  protected:
    void SetUp() override { openWindow(); }
    // Kept apart from SetUp so that a test which closed the window can open a fresh one and wire
    // the same Device into it.
    void openWindow() {
        tidbits::pInsert = tidbits::pForceHighligh = false;
        tidbits::btnStart = theStartBtn();
        tidbits::btnStop = theStop();
        w = mainWin::instance();
        w->PlayBtn()->setIcon(tidbits::btnStart);
        // The device must be attached before anything sounds, because every note, wait and Esc
        // poll of the window goes through it.
        w->playChain().setDevice(&device);
        w->VolSlider()->setValue(100);
        w->tempoSlider()->setValue(120);
        // Button 1 selects 'Cellphone-Rings' mode (see the refusal cases), so button 0 is the
        // ordinary mode every test starts in.
        w->targetBtn(0)->setValue(true);
        w->show();
        // ASSERT in a void helper only leaves this helper; SetUp carries on, and gtest still marks
        // the test as failed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    void TearDown() override { delete w; }  // null when a test closed it

    // The caret ends up after the last character, which plays the whole score. Tests that want to
    // play from the start set the caret to 0 afterwards.
    void type(const QString &score) {
        w->EditField1()->setFocus();
        w->EditField1()->setText(score);
        w->EditField1()->setSelStart(static_cast<int>(score.size()));
    }
    void clickPlay() { QTest::mouseClick(w->PlayBtn(), Qt::LeftButton); }
    // Fires Timer4 when it has been started, as its 100 ms would.
    bool fireTimer4() {
        // Mode 1 means Play started Timer4. It is set back to 0 first so that it fires just once,
        // as the real one-shot would. A false result means Play was refused before it could start
        // the timer.
        if (w->timer("Timer4")->mode() != 1) return false;
        w->timer("Timer4")->setMode(0);
        w->timer("Timer4")->raise(QStringLiteral("Action"));
        return true;
    }
    bool tickDebugger() {
        // TimerDebug is in mode 2 during a debugger run. Unlike fireTimer4, its mode is left
        // alone, so each call is one more periodic tick; a finished run leaves it in mode 0.
        if (w->timer("TimerDebug")->mode() != 2) return false;
        w->timer("TimerDebug")->raise(QStringLiteral("Action"));
        return true;
    }
    QString selected() const { return w->EditField1()->selText(); }
    // The four signs that the window is handed back: idle state, editable field, unlocked sliders
    // and the Play picture on the button.
    void expectIdle() {
        EXPECT_EQ(w->playState(), PlayState::Idle);
        EXPECT_TRUE(w->EditField1()->isEnabled());
        EXPECT_TRUE(w->VolSlider()->isEnabled()) << "window unlocked";
        EXPECT_EQ(w->PlayBtn()->icon(), tidbits::btnStart);
    }

    sonaro::ScopedScriptedDialogs dialogs;
    Device device;
    mainWin *w = nullptr;
};

TEST_F(PlayFromWindow, TypedScoreReachesTheSinkWithItsTimesVelocitiesAndInstruments) {
    w->VolSlider()->setValue(100);
    w->tempoSlider()->setValue(120);
    // At tempo 120 a quarter note lasts 500'000 µs. 4C (72) sounds from 0 to 500'000 at volume
    // 100. v+20v raises later notes to 120, and 8D (74) lasts 250'000. i41i changes the instrument
    // before the chord E and G (76 and 79), which ends at 1'250'000. p rests a quarter, to
    // 1'750'000. t+60t makes the tempo 180, so 4A (69) lasts 333'333 and ends at 2'083'333.
    type("4C,v+20v8D,i41i4E*4G,p,t+60t4A");
    clickPlay();
    EXPECT_TRUE(w->playing());
    EXPECT_FALSE(w->VolSlider()->isEnabled()) << "locked while it plays";
    ASSERT_TRUE(fireTimer4());
    // Each row's note-offs come before the next row's note-ons at the same moment, and the
    // instrument change comes before the notes it applies to.
    EXPECT_EQ(device.events, (std::vector<std::string>{
                                 "0 instr 1", "0 on 72 100", "500000 off 72", "500000 on 74 120",
                                 "750000 off 74", "750000 instr 41", "750000 on 76 120", "750000 on 79 120",
                                 "1250000 off 76", "1250000 off 79", "1750000 on 69 120", "2083333 off 69"}));
    EXPECT_GE(device.allOff, 1) << "all notes off on the way out";
    expectIdle();
    EXPECT_EQ(w->EditField1()->selStart(), w->EditField1()->text().size()) << "caret to the end";
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(PlayFromWindow, BadNoteIsSelectedAndExplained) {
    // 4H5 is not a valid note. It starts at offset 4, after "4C5,", which is where the selection
    // is expected to land.
    type("4C5,4H5,4E");
    w->EditField1()->setSelStart(0);
    clickPlay();
    ASSERT_TRUE(fireTimer4());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(
        dialogs->messages[0].message,
        "You need to make a correction where the highlight (4H5) appears when you press the OK button.");
    // The report is given with icon 1, and the bad token stays selected once the message is
    // dismissed.
    EXPECT_EQ(dialogs->messages[0].icon, 1);
    EXPECT_EQ(w->EditField1()->selStart(), 4);
    EXPECT_EQ(selected(), "4H5");
    EXPECT_TRUE(device.events.empty()) << "nothing sounds";
    expectIdle();
}

TEST_F(PlayFromWindow, EachRefusalExplainsAndGivesTheWindowBack) {
    struct Case {
        QString score;
        int caret;
        bool ring;
        QString messageStart;
        bool atClick;  // refused before Timer4 could start
    };
    // Every case is refused before any note sounds: by the mode, by a caret inside the score, by a
    // tag placed before the first note, or by a volume, tempo or instrument value the check
    // refuses.
    const Case cases[] = {
        {"4C*4E,4D", 0, true, "The present score cannot be played in 'Cellphone-Rings' mode", true},
        {"4C,8D", 4, false, "To play only a part of the score", true},
        {"v+10v4C,4D", 0, false, "Modification of Volume, Instrument or Tempo", true},
        {"4C,v+90v4D", 0, false, "The value of the proposed Volume-level (100+90", true},
        {"4C,t+90t4D", 0, false, "The value of the proposed Tempo (120+90", true},
        {"4C,i200i4D", 0, false, "The code-value of the proposed Instrument (200", true},
    };
    for (const Case &c : cases) {
        dialogs->messages.clear();
        // Ring mode is set per case, so a case that needs it does not leak it into the next one.
        w->targetBtn(c.ring ? 1 : 0)->setValue(true);
        // The sliders are reset before each case because the volume and tempo messages quote their
        // values, as in 100+90 and 120+90.
        w->VolSlider()->setValue(100);
        w->tempoSlider()->setValue(120);
        type(c.score);
        w->EditField1()->setSelStart(c.caret);
        clickPlay();
        // The refusal comes at the click itself, so Timer4 was never started and there is nothing
        // to fire.
        EXPECT_FALSE(fireTimer4()) << c.score.toStdString();
        ASSERT_EQ(dialogs->messages.size(), 1u) << c.score.toStdString();
        EXPECT_TRUE(dialogs->messages[0].message.startsWith(c.messageStart))
            << dialogs->messages[0].message.toStdString();
        expectIdle();
    }
    EXPECT_TRUE(device.events.empty());
}

TEST_F(PlayFromWindow, EscInTheMiddlePutsTheCaretAtThatToken) {
    w->tempoSlider()->setValue(120);
    type("4C,4D,4E,4F");
    w->EditField1()->setSelStart(0);
    // Rows start at 0, 500'000 and 1'000'000. Esc at 700'000 falls during 4D, which is allowed to
    // finish at 1'000'000, and nothing after it sounds.
    device.escAt = 700'000;  // during the second row
    clickPlay();
    ASSERT_TRUE(fireTimer4());
    EXPECT_EQ(device.events, (std::vector<std::string>{"0 instr 1", "0 on 72 100", "500000 off 72",
                                                       "500000 on 74 100", "1000000 off 74"}));
    // Offset 3 is where "4D" begins, after "4C,".
    EXPECT_EQ(w->EditField1()->selStart(), 3) << "caret at the token Esc stopped";
    expectIdle();
}

TEST_F(PlayFromWindow, DebuggerStepsThroughWithSelectionGreyKeysAndStops) {
    w->debugBox()->setValue(true);
    w->DebugMenu()->setMenuValue(0);
    type(QString::fromUtf8("4C,\u20224E,4G"));
    w->EditField1()->setSelStart(0);
    clickPlay();
    EXPECT_EQ(w->PlayBtn()->icon(), tidbits::btnStop);
    ASSERT_TRUE(fireTimer4());
    // The run's steps are paced by TimerDebug with a period of 100, and the tests drive it by hand
    // through tickDebugger.
    EXPECT_EQ(w->timer("TimerDebug")->period(), 100);
    DebugRun &run = w->playChain().debugRun();
    EXPECT_EQ(selected(), "4C");
    EXPECT_EQ(run.theStart, 3);
    EXPECT_EQ(w->can(36)->fillColor(), sonaro::Rgb{0xAAAAAA}) << "C5 is key 36";

    ASSERT_TRUE(tickDebugger());
    EXPECT_EQ(w->EditField1()->selStart(), 4);
    EXPECT_EQ(selected(), "4E");
    EXPECT_EQ(run.theStart, 7);
    EXPECT_EQ(w->can(40)->fillColor(), sonaro::Rgb{0xAAAAAA});
    // The bar mark before 4E opens bar 2, so 4E is its first note.
    EXPECT_EQ(w->ResultFld()->text(), "Bar: 2   Note: 1");

    ASSERT_TRUE(tickDebugger());
    EXPECT_EQ(w->EditField1()->selStart(), 7);
    EXPECT_EQ(selected(), "4G");
    // Once the last token has sounded, one more tick leaves 4G selected and the run still playing.
    // Only the tick after that ends it.
    ASSERT_TRUE(tickDebugger());
    EXPECT_EQ(selected(), "4G");
    EXPECT_TRUE(w->playing());
    ASSERT_TRUE(tickDebugger());  // the tick after the last token
    EXPECT_EQ(w->timer("TimerDebug")->mode(), 0);
    expectIdle();
    EXPECT_EQ(w->EditField1()->selStart(), w->EditField1()->text().size());
    // Each step sets the instrument again before its note. Step times still follow the song clock,
    // 500'000 apart at tempo 120.
    EXPECT_EQ(device.events,
              (std::vector<std::string>{"0 instr 1", "0 on 72 100", "500000 off 72", "500000 instr 1",
                                        "500000 on 76 100", "1000000 off 76", "1000000 instr 1",
                                        "1000000 on 79 100", "1500000 off 79"}));
}

TEST_F(PlayFromWindow, PlayDuringADebuggerRunStopsIt) {
    w->debugBox()->setValue(true);
    type("4C,4D,4E");
    w->EditField1()->setSelStart(0);
    clickPlay();
    ASSERT_TRUE(fireTimer4());
    ASSERT_TRUE(tickDebugger());
    const int caret = w->EditField1()->selStart();
    // Clicking Play while a run is stepping stops it, and the caret is left at the last token the
    // run selected.
    clickPlay();
    EXPECT_EQ(w->timer("TimerDebug")->mode(), 0);
    EXPECT_EQ(w->EditField1()->selStart(), caret) << "the selection stays";
    expectIdle();
}

TEST_F(PlayFromWindow, RefusalInDebuggerModePutsThePlayPictureBack) {
    w->debugBox()->setValue(true);
    // The tag before the first note is refused at the click, even in debugger mode, where Play had
    // already shown the Stop picture.
    type("v+10v4C");
    w->EditField1()->setSelStart(0);
    clickPlay();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    expectIdle();
}

TEST_F(PlayFromWindow, MusicModeColouringGivesEachTagKindItsColour) {
    // The offsets are: v+10v from 2 to 6, i41i from 9 to 12, t+20t from 15 to 19, and the bar mark
    // at 22. Offset 0 is C and offset 23 is G, neither of which should be coloured.
    type(QString::fromUtf8("C,v+10vD,i41iE,t+20tF,\u2022G"));
    w->playChain().engine().textColoring();
    // What the field paints: black text, with the colour runs laid over it (later ones win).
    auto colourAt = [&](int pos) {
        // A character no run covers stays black. A later run overrides an earlier one, just as the
        // field paints them.
        uint32_t c = 0x000000;
        for (const QTextEdit::ExtraSelection &sel : w->EditField1()->extraSelections())
            if (pos >= sel.cursor.selectionStart() && pos < sel.cursor.selectionEnd())
                c = sel.format.foreground().color().rgb() & 0xFFFFFF;
        return c;
    };
    // The field's own text colour stays black; colour comes only from the runs laid over it.
    EXPECT_EQ(w->EditField1()->textColor().rgb() & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(colourAt(0), 0x000000u);
    EXPECT_EQ(colourAt(2), 0xFF2828u);  // v+10v
    EXPECT_EQ(colourAt(6), 0xFF2828u);
    EXPECT_EQ(colourAt(9), 0x17C713u);   // i41i
    EXPECT_EQ(colourAt(15), 0x1E00FDu);  // t+20t
    EXPECT_EQ(colourAt(22), 0xFF00FFu);  // the bar mark
    EXPECT_EQ(colourAt(23), 0x000000u);
}

}  // namespace

namespace {

// The colour the score field paints a character in: of the pixels in its cell, the most coloured
// (or else the darkest), taken as the nearest of black and the colours of tags and bar marks.
uint32_t paintedColour(sonaro::EditField *field, int pos) {
    QApplication::processEvents();  // the runs in view reach the field
    // The viewport is grabbed after events are processed, so the picture shows the runs as
    // painted, not just as set.
    const QImage shot = field->viewport()->grab().toImage();
    QTextCursor c(field->document());
    c.setPosition(pos);
    // The character's cell runs from the caret rectangle before it to the one after it. This
    // assumes both positions lie on the same line.
    const QRect from = field->cursorRect(c);
    c.setPosition(pos + 1);
    const QRect to = field->cursorRect(c);
    // Caret rectangles are in logical pixels and the grabbed image may be scaled, so coordinates
    // are multiplied by its device pixel ratio.
    const qreal ratio = shot.devicePixelRatio();
    int best = -1;
    // An empty cell leaves ink white, which then maps to the nearest of the known colours.
    QRgb ink = 0xFFFFFF;
    for (int x = from.x(); x < to.x(); ++x)
        for (int y = from.top(); y <= from.bottom(); ++y) {
            const QRgb p = shot.pixel(int(x * ratio), int(y * ratio));
            const int hi = std::max({qRed(p), qGreen(p), qBlue(p)}),
                      lo = std::min({qRed(p), qGreen(p), qBlue(p)});
            // The score is four times the chroma plus the darkness, 765 minus the sum of the
            // channels. Pure red text (0xFF2828) scores 4×215 + 430 = 1290, while black scores
            // 765, so any coloured pixel beats black anti-aliasing.
            const int score = 4 * (hi - lo) + (765 - qRed(p) - qGreen(p) - qBlue(p));
            if (score > best) best = score, ink = p;
        }
    uint32_t nearest = 0;
    long nearestDistance = -1;
    // Squared RGB distance picks the nearest of black and the four tag and bar-mark colours. A
    // strict comparison keeps the earlier colour on a tie, so black wins ties.
    for (uint32_t known : {0x000000u, 0xFF2828u, 0x17C713u, 0x1E00FDu, 0xFF00FFu}) {
        const long dr = qRed(ink) - long(known >> 16), dg = qGreen(ink) - long((known >> 8) & 0xFF),
                   db = qBlue(ink) - long(known & 0xFF);
        const long d = dr * dr + dg * dg + db * db;
        if (nearestDistance < 0 || d < nearestDistance) nearest = known, nearestDistance = d;
    }
    return nearest;
}

TEST_F(PlayFromWindow, TagsSideBySideEachShowTheirOwnColour) {
    struct Tag {
        QString text;
        uint32_t rgb;
    };
    const Tag v{QStringLiteral("v+10v"), 0xFF2828}, i{QStringLiteral("i41i"), 0x17C713},
        t{QStringLiteral("t+20t"), 0x1E00FD};
    // Every ordering of two different tags, and all six orderings of the three, are tried as one
    // run before 4D.
    const std::vector<std::vector<Tag>> cases = {{v, i},    {i, v},    {v, t},    {t, v},
                                                 {i, t},    {t, i},    {v, i, t}, {v, t, i},
                                                 {i, v, t}, {i, t, v}, {t, v, i}, {t, i, v}};
    for (const auto &tags : cases) {
        QString run;
        for (const Tag &tag : tags) run += tag.text;
        const QString score = QStringLiteral("4C,") + run + QStringLiteral("4D,4E");
        // first is the tags' offset after "4C,", and after is the offset of the note that follows
        // them.
        const int first = 3, after = first + static_cast<int>(run.size());
        // Every character of every tag in its colour, and the note after them black.
        auto expectColours = [&](const char *when) {
            SCOPED_TRACE(when);
            int pos = first;
            for (const Tag &tag : tags)
                for (int k = 0; k < tag.text.size(); ++k, ++pos)
                    EXPECT_EQ(paintedColour(w->EditField1(), pos), tag.rgb)
                        << run.toStdString() << " at " << pos;
            EXPECT_EQ(paintedColour(w->EditField1(), after), 0x000000u) << run.toStdString();
        };
        type(score);
        clickPlay();
        ASSERT_TRUE(fireTimer4()) << run.toStdString();
        expectColours("after Play");

        // A note typed right after the tags stays black; the tags keep their colours.
        w->EditField1()->setSelStart(after);
        // Typing G at after inserts it between the tags and 4D. That new note must be black, and
        // the tags must not shift colour onto it.
        QTest::keyClick(w->EditField1(), Qt::Key_G, Qt::NoModifier);
        ASSERT_EQ(w->EditField1()->text(), QStringLiteral("4C,") + run + QStringLiteral("G4D,4E"));
        expectColours("after an edit next to them");

        type(score);
        // Moving the caret is the selection change that enables the colour button (see the
        // colour-button test below).
        w->EditField1()->setSelStart(0);
        // Wiping the runs first means any colour seen afterwards was rebuilt by the button, not
        // left over from Play.
        w->playChain().scoreField().applyColors({});
        QTest::mouseClick(w->colorBtn(), Qt::LeftButton);
        expectColours("after the colour button");
    }
}

TEST_F(PlayFromWindow, LongScoreKeepsEveryColourButHandsTheFieldOnlyThoseInView) {
    QString score;
    // There are 600 volume tags, one in each 11-character group, so more than 600 runs exist in
    // all, far more than fit in view.
    for (int i = 0; i < 600; ++i) score += QStringLiteral("v+10v4C,4D,");
    score += QStringLiteral("i41i4E");
    type(score);
    w->playChain().engine().textColoring();
    QApplication::processEvents();
    const int shown = static_cast<int>(w->EditField1()->extraSelections().size());
    EXPECT_GT(shown, 0);
    // Fewer runs than volume tags shows that the field is handed only the runs visible at the
    // current scroll.
    EXPECT_LT(shown, 600) << "only the runs in view";
    // scrolled to the end, the last tag is coloured
    w->EditField1()->verticalScrollBar()->setValue(w->EditField1()->verticalScrollBar()->maximum());
    QApplication::processEvents();
    // The score ends with i41i4E, so size minus 5 points at a character inside the last instrument
    // tag.
    const int lastTag = static_cast<int>(score.size()) - 5;
    bool green = false;
    for (const QTextEdit::ExtraSelection &sel : w->EditField1()->extraSelections())
        green |= sel.cursor.selectionStart() <= lastTag && lastTag < sel.cursor.selectionEnd() &&
                 (sel.format.foreground().color().rgb() & 0xFFFFFF) == 0x17C713u;
    EXPECT_TRUE(green);
}

// Also leaves a picture of a debugger run when SONARO_SCREENSHOT_DIR names a folder.
TEST_F(PlayFromWindow, DebuggerRunShowsTheNextTokenSelectedAndItsKeysGrey) {
    w->debugBox()->setValue(true);
    w->DebugMenu()->setEnabled(true);
    // After Play and one tick, the second token, the chord 8E*8G, is the one selected, and keys 40
    // and 43 are greyed for its E and G.
    type(QString::fromUtf8("4C,8E*8G,\u2022i41i4A5*4C6,2F#,4P"));
    w->EditField1()->setSelStart(0);
    clickPlay();
    ASSERT_TRUE(fireTimer4());
    ASSERT_TRUE(tickDebugger());
    QApplication::processEvents();
    EXPECT_EQ(selected(), "8E*8G");
    EXPECT_EQ(w->can(40)->fillColor(), sonaro::Rgb{0xAAAAAA});
    EXPECT_EQ(w->can(43)->fillColor(), sonaro::Rgb{0xAAAAAA});
    EXPECT_EQ(w->PlayBtn()->icon(), tidbits::btnStop);
    EXPECT_EQ(w->ResultFld()->text(), "Bar: 1   Note: 2");
    // The picture is saved only when the variable is set, so ordinary runs write no file.
    const QString dir = qEnvironmentVariable("SONARO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(w->grab().save(dir + QStringLiteral("/debugger.png")));
    }
}

}  // namespace

namespace {

TEST_F(PlayFromWindow, AnErrorWhilePlayingGivesTheWindowBackWithNoNoteLeft) {
    type("4C,4D,4E");
    w->EditField1()->setSelStart(0);
    // 74 is D, the second row. Its note-on throws, and the exception's text becomes the one
    // message shown.
    device.failOn = 74;
    clickPlay();
    ASSERT_TRUE(fireTimer4());
    EXPECT_GE(device.allOff, 1);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].message, "The synthesizer stopped.");
    expectIdle();
}

}  // namespace

namespace {

TEST_F(PlayFromWindow, ClosingTheWindowWhileASongPlaysStopsItFirst) {
    type("4C,4D,4E,4F");
    w->EditField1()->setSelStart(0);
    QPointer<mainWin> alive(w);
    // The close comes in the middle of the first row, 100'000 µs into a note lasting 500'000.
    device.onWaitAt = 100'000;
    device.onWait = [this] { w->close(); };
    clickPlay();
    ASSERT_TRUE(fireTimer4());
    EXPECT_EQ(device.events, (std::vector<std::string>{"0 instr 1", "0 on 72 100"}))
        << "playback stops at once, in the middle of the row";
    // Playback waits in steps of at most kWaitStepMicros, so it notices the close within one step
    // of it.
    EXPECT_LE(device.clock - device.start, 100'000 + kWaitStepMicros);
    EXPECT_TRUE(device.sounding.empty());
    EXPECT_EQ(w->playState(), PlayState::Idle);
    QApplication::processEvents();
    // Deferred deletions are delivered so that the closed window is actually destroyed and the
    // QPointer becomes null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "and then the window closes";
    // Cleared so that TearDown does not delete the window a second time.
    w = nullptr;
}

// A close put off while a song plays, and refused once the song has stopped (the question about
// unsaved work answered Cancel), leaves nothing behind: the next song plays to its end, and no
// close comes with it.
TEST_F(PlayFromWindow, ACloseRefusedAfterASongLeavesTheNextSongAlone) {
    type("4C,4D,4E,4F");
    w->EditField1()->setSelStart(0);
    // Marking the text changed makes closing ask about unsaved work, and the scripted Cancel
    // refuses the close.
    w->feature<SongDocument>()->setTextChanged(true);
    dialogs->answers.push_back(sonaro::Answer::Cancel);
    device.onWaitAt = 100'000;
    device.onWait = [this] { w->close(); };
    clickPlay();
    ASSERT_TRUE(fireTimer4());
    // The close put off during the song is tried only after the song has stopped, so its question
    // arrives later.
    ASSERT_EQ_EVENTUALLY(dialogs->messages.size(), 1u);  // the close, tried once the song stopped
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->playChain().closePending());

    device.events.clear();
    clickPlay();
    ASSERT_TRUE(fireTimer4());
    // Four note-ons, one per token, show that the second song was neither cut short nor followed
    // by the old close.
    EXPECT_EQ(std::count_if(device.events.begin(), device.events.end(),
                            [](const std::string &e) { return e.find(" on ") != std::string::npos; }),
              4)
        << "the whole song plays";
    QApplication::processEvents();
    EXPECT_EQ(dialogs->messages.size(), 1u) << "no close comes after it";
    EXPECT_TRUE(w->isVisible());
}

}  // namespace

namespace {

TEST_F(PlayFromWindow, StopAndPlayDuringADebuggerStepEndTheRunCleanly) {
    w->debugBox()->setValue(true);
    type("4C,4D,4E");
    w->EditField1()->setSelStart(0);
    clickPlay();
    ASSERT_TRUE(fireTimer4());
    // While the first note sounds (the step lets the event loop run), Stop, then Play again.
    device.onWait = [this] {
        clickPlay();
        clickPlay();
    };
    ASSERT_TRUE(tickDebugger());
    EXPECT_EQ(w->timer("TimerDebug")->mode(), 0) << "the run ended as the step returned";
    expectIdle();
    // The step's note is ended at time 0, where it was cut, and no later row sounds.
    EXPECT_EQ(device.events, (std::vector<std::string>{"0 instr 1", "0 on 72 100", "0 off 72"}))
        << "the step was cut short, its note ended";

    // A new run then starts from the caret, from its first token.
    w->EditField1()->setSelStart(0);
    clickPlay();
    ASSERT_TRUE(fireTimer4());
    // whichNote back at 1 shows the new run counts from the caret, with nothing carried over from
    // the run that was cut.
    EXPECT_EQ(w->playChain().debugRun().whichNote, 1);
    EXPECT_EQ(selected(), "4C");
}

}  // namespace

namespace {

TEST_F(PlayFromWindow, SpaceBarStopsADebuggerRunOnceTheScoreFieldIsLocked) {
    w->debugBox()->setValue(true);
    type("4C,4D,4E");
    w->EditField1()->setSelStart(0);
    clickPlay();
    ASSERT_TRUE(fireTimer4());
    ASSERT_TRUE(tickDebugger());
    ASSERT_EQ(w->playState(), PlayState::Stepping);
    // The score field takes no keys during the run: the space bar reaches the window itself.
    QWidget *target = QApplication::focusWidget();
    // If focus is missing, disabled or on the locked score field, the key is sent to the window
    // itself, as the real key press would reach it.
    if (!target || target == w->EditField1() || !target->isEnabled()) target = w;
    QTest::keyClick(target, Qt::Key_Space);
    EXPECT_EQ(w->timer("TimerDebug")->mode(), 0);
    expectIdle();
}

// While the first Play or key waits for the sounds still being read, the status line says so: it is
// painted before the wait holds the window up, and is as it was once the wait is over.
TEST_F(PlayFromWindow, TheStatusLineSaysTheSoundsAreLoadingWhileTheWindowWaitsForThem) {
    type("4C,4D,4E");
    // The status line is first filled with the note count, so it can be checked that the wait puts
    // it back afterwards.
    w->setNoteBarResult();
    const QString before = w->ResultFld()->text();
    ASSERT_EQ(before, "Note: 3");
    struct PaintedTexts : QObject {
        const sonaro::StaticText *line;
        QStringList seen;
        explicit PaintedTexts(const sonaro::StaticText *l) : line(l) {}
        bool eventFilter(QObject *, QEvent *e) override {
            // Records the status line's text at each paint, to prove the notice was painted and
            // not merely set.
            if (e->type() == QEvent::Paint) seen << line->text();
            return false;
        }
    } painted(w->ResultFld());
    w->ResultFld()->installEventFilter(&painted);
    QString duringWait;
    for (const char *lang : {"", "it"}) {
        sonaro::texts::setLanguage(lang);
        painted.seen.clear();
        // The callback stands for the wait. It reads what was painted before it began, which must
        // be the notice and nothing else.
        w->playChain().sayWhile(PlayChain::kLoadingSounds(), [&] { duringWait = painted.seen.join('|'); });
        EXPECT_EQ(duringWait, PlayChain::kLoadingSounds()) << lang;
        EXPECT_EQ(w->ResultFld()->text(), before) << lang;
    }
    // Switched back to the default language so that the English wording can be checked and later
    // tests see English.
    sonaro::texts::setLanguage("");
    EXPECT_EQ(PlayChain::kLoadingSounds(), "Loading the sounds...");
    w->ResultFld()->removeEventFilter(&painted);
}

TEST_F(PlayFromWindow, StatusLineIsEmptyWhileASongPlaysInOneRun) {
    type("4C,4D,4E");
    w->setNoteBarResult();
    ASSERT_EQ(w->ResultFld()->text(), "Note: 3");
    w->EditField1()->setSelStart(0);
    QString whilePlaying = QStringLiteral("unset");
    device.onWait = [&] { whilePlaying = w->ResultFld()->text(); };
    clickPlay();
    // The status line is emptied at the click itself, before Timer4 starts the song, and it stays
    // empty while the song plays.
    EXPECT_EQ(w->ResultFld()->text(), "") << "as soon as Play was pressed";
    ASSERT_TRUE(fireTimer4());
    EXPECT_EQ(whilePlaying, "");
}

TEST_F(PlayFromWindow, ColourButtonRecoloursTheTagsBehindANoticeThatCloses) {
    type("4C,v+10v4D,i41i4E");
    // The run wipe below leaves nothing coloured, so the button has to rebuild every run.
    w->EditField1()->setSelStart(0);  // the selection change enables the colour button
    w->playChain().scoreField().applyColors({});
    ASSERT_TRUE(w->colorBtn()->isEnabled());
    QTest::mouseClick(w->colorBtn(), Qt::LeftButton);
    EXPECT_FALSE(LoaderWin::isOpen()) << "the notice is gone once the colours are back";
    // The volume tag of token 2 is red again, as Play would colour it.
    uint32_t colour = 0;
    // Offset 4 is the + inside v+10v, which comes after "4C,".
    for (const QTextEdit::ExtraSelection &sel : w->EditField1()->extraSelections())
        if (4 >= sel.cursor.selectionStart() && 4 < sel.cursor.selectionEnd())
            colour = sel.format.foreground().color().rgb() & 0xFFFFFF;
    EXPECT_EQ(colour, 0xFF2828u);
    // With the caret at 0, the status line shows the count up to it.
    EXPECT_EQ(w->ResultFld()->text(), "Note: 1") << "and the status line is brought up to date";
}

}  // namespace

namespace {

TEST_F(PlayFromWindow, MenusFollowThePlayStateWithoutBeingOpened) {
    type("4C,4D");
    w->EditField1()->setSelStart(0);
    // The action is looked up by object name, so the check does not depend on the menu's visible
    // wording.
    QAction *find = w->menuBar()->findChild<QAction *>(QStringLiteral("editFind"));
    ASSERT_NE(find, nullptr);
    bool enabledWhilePlaying = true;
    // Read while a note is sounding, so the menu is checked in mid-song without ever being opened.
    device.onWait = [&] { enabledWhilePlaying = find->isEnabled(); };
    clickPlay();
    ASSERT_TRUE(fireTimer4());
    EXPECT_FALSE(enabledWhilePlaying);
    EXPECT_TRUE(find->isEnabled()) << "back once the song has ended";
}

}  // namespace

namespace {

TEST_F(PlayFromWindow, ThePlayerControlSoundsANoteUntilItIsEnded) {
    // Whatever sounds first (a song, a key) attaches the player to the window's notes.
    type("4C");
    w->EditField1()->setSelStart(0);
    clickPlay();
    ASSERT_TRUE(fireTimer4());
    device.events.clear();
    // Re-based so that the player's events read from 0, apart from the song played before them.
    device.start = device.clock;
    mPlayer &p = w->thePlayer();
    p.setInstrument(41);
    p.PlayNote(69, 90);
    EXPECT_EQ(device.events, (std::vector<std::string>{"0 instr 41", "0 on 69 90"}))
        << "and it keeps sounding";
    // Velocity 0 ends the note rather than sounding it silently.
    p.PlayNote(69, 0);
    EXPECT_EQ(device.events.back(), "0 off 69");
}

// When FluidSynth cannot be used, the window says what is wrong and what to do, in the user's
// language: a library that is missing is installed (a sound server would not help), a synthesizer
// or its settings that FluidSynth cannot make are said as such.
TEST_F(PlayFromWindow, WhenFluidSynthCannotBeUsedTheNoticeSaysWhatIsWrong) {
    using Loaded = sonaro::Synth::Loaded;
    const std::string loaderError =
        "libfluidsynth.so.3: cannot open shared object file: No such file or directory";
    struct Case {
        const char *name;
        std::function<Loaded()> loaded;
        QString english, italian;
    };
    // Whatever the synthesizer was not made of, a SoundFont was found for it.
    const auto withSoundFont = [](Loaded l) {
        l.soundFontPath = sonaro::findSoundFont(sonaro::Synth::offline().soundFontDir);
        return l;
    };
    const Case cases[] = {
        {"no library",
         [&] {
             Loaded l;
             l.libraryFailure.error = loaderError;
             return l;
         },
         QStringLiteral(
             "There is no sound: the FluidSynth library libfluidsynth.so.3 could not be loaded "
             "(libfluidsynth.so.3: cannot open shared object file: No such file or directory). Install "
             "FluidSynth (on Debian or Ubuntu, the package libfluidsynth3), then start Sonaro again."),
         QStringLiteral(
             "Nessun suono: non è stato possibile caricare la libreria FluidSynth libfluidsynth.so.3 "
             "(libfluidsynth.so.3: cannot open shared object file: No such file or directory). Installa "
             "FluidSynth (su Debian o Ubuntu, il pacchetto libfluidsynth3), poi avvia di nuovo Sonaro.")},
        {"no settings",
         [&] {
             Loaded l;
             l.library = true;
             return withSoundFont(std::move(l));
         },
         QStringLiteral("There is no sound: FluidSynth could not make its settings."),
         QStringLiteral("Nessun suono: FluidSynth non è riuscito a creare le sue impostazioni.")},
        {"no synthesizer",
         [&] {
             Loaded l;
             l.library = true;
             l.settings.reset(sonaro::fluid::api()->new_fluid_settings());
             l.synthWhy = "out of memory";
             return withSoundFont(std::move(l));
         },
         QStringLiteral("There is no sound: FluidSynth could not make a synthesizer: out of memory."),
         QStringLiteral(
             "Nessun suono: FluidSynth non è riuscito a creare un sintetizzatore: out of memory.")},
    };
    sonaro::SynthOptions options;
    // No real audio driver is named and watchMs is 0, so only the notice path is exercised.
    options.drivers = {"no-such-driver"};
    options.watchMs = 0;
    // The notice hook reports to this window, and noticeText is then compared with each case's
    // wording.
    options.noSoundNotice = PlayChain::noSoundNotice(*w);
    for (const Case &c : cases) {
        for (const char *lang : {"", "it"}) {
            SCOPED_TRACE(std::string(c.name) + " " + lang);
            sonaro::texts::setLanguage(QString::fromLatin1(lang));
            // Each case builds a Synth from its own Loaded, with the language already switched, so
            // the notice is worded in that language.
            sonaro::Synth synth(options, c.loaded());
            EXPECT_FALSE(synth.hasSoundFont());
            EXPECT_EQ(w->noticeText(), *lang ? c.italian : c.english);
            EXPECT_EQ(synth.noSoundReason(), c.english.toStdString());  // the log's line stays English
        }
    }
    sonaro::texts::setLanguage(QString());
}

}  // namespace

namespace {

// Songs that once held the window for as long as their row sounded, and an ordinary one.
struct Song {
    const char *name;
    QString score;
    int tempo;
    bool debugger = false;
};

// A 10'000-member chord: 4C followed by 9'999 members that cycle through *2E, *4G and *8D,
// starting at index 1.
QString hugeMixedChord() {
    QString chord = QStringLiteral("4C");
    const char *others[] = {"*8D", "*2E", "*4G"};
    for (int i = 1; i < 10'000; ++i) chord += QLatin1String(others[i % 3]);
    return chord;
}

const Song kLongRow{"a dotted 90-second note", QStringLiteral("0.05C,4D,4E"), 80};
const Song kHugeChord{"a chord of 10,000 members of mixed lengths", hugeMixedChord() + ",4D", 120};
const Song kShortNotes{"a song of short notes", QStringLiteral("4C,4D,4E,4F,4G,4A,4B"), 120};

class StopFromWindow : public PlayFromWindow {
  protected:
    // Types the song with the caret at its start and sets it going (a debugger run: its first step).
    void start(const Song &song) {
        w->debugBox()->setValue(song.debugger);
        w->tempoSlider()->setValue(song.tempo);
        type(song.score);
        w->EditField1()->setSelStart(0);
        clickPlay();
        ASSERT_TRUE(fireTimer4()) << song.name;
        if (song.debugger) {
            ASSERT_TRUE(tickDebugger()) << song.name;
        }
    }
    // How far the song has run, as measured on the device clock relative to its start.
    long long songTime() const { return device.clock - device.start; }
};

TEST_F(StopFromWindow, EscStopsWithinASecondWithNoNoteLeft) {
    struct Case {
        Song song;
        long long escAt;
        // stopsAt is -1 for a row too long to wait out: the test then expects it to be cut within
        // a second after Esc.
        long long stopsAt;  // -1: within a second of Esc, cutting the row
        int caret;          // where the token stopped at begins
    };
    const Case cases[] = {
        {kLongRow, 2'000'000, -1, 0},
        {kHugeChord, 2'000'000, -1, 0},
        {kShortNotes, 2'100'000, 2'500'000, 12},  // the row under way plays to its end
    };
    for (const Case &c : cases) {
        // A fresh Device gives each case a new clock, event list and Esc time, and it is wired in
        // again before the song starts.
        device = Device{};
        w->playChain().setDevice(&device);
        device.escAt = c.escAt;
        start(c.song);
        if (c.stopsAt < 0) {
            EXPECT_GT(songTime(), c.escAt) << c.song.name;
            EXPECT_LE(songTime(), c.escAt + 1'000'000) << c.song.name;
        } else {
            EXPECT_EQ(songTime(), c.stopsAt) << c.song.name;
        }
        EXPECT_TRUE(device.sounding.empty()) << c.song.name;
        EXPECT_EQ(w->EditField1()->selStart(), c.caret) << c.song.name;
        expectIdle();
    }
}

TEST_F(StopFromWindow, CloseOrQuitDuringASongEndsItAtOnceAndTheWindowCloses) {
    Song debuggerStep = kLongRow;
    debuggerStep.name = "a debugger step sounding a long note";
    debuggerStep.debugger = true;
    Song debuggerChord = kHugeChord;
    debuggerChord.name = "a debugger step sounding a huge chord";
    debuggerChord.debugger = true;
    const auto closeWindow = [](mainWin *win) { win->close(); };
    const auto quit = [](mainWin *win) {
        QAction *item = win->menuBar()->findChild<QAction *>(QStringLiteral("FileQuit"));
        ASSERT_NE(item, nullptr);
        item->trigger();
    };
    for (const auto &[how, action] :
         {std::pair<const char *, std::function<void(mainWin *)>>{"close", closeWindow}, {"quit", quit}}) {
        // Each song is tried with both ways of ending it, including the two debugger steps that
        // sound a long row.
        for (const Song &song : {kLongRow, kHugeChord, kShortNotes, debuggerStep, debuggerChord}) {
            device = Device{};
            // The window from the previous pass is gone, so a new one is opened and the Device is
            // wired into it.
            if (!w) openWindow();
            QPointer<mainWin> alive(w);
            device.onWaitAt = 2'100'000;
            device.onWait = [this, action] { action(w); };
            start(song);
            EXPECT_LE(songTime(), 2'100'000 + kWaitStepMicros) << how << ": " << song.name;
            EXPECT_TRUE(device.sounding.empty()) << how << ": " << song.name;
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(alive.isNull()) << how << ": " << song.name << " leaves the window open";
            // After a close, alive is null, so the next pass reopens the window and TearDown
            // deletes nothing.
            w = alive.data();
        }
    }
}

TEST_F(PlayFromWindow, EscPressedBeforeTheStartTimerFiresStopsAfterTheFirstRow) {
    type("4C,4D,4E");
    w->EditField1()->setSelStart(0);
    clickPlay();
    // Latched before Timer4 fires, so the first poll during the song already sees Esc. The first
    // row still plays to its end.
    device.latched = true;  // Esc 30 ms after Play, before Timer4's 100 ms are up
    ASSERT_TRUE(fireTimer4());
    EXPECT_EQ(device.events, (std::vector<std::string>{"0 instr 1", "0 on 72 100", "500000 off 72"}));
    EXPECT_EQ(w->EditField1()->selStart(), 0) << "caret at the token Esc stopped";
    expectIdle();
}

}  // namespace

namespace {

// A lone surrogate (pasted from a broken source) is one character to the field and to the engine
// alike, so the caret keeps its place, the whole score plays from a caret at its end, and the first
// bad note is the member that holds the surrogate.
TEST_F(PlayFromWindow, ALoneSurrogateInTheScoreKeepsTheCaretAndTheBadNoteInPlace) {
    // The offsets are C, D and E with their commas from 0 to 5, the lone surrogate at 6 and F at
    // 7.
    QString score = QStringLiteral("C,D,E,");
    score += QChar(0xD800);
    score += QStringLiteral("F,G,A,4H5,B");
    type(score);  // the caret at the end: the whole score plays
    EXPECT_EQ(w->playChain().scoreField().selStart(),
              static_cast<int>(w->playChain().scoreField().text().size()));
    // Setting the caret through the play chain must move the real field's caret to the same
    // offset.
    w->playChain().scoreField().setSelStart(7);
    EXPECT_EQ(w->EditField1()->selStart(), 7) << "just after the lone surrogate and F";
    w->EditField1()->setSelStart(static_cast<int>(score.size()));
    clickPlay();
    ASSERT_TRUE(fireTimer4());
    ASSERT_FALSE(dialogs->messages.empty());
    // 4H5 is a bad note, yet the first member reported is the one holding the surrogate, selected
    // together with its F.
    EXPECT_EQ(selected(), QString(QChar(0xD800)) + QStringLiteral("F"))
        << "the bad note is found and selected";
}

}  // namespace
