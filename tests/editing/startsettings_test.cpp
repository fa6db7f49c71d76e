// The start settings and the mode, through the window's own controls: the start volume and tempo
// with their labels and lists, the ring-tone tempo snap, the start instrument and its question,
// the Music / RTTTL Ringtones switch, the helper box and the playback hint.
#include "editing/startsettings.h"

#include <gtest/gtest.h>

#include <QTest>

#include "app/pictures.h"
#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "engine/mplayer.h"
#include "mainwindow/mainwin.h"
#include "shell/app.h"
#include "support/scripteddialogs.h"

namespace {

class StartSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        w = mainWin::instance();
        App::setUpNewWindow(*w);  // Music mode, volume 100, tempo 80, Grand Piano, an empty song
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    void TearDown() override { delete w; }

    SongDocument &doc() const { return *w->feature<SongDocument>(); }
    sonaro::PopupMenu *pop(const char *name) const { return w->popup(name); }
    // A score put in by the program, not typed: no edit of the user's, nothing marked.
    void loadScore(const QString &score) {
        w->objEntered = false;
        w->EditField1()->setText(score);
        doc().setTextChanged(false);
    }
    // Fires TimerTempo when it has been started, as its 100 ms would.
    bool tickTempo() {
        sonaro::ModeTimer *t = w->timer("TimerTempo");
        if (t->mode() != 1) return false;
        t->setMode(0);
        t->raise(QStringLiteral("Action"));
        return true;
    }
    void clickMode(int i) { QTest::mouseClick(w->targetBtn(i), Qt::LeftButton); }
    void ringMode() {
        clickMode(1);
        ASSERT_TRUE(w->targetBtn(1)->value());
    }

    sonaro::ScopedScriptedDialogs dialogs;
    mainWin *w = nullptr;
};

TEST_F(StartSettingsTest, PlaybackHintStartsEmptyInBlue) {
    EXPECT_EQ(w->Label(15)->text(), QString());
    EXPECT_EQ(w->Label(16)->text(), QString());
    EXPECT_EQ(w->Label(15)->textColor(), sonaro::Rgb{0x1E00FD});
}

TEST_F(StartSettingsTest, StartVolumeReachesPlayerLabelAndVolumeList) {
    w->VolSlider()->setValue(64);
    EXPECT_EQ(w->thePlayer().velocity, 64);
    EXPECT_EQ(w->Label(26)->text(), "64");
    EXPECT_EQ(pop("volPop")->listIndex(), 54);
    EXPECT_EQ(pop("volPop")->list(54), "-64-");
    // The list moved to the start value's row without inserting a tag.
    EXPECT_EQ(w->EditField1()->text(), QString());
    // The ends of the range.
    for (int v : {10, 127}) {
        w->VolSlider()->setValue(v);
        EXPECT_EQ(w->thePlayer().velocity, v);
        EXPECT_EQ(w->Label(26)->text(), QString::number(v));
        EXPECT_EQ(pop("volPop")->listIndex(), v - 10);
    }
}

TEST_F(StartSettingsTest, StartTempoReachesPlayerLabelAndTempoList) {
    w->tempoSlider()->setValue(150);
    EXPECT_EQ(w->thePlayer().tempo, 150);
    EXPECT_EQ(w->Label(1)->text(), "150");
    EXPECT_EQ(pop("tempoPop")->listIndex(), 120);
    EXPECT_EQ(pop("tempoPop")->list(120), "-150-");
    EXPECT_EQ(w->EditField1()->text(), QString());
}

// A start value marks the song changed only when the user moved it and there is a score.
TEST_F(StartSettingsTest, StartValuesMarkOnlyTheUsersChangeOfASong) {
    struct Case {
        const char *score;
        bool user;
        bool marked;
    };
    for (const Case c : {Case{"", false, false}, Case{"", true, false}, Case{"C,D", false, false},
                         Case{"C,D", true, true}}) {
        for (int which = 0; which < 2; ++which) {
            loadScore(QString::fromUtf8(c.score));
            w->objEntered = c.user;
            if (which == 0)
                w->VolSlider()->setValue(w->VolSlider()->value() == 50 ? 51 : 50);
            else
                w->tempoSlider()->setValue(w->tempoSlider()->value() == 150 ? 151 : 150);
            EXPECT_EQ(doc().textChanged(), c.marked)
                << (which ? "tempo" : "volume") << " score «" << c.score << "» user " << c.user;
            EXPECT_EQ(w->isWindowModified(), c.marked);
        }
    }
}

TEST_F(StartSettingsTest, PressOnAStartSliderIsTheUsersEdit) {
    for (sonaro::Slider *s : {w->VolSlider(), w->tempoSlider()}) {
        loadScore("C,D");
        w->EditField1()->setSelStart(0);
        w->EditField1()->setSelLength(2);
        const int before = s->value();
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(s->width() - 2, s->height() / 2));
        EXPECT_TRUE(w->objEntered);
        EXPECT_EQ(w->EditField1()->selLength(), 0) << "the press drops the score's selection";
        ASSERT_NE(s->value(), before);
        EXPECT_TRUE(doc().textChanged());
    }
}

// In ring-tone mode the start tempo settles on a ring-tone tempo one tick after it was set.
TEST_F(StartSettingsTest, RingToneTempoSnapsAfterOneTick) {
    ringMode();
    struct Case {
        int set, settled;
    };
    for (const Case c : {Case{120, 125}, Case{33, 31}, Case{30, 30}, Case{185, 180}, Case{190, 190},
                         Case{96, 100}, Case{31, 31}}) {
        w->tempoSlider()->setValue(c.set == 120 ? 121 : 120);  // a real change each time
        while (tickTempo()) {
        }
        w->tempoSlider()->setValue(c.set);
        int ticks = 0;
        while (tickTempo()) ASSERT_LT(++ticks, 3) << "the snap must settle";
        EXPECT_EQ(w->tempoSlider()->value(), c.settled) << c.set;
        EXPECT_EQ(w->thePlayer().tempo, c.settled) << c.set;
        EXPECT_EQ(w->Label(1)->text(), QString::number(c.settled)) << c.set;
    }
}

TEST_F(StartSettingsTest, MusicModeTempoStaysAsSet) {
    ASSERT_TRUE(w->targetBtn(0)->value());
    for (int t : {120, 33, 185, 96}) {
        w->tempoSlider()->setValue(t);
        EXPECT_FALSE(tickTempo()) << t;
        EXPECT_EQ(w->tempoSlider()->value(), t);
    }
    // A tick still due from ring-tone mode does not snap a tempo after the switch to Music.
    ringMode();
    w->tempoSlider()->setValue(120);
    clickMode(0);
    ASSERT_TRUE(w->targetBtn(0)->value());
    tickTempo();
    EXPECT_EQ(w->tempoSlider()->value(), 120);
}

TEST_F(StartSettingsTest, SwitchToRingToneSnapsTheTempoAtOnce) {
    w->tempoSlider()->setValue(96);
    ringMode();
    EXPECT_EQ(w->tempoSlider()->value(), 100);
    EXPECT_EQ(w->Label(1)->text(), "100");
}

TEST_F(StartSettingsTest, StartInstrumentListAndPlayer) {
    sonaro::PopupMenu *p = pop("instrumPop");
    ASSERT_EQ(p->listCount(), 55 + 1 + 7);
    struct Row {
        int row;
        const char *name;
        int instrument;
    };
    // Grand Piano is the window's first instrument: it comes after another, as a real change.
    for (const Row r : {Row{25, "Violin", 41}, Row{0, "Grand Piano", 1}, Row{52, "Flute", 74},
                        Row{54, "Sitar", 105}, Row{58, "", 16387}}) {
        p->setListIndex(r.row);
        EXPECT_EQ(p->list(r.row), r.row == 58 ? mainWin::kDrumKit() + "3" : QString::fromUtf8(r.name));
        EXPECT_EQ(w->thePlayer().Instrument(), r.instrument) << r.name;
        EXPECT_EQ(pop("instrPop")->listIndex(), r.row) << r.name;
    }
    EXPECT_TRUE(dialogs->messages.empty()) << "no question without a score";
}

// Grand Piano chosen on an empty song, then notes with «i1i»: choosing Violin asks whether to turn
// them into «i41i»; the question's answer decides.
TEST_F(StartSettingsTest, InstrumentQuestionRewritesTheTagsOnChange) {
    struct Case {
        sonaro::Answer answer;
        const char *after;
    };
    for (const Case c :
         {Case{sonaro::Answer::Action, "C,i41i,D,*i41i,E"}, Case{sonaro::Answer::Cancel, "C,i1i,D,*I1I,E"}}) {
        sonaro::PopupMenu *p = pop("instrumPop");
        p->setListIndex(3);
        p->setListIndex(0);  // Grand Piano on an empty song: the instrument its tags name
        loadScore("C,i1i,D,*I1I,E");
        dialogs->messages.clear();
        dialogs->answers = {c.answer};
        w->objEntered = true;
        p->setListIndex(25);  // Violin
        ASSERT_EQ(dialogs->messages.size(), 1u);
        const sonaro::MessageSpec &q = dialogs->messages[0];
        EXPECT_EQ(q.message, mainWin::kDoYouWant() + "Grand Piano" + mainWin::kInto() + "Violin?");
        EXPECT_EQ(q.explanation, mainWin::kInstrCode());
        EXPECT_EQ(q.actionCaption, mainWin::kChange());
        EXPECT_EQ(q.cancelCaption, "No");
        EXPECT_TRUE(q.cancelVisible);
        EXPECT_EQ(w->EditField1()->text(), QString::fromUtf8(c.after));
        EXPECT_EQ(w->thePlayer().Instrument(), 41) << "the new instrument is given either way";
        EXPECT_TRUE(doc().textChanged());

        // The old tag is still Grand Piano's: asked again only while the score holds «i1i».
        dialogs->messages.clear();
        dialogs->answers = {sonaro::Answer::Cancel};
        p->setListIndex(52);  // Flute
        EXPECT_EQ(dialogs->messages.size(), c.answer == sonaro::Answer::Action ? 0u : 1u);
        if (!dialogs->messages.empty()) {
            EXPECT_EQ(dialogs->messages[0].message,
                      mainWin::kDoYouWant() + "Grand Piano" + mainWin::kInto() + "Flute?");
        }
        EXPECT_EQ(w->thePlayer().Instrument(), 74);
        w->EditField1()->setText(QString());
    }
}

TEST_F(StartSettingsTest, InstrumentChangeAsksNothingWhenNotTheUsersOrInRingToneMode) {
    for (const bool ring : {false, true}) {
        loadScore(QString());
        pop("instrumPop")->setListIndex(3);
        pop("instrumPop")->setListIndex(0);
        if (ring) ringMode();
        // A ring tone holds no tags, but the rule must not rest on that.
        loadScore("C,i1i");
        w->objEntered = ring;  // the program's change in Music mode, the user's in ring-tone mode
        pop("instrumPop")->setListIndex(25);
        EXPECT_TRUE(dialogs->messages.empty()) << ring;
        EXPECT_EQ(w->EditField1()->text(), "C,i1i");
        EXPECT_EQ(w->thePlayer().Instrument(), 41);
        EXPECT_EQ(pop("instrPop")->listIndex(), 25);
        EXPECT_FALSE(doc().textChanged()) << ring;
    }
}

// Every one of the five characters of Music-only notation keeps the window in Music mode, with one
// message and the song as it was, unmarked.
TEST_F(StartSettingsTest, RingToneModeRefusedForMusicNotation) {
    for (const char *score : {"C,D*E", "C,v+5v,D", "t+10t,C", "C,i41i,D", "C,•D", "C,V+5V,D", "*"}) {
        loadScore(QString::fromUtf8(score));
        dialogs->messages.clear();
        clickMode(1);
        ASSERT_EQ(dialogs->messages.size(), 1u) << score;
        EXPECT_EQ(dialogs->messages[0].message, mainWin::kPresentTarget());
        EXPECT_EQ(dialogs->messages[0].explanation, QString());
        EXPECT_EQ(dialogs->messages[0].icon, 1);
        EXPECT_TRUE(w->targetBtn(0)->value()) << score;
        EXPECT_FALSE(w->targetBtn(1)->value()) << score;
        EXPECT_FALSE(w->canvas("ringCanvas")->isVisible()) << score;
        EXPECT_FALSE(pop("BasePop")->isEnabled()) << score;
        EXPECT_EQ(w->EditField1()->text(), QString::fromUtf8(score));
        EXPECT_FALSE(doc().textChanged()) << score << ": a refused switch changes nothing";
        EXPECT_FALSE(w->isWindowModified()) << score;
    }
}

TEST_F(StartSettingsTest, SwitchBetweenModes) {
    loadScore("C,D,E");
    clickMode(1);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(w->targetBtn(1)->value());
    EXPECT_TRUE(w->canvas("ringCanvas")->isVisible());
    EXPECT_TRUE(pop("BasePop")->isEnabled());
    for (const char *n : {"ChordBtn", "BarBtn", "volPop", "tempoPop", "instrPop"})
        EXPECT_FALSE(w->find(QLatin1String(n))->enabled()) << n;
    EXPECT_EQ(w->canvas("Canvas2")->backdrop(), speakerOffDisabled());
    EXPECT_EQ(w->canvas("Canvas8")->backdrop(), metroDisabled());
    EXPECT_EQ(w->canvas("Canvas9")->backdrop(), keybrdDisabled());
    EXPECT_TRUE(doc().textChanged()) << "a song that changes mode has changed";

    // Back to Music on a quaver base: the base note goes back to the crotchet and is locked.
    pop("BasePop")->setListIndex(1);
    doc().setTextChanged(false);
    clickMode(0);
    EXPECT_TRUE(w->targetBtn(0)->value());
    EXPECT_FALSE(w->canvas("ringCanvas")->isVisible());
    EXPECT_EQ(pop("BasePop")->listIndex(), 0);
    EXPECT_FALSE(pop("BasePop")->isEnabled());
    for (const char *n : {"ChordBtn", "BarBtn", "volPop", "tempoPop", "instrPop"})
        EXPECT_TRUE(w->find(QLatin1String(n))->enabled()) << n;
    EXPECT_EQ(w->canvas("Canvas2")->backdrop(), speakerOff());
    EXPECT_EQ(w->canvas("Canvas8")->backdrop(), metro());
    EXPECT_EQ(w->canvas("Canvas9")->backdrop(), keybrd());
    EXPECT_TRUE(doc().textChanged());
}

TEST_F(StartSettingsTest, MusicModeEnablesByTheScore) {
    struct Case {
        const char *score;
        bool chords, commaTools;
    };
    for (const Case c : {Case{"", false, false}, Case{"C", true, false}, Case{"C,D", true, true}}) {
        ringMode();
        loadScore(QString::fromUtf8(c.score));
        clickMode(0);
        EXPECT_EQ(w->canvas("ChordBtn")->enabled(), c.chords) << c.score;
        for (const char *n : {"BarBtn", "volPop", "tempoPop", "instrPop"})
            EXPECT_EQ(w->find(QLatin1String(n))->enabled(), c.commaTools) << c.score << " " << n;
        EXPECT_EQ(w->canvas("Canvas2")->backdrop(), c.commaTools ? speakerOff() : speakerOffDisabled());
        EXPECT_EQ(doc().textChanged(), c.score[0] != 0) << c.score;
    }
}

TEST_F(StartSettingsTest, HelperBoxExplainsTheTable) {
    const QString rest = w->Label(6)->text();
    QTest::mouseClick(w->helperBox(), Qt::LeftButton);
    ASSERT_TRUE(w->helperBox()->value());
    EXPECT_EQ(w->Label(13)->text(), "Slow    Normal Fast       Very Fast");
    EXPECT_NE(w->Label(6)->text(), rest);
    QTest::mouseClick(w->helperBox(), Qt::LeftButton);
    ASSERT_FALSE(w->helperBox()->value());
    EXPECT_EQ(w->Label(13)->text(), "Largo Andante Allegro Presto");
    EXPECT_EQ(w->Label(6)->text(), rest);
}

}  // namespace
