// The piano keys and their name labels through their widgets: what a press and a release sound
// and paint, hovering, the keys while a song plays, the chord check at the release, the clean-up
// helpers, Insert as a click for combinations a window manager keeps, and no note ever left sounding.
#include "editing/pianokeys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <map>
#include <random>

#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "engine/mplayer.h"
#include "engine/timeline.h"
#include "mainwindow/mainwin.h"
#include "mainwindow/playchain.h"
#include "shell/app.h"
#include "support/fakekeyboard.h"
#include "support/scripteddialogs.h"
#include "support/silentdevice.h"

namespace {

using sonaro::Rgb;
using sonaro::TrackedKey;

constexpr Rgb kGrey{0xAAAAAA}, kWhite{0xFFFFFF}, kBlack{0x000000}, kRed{0xFF2828}, kYellow{0xFFF842};

bool isBlackKey(int key) {
    const int inOctave = key % 12;
    return inOctave == 1 || inOctave == 3 || inOctave == 6 || inOctave == 8 || inOctave == 10;
}

// The window's sound device: what is sounding now, and every note-on and note-off in order.
struct Recorder : SilentDevice {
    std::vector<std::string> events;
    std::map<int, int> sounding;  // note → how many note-ons not yet ended
    void noteOn(Voice, int n, int v) override {
        events.push_back("on " + std::to_string(n) + " " + std::to_string(v));
        ++sounding[n];
    }
    void noteOff(Voice, int n) override {
        events.push_back("off " + std::to_string(n));
        if (--sounding[n] == 0) sounding.erase(n);
    }
    void allNotesOff() override { sounding.clear(); }
};

class PianoKeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        w = mainWin::instance();
        App::setUpNewWindow(*w);  // the central A coloured
        for (int i = 0; i < PianoKeys::kKeys; ++i) w->Statics(i)->setVisible(true);
        w->playChain().setDevice(&rec);
        w->thePlayer().attachNotes(&rec);
        keys = w->feature<PianoKeys>();
        ASSERT_NE(keys, nullptr);
        w->VolSlider()->setValue(90);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        score("", 0);
    }
    void TearDown() override {
        w->setPlayState(PlayState::Idle);
        w->thePlayer().attachNotes(nullptr);
        w->playChain().setDevice(nullptr);
        delete w;
    }

    sonaro::EditField *field() const { return w->EditField1(); }
    void score(const QString &text, int caret) {
        w->objEntered = false;
        field()->setText(text);
        field()->setSelStart(caret);
        field()->setSelLength(0);
        w->feature<SongDocument>()->setTextChanged(false);
    }
    // A point on the key (or label) that no neighbour covers.
    static QPoint spot(int key, bool label) {
        if (label) return {3, 3};
        return isBlackKey(key) ? QPoint(5, 5) : QPoint(3, 60);
    }
    QWidget *target(int key, bool label) const {
        return label ? static_cast<QWidget *>(w->Statics(key)) : static_cast<QWidget *>(w->can(key));
    }
    void press(int key, bool label = false) {
        QTest::mousePress(target(key, label), Qt::LeftButton, kb->now, spot(key, label));
    }
    void release(int key, bool label = false) {
        QTest::mouseRelease(target(key, label), Qt::LeftButton, kb->now, spot(key, label));
    }
    void enter(QWidget *wdg) {
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), wdg->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(wdg, &e);
    }
    void leave(QWidget *wdg) {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(wdg, &e);
    }
    void expectAllAtRest(const char *when) {
        for (int k = 0; k < PianoKeys::kKeys; ++k) {
            const Rgb want = isBlackKey(k) ? kBlack : k == 33 ? tidbits::theAclr : kWhite;
            EXPECT_EQ(w->can(k)->fillColor(), want) << "key " << k << " " << when;
        }
    }

    sonaro::ScopedFakeKeyboard kb;
    sonaro::ScopedScriptedDialogs dialogs;
    Recorder rec;
    mainWin *w = nullptr;
    PianoKeys *keys = nullptr;
};

TEST_F(PianoKeysTest, APressedKeyIsGreyWithARedLabelAndSoundsUntilItsRelease) {
    for (const bool label : {false, true}) {
        for (const int key : {24, 25, 33}) {
            rec.events.clear();
            press(key, label);
            EXPECT_EQ(w->can(key)->fillColor(), kGrey) << key << (label ? " label" : " key");
            EXPECT_EQ(w->Statics(key)->textColor(), kRed) << key;
            EXPECT_EQ(rec.sounding, (std::map<int, int>{{key + 36, 1}})) << key;
            release(key, label);
            EXPECT_TRUE(rec.sounding.empty()) << key;
            EXPECT_EQ(rec.events, (std::vector<std::string>{"on " + std::to_string(key + 36) + " 90",
                                                            "off " + std::to_string(key + 36)}));
            EXPECT_EQ(w->Statics(key)->textColor(), kBlack) << key;
            expectAllAtRest(label ? "after a label's release" : "after a key's release");
        }
    }
    EXPECT_TRUE(w->objEntered);
    EXPECT_EQ(field()->text(), "C4,C#4,A,C4,C#4,A");
}

// A key pressed before anything has opened the sound device (the first moments after the window
// shows) opens it, and sounds.
TEST_F(PianoKeysTest, AKeyPressedBeforeTheDeviceWasOpenedSounds) {
    w->thePlayer().attachNotes(nullptr);  // as the window starts: no note has reached a device yet
    press(33);
    EXPECT_EQ(rec.sounding, (std::map<int, int>{{69, 1}}));
    release(33);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"on 69 90", "off 69"}));
}

TEST_F(PianoKeysTest, ALabelLightsUpUnderTheMouseUnlessASongPlaysOrItIsDisabled) {
    sonaro::StaticText *l = w->Statics(30);
    enter(l);
    EXPECT_EQ(l->textColor(), kYellow);
    leave(l);
    EXPECT_EQ(l->textColor(), kBlack);
    l->setEnabled(false);
    enter(l);
    EXPECT_EQ(l->textColor(), kBlack);
    l->setEnabled(true);
    w->setPlayState(PlayState::Playing);
    enter(l);
    EXPECT_EQ(l->textColor(), kBlack);
}

TEST_F(PianoKeysTest, WhileASongPlaysAPressSoundsAndWritesNothing) {
    score("A", 1);
    w->setPlayState(PlayState::Playing);
    w->setGrey(40);  // the debugger's current note
    press(33);
    release(33);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(field()->text(), "A");
    EXPECT_EQ(w->can(40)->fillColor(), kGrey);
    EXPECT_TRUE(w->objEntered);
}

TEST_F(PianoKeysTest, ARefusedPressLeavesItsReleaseNothingToDo) {
    score("A,", 2);
    kb->press(TrackedKey::Z);
    press(33);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].message, mainWin::kMsgChord());
    EXPECT_EQ(w->Statics(33)->textColor(), kBlack);
    w->Statics(33)->setTextColor(kYellow);  // the mouse is still over it
    release(33, false);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(w->Statics(33)->textColor(), kYellow);
    EXPECT_EQ(field()->text(), "A,");
}

// Z let go between the press and the release of a chord member written in front of "*": the
// release's chord check refuses, and the note must end all the same.
TEST_F(PianoKeysTest, AReleaseWhoseChordCheckRefusesStillEndsTheNote) {
    score("A*B", 2);
    kb->press(TrackedKey::Z);
    press(28);
    EXPECT_EQ(field()->text(), "A*E4*B");
    kb->release(TrackedKey::Z);
    release(28);
    EXPECT_TRUE(rec.sounding.empty()) << "note 64 still sounding";
    EXPECT_TRUE(dialogs->messages.empty()) << "the release's check shows nothing";
    expectAllAtRest("after the release");

    // In test mode nothing is written, so Z pressed during the hold makes the caret after ","
    // a refusal at the release.
    score("A,", 2);
    kb->release(TrackedKey::Z);
    w->timer("TimerTest")->setMode(2);
    press(40, true);
    kb->press(TrackedKey::Z);
    release(40, true);
    w->timer("TimerTest")->setMode(0);
    EXPECT_TRUE(rec.sounding.empty()) << "note 76 still sounding";
    EXPECT_EQ(field()->text(), "A,");
}

TEST_F(PianoKeysTest, ALabelsReleaseRestoresOnlyItsKeyAndTheCentralA) {
    for (const bool marked : {false, true}) {
        tidbits::pColor = marked;
        w->resetCan();
        press(25, true);
        w->setGrey(50);  // someone else's grey, left alone by a label's release
        w->can(33)->setFillColor(kGrey);
        release(25, true);
        EXPECT_EQ(w->can(25)->fillColor(), kBlack);
        EXPECT_EQ(w->can(50)->fillColor(), kGrey);
        EXPECT_EQ(w->can(33)->fillColor(), marked ? tidbits::theAclr : kGrey);
    }
}

TEST_F(PianoKeysTest, CheckChordInsertWithoutMessageRefusesAfterAnAsteriskQuietly) {
    field()->setText("A*B,C");
    field()->setSelStart(2);
    field()->setSelLength(3);
    EXPECT_TRUE(keys->checkChordInsert(false));  // prev is "*" and Z is up
    EXPECT_EQ(field()->selLength(), 0);
    EXPECT_TRUE(dialogs->messages.empty());
    struct Case {
        QString text;
        int caret;
        bool refused;
    };
    kb->press(TrackedKey::Z);
    for (const Case &c : {Case{"A", 0, true}, Case{"T:d=4,o=5,b=90:", 3, true}, Case{"C", 1, false},
                          Case{"v+2v", 4, false}, Case{"C,", 2, true}, Case{"Ct-2t", 5, true}}) {
        score(c.text, c.caret);
        EXPECT_EQ(keys->checkChordInsert(false), c.refused) << c.text.toStdString() << " @" << c.caret;
    }
}

TEST_F(PianoKeysTest, DehighlighAllCollapsesTheSelectionUnlessASongPlays) {
    field()->setText("A,B,C,D,E");
    for (const PlayState s : {PlayState::Idle, PlayState::Stepping}) {
        w->setPlayState(s);
        field()->setSelStart(5);
        field()->setSelLength(4);
        w->setGrey(12);
        w->dehighlighAll();
        EXPECT_EQ(field()->selStart(), 5);
        EXPECT_EQ(field()->selLength(), s == PlayState::Idle ? 0 : 4);
        expectAllAtRest("after dehighlighAll");
    }
    w->setPlayState(PlayState::Idle);
    field()->setSelStart(5);
    field()->setSelLength(4);
    w->setGrey(12);
    w->forceDehighlight();
    EXPECT_EQ(field()->selLength(), 4);
    expectAllAtRest("after forceDehighlight");
}

// A click with only Option held is often taken by the window manager: pointing at the key and
// pressing Insert with the same modifiers does what the click would have done.
TEST_F(PianoKeysTest, InsertOverAKeyActsAsAClickWithTheModifiersHeld) {
    score("A", 1);
    kb->hold(Qt::AltModifier);
    enter(w->can(45));
    ASSERT_EQ(keys->hoveredKey(), 45);
    QTest::keyPress(field(), Qt::Key_Insert, Qt::AltModifier);
    EXPECT_EQ(w->can(45)->fillColor(), kGrey);
    EXPECT_EQ(rec.sounding, (std::map<int, int>{{81, 1}}));
    QTest::keyRelease(field(), Qt::Key_Insert, Qt::AltModifier);
    EXPECT_TRUE(rec.sounding.empty());
    EXPECT_EQ(field()->text(), "A,8A6");
    EXPECT_TRUE(w->feature<SongDocument>()->textChanged());

    kb->hold(Qt::MetaModifier);
    leave(w->can(45));
    enter(w->Statics(20));
    QTest::keyClick(field(), Qt::Key_Insert, Qt::MetaModifier);
    EXPECT_EQ(field()->text(), "A,8A6,16G#3");

    leave(w->Statics(20));
    EXPECT_EQ(keys->hoveredKey(), -1);
    rec.events.clear();
    QTest::keyClick(field(), Qt::Key_Insert, Qt::MetaModifier);
    EXPECT_TRUE(rec.events.empty()) << "Insert away from the keys is the field's";
}

// Any sequence of presses, releases, Z, test mode, caret moves and songs starting and stopping:
// once a key is released nothing it started sounds.
TEST_F(PianoKeysTest, NoNoteIsLeftSoundingAfterAnySequence) {
    std::mt19937 rnd(20260613);
    auto pick = [&](int n) { return int(rnd() % unsigned(n)); };
    const QString scores[] = {"", "A", "A,", "A*", "A*B", "A,t+2t", "T:d=4,o=5,b=90:", "A,•"};
    int refused = 0, played = 0;
    for (int round = 0; round < 300; ++round) {
        const QString s = scores[pick(8)];
        score(s, pick(int(s.size()) + 1));
        const int key = pick(PianoKeys::kKeys);
        const bool label = pick(2) == 1;
        const auto between = [&] {
            switch (pick(6)) {
                case 0:
                    kb->isDown(TrackedKey::Z) ? kb->release(TrackedKey::Z) : kb->press(TrackedKey::Z);
                    break;
                case 1:
                    w->timer("TimerTest")->setMode(w->timer("TimerTest")->mode() ? 0 : 2);
                    break;
                case 2:
                    field()->setSelStart(pick(int(field()->text().size()) + 1));
                    break;
                case 3:
                    w->setPlayState(w->playing() ? PlayState::Idle : PlayState::Playing);
                    break;
                default:
                    break;
            }
        };
        between();
        const size_t before = rec.events.size();
        press(key, label);
        if (rec.events.size() > before) ++played;
        if (keys->blockMouseUp()) ++refused;
        between();
        between();
        release(key, label);
        ASSERT_TRUE(rec.sounding.empty()) << "round " << round << ": key " << key;
    }
    // The sequence did reach both sides.
    EXPECT_GT(refused, 10);
    EXPECT_GT(played, 50);
}

}  // namespace
