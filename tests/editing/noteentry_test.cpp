// Note entry from the piano and the two insert buttons: the text a click writes at the caret for
// each modifier, caret place and chord state, the refusals, pauses and bars, and what sounds.
#include <gtest/gtest.h>

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include "documents/songdocument.h"
#include "editing/pianokeys.h"
#include "engine/mplayer.h"
#include "engine/timeline.h"
#include "mainwindow/mainwin.h"
#include "mainwindow/playchain.h"
#include "shell/app.h"
#include "support/fakekeyboard.h"
#include "support/scripteddialogs.h"
#include "support/silentdevice.h"

namespace {

using sonaro::TrackedKey;
// On macOS Qt reports Command as ControlModifier and Control as MetaModifier, so these names let
// the tables be read in terms of the keys a user holds.
constexpr auto kCmd = Qt::ControlModifier;  // Command
constexpr auto kOpt = Qt::AltModifier;      // Option
constexpr auto kCtl = Qt::MetaModifier;     // Control
constexpr auto kShift = Qt::ShiftModifier;

// The window's sound device as a list of what reached it.
struct Recorder : SilentDevice {
    std::vector<std::string> events;  // "on 69 77", "off 69"
    // The velocity is the volume slider's value: SetUp sets it to 77, so a sounded key appears as
    // "on <note> 77".
    void noteOn(Voice, int n, int v) override {
        events.push_back("on " + std::to_string(n) + " " + std::to_string(v));
    }
    void noteOff(Voice, int n) override { events.push_back("off " + std::to_string(n)); }
    // Records nothing, so `events` only ever holds the notes that were sent on and off one by one.
    void allNotesOff() override {}
};

// Builds a fresh window for each test and sends its sound to `rec`, both through the play chain
// and through the player's note output. Beeps are counted instead of sounded. TearDown detaches
// both outputs before it deletes the window.
class NoteEntry : public ::testing::Test {
  protected:
    void SetUp() override {
        w = mainWin::instance();
        App::setUpNewWindow(*w);
        w->playChain().setDevice(&rec);
        w->thePlayer().attachNotes(&rec);
        keys = w->feature<PianoKeys>();
        ASSERT_NE(keys, nullptr);
        // The Bar cases compare this counter with their `beep` flag.
        keys->beep = [this] { ++beeps; };
        w->VolSlider()->setValue(77);
        w->show();
        // QTest mouse events only reach the key widgets once the window is shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    void TearDown() override {
        w->thePlayer().attachNotes(nullptr);
        w->playChain().setDevice(nullptr);
        delete w;
    }

    SongDocument &doc() const { return *w->feature<SongDocument>(); }
    sonaro::EditField *field() const { return w->EditField1(); }
    // A score put there by the program, with the caret (and a selection) where a test wants it.
    void score(const QString &text, int caret, int selLength = 0) {
        // With `objEntered` false a later `setNote` counts as the program's, not the user's, as
        // the AProgramSetNote test shows. Tests that stand for a click set it to true after
        // calling this.
        w->objEntered = false;
        field()->setText(text);
        field()->setSelStart(caret);
        field()->setSelLength(selLength);
        // Cleared last, so a test sees only the change that the entry itself makes, not the
        // setText above.
        doc().setTextChanged(false);
    }
    // A quaver base is a ring-tone song's: Music mode keeps the crotchet.
    void base(int row) {
        // Row 1 is chosen only after target button 1 is set. The existing comment gives the
        // reason. Compare the table rows: Option+Shift writes "8A.6" at row 0 and "4A.6" at row 1.
        if (row == 1) w->targetBtn(1)->setValue(true);
        w->popup("BasePop")->setListIndex(row);
        // Stops the test if the popup did not take the row, because otherwise a quaver case would
        // run with the crotchet base.
        ASSERT_EQ(w->popup("BasePop")->listIndex(), row);
    }
    // A click on a key through its widget: press and release, as the mouse gives them.
    void click(int key) {
        QWidget *k = w->can(key);
        // Black keys are those whose key % 12 is 1, 3, 6, 8 or 10. For example, key 25 gives 1 and
        // is pressed at (5,5), while key 33 gives 9 and is pressed at (3,60).
        const QPoint at = key % 12 == 1 || key % 12 == 3 || key % 12 == 6 || key % 12 == 8 || key % 12 == 10
                              ? QPoint(5, 5)
                              : QPoint(3, 60);  // below the black keys that overlap a white one
        // Passes the fake keyboard's held modifiers with the event, so the press carries them the
        // way a real click would.
        QTest::mousePress(k, Qt::LeftButton, kb->now, at);
        QTest::mouseRelease(k, Qt::LeftButton, kb->now, at);
    }
    QColor colourAt(int pos) const {
        QTextCursor c(field()->document());
        // A QTextCursor reports the format of the character before its position, so pos + 1 reads
        // the character at pos. colourAt(0) is the first letter.
        c.setPosition(pos + 1);
        return c.charFormat().foreground().color();
    }

    sonaro::ScopedFakeKeyboard kb;
    sonaro::ScopedScriptedDialogs dialogs;
    Recorder rec;
    mainWin *w = nullptr;
    PianoKeys *keys = nullptr;
    int beeps = 0;
};

TEST_F(NoteEntry, EmptyScoreAndTheCentralAGivesABlackAAndNote69AtTheStartVolume) {
    score("", 0);
    // Key 33 sounds note 69, which is key + 36, and is written as a bare "A", with the caret after
    // it at 1.
    click(33);
    EXPECT_EQ(field()->text(), "A");
    EXPECT_EQ(field()->selStart(), 1);
    EXPECT_EQ(colourAt(0), QColor(Qt::black));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"on 69 77", "off 69"}));
    EXPECT_TRUE(doc().textChanged()) << "a click is the user's edit";
}

struct EntryCase {
    const char *what;
    QString text;
    int caret, selLength;
    // `now` is what the fake keyboard holds when setNote runs, and `event` is the modifiers of the
    // last input event. The table sets them apart to show which modifier is read from where.
    Qt::KeyboardModifiers now, event;
    // Holds the Z key, which asks for a chord member joined with "*" instead of ",".
    bool z;
    int baseRow;
    int code;
    QString want;
};
// Lets gtest print a failing case by its description instead of its bytes.
void PrintTo(const EntryCase &c, std::ostream *os) {
    *os << c.what;
}

class NoteText : public NoteEntry, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(NoteText, WritesTheNoteItsModifiersAndCaretAsk) {
    const EntryCase &c = GetParam();
    base(c.baseRow);
    score(c.text, c.caret, c.selLength);
    kb->now = c.now;
    kb->lastEvent = c.event;
    if (c.z) kb->press(TrackedKey::Z);
    // Marks the call as the user's, so the song must be marked as changed.
    w->objEntered = true;
    keys->setNote(c.code);
    EXPECT_EQ(field()->text(), c.want) << c.what;
    // The caret lands after the written text. For "a selection is replaced", 2 + (6 − 6) + 2 = 4,
    // just after "A,E,". For "after a note", 1 + (3 − 1) + 0 = 3.
    EXPECT_EQ(field()->selStart(), c.caret + (c.want.size() - c.text.size()) + c.selLength) << c.what;
    EXPECT_TRUE(dialogs->messages.empty()) << c.what;
    EXPECT_TRUE(doc().textChanged()) << c.what;
}

const Qt::KeyboardModifiers none = Qt::NoModifier;
// In these rows the octave written is (code + 3) / 12 + 2, and octave 5 is left bare. Code 8 gives
// 11/12 + 2 = 2, so "G#2". Code 45 gives 48/12 + 2 = 6, so "A6". Code 36 gives 5 and is written as
// a bare "C". No comma is written after a header, after a tempo tag at the end or after a bar, but
// one is written after a volume tag in the middle.
INSTANTIATE_TEST_SUITE_P(
    Table, NoteText,
    ::testing::Values(
        EntryCase{"after a note", "A", 1, 0, none, none, false, 0, 35, "A,B"},
        EntryCase{"Command: whole", "A,B", 3, 0, kCmd, kCmd, false, 0, 24, "A,B,1C4"},
        EntryCase{"Option+Shift, crotchet", "A,", 2, 0, kOpt | kShift, kOpt | kShift, false, 0, 45, "A,8A.6"},
        EntryCase{"Option+Shift, quaver", "A,", 2, 0, kOpt | kShift, kOpt | kShift, false, 1, 45, "A,4A.6"},
        EntryCase{"all three: first row wins", "A", 1, 0, kCmd | kOpt | kCtl, kCmd | kOpt | kCtl, false, 0,
                  33, "A,2A"},
        EntryCase{"Command+Control", "A", 1, 0, kCmd | kCtl, kCmd | kCtl, false, 0, 57, "A,64A7"},
        EntryCase{"Option, Control with the event", "A", 1, 0, kOpt, kCtl, false, 0, 8, "A,32G#2"},
        EntryCase{"Option, Control let go before the event", "A", 1, 0, kOpt | kCtl, none, false, 0, 9,
                  "A,8A3"},
        EntryCase{"Control", "A", 1, 0, kCtl, kCtl, false, 1, 60, "A,16C7"},
        EntryCase{"Shift is read from the event", "A", 1, 0, kShift, none, false, 0, 33, "A,A"},
        EntryCase{"in the middle", "A,B", 2, 0, none, none, false, 0, 40, "A,E,B"},
        EntryCase{"at 0 of a longer score", "A,B", 0, 0, none, none, false, 0, 36, "C,A,B"},
        EntryCase{"at 0 of a one-note score", "A", 0, 0, none, none, false, 0, 38, "D,A"},
        EntryCase{"after a pasted header", "Tune:d=4,o=5,b=120:", 19, 0, none, none, false, 0, 36,
                  "Tune:d=4,o=5,b=120:C"},
        EntryCase{"chord member at the end", "A,C", 3, 0, none, none, true, 0, 28, "A,C*E4"},
        EntryCase{"chord after * at the end", "A*", 2, 0, none, none, true, 0, 28, "A*E4"},
        EntryCase{"chord after * in the middle", "A*C", 2, 0, none, none, true, 0, 28, "A*E4*C"},
        EntryCase{"chord after a volume tag", "Av+2v", 5, 0, none, none, true, 0, 33, "Av+2v*A"},
        EntryCase{"after a volume tag in the middle", "v+20vA", 5, 0, none, none, false, 0, 33, "v+20vA,A"},
        EntryCase{"after a tempo tag at the end", "A,t+10t", 7, 0, none, none, false, 0, 33, "A,t+10tA"},
        EntryCase{"after a bar at the end", "A,•", 3, 0, none, none, false, 0, 24, "A,•C4"},
        EntryCase{"a selection is replaced", "A,8C,D", 2, 2, none, none, false, 0, 40, "A,E,,D"},
        EntryCase{"pause with Shift and Control", "A", 1, 0, kShift | kCtl, kShift | kCtl, false, 0,
                  PianoKeys::kPauseCode, "A,16p."},
        EntryCase{"pause in a chord", "A", 1, 0, none, none, true, 0, PianoKeys::kPauseCode, "A*p"}),
    [](const auto &info) { return std::to_string(info.index); });

// The text is written, yet `textChanged` stays false because `objEntered` was left false by
// score().
TEST_F(NoteEntry, AProgramSetNoteWritesWithoutMarkingTheSong) {
    score("A", 1);
    keys->setNote(33);
    EXPECT_EQ(field()->text(), "A,A");
    EXPECT_FALSE(doc().textChanged());
}

TEST_F(NoteEntry, ModifiersHeldThroughTheClickChooseTheDuration) {
    score("A", 1);
    // Unlike the table, the modifiers reach setNote only through a real mouse press and release.
    kb->hold(kCmd);
    click(24);
    EXPECT_EQ(field()->text(), "A,1C4");
}

struct Refusal {
    const char *what;
    QString text;
    int caret;
    bool z;
    int code;
    bool chordMessage;  // else the asterisk message
};
void PrintTo(const Refusal &c, std::ostream *os) {
    *os << c.what;
}

class ChordRefusal : public NoteEntry, public ::testing::WithParamInterface<Refusal> {};

// A refusal leaves the text as it was, sounds nothing and shows exactly one message with icon 1.
// It also sets blockMouseUp, so the release that follows does nothing.
TEST_P(ChordRefusal, SaysWhySoundsNothingAndWritesNothing) {
    const Refusal &c = GetParam();
    score(c.text, c.caret);
    if (c.z) kb->press(TrackedKey::Z);
    w->objEntered = true;
    keys->setNote(c.code);
    EXPECT_EQ(field()->text(), c.text) << c.what;
    EXPECT_TRUE(rec.events.empty()) << c.what;
    EXPECT_TRUE(keys->blockMouseUp()) << c.what;
    EXPECT_FALSE(doc().textChanged()) << c.what;
    ASSERT_EQ(dialogs->messages.size(), 1u) << c.what;
    EXPECT_EQ(dialogs->messages[0].message, c.chordMessage ? mainWin::kMsgChord() : mainWin::kAfterAst());
    EXPECT_EQ(dialogs->messages[0].icon, 1);
}

// With Z held, a caret at 0 or after a comma, a header or a tempo tag gets the chord message. A
// caret after "*" without Z gets the asterisk message, whether for a note, a pause or a bar.
INSTANTIATE_TEST_SUITE_P(
    Table, ChordRefusal,
    ::testing::Values(Refusal{"Z after a comma", "A,", 2, true, 33, true},
                      Refusal{"Z at 0", "A", 0, true, 33, true},
                      Refusal{"Z after a header", "T:d=4,o=5,b=90:", 15, true, 33, true},
                      Refusal{"Z after a tempo tag", "A,t+10t", 7, true, 33, true},
                      Refusal{"no Z after *", "A*", 2, false, 33, false},
                      Refusal{"a pause with no Z after *", "A*", 2, false, PianoKeys::kPauseCode, false},
                      Refusal{"a bar with no Z after *", "A*", 2, false, PianoKeys::kBarCode, false}),
    [](const auto &info) { return std::to_string(info.index); });

TEST_F(NoteEntry, ARefusalCollapsesTheSelectionAndRepaintsTheKeys) {
    // The caret sits after "*" with Z up, so the entry is refused. The selection "BC" must
    // collapse to caret 2.
    score("A*BC", 2, 2);
    w->setGrey(40);
    keys->setNote(33);
    EXPECT_EQ(field()->selStart(), 2);
    EXPECT_EQ(field()->selLength(), 0);
    // Key 40 is white (40 % 12 = 4), so its grey is painted back to white.
    EXPECT_EQ(w->can(40)->fillColor(), sonaro::Rgb{0xFFFFFF});
}

TEST_F(NoteEntry, TestModeSoundsAndLightsTheKeyButWritesNothing) {
    score("A", 1);
    // Mode 2 is test mode. Mode 0 is set back at the end.
    w->timer("TimerTest")->setMode(2);
    keys->setNote(25);
    EXPECT_EQ(field()->text(), "A");
    EXPECT_EQ(w->can(25)->fillColor(), sonaro::Rgb{0xAAAAAA});
    EXPECT_EQ(w->Statics(25)->textColor(), sonaro::Rgb{0xFF2828});
    // Only the note-on appears, because setNote is not followed by a release. Key 25 sounds 25 +
    // 36 = 61.
    EXPECT_EQ(rec.events, std::vector<std::string>{"on 61 77"});
    keys->setNote(PianoKeys::kPauseCode);
    keys->setNote(PianoKeys::kBarCode);
    EXPECT_EQ(field()->text(), "A");
    w->timer("TimerTest")->setMode(0);
}

struct BarCase {
    const char *what;
    QString text;
    int caret;
    bool z;
    QString want;  // the text afterwards
    // `sheet` expects the kBarIns message, and `beep` expects one counted beep instead of a
    // message.
    bool sheet, beep;
};
void PrintTo(const BarCase &c, std::ostream *os) {
    *os << c.what;
}

class Bar : public NoteEntry, public ::testing::WithParamInterface<BarCase> {};

TEST_P(Bar, GoesInAfterACommaOrAtTheEndInMagenta) {
    const BarCase &c = GetParam();
    score(c.text, c.caret);
    if (c.z) kb->press(TrackedKey::Z);
    keys->setNote(PianoKeys::kBarCode);  // objEntered is False: a bar marks the song all the same
    EXPECT_EQ(field()->text(), c.want) << c.what;
    EXPECT_EQ(beeps, c.beep ? 1 : 0) << c.what;
    EXPECT_EQ(dialogs->messages.size(), c.sheet ? 1u : 0u) << c.what;
    if (c.sheet) {
        EXPECT_EQ(dialogs->messages[0].message, mainWin::kBarIns());
    }
    // The song must count as changed exactly when the bar was written.
    const bool written = c.want != c.text;
    EXPECT_EQ(doc().textChanged(), written) << c.what;
    EXPECT_TRUE(rec.events.empty()) << c.what;
    if (!written) return;
    const int bar = c.want.indexOf(QStringLiteral("•"));
    // The bar itself is magenta, (255, 0, 255).
    EXPECT_EQ(colourAt(bar), QColor(0xFF, 0x00, 0xFF)) << c.what;
    // What comes next is black again.
    w->objEntered = true;
    keys->setNote(33);
    // selStart − 1 is the last character written, and colourAt reads that character.
    EXPECT_EQ(colourAt(field()->selStart() - 1), QColor(Qt::black)) << c.what;
}

// A bar goes in after a comma, and at the end after a note it comes with its own comma. After a
// note in the middle it is refused with a message. In front of a bar or in chord mode it only
// beeps.
INSTANTIATE_TEST_SUITE_P(
    Table, Bar,
    ::testing::Values(BarCase{"after a comma", "A,C", 2, false, "A,•C", false, false},
                      BarCase{"at the end after a note", "A,C", 3, false, "A,C,•", false, false},
                      BarCase{"after a note in the middle", "A,C,D", 3, false, "A,C,D", true, false},
                      BarCase{"in front of a bar", "A,•C", 2, false, "A,•C", false, true},
                      BarCase{"in chord mode", "A,C", 3, true, "A,C", false, true}),
    [](const auto &info) { return std::to_string(info.index); });

}  // namespace
