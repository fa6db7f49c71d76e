// The change-tag pop-ups: which tag a choice writes at the caret, where it is refused, the lists
// they show and the rules that keep values set by the program from inserting anything.
#include "editing/tagstrip.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <string>
#include <vector>

#include "app/pictures.h"
#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "editing/scorefield.h"
#include "engine/timeline.h"
#include "mainwindow/mainwin.h"
#include "mainwindow/playchain.h"
#include "platform/texts.h"
#include "shell/app.h"
#include "support/fakekeyboard.h"
#include "support/scripteddialogs.h"

using sonaro::Rgb;

namespace {

// The colour each kind of tag is drawn in, and the black of ordinary typed text.
constexpr Rgb kVolumeRed{0xFF2828}, kTempoBlue{0x1E00FD}, kInstrumentGreen{0x17C713}, kBlack{0x000000};

class TagStripTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The globals the window reads get fixed values before it is built, so every test starts
        // from the same switches.
        tidbits::pHeader = tidbits::theLiteral = false;
        tidbits::pStartup = true;
        w = mainWin::instance();
        App::setUpNewWindow(*w);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        // The tag strip and the song document are features of the window, and the test stops at
        // once if either is missing.
        tags = w->feature<TagStrip>();
        doc = w->feature<SongDocument>();
        ASSERT_NE(tags, nullptr);
        ASSERT_NE(doc, nullptr);
        // Start volume 64, tempo 120 and instrument row 0: the relative tags in the cases below
        // are measured from these values.
        setStartValues(64, 120, 0);
    }
    void TearDown() override { delete w; }

    // What the start-value handlers do: rebuild the list, select the marked row, clear the flag.
    void setStartValues(int volume, int tempo, int instrumentRow) {
        // The slider goes first, then the list is rebuilt around it, then its row is selected. The
        // row is the value minus the list's low end, 10 for volume and 30 for tempo, so 64 gives
        // row 54.
        w->VolSlider()->setValue(volume);
        tags->setVolPop();
        w->popup("volPop")->setListIndex(volume - 10);
        // The flag is cleared by hand, as the handler does, so the next row change counts as a
        // choice again. While it is set, a row change writes no tag.
        tags->volDefaultModify = false;
        w->tempoSlider()->setValue(tempo);
        tags->setTempoPop();
        w->popup("tempoPop")->setListIndex(tempo - 30);
        tags->tempoDefaultModify = false;
        // The instrument flag is left as setInstrPop leaves it, so the instrument menu stays quiet
        // until the pointer or the focus next comes to it.
        w->popup("instrumPop")->setListIndex(instrumentRow);
        tags->setInstrPop();
        w->popup("instrPop")->setListIndex(instrumentRow);
    }
    // A score with the caret (and a selection) where the user put them; a new song's state.
    void score(const QString &text, int caret, int length = 0) {
        w->EditField1()->setText(text);
        w->EditField1()->setSelStart(caret);
        w->EditField1()->setSelLength(length);
        // What a caret move does, also when the caret did not move: the tools follow the score.
        w->feature<ScoreFieldEvents>()->updateTools();
        // Cleared after the tools update, so neither the new text nor the update counts as a
        // change by the user.
        doc->setTextChanged(false);
        w->objEntered = false;
    }
    // Finds a row by its shown text, which for the start row includes the dashes, as in "-64-". A
    // missing row fails the test and gives -1.
    static int rowOf(sonaro::PopupMenu *p, const QString &text) {
        for (int r = 0; r < p->listCount(); ++r)
            if (p->list(r) == text) return r;
        ADD_FAILURE() << "no row " << text.toStdString();
        return -1;
    }
    // The user's way: the pointer enters the menu, a press opens the list, Return takes the row
    // highlighted in it, the pointer leaves.
    void choose(const char *menu, int row) {
        sonaro::PopupMenu *p = w->popup(menu);
        // Entering comes first because entering the menu re-enables it by the score and ends the
        // quiet time after a rebuild.
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), p->mapToGlobal(QPointF(4, 4)));
        QApplication::sendEvent(p, &enter);
        ASSERT_TRUE(p->isEnabled()) << menu << " is disabled for this score";
        QTest::mousePress(p, Qt::LeftButton, {}, QPoint(8, 8));
        QAbstractItemView *list = p->view();
        ASSERT_TRUE(list->isVisible()) << "the list did not open";
        // The row is highlighted in the open list and Return takes it, which is the path a user's
        // choice takes.
        list->setCurrentIndex(p->model()->index(row, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(8, 8));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(p, &leave);
    }
    void choose(const char *menu, const QString &rowText) { choose(menu, rowOf(w->popup(menu), rowText)); }
    // A cursor's char format is the format of the character before its position, so position + 1
    // gives the colour of the character at position.
    Rgb colourAt(int position) const {
        QTextCursor c(w->EditField1()->document());
        c.setPosition(position + 1);
        return Rgb::from(c.charFormat().foreground().color());
    }

    mainWin *w = nullptr;
    TagStrip *tags = nullptr;
    SongDocument *doc = nullptr;
    sonaro::ScopedScriptedDialogs dialogs;
    sonaro::ScopedFakeKeyboard keys;
};

// ---- what a choice writes ----

struct TagCase {
    // The menu, the row text to take, the tag that row must write and the colour it is written in.
    const char *menu;
    const char *row;
    const char *tag;
    Rgb colour;
};

TEST_F(TagStripTest, EachChoiceWritesItsTagInItsColourAndTypingGoesOnInBlack) {
    // Each menu first shows its marked row: taking that row is a choice too.
    const TagCase cases[] = {
        {"volPop", "-64-", "v+0v", kVolumeRed},
        {"volPop", "100", "v+36v", kVolumeRed},
        {"volPop", "30", "v-34v", kVolumeRed},
        {"volPop", "127", "v+63v", kVolumeRed},
        {"volPop", "10", "v-54v", kVolumeRed},
        {"tempoPop", "-120-", "t+0t", kTempoBlue},
        {"tempoPop", "150", "t+30t", kTempoBlue},
        {"tempoPop", "90", "t-30t", kTempoBlue},
        {"tempoPop", "190", "t+70t", kTempoBlue},
        {"instrPop", "-Grand Piano-", "i1i", kInstrumentGreen},
        {"instrPop", "Violin", "i41i", kInstrumentGreen},
        {"instrPop", "Sitar", "i105i", kInstrumentGreen},
        {"instrPop", "Drum Kit #3", "i16387i", kInstrumentGreen},
        {"instrPop", "Drum Kit #3", "i16387i", kInstrumentGreen},  // the same row again
    };
    // Tags are relative to the start value. With volume 64, row "100" writes v+36v and row "10"
    // writes v-54v; with tempo 120, row "90" writes t-30t. Instrument tags carry the program
    // number, which is 41 for Violin.
    for (const TagCase &c : cases) {
        SCOPED_TRACE(std::string(c.menu) + " " + c.row);
        // Caret 3 stands just after the comma of "4A,8C", so every tag lands between "4A," and
        // "8C".
        score(QStringLiteral("4A,8C"), 3);
        choose(c.menu, QString::fromUtf8(c.row));
        const QString tag = QString::fromLatin1(c.tag);
        EXPECT_EQ(w->EditField1()->text(), QStringLiteral("4A,") + tag + QStringLiteral("8C"));
        // The caret ends just past the inserted tag, with nothing selected.
        EXPECT_EQ(w->EditField1()->selStart(), 3 + tag.size());
        EXPECT_EQ(w->EditField1()->selLength(), 0);
        for (int i = 0; i < tag.size(); ++i) EXPECT_EQ(colourAt(3 + i), c.colour) << "character " << i;
        EXPECT_EQ(colourAt(2), kBlack) << "the comma before keeps its colour";
        EXPECT_EQ(w->popup(c.menu)->list(w->popup(c.menu)->listIndex()), QString::fromUtf8(c.row))
            << "the menu keeps the chosen row";
        EXPECT_TRUE(doc->textChanged());
        EXPECT_TRUE(w->isWindowModified());
        // Text typed right after the tag must fall back to black; otherwise the tag's colour would
        // run on into the next note.
        w->EditField1()->setSelText(QStringLiteral("E"));
        EXPECT_EQ(colourAt(3 + tag.size()), kBlack) << "typed after the tag";
        EXPECT_TRUE(dialogs->messages.empty());
    }
}

TEST_F(TagStripTest, ASelectionIsReplacedByTheTag) {
    // The selection "8C" (caret 3, length 2) is replaced by the tag, which leaves the caret at 8,
    // the end of "4A,v+36v".
    score(QStringLiteral("4A,8C"), 3, 2);
    choose("volPop", QStringLiteral("100"));
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("4A,v+36v"));
    EXPECT_EQ(w->EditField1()->selStart(), 8);
    EXPECT_EQ(w->EditField1()->selLength(), 0);
}

// ---- where a tag may go ----

struct PlaceCase {
    const char *score;  // the caret stands at "|"
    // Whether a volume, a tempo or an instrument tag may go in at that caret.
    bool volume, tempo, instrument;
};

TEST_F(TagStripTest, ATagGoesInOnlyAfterTheCharactersItsMenuAllows) {
    // A tag may go at a token's start or after the bar mark. Tempo is refused inside a chord and
    // after any tag. After a volume tag only an instrument tag may follow, and after an instrument
    // tag only a volume tag may follow. After a note, a dot, a bare note before its comma or a
    // blank, nothing goes in.
    const PlaceCase cases[] = {
        {"4A,|", true, true, true},          {"4A,8C\u2022|8D", true, true, true},
        {"4A,C*|", true, false, true},        // inside a chord: no tempo
        {"4A,C*E*|G", true, false, true},     // a later chord member
        {"4A,C*E,|G", true, true, true},      // after the chord, at a token's start
        {"4A,t+5t|8C", true, false, true},    // after a tempo tag
        {"4A,i41i|8C", true, false, false},   // after an instrument tag
        {"4A,v+3v|8C", false, false, true},   // after a volume tag
        {"4A,C*v+3v|E", false, false, true},  // a volume tag on a chord member
        {"4A,C*i41i|E", true, false, false}, {"4A,8C|", false, false, false},  // after a note
        {"4A|,8C", false, false, false},     {"4A,8C.|", false, false, false},
        {"4A, |8C", false, false, false},
    };
    // refusal points to the function that gives this menu's refusal text, and allowed is a member
    // pointer that picks this menu's column of PlaceCase.
    struct Menu {
        const char *name, *row, *tag;
        QString (*refusal)();
        bool PlaceCase::*allowed;
    };
    const Menu menus[] = {{"volPop", "100", "v+36v", &mainWin::kAvoidVol, &PlaceCase::volume},
                          {"tempoPop", "150", "t+30t", &mainWin::kAvoidTempo, &PlaceCase::tempo},
                          {"instrPop", "Violin", "i41i", &mainWin::kToAvoid, &PlaceCase::instrument}};
    for (const PlaceCase &c : cases) {
        const QString marked = QString::fromUtf8(c.score);
        // The caret is where the "|" stands. Removing the bar gives the plain score, so for
        // "4A,C*|" the caret is 5 in "4A,C*".
        const int caret = int(marked.indexOf(QLatin1Char('|')));
        QString plain = marked;
        plain.remove(caret, 1);
        for (const Menu &m : menus) {
            SCOPED_TRACE(std::string(c.score) + " " + m.name);
            score(plain, caret);
            dialogs->messages.clear();
            sonaro::PopupMenu *p = w->popup(m.name);
            // The row shown before the choice, used to check that a refusal puts the same row
            // back.
            const int before = p->listIndex();
            choose(m.name, QString::fromLatin1(m.row));
            if (c.*m.allowed) {
                QString want = plain;
                // An accepted tag is inserted exactly at the caret and nothing else in the score
                // changes.
                want.insert(caret, QString::fromLatin1(m.tag));
                EXPECT_EQ(w->EditField1()->text(), want);
                EXPECT_TRUE(dialogs->messages.empty());
            } else {
                EXPECT_EQ(w->EditField1()->text(), plain);
                ASSERT_EQ(dialogs->messages.size(), 1u) << "one message for one refusal";
                EXPECT_EQ(dialogs->messages[0].message, m.refusal());
                EXPECT_EQ(dialogs->messages[0].explanation, QString());
                EXPECT_EQ(dialogs->messages[0].icon, 1);
                EXPECT_EQ(p->listIndex(), before) << "the menu shows again the row it showed on entry";
                EXPECT_FALSE(doc->textChanged());
            }
        }
    }
}

// At caret 0 of "4A,8C", before any comma, every kind of tag is refused. The message joins the
// refusal and a hint naming the start control with two carriage returns between them.
TEST_F(TagStripTest, AtTheStartOfTheScoreTheRefusalAlsoNamesTheStartControl) {
    struct Menu {
        const char *name, *row;
        QString (*refusal)();
        QString (*hint)();
    };
    const Menu menus[] = {{"volPop", "100", &mainWin::kAvoidVol, &mainWin::kChangeVol},
                          {"tempoPop", "150", &mainWin::kAvoidTempo, &mainWin::kChangeTempo},
                          {"instrPop", "Violin", &mainWin::kToAvoid, &mainWin::kToChange}};
    for (const Menu &m : menus) {
        SCOPED_TRACE(m.name);
        score(QStringLiteral("4A,8C"), 0);
        dialogs->messages.clear();
        choose(m.name, QString::fromLatin1(m.row));
        EXPECT_EQ(w->EditField1()->text(), QStringLiteral("4A,8C"));
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].message, m.refusal() + QStringLiteral("\r\r") + m.hint());
    }
}

TEST_F(TagStripTest, WithZDownATempoChoiceOnlyBeepsWhileTheOthersInsert) {
    // Z is held on the fake keyboard for the whole test, including the volume and instrument
    // choices at the end.
    keys->press(sonaro::TrackedKey::Z);
    score(QStringLiteral("4A,8C"), 3);
    sonaro::PopupMenu *tempo = w->popup("tempoPop");
    const int before = tempo->listIndex();
    // Entering the menu with Z down disables it; a row chosen by other means is still refused.
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), tempo->mapToGlobal(QPointF(4, 4)));
    QApplication::sendEvent(tempo, &enter);
    EXPECT_FALSE(tempo->isEnabled());
    w->objEntered = true;
    tempo->setListIndex(rowOf(tempo, QStringLiteral("150")));
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("4A,8C"));
    EXPECT_EQ(tempo->listIndex(), before);
    EXPECT_TRUE(dialogs->messages.empty()) << "a beep, no message";
    // A bad place wins over Z: the message comes.
    score(QStringLiteral("4A,8C"), 5);
    tempo->setListIndex(rowOf(tempo, QStringLiteral("150")));
    EXPECT_EQ(dialogs->messages.size(), 1u);

    // Volume and instrument still insert with Z down. After v+36v the caret stands where an
    // instrument tag is allowed, which gives "4A,v+36vi41i8C".
    score(QStringLiteral("4A,8C"), 3);
    choose("volPop", QStringLiteral("100"));
    choose("instrPop", QStringLiteral("Violin"));
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("4A,v+36vi41i8C"));
}

TEST_F(TagStripTest, InRingToneModeOrWhileASongPlaysAChoiceDoesNothingAndSaysNothing) {
    // In ring-tone mode a volume row change writes nothing and leaves the chosen row shown. During
    // playback an instrument row writes nothing either, and neither case raises a message.
    score(QStringLiteral("4A,8C"), 3);
    w->targetBtn(1)->setValue(true);
    sonaro::PopupMenu *vol = w->popup("volPop");
    const int row = rowOf(vol, QStringLiteral("100"));
    vol->setListIndex(row);
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("4A,8C"));
    EXPECT_EQ(vol->listIndex(), row) << "the chosen row stays shown";

    w->targetBtn(0)->setValue(true);
    score(QStringLiteral("4A,8C"), 3);
    w->setPlayState(PlayState::Playing);
    w->popup("instrPop")->setListIndex(rowOf(w->popup("instrPop"), QStringLiteral("Violin")));
    w->setPlayState(PlayState::Idle);
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("4A,8C"));
    EXPECT_TRUE(dialogs->messages.empty());
}

// ---- values set by the program ----

TEST_F(TagStripTest, ARebuildAndTheMarkedRowSetAfterItInsertNothing) {
    score(QStringLiteral("4A,8C"), 3);
    // Volume 90, tempo 150 and Clarinet's... instrument row 27 rebuild all three lists and select
    // their rows, and none of that writes a tag.
    setStartValues(90, 150, 27);
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("4A,8C"));
    // The instrument menu stays quiet until the pointer next enters it.
    EXPECT_TRUE(tags->instrDefaultModify);
    // The instrument menu is still quiet: a row change made by the program writes nothing until
    // the pointer enters the menu.
    w->popup("instrPop")->setListIndex(rowOf(w->popup("instrPop"), QStringLiteral("Violin")));
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("4A,8C"));
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(TagStripTest, ARowSetByTheProgramInsertsAsAChoiceDoesButMarksNothing) {
    score(QStringLiteral("4A,8C"), 3);
    sonaro::PopupMenu *vol = w->popup("volPop");
    // No control was pressed, so objEntered stays false: the tag is written but the song is not
    // marked.
    vol->setListIndex(rowOf(vol, QStringLiteral("100")));
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("4A,v+36v8C"));
    EXPECT_FALSE(doc->textChanged()) << "no press on a control: not the user's edit";
    EXPECT_FALSE(w->isWindowModified());
    // Setting the row it already shows is no change and inserts nothing more.
    vol->setListIndex(vol->listIndex());
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("4A,v+36v8C"));
    // Once the user has pressed a menu, a choice marks the song.
    choose("instrPop", QStringLiteral("Violin"));
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("4A,v+36vi41i8C"));
    EXPECT_TRUE(w->objEntered);
    EXPECT_TRUE(doc->textChanged());
    EXPECT_TRUE(w->isWindowModified());
}

TEST_F(TagStripTest, RelativeTagsFollowTheStartValueAtTheMomentOfTheChoice) {
    score(QStringLiteral("4A,8C"), 3);
    w->VolSlider()->setValue(100);  // the list was made for 64 and is not rebuilt here
    // Row 30 is measured against the slider's 100, not the list's 64, so 30 - 100 writes v-70v.
    choose("volPop", QStringLiteral("30"));
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("4A,v-70v8C"));
}

// ---- the lists ----

TEST_F(TagStripTest, TheValueListsMarkTheStartValue) {
    // A start value and the list's range: volume runs from 10 to 127 and tempo from 30 to 190.
    // Both ends of each range are tried as start values.
    struct ListCase {
        const char *menu;
        int start, low, high;
    };
    for (const ListCase c :
         {ListCase{"volPop", 10, 10, 127}, ListCase{"volPop", 127, 10, 127}, ListCase{"volPop", 64, 10, 127},
          ListCase{"tempoPop", 30, 30, 190}, ListCase{"tempoPop", 190, 30, 190}}) {
        SCOPED_TRACE(std::string(c.menu) + " " + std::to_string(c.start));
        const bool volume = QByteArray(c.menu) == "volPop";
        (volume ? w->VolSlider() : w->tempoSlider())->setValue(c.start);
        if (volume)
            tags->setVolPop();
        else
            tags->setTempoPop();
        // A rebuild leaves the default-modify flag set, so the row it selects next writes no tag.
        EXPECT_TRUE(volume ? tags->volDefaultModify : tags->tempoDefaultModify);
        sonaro::PopupMenu *p = w->popup(c.menu);
        // There is one row per value, so volume has 118 rows and tempo 161. Row r shows low + r,
        // with dashes around it when it is the start value.
        ASSERT_EQ(p->listCount(), c.high - c.low + 1);
        for (int r = 0; r < p->listCount(); ++r) {
            const int v = c.low + r;
            const QString want = v == c.start ? QStringLiteral("-%1-").arg(v) : QString::number(v);
            ASSERT_EQ(p->list(r), want) << "row " << r;
        }
    }
}

TEST_F(TagStripTest, TheInstrumentListHasTheNamesASeparatorAndTheDrumKitsAsEveryInstrumentMenu) {
    sonaro::PopupMenu *list = w->popup("instrPop");
    // The names may come from a translation, while the program numbers come from kInstrPrograms in
    // the same order.
    const QStringList names = tidbits::instrList().split(QLatin1Char(','));
    const QStringList programs = QString::fromLatin1(tidbits::kInstrPrograms).split(QLatin1Char(','));
    ASSERT_EQ(names.size(), 55);
    // 55 names, one empty separator row with no tag, then seven drum kits tagged 16385 to 16391.
    // Row 0 has dashes because the start instrument is row 0.
    ASSERT_EQ(list->listCount(), 55 + 1 + 7);
    for (int i = 0; i < 55; ++i) {
        EXPECT_EQ(list->list(i), i == 0 ? QLatin1Char('-') + names[i] + QLatin1Char('-') : names[i]);
        EXPECT_EQ(list->rowTag(i).toString(), programs[i]);
    }
    EXPECT_EQ(list->list(55), QString());
    EXPECT_FALSE(list->rowTag(55).isValid()) << "the separator carries no instrument";
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(list->list(56 + k), QStringLiteral("Drum Kit #%1").arg(k + 1));
        EXPECT_EQ(list->rowTag(56 + k).typeId(), QMetaType::Int);
        EXPECT_EQ(list->rowTag(56 + k).toInt(), 16385 + k);
    }
    // Stored songs keep the row index: the start-instrument menu must name the same instrument
    // in every row.
    sonaro::PopupMenu *start = w->popup("instrumPop");
    // Row 0 is skipped because only the tag menu shows it with dashes.
    ASSERT_EQ(start->listCount(), list->listCount());
    for (int r = 1; r < list->listCount(); ++r) {
        EXPECT_EQ(start->list(r), list->list(r)) << "row " << r;
        EXPECT_EQ(start->rowTag(r).toInt(), list->rowTag(r).toInt()) << "row " << r;
    }
}

TEST_F(TagStripTest, TheStartInstrumentIsMarkedAndStillInsertsItsProgram) {
    // The dashes follow the start instrument: with row 27 as the start they move to Cello and
    // Grand Piano loses them. Taking the dashed row still writes Cello's program, i43i.
    setStartValues(64, 120, 27);
    sonaro::PopupMenu *list = w->popup("instrPop");
    EXPECT_EQ(list->list(27), QStringLiteral("-Cello-"));
    EXPECT_EQ(list->list(0), QStringLiteral("Grand Piano"));
    score(QStringLiteral("4A,8C"), 3);
    choose("instrPop", QStringLiteral("-Cello-"));
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("4A,i43i8C"));

    // A drum kit as the start instrument puts dashes on no row at all.
    setStartValues(64, 120, 58);  // drum kit 3
    for (int r = 0; r < list->listCount(); ++r)
        EXPECT_FALSE(list->list(r).startsWith(QLatin1Char('-'))) << "row " << r;
}

TEST_F(TagStripTest, DrumKitsAreAppendedAfterTheRowsAMenuHolds) {
    // addDrumKit appends an untagged separator and seven kits tagged 16384 + k to whatever the
    // menu already holds, 2 + 8 rows here, and keeps the selected row.
    sonaro::PopupMenu menu(nullptr);
    menu.addRow(QStringLiteral("Any"), QStringLiteral("1"));
    menu.addRow(QStringLiteral("Other"), QStringLiteral("2"));
    menu.setListIndex(1);
    TagStrip::addDrumKit(menu);
    ASSERT_EQ(menu.listCount(), 2 + 8);
    EXPECT_EQ(menu.list(0), QStringLiteral("Any"));
    EXPECT_EQ(menu.rowTag(1).toString(), QStringLiteral("2"));
    EXPECT_EQ(menu.listIndex(), 1) << "no row is selected by it";
    EXPECT_FALSE(menu.rowTag(2).isValid());
    for (int k = 1; k <= 7; ++k) {
        EXPECT_EQ(menu.list(2 + k), QStringLiteral("Drum Kit #%1").arg(k));
        EXPECT_EQ(menu.rowTag(2 + k).toInt(), 16384 + k);
    }
}

TEST_F(TagStripTest, ATranslationWithAnotherNumberOfInstrumentsGivesWayToTheEnglishNames) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile table(QDir(folder.path()).filePath(QStringLiteral("xx.tsv")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    // One tab-separated key and value, listing three instruments instead of 55.
    table.write("tidbits.instrList\tPianoforte,Violino,Flauto\n");
    table.close();
    sonaro::texts::setTableFolder(folder.path());
    sonaro::texts::setLanguage(QStringLiteral("xx"));
    ASSERT_EQ(tidbits::instrList(), QStringLiteral("Pianoforte,Violino,Flauto"));
    tags->setInstrPop();
    // A list with the wrong count gives way to the English names: instrumentNames still returns
    // 55, and the menu keeps 63 rows with Violin at 25 tagged 41.
    const QStringList names = TagStrip::instrumentNames();
    // The language is read first, and the folder and language are put back before any ASSERT below
    // can end the test early.
    const QString language = sonaro::texts::language();
    sonaro::texts::setTableFolder(QStringLiteral(":/texts"));
    sonaro::texts::setLanguage(QString());
    EXPECT_EQ(language, QStringLiteral("xx")) << "the language in use is left as it was";
    ASSERT_EQ(names.size(), 55);
    EXPECT_EQ(names[25], QStringLiteral("Violin"));
    sonaro::PopupMenu *list = w->popup("instrPop");
    ASSERT_EQ(list->listCount(), 63);
    EXPECT_EQ(list->list(25), QStringLiteral("Violin"));
    EXPECT_EQ(list->rowTag(25).toString(), QStringLiteral("41"));
}

// ---- what the tags do to the song ----

// A sound device whose clock moves only when playback waits; it writes down what it is sent.
struct Recorder : PlayHost, NoteSink {
    // Simulated microseconds. Only waitUntil moves the clock, so event times are exact sums of
    // note lengths.
    long long clock = 0;
    std::vector<std::string> events;  // "t on note velocity", "t off note", "t instr n"
    NoteSink &notes() override { return *this; }
    long long nowMicros() override { return clock; }
    // A wait jumps the clock forward to the deadline and never moves it back, so playback runs at
    // once.
    void waitUntil(long long deadline) override { clock = std::max(clock, deadline); }
    void resetCancel() override {}
    // No cancel is ever requested, so the whole song plays.
    bool cancelRequested() override { return false; }
    void playEnded() override {}
    void playCancelled(int) override {}
    std::string at() const { return std::to_string(clock) + " "; }
    // Only the song voice's instrument changes are written down; other voices are ignored.
    void setInstrument(Voice v, int i) override {
        if (v == Voice::Song) events.push_back(at() + "instr " + std::to_string(i));
    }
    void noteOn(Voice, int n, int vel) override {
        events.push_back(at() + "on " + std::to_string(n) + " " + std::to_string(vel));
    }
    void noteOff(Voice, int n) override { events.push_back(at() + "off " + std::to_string(n)); }
    void allNotesOff() override {}
};

TEST_F(TagStripTest, ASongWithTagsFromTheMenusPlaysWithTheirVolumeInstrumentAndTempo) {
    Recorder device;
    w->playChain().setDevice(&device);
    tidbits::btnStart = theStartBtn();
    tidbits::btnStop = theStop();
    w->PlayBtn()->setIcon(tidbits::btnStart);
    // The caret stands after the first comma; the volume tag goes there, and the instrument tag
    // goes right after it.
    score(QStringLiteral("4C,4D,4E,4F"), 3);
    choose("volPop", QStringLiteral("100"));       // start volume 64
    choose("instrPop", QStringLiteral("Violin"));  // after the volume tag's "v"
    // The search starts at index 4, which is past the first comma at 2, so it finds the second
    // comma; the tempo tag goes just after it.
    const int secondComma = int(w->EditField1()->text().indexOf(QLatin1Char(','), 4));
    w->EditField1()->setSelStart(secondComma + 1);
    choose("tempoPop", QStringLiteral("60"));  // start tempo 120
    // Tempo 60 against the start tempo of 120 writes t-60t.
    ASSERT_EQ(w->EditField1()->text(), QStringLiteral("4C,v+36vi41i4D,t-60t4E,4F"));

    w->EditField1()->setSelStart(int(w->EditField1()->text().size()));  // the whole song
    QTest::mouseClick(w->PlayBtn(), Qt::LeftButton);
    // Play only starts Timer4. Stopping it and raising its action by hand runs the song to its end
    // on the recorder's clock.
    ASSERT_EQ(w->timer("Timer4")->mode(), 1) << "playback starts on the timer";
    w->timer("Timer4")->setMode(0);
    w->timer("Timer4")->raise(QStringLiteral("Action"));
    // A crotchet lasts half a second at 120, a second at 60.
    EXPECT_EQ(device.events,
              (std::vector<std::string>{"0 instr 1", "0 on 72 64", "500000 off 72", "500000 instr 41",
                                        "500000 on 74 100", "1000000 off 74", "1000000 on 76 100",
                                        "2000000 off 76", "2000000 on 77 100", "3000000 off 77"}));
    EXPECT_TRUE(dialogs->messages.empty());
    // The device is detached before the recorder goes out of scope.
    w->playChain().setDevice(nullptr);
}

// ---- from the keyboard ----

class TagStripKeyboardTest : public TagStripTest {
  protected:
    void SetUp() override {
        TagStripTest::SetUp();
        // The window must be active for Tab and key clicks to move the focus between its widgets.
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // Tab from the control before the menu in the focus chain, as the user moves through the window.
    void tabTo(const char *menu) {
        QWidget *target = w->popup(menu);
        // Walks back from the menu through the focus chain to the nearest visible, enabled widget
        // that takes Tab focus. Coming round to the menu itself means that no such widget exists.
        QWidget *before = target->previousInFocusChain();
        while (before != target &&
               !(before->isVisible() && before->isEnabled() && (before->focusPolicy() & Qt::TabFocus)))
            before = before->previousInFocusChain();
        ASSERT_NE(before, target);
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), target) << "Tab did not reach " << menu;
    }
    // The key goes to whatever has the focus, which is the menu after tabTo.
    void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
    // Back to the score, a comma typed at its end.
    void typeComma() {
        sonaro::EditField *field = w->EditField1();
        field->setFocus();
        field->setSelStart(int(field->text().size()));
        QTest::keyClick(field, Qt::Key_Comma);
        ASSERT_TRUE(field->text().endsWith(QLatin1Char(',')));
    }
};

// Down takes the next row; a second Down writes after the first tag, where the same kind is
// refused, and the menu shows again the row it showed before that key, so the next Down goes on
// from there.
TEST_F(TagStripKeyboardTest, ARefusedChoiceGoesBackToTheRowShownBeforeTheKey) {
    struct KeyCase {
        const char *menu, *first, *next;
        QString (*refusal)();
    };
    // With start volume 100, tempo 120 and instrument row 0, Down takes the next row: v+1v, t+1t
    // and i2i. After a comma the following Down gives +2 and i3i.
    const KeyCase cases[] = {{"volPop", "v+1v", "v+2v", &mainWin::kAvoidVol},
                             {"tempoPop", "t+1t", "t+2t", &mainWin::kAvoidTempo},
                             {"instrPop", "i2i", "i3i", &mainWin::kToAvoid}};
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.menu);
        setStartValues(100, 120, 0);
        score(QStringLiteral("c,"), 2);
        dialogs->messages.clear();
        tabTo(c.menu);
        sonaro::PopupMenu *p = w->popup(c.menu);
        press(Qt::Key_Down);
        EXPECT_EQ(w->EditField1()->text(), QStringLiteral("c,") + QLatin1String(c.first));
        // The row after the first Down, which the refused second Down must put back.
        const int shown = p->listIndex();
        press(Qt::Key_Down);
        EXPECT_EQ(w->EditField1()->text(), QStringLiteral("c,") + QLatin1String(c.first));
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].message, c.refusal());
        EXPECT_EQ(p->listIndex(), shown);
        // The comma gives the next Down a place where the tag is allowed.
        typeComma();
        tabTo(c.menu);
        press(Qt::Key_Down);
        EXPECT_EQ(w->EditField1()->text(),
                  QStringLiteral("c,") + QLatin1String(c.first) + QLatin1Char(',') + QLatin1String(c.next));
        EXPECT_EQ(dialogs->messages.size(), 1u);
    }
}

// A new start instrument leaves the instrument menu quiet until the user comes to it: taking the
// focus, or a key pressed while it already has the focus, is coming to it.
TEST_F(TagStripKeyboardTest, AnInstrumentTagIsWrittenFromTheKeyboardAfterANewStartInstrument) {
    score(QStringLiteral("c,"), 2);
    // The quiet flag left by SetUp's setStartValues is still set, and taking the focus by Tab ends
    // it.
    ASSERT_TRUE(tags->instrDefaultModify);
    tabTo("instrPop");
    press(Qt::Key_Down);
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("c,i2i"));

    // A song opened from the keyboard sets the start instrument while the menu keeps the focus.
    setStartValues(64, 120, 27);
    // setStartValues does not take the focus away from the menu.
    ASSERT_EQ(QApplication::focusWidget(), w->popup("instrPop"));
    score(QStringLiteral("c,"), 2);
    // The key comes while the menu already has the focus, which also ends the quiet time. Up from
    // Cello's row 27 gives row 26, Viola, which writes i42i.
    press(Qt::Key_Up);
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("c,i42i"));  // the row above Cello: Viola
    EXPECT_TRUE(dialogs->messages.empty());
}

// The list opened from the keyboard: Return takes the row highlighted in it; a refusal shows again
// the row the menu showed before.
TEST_F(TagStripKeyboardTest, ARowTakenFromTheListOpenedWithTheKeyboardIsAChoice) {
    setStartValues(100, 120, 0);
    score(QStringLiteral("c,"), 2);
    tabTo("volPop");
    sonaro::PopupMenu *p = w->popup("volPop");
    const auto takeFromList = [&](const QString &row) {
        // Alt+Down opens the list from the keyboard. The waits cover the list opening and closing,
        // which need not happen at once.
        QTest::keyClick(p, Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView *list = p->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); })) << "the list did not open";
        list->setCurrentIndex(p->model()->index(rowOf(p, row), 0));
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }));
    };
    takeFromList(QStringLiteral("110"));
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("c,v+10v"));
    // A second volume tag would follow the first one, a refused place, so the text stays as it was
    // and the menu goes back to 110.
    takeFromList(QStringLiteral("120"));
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("c,v+10v"));
    EXPECT_EQ(p->list(p->listIndex()), QStringLiteral("110"));
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

// ---- pointer enter and exit ----

TEST_F(TagStripTest, EnterAndExitEnableTheMenusByTheScore) {
    struct EnableCase {
        const char *score;
        bool volume, tempo, instrument;
    };
    for (const EnableCase c : {EnableCase{"C*E", true, false, true}, EnableCase{"", false, false, false},
                               EnableCase{"4A,8C", true, true, true}}) {
        SCOPED_TRACE(c.score);
        score(QString::fromLatin1(c.score), 0);
        for (const char *m : {"volPop", "tempoPop", "instrPop"}) {
            // Each menu is first forced enabled for a non-empty score and disabled for an empty
            // one. Enter and leave must then set it by the score: "C*E", a chord with no comma,
            // allows volume and instrument but no tempo.
            w->popup(m)->setEnabled(!QByteArray(c.score).isEmpty());
            QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
            QApplication::sendEvent(w->popup(m), &enter);
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(w->popup(m), &leave);
        }
        EXPECT_EQ(w->popup("volPop")->enabled(), c.volume);
        EXPECT_EQ(w->popup("tempoPop")->enabled(), c.tempo);
        EXPECT_EQ(w->popup("instrPop")->enabled(), c.instrument);
        // The speaker and keyboard icons follow the volume and instrument menus.
        EXPECT_EQ(w->canvas("Canvas2")->enabled(), c.volume);
        EXPECT_EQ(w->canvas("Canvas9")->enabled(), c.instrument);
    }
}

}  // namespace
