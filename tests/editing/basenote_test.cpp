// The base note: the note-duration table for each base and helper setting, the rewrite of the
// score when the user picks the other base, and the cases where nothing is rewritten.
#include "editing/basenote.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <ostream>
#include <string>

#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "editing/pianokeys.h"
#include "engine/mplayer.h"
#include "engine/timeline.h"
#include "mainwindow/mainwin.h"
#include "platform/texts.h"
#include "support/fakekeyboard.h"
#include "support/scripteddialogs.h"

using sonaro::Rgb;

namespace {

#define BAR "\xE2\x80\xA2"

constexpr Rgb kBlue{0x1E00FD};
constexpr Rgb kBlack{0x000000};

class BaseNoteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tidbits::pHeader = tidbits::pColor = tidbits::theLiteral = false;
        w = mainWin::instance();
        base = w->feature<BaseNote>();
        doc = w->feature<SongDocument>();
        pop = w->popup("BasePop");
        ASSERT_TRUE(base && doc && pop);
        ASSERT_EQ(pop->listCount(), 2);
    }
    void TearDown() override {
        delete w;
        tidbits::gItalian = italian_;
    }
    // The mode is chosen while the score is empty, so the switch has nothing to refuse or mark.
    void ringToneMode() {
        w->EditField1()->setText(QString());
        w->targetBtn(1)->setValue(true);
        ASSERT_TRUE(w->targetBtn(1)->value());
    }
    void musicMode() {
        w->EditField1()->setText(QString());
        w->targetBtn(0)->setValue(true);
        ASSERT_TRUE(w->targetBtn(0)->value());
    }
    // A score and a base as a loaded song brings them: set by the program, nothing unsaved.
    void load(const QString &score, int row) {
        w->objEntered = false;
        w->EditField1()->setText(QString());
        pop->setListIndex(row);
        w->EditField1()->setText(score);
        doc->setTextChanged(false);
    }
    // The user opens the menu and picks a row.
    void userPicks(int row) {
        EXPECT_FALSE(pop->raiseMouseDown(5, 5));  // the menu opens as usual
        pop->setListIndex(row);
    }
    std::string score() const { return w->EditField1()->text().toStdString(); }
    std::string header() const {
        EXPECT_EQ(w->Label(14)->text(), w->Label(21)->text()) << "the shadow shows the same header";
        return w->Label(21)->text().toStdString();
    }
    bool modified() const {
        EXPECT_EQ(w->isWindowModified(), doc->textChanged());
        return doc->textChanged();
    }

    mainWin *w = nullptr;
    BaseNote *base = nullptr;
    SongDocument *doc = nullptr;
    sonaro::PopupMenu *pop = nullptr;

  private:
    const bool italian_ = tidbits::gItalian;
};

// ---- the note-duration table ----

struct TableCase {
    bool helper;
    int row;               // 0 crotchet, 1 quaver
    const char *texts[8];  // Label(6), (7), (8), (9), (10), (17), (11), (2)
};
void PrintTo(const TableCase &c, std::ostream *os) {
    *os << (c.row ? "quaver" : "crotchet") << (c.helper ? ", helper on" : ", helper off");
}

class DurationTable : public BaseNoteTest, public ::testing::WithParamInterface<TableCase> {
  protected:
    // The texts as the program words them by default, whatever the desktop's language tables say.
    void SetUp() override {
        sonaro::texts::setTableFolder(QStringLiteral("/nonexistent-text-tables"));
        BaseNoteTest::SetUp();
    }
    void TearDown() override {
        BaseNoteTest::TearDown();
        sonaro::texts::setTableFolder(QStringLiteral(":/texts"));
    }
};

TEST_P(DurationTable, ShowsTheRowsOfTheBaseAndHelperSetting) {
    const TableCase &c = GetParam();
    tidbits::gItalian = false;
    ringToneMode();
    w->helperBox()->setValue(c.helper);
    // The helper box's own handler may have drawn the table already; a base change draws it too.
    load(QString(), c.row);
    base->setTable();
    const int labels[8] = {6, 7, 8, 9, 10, 17, 11, 2};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(w->Label(labels[i])->text(), QString::fromUtf8(c.texts[i])) << "Label(" << labels[i] << ")";
    // The base row in blue, its neighbour black, every other row black.
    EXPECT_EQ(w->Label(8)->textColor(), c.row == 0 ? kBlue : kBlack);
    EXPECT_EQ(w->Label(9)->textColor(), c.row == 1 ? kBlue : kBlack);
    for (int l : {6, 7, 10, 17, 11, 2}) EXPECT_EQ(w->Label(l)->textColor(), kBlack) << "Label(" << l << ")";
    EXPECT_EQ(w->Label(13)->text(),
              c.helper ? "Slow    Normal Fast       Very Fast" : "Largo Andante Allegro Presto");
}

INSTANTIATE_TEST_SUITE_P(
    BaseAndHelper, DurationTable,
    ::testing::Values(TableCase{false,
                                0,
                                {"Apple Key", "Apple+Option Key", "no Key", "Option Key", "Ctlr Key",
                                 "Opt+Ctrl Key", "Apple+Contr Key", "Shift Key"}},
                      TableCase{false,
                                1,
                                {"Apple Key", "Apple+Option Key", "Option Key", "no Key", "Ctlr Key",
                                 "Opt+Ctrl Key", "Apple+Contr Key", "Shift Key"}},
                      TableCase{true,
                                0,
                                {"4*Base: Apple Key", "2*Base: Apple+Opt Key", "Base-Note: no key",
                                 "1/2 Base: Option Key", "1/4 Base: Ctrl Key", "1/8 Base: Opt+Ctrl Key",
                                 "1/16 Base: Apple+Ctrl Key", "(dotted note): Shift Key"}},
                      TableCase{true,
                                1,
                                {"8*Base: Apple Key", "4*Base: Apple+Opt Key", "2*Base: Option Key",
                                 "Base-Note: no key", "1/2 Base: Ctrl Key", "1/4 Base: Opt+Ctrl Key",
                                 "1/8 Base: Apple+Ctrl Key", "(dotted note): Shift Key"}}));

TEST_F(BaseNoteTest, TempoWordsFollowTheHelperBoxInEnglishOnly) {
    for (const bool italian : {false, true}) {
        tidbits::gItalian = italian;
        w->helperBox()->setValue(false);
        base->setTable();
        EXPECT_EQ(w->Label(13)->text(), "Largo Andante Allegro Presto");
        w->helperBox()->setValue(true);
        base->setTable();
        EXPECT_EQ(w->Label(13)->text(),
                  italian ? "Largo Andante Allegro Presto" : "Slow    Normal Fast       Very Fast")
            << (italian ? "Italian" : "English");
        w->helperBox()->setValue(false);
        base->setTable();
        EXPECT_EQ(w->Label(13)->text(), "Largo Andante Allegro Presto");
    }
}

TEST_F(BaseNoteTest, MenuOffersCrotchetThenQuaverAndAPressCountsAsTheUsers) {
    EXPECT_EQ(pop->list(0), mainWin::kkCrot());
    EXPECT_EQ(pop->list(1), mainWin::kkQuaver());
    w->EditField1()->setText(QStringLiteral("C,D,E"));
    w->EditField1()->setSelStart(2);
    w->EditField1()->setSelLength(3);
    w->objEntered = false;
    EXPECT_FALSE(pop->raiseMouseDown(3, 3));
    EXPECT_TRUE(w->objEntered);
    EXPECT_EQ(w->EditField1()->selLength(), 0) << "the selection is collapsed";
}

// The modifier keys a row names, read from its text as the user reads it: the Linux key names.
Qt::KeyboardModifiers keysNamed(const QString &rowText) {
    Qt::KeyboardModifiers m;
    // A note in brackets names no key.
    const QString keys = QString(rowText).remove(QRegularExpression(QStringLiteral("\\([^)]*\\)")));
    for (const QString &word :
         keys.split(QRegularExpression(QStringLiteral("[^A-Za-z]+")), Qt::SkipEmptyParts)) {
        if (word == QLatin1String("Ctrl")) m |= Qt::ControlModifier;
        if (word == QLatin1String("Alt")) m |= Qt::AltModifier;
        if (word == QLatin1String("Meta")) m |= Qt::MetaModifier;
        if (word == QLatin1String("Shift")) m |= Qt::ShiftModifier;
    }
    return m;
}

struct QuietSink : NoteSink {
    void setInstrument(Voice, int) override {}
    void noteOn(Voice, int, int) override {}
    void noteOff(Voice, int) override {}
    void allNotesOff() override {}
};

// Holding the keys that a row of the table names and clicking the central A writes the row's
// duration: the table tells the truth about the piano on either base.
TEST_F(BaseNoteTest, EachRowNamesTheKeysThatWriteItsDuration) {
    sonaro::ScopedFakeKeyboard kb;
    sonaro::ScopedScriptedDialogs dialogs;
    QuietSink quiet;
    w->thePlayer().attachNotes(&quiet);
    auto *piano = w->feature<PianoKeys>();
    ASSERT_NE(piano, nullptr);
    ringToneMode();
    // The note value of each row, top to bottom; the base row writes no digits.
    const struct {
        int label;
        const char *value;
    } rows[] = {{6, "1A"}, {7, "2A"}, {8, "4A"}, {9, "8A"}, {10, "16A"}, {17, "32A"}, {11, "64A"}, {2, "A."}};
    for (const bool helper : {false, true}) {
        w->helperBox()->setValue(helper);
        for (const int baseRow : {0, 1}) {
            load(QString(), baseRow);
            base->setTable();
            for (const auto &row : rows) {
                const QString text = w->Label(row.label)->text();
                SCOPED_TRACE(text.toStdString());
                std::string want = row.value;
                if (want == (baseRow ? "8A" : "4A")) want = "A";
                kb->hold(keysNamed(text));
                load(QString(), baseRow);
                piano->setNote(33);
                w->can(33)->raiseMouseUp(1, 1);
                EXPECT_EQ(score(), want) << (baseRow ? "quaver" : "crotchet") << (helper ? ", helper" : "");
            }
        }
    }
    EXPECT_TRUE(dialogs->messages.empty());
    w->thePlayer().attachNotes(nullptr);
}

// ---- the rewrite ----

struct RewriteCase {
    const char *before;
    int fromRow, toRow;
    const char *after;
};
void PrintTo(const RewriteCase &c, std::ostream *os) {
    *os << '"' << c.before << "\" row " << c.fromRow << " to " << c.toRow;
}

class UserRewrite : public BaseNoteTest, public ::testing::WithParamInterface<RewriteCase> {};

TEST_P(UserRewrite, KeepsEveryNoteItsLengthAndMarksTheSongModified) {
    const RewriteCase &c = GetParam();
    sonaro::ScopedScriptedDialogs dialogs;
    ringToneMode();
    load(QString::fromUtf8(c.before), c.fromRow);
    ASSERT_EQ(score(), c.before);
    ASSERT_FALSE(modified());
    userPicks(c.toRow);
    EXPECT_EQ(score(), c.after);
    EXPECT_EQ(header(), c.toRow ? "d=8" : "d=4");
    EXPECT_TRUE(modified());
    EXPECT_TRUE(dialogs->messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Examples, UserRewrite,
    ::testing::Values(RewriteCase{"C,8D,E,16F#", 0, 1, "4C,D,4E,16F#"},
                      RewriteCase{"4C,D,4E,16F#", 1, 0, "C,8D,E,16F#"},
                      RewriteCase{"C,4D,E,16F#,p", 1, 0, "8C,D,8E,16F#,8p"},
                      RewriteCase{"8C,D,8E,16F#,8p", 0, 1, "C,4D,E,16F#,p"},
                      RewriteCase{"C,D," BAR "E,F", 0, 1, "4C,4D," BAR "4E,4F"},
                      RewriteCase{"4C,4D," BAR "4E,4F", 1, 0, "C,D," BAR "E,F"},
                      RewriteCase{"C*E*G,8D*F", 0, 1, "4C*4E*4G,D*4F"},
                      RewriteCase{"4C*4E*4G,D*4F", 1, 0, "C*E*G,8D*F"},
                      RewriteCase{"C,v+10vD*v-5vF", 0, 1, "4C,4v+10vD*v-5vF"},
                      RewriteCase{"4C,4v+10vD*v-5vF", 1, 0, "C,v+10vD*v-5vF"},
                      // a score that begins with a bar mark, without and with a later one
                      RewriteCase{BAR "C,D", 0, 1, BAR "C,4D"},
                      RewriteCase{BAR "C,D," BAR "E", 0, 1, "4" BAR "C,4D," BAR "4E"}));

TEST_F(BaseNoteTest, ARowSetByTheProgramLeavesTheScoreAndTheMark) {
    ringToneMode();
    load(QStringLiteral("C,8D"), 0);
    w->objEntered = false;
    pop->setListIndex(1);  // as a loaded song sets it
    EXPECT_EQ(score(), "C,8D");
    EXPECT_EQ(header(), "d=8");
    EXPECT_EQ(w->Label(9)->textColor(), kBlue) << "the table follows";
    EXPECT_FALSE(modified());
}

TEST_F(BaseNoteTest, AnEmptyScoreOnlyGetsTheTableAndTheHeaderEvenWithAnotherBase) {
    sonaro::ScopedScriptedDialogs dialogs;
    ringToneMode();
    load(QString(), 0);
    w->Label(14)->setText(QStringLiteral("d=16"));
    w->Label(21)->setText(QStringLiteral("d=16"));
    userPicks(1);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(header(), "d=8");
    EXPECT_EQ(w->Label(9)->textColor(), kBlue);
    EXPECT_TRUE(score().empty());
    EXPECT_FALSE(modified());
}

TEST_F(BaseNoteTest, AnotherBaseInTheHeaderIsRefusedOnceWithTheScoreLeftAlone) {
    for (const char *other : {"d=1", "d=2", "d=16", "d=32", "d=64"}) {
        SCOPED_TRACE(other);
        sonaro::ScopedScriptedDialogs dialogs;
        ringToneMode();
        load(QStringLiteral("C,D"), 0);
        w->Label(14)->setText(QString::fromLatin1(other));
        w->Label(21)->setText(QString::fromLatin1(other));
        userPicks(1);
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].message, mainWin::kMsgBasePop());
        EXPECT_TRUE(dialogs->messages[0].message.startsWith(QString::fromUtf8(
            "Sonaro supports auto code-conversion only when the ‘Base-Note’ is a Crotchet or a Quaver.")));
        EXPECT_TRUE(dialogs->messages[0].explanation.isEmpty());
        EXPECT_EQ(dialogs->messages[0].icon, 1);
        EXPECT_EQ(score(), "C,D");
        EXPECT_FALSE(modified());
        // The new base is taken: row, header and table show it.
        EXPECT_EQ(pop->listIndex(), 1);
        EXPECT_EQ(header(), "d=8");
        EXPECT_EQ(w->Label(9)->textColor(), kBlue);
        // Back to the crotchet from the quaver header: converted as usual.
        userPicks(0);
        EXPECT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(score(), "8C,8D");
    }
}

TEST_F(BaseNoteTest, MusicModePutsTheCrotchetBackOnce) {
    musicMode();
    load(QString(), 0);
    pop->setListIndex(1);
    EXPECT_EQ(pop->listIndex(), 0);
    EXPECT_EQ(header(), "d=4");
    EXPECT_EQ(w->Label(8)->textColor(), kBlue);
    EXPECT_EQ(w->Label(8)->text(), mainWin::kNoKey());
}

// The quaver is refused at once in Music mode: the score was never on it, so a change that the
// user's work set off (objEntered) rewrites nothing and leaves the song unmarked.
TEST_F(BaseNoteTest, MusicModeRewritesNothingWhenTheQuaverIsPutStraightBack) {
    musicMode();
    load(QStringLiteral("C,D,16E"), 0);
    w->objEntered = true;
    pop->setListIndex(1);
    EXPECT_EQ(pop->listIndex(), 0);
    EXPECT_EQ(score(), "C,D,16E");
    EXPECT_EQ(header(), "d=4");
    EXPECT_FALSE(modified());
}

TEST_F(BaseNoteTest, SwitchingToMusicModeBringsAQuaverScoreToTheCrotchet) {
    ringToneMode();
    load(QStringLiteral("C,4D"), 1);
    w->objEntered = true;
    w->targetBtn(0)->setValue(true);
    // The mode switch sets the crotchet; the row may already be there.
    pop->setListIndex(0);
    EXPECT_EQ(score(), "8C,D");
    EXPECT_EQ(header(), "d=4");
}

TEST_F(BaseNoteTest, WhilePlayingAChoiceChangesNothing) {
    ringToneMode();
    load(QString(), 1);
    load(QStringLiteral("C,D"), 0);
    ASSERT_EQ(header(), "d=4");
    w->setPlayState(PlayState::Playing);
    userPicks(1);
    w->setPlayState(PlayState::Idle);
    EXPECT_EQ(pop->listIndex(), 1) << "the menu keeps the row chosen";
    EXPECT_EQ(score(), "C,D");
    EXPECT_EQ(header(), "d=4");
    EXPECT_EQ(w->Label(8)->textColor(), kBlue);
    EXPECT_FALSE(modified());
}

}  // namespace
