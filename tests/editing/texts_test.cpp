// The main window's texts: each constant looked up afresh by its own key, its English default, and
// the texts composed from them with their numbers filled in; and Qt's own texts in the same language.
#include "platform/texts.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "editing/tagstrip.h"
#include "engine/scoretexts.h"
#include "mainwindow/mainwin.h"

namespace {

using TextFn = QString (*)();
// Pairs a text function with its name, which the first test uses twice: as the key after
// "mainWin." and as the start of the text the test table gives that key.
struct Named {
    TextFn fn;
    const char *name;
};

// Every constant of the window, by the name that is also its key after "mainWin.".
const Named kAll[] = {
    {&mainWin::kInsBar, "kInsBar"},
    {&mainWin::kChordZ, "kChordZ"},
    {&mainWin::kChordsOn, "kChordsOn"},
    {&mainWin::kExtraKeys, "kExtraKeys"},
    {&mainWin::kInsPause, "kInsPause"},
    {&mainWin::kDebugger, "kDebugger"},
    {&mainWin::kDontUnder, "kDontUnder"},
    {&mainWin::kTableDur, "kTableDur"},
    {&mainWin::kSongName, "kSongName"},
    {&mainWin::kBaseNoteP, "kBaseNoteP"},
    {&mainWin::kToStop, "kToStop"},
    {&mainWin::kNoSoundHint, "kNoSoundHint"},
    {&mainWin::kUsual, "kUsual"},
    {&mainWin::kNote, "kNote"},
    {&mainWin::kBar, "kBar"},
    {&mainWin::kSelFile, "kSelFile"},
    {&mainWin::kNoSonaro, "kNoSonaro"},
    {&mainWin::kSaveYour, "kSaveYour"},
    {&mainWin::kEnterName, "kEnterName"},
    {&mainWin::kNextCerca, "kNextCerca"},
    {&mainWin::kReapplyClr, "kReapplyClr"},
    {&mainWin::kBarTag, "kBarTag"},
    {&mainWin::kPauseTag, "kPauseTag"},
    {&mainWin::kBasePopTag, "kBasePopTag"},
    {&mainWin::kTagRefer, "kTagRefer"},
    {&mainWin::kTagOctave, "kTagOctave"},
    {&mainWin::kSetHere, "kSetHere"},
    {&mainWin::kStartTempo, "kStartTempo"},
    {&mainWin::kSelectHere, "kSelectHere"},
    {&mainWin::kInsVol, "kInsVol"},
    {&mainWin::kInsTempo, "kInsTempo"},
    {&mainWin::kInsertDifferent, "kInsertDifferent"},
    {&mainWin::kPlayTag, "kPlayTag"},
    {&mainWin::kClrTag, "kClrTag"},
    {&mainWin::kDebugTag, "kDebugTag"},
    {&mainWin::kAllowMod, "kAllowMod"},
    {&mainWin::kEnableBase, "kEnableBase"},
    {&mainWin::kItRefers, "kItRefers"},
    {&mainWin::kHoldZ, "kHoldZ"},
    {&mainWin::kButTxt, "kButTxt"},
    {&mainWin::kSeeTut, "kSeeTut"},
    {&mainWin::kReleaseZ, "kReleaseZ"},
    {&mainWin::kMsgBasePop, "kMsgBasePop"},
    {&mainWin::kAvoidVol, "kAvoidVol"},
    {&mainWin::kChangeVol, "kChangeVol"},
    {&mainWin::kAvoidTempo, "kAvoidTempo"},
    {&mainWin::kChangeTempo, "kChangeTempo"},
    {&mainWin::kToAvoid, "kToAvoid"},
    {&mainWin::kToChange, "kToChange"},
    {&mainWin::kDoYouWant, "kDoYouWant"},
    {&mainWin::kInto, "kInto"},
    {&mainWin::kInstrCode, "kInstrCode"},
    {&mainWin::kChange, "kChange"},
    {&mainWin::kPresentTarget, "kPresentTarget"},
    {&mainWin::kHoldX, "kHoldX"},
    {&mainWin::kShouldRange, "kShouldRange"},
    {&mainWin::kButTxt2, "kButTxt2"},
    {&mainWin::kBarIns, "kBarIns"},
    {&mainWin::kMsgChord, "kMsgChord"},
    {&mainWin::kAfterAst, "kAfterAst"},
    {&mainWin::kInCell, "kInCell"},
    {&mainWin::kPresent, "kPresent"},
    {&mainWin::kPlayPart, "kPlayPart"},
    {&mainWin::kModifications, "kModifications"},
    {&mainWin::kError1, "kError1"},
    {&mainWin::kError2, "kError2"},
    {&mainWin::kVolTemp, "kVolTemp"},
    {&mainWin::kVolTemp2, "kVolTemp2"},
    {&mainWin::kValTempo, "kValTempo"},
    {&mainWin::kValTempo2, "kValTempo2"},
    {&mainWin::kValInstr, "kValInstr"},
    {&mainWin::kValInstr2, "kValInstr2"},
    {&mainWin::kSaveScore, "kSaveScore"},
    {&mainWin::kNoTags, "kNoTags"},
    {&mainWin::kSaveFirst, "kSaveFirst"},
    {&mainWin::kHexpl, "kHexpl"},
    {&mainWin::kBypassExpl, "kBypassExpl"},
    {&mainWin::kApple, "kApple"},
    {&mainWin::kAppleOpt, "kAppleOpt"},
    {&mainWin::kNoKey, "kNoKey"},
    {&mainWin::kOptKey, "kOptKey"},
    {&mainWin::kCtrlKey, "kCtrlKey"},
    {&mainWin::kOptCtrl, "kOptCtrl"},
    {&mainWin::kAppleCtrl, "kAppleCtrl"},
    {&mainWin::kShift, "kShift"},
    {&mainWin::k4ForBase, "k4ForBase"},
    {&mainWin::k2forBase, "k2forBase"},
    {&mainWin::kHalfBase, "kHalfBase"},
    {&mainWin::k4Base, "k4Base"},
    {&mainWin::k8Base, "k8Base"},
    {&mainWin::k8forBase, "k8forBase"},
    {&mainWin::k8KforBase, "k8KforBase"},
    {&mainWin::k2kForBase, "k2kForBase"},
    {&mainWin::k2kBase, "k2kBase"},
    {&mainWin::k4kBase, "k4kBase"},
    {&mainWin::kkNoKey, "kkNoKey"},
    {&mainWin::k16Base, "k16Base"},
    {&mainWin::kkShift, "kkShift"},
    {&mainWin::kkCrot, "kkCrot"},
    {&mainWin::kkQuaver, "kkQuaver"},
    {&mainWin::kNormal, "kNormal"},
    {&mainWin::kSlow, "kSlow"},
    {&mainWin::kSlower, "kSlower"},
    {&mainWin::kDrumKit, "kDrumKit"},
    {&mainWin::kKestro, "kKestro"},
    {&mainWin::kWarningTxt, "kWarningTxt"},
};

// Language tables in a folder of the test's own; the tables of the program come back at the end.
class WindowTexts : public ::testing::Test {
  protected:
    // Each test starts from the English defaults, read from a fresh temporary folder that holds no
    // tables until a test writes one.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Points the lookup at the test's empty folder, so no table of the program can answer for
        // a key.
        sonaro::texts::setTableFolder(dir.path());
        sonaro::texts::setLanguage(QStringLiteral("yy"));  // no table: the defaults
    }
    // Resets the shared text settings, so a test's folder and language do not carry over into
    // later tests.
    void TearDown() override {
        // Gives the lookup back the program's own tables, found under the Qt resource path
        // ":/texts".
        sonaro::texts::setTableFolder(QStringLiteral(":/texts"));
        // An empty language gives the text lookup back the system's language.
        sonaro::texts::setLanguage(QString());
    }
    // Writes "<language>.tsv" into the test folder, one "key<TAB>text" line per text; the QFile
    // closes and flushes when it leaves the scope.
    void writeTable(const char *language, const QByteArray &data) {
        QFile f(QDir(dir.path()).filePath(QString::fromLatin1(language) + ".tsv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // QTemporaryDir deletes the folder and every table in it when the fixture is destroyed.
    QTemporaryDir dir;
};

// Every constant gets a different text, so a function that read a neighbour's key, or no key,
// would return the wrong one.
TEST_F(WindowTexts, EveryConstantIsLookedUpByItsOwnKeyOnEveryCall) {
    QByteArray table;
    // For example, the line "mainWin.kInsBar\tkInsBar here\n", for which kInsBar() must return
    // "kInsBar here".
    for (const Named &t : kAll) table += "mainWin." + QByteArray(t.name) + "\t" + t.name + " here\n";
    writeTable("xx", table);
    sonaro::texts::setLanguage(QStringLiteral("xx"));
    QSet<QString> seen;
    for (const Named &t : kAll) {
        EXPECT_EQ(t.fn(), QString::fromLatin1(t.name) + " here");
        seen.insert(QString::fromLatin1(t.name));
    }
    // The set counts distinct names, so a name entered twice in kAll would make it smaller than
    // the 106 entries the list holds.
    EXPECT_EQ(seen.size(), 106);
    // No text is kept: a table changed under a running program shows at the next call.
    writeTable("xx", "mainWin.kInsBar\tBarra\n");
    // After the rewrite, the "xx" table on disk holds only the kInsBar line.
    sonaro::texts::setTableFolder(dir.path());
    EXPECT_EQ(mainWin::kInsBar(), "Barra");
    // "yy" still has no table, so the English default comes back while the "xx" file stays on
    // disk.
    sonaro::texts::setLanguage(QStringLiteral("yy"));
    EXPECT_EQ(mainWin::kInsBar(), "Insert Bar");
}

TEST_F(WindowTexts, WithoutATableEachTextIsItsEnglishDefaultWithItsBlanksAndBreaks) {
    // The texts break their lines with a carriage return (character 13), not a newline, so the
    // expected strings are built with it.
    const QString cr(QChar(13));
    const struct {
        TextFn fn;
        QString english;
    } cases[] = {
        {&mainWin::kSongName, "Song Name: "},
        {&mainWin::kInto, " into "},
        {&mainWin::kSeeTut, " See Help -> Tutorial."},
        {&mainWin::kButTxt, " (but the text-field below must contain at least one note)"},
        {&mainWin::kDontUnder, "I don’t understand..."},
        {&mainWin::kDoYouWant, "Do you want to change all instances of "},
        {&mainWin::kHoldX,
         "Holding down the 'X' key while clicking notes, such notes will be played but NOT added to the "
         "text-field below."},
        {&mainWin::kBarTag,
         "Usefull when selecting the 'Go to Note/Bar' menu or debugging a song (see Help -> Tutorial)." + cr +
             "'/' key may be used."},
        {&mainWin::kMsgBasePop,
         "Sonaro supports auto code-conversion only when the ‘Base-Note’ is a Crotchet or a Quaver." + cr +
             cr +
             "The selected Base-Note has been assigned: you have now to manually modify the score according "
             "to "
             "your needs."},
        {&mainWin::kSaveFirst, "You have first to save your working-file." + cr +
                                   "Or click the ‘Open’ button to close the present document without saving "
                                   "its changings."},
        {&mainWin::kAvoidVol,
         "To avoid possible errors, Volume-level changings may be auto-inserted only positioning the mouse "
         "cursor after a comma (,), an asterix (*), or a bar (•)."},
        {&mainWin::kError1, "You need to make a correction where the highlight ("},
        {&mainWin::kBar, "Bar: "},
        {&mainWin::kkShift, "(dotted note): Shift Key"},
        {&mainWin::k8KforBase, "4*Base: Apple+Opt Key"},
        {&mainWin::kDrumKit, "Drum Kit #"},
        {&mainWin::kNextCerca, "Next"},
    };
    // The comparison is exact, so leading and trailing blanks (" into "), the curly apostrophes
    // and the carriage returns all have to match.
    for (const auto &c : cases) EXPECT_EQ(c.fn(), c.english);
    const QString hexpl = mainWin::kHexpl();
    // kHexpl is too long to spell out, so the test checks one place where a break sits between a
    // closing quote and the next sentence.
    EXPECT_TRUE(hexpl.contains("the right way to code the songs.\"" + cr + "As for the 'Octave' submenus"));
    // The text holds exactly three carriage returns.
    EXPECT_EQ(hexpl.count(cr), 3);
    // kWarningTxt has just one place where two breaks follow each other, which makes an empty
    // line.
    EXPECT_EQ(mainWin::kWarningTxt().count(cr + cr), 1);
    EXPECT_TRUE(mainWin::kWarningTxt().endsWith("otherwise, make sure you uncheck it."));
}

TEST_F(WindowTexts, TheVolumeRangeMessageBeginsInEnglishUnderItsOwnKey) {
    EXPECT_EQ(mainWin::kVolTemp(), "The value of the proposed Volume-level (");
    // Worked case: "The value of the proposed Volume-level (" + "90" + "+50" + kVolTemp2, where
    // kVolTemp2 goes on with " in the highlighted place) is not acceptable." and ends with the 10
    // to 127 range.
    const QString message = mainWin::kVolTemp() + "90" + "+50" + mainWin::kVolTemp2();
    EXPECT_TRUE(
        message.startsWith("The value of the proposed Volume-level (90+50 in the highlighted place) "
                           "is not acceptable."));
    EXPECT_TRUE(message.endsWith("Volume-level must be between the range of 10 and 127."));
    // The Italian table gives only kVolTemp, and only that key is checked under it.
    writeTable("it", "mainWin.kVolTemp\tIl valore del livello-volume proposto (\n");
    sonaro::texts::setLanguage(QStringLiteral("it"));
    EXPECT_EQ(mainWin::kVolTemp(), "Il valore del livello-volume proposto (");
}

// A key used both by the window and by the score engine must give the same English text from both.
TEST_F(WindowTexts, TheWindowAndTheScoreEngineGiveASharedKeyOneDefault) {
    const struct {
        TextFn fn;
        const scoretexts::Text &engine;
    } shared[] = {
        {&mainWin::kNote, scoretexts::kNote},         {&mainWin::kBar, scoretexts::kBar},
        {&mainWin::kVolTemp, scoretexts::kVolTemp},   {&mainWin::kVolTemp2, scoretexts::kVolTemp2},
        {&mainWin::kValTempo, scoretexts::kValTempo}, {&mainWin::kValInstr2, scoretexts::kValInstr2},
        {&mainWin::kPresent, scoretexts::kPresent},   {&mainWin::kError2, scoretexts::kError2},
        {&mainWin::kInCell, scoretexts::kInCell},     {&mainWin::kReapplyClr, scoretexts::kReapplyClr}};
    for (const auto &s : shared) {
        // The engine's default is a UTF-8 buffer with a length, so it is converted with that
        // explicit size.
        const QString english =
            QString::fromUtf8(s.engine.english.data(), qsizetype(s.engine.english.size()));
        // On a mismatch, the failure message names the shared key.
        EXPECT_EQ(s.fn(), english) << s.engine.key;
    }
}

// The status line is built from the Bar and Note texts with numbers counted at the caret.
TEST_F(WindowTexts, ComposedTextsCarryTheirNumbers) {
    mainWin *w = mainWin::instance();
    struct Case {
        QString score;
        int caret;
        QString status;
    };
    // The status line: bar and note numbers in a score with bar marks, the note alone without.
    const Case cases[] = {
        {"C,D,•E,F,•G,A,B", 15, "Bar: 3   Note: 3"},
        {"C,D,E,F", 5, "Note: 3"},
    };
    for (const Case &c : cases) {
        w->EditField1()->setText(c.score);
        w->EditField1()->setSelStart(c.caret);
        w->setNoteBarResult();
        EXPECT_EQ(w->ResultFld()->text(), c.status) << c.score.toStdString();
    }
    // The drum-kit rows, numbered 1 to 7.
    sonaro::PopupMenu *instr = w->popup("instrPop");
    // Clearing the popup first leaves only the rows that addDrumKit adds.
    instr->deleteAllRows();
    TagStrip::addDrumKit(*instr);
    QStringList kits;
    for (int i = 0; i < instr->listCount(); ++i)
        if (instr->list(i).startsWith("Drum Kit #")) kits << instr->list(i);
    EXPECT_EQ(kits, QStringList({"Drum Kit #1", "Drum Kit #2", "Drum Kit #3", "Drum Kit #4", "Drum Kit #5",
                                 "Drum Kit #6", "Drum Kit #7"}));
    // The test deletes the window here; the checks after it call only kKestro.
    delete w;
    // The groups of built-in songs: five names, the last "Others...".
    const QStringList groups = mainWin::kKestro().split(',');
    ASSERT_EQ(groups.size(), 5);
    EXPECT_EQ(groups[4], "Others...");
    // A doubled or trailing comma would make an empty group and fail this check.
    for (const QString &g : groups) EXPECT_FALSE(g.trimmed().isEmpty());
}

// Qt's own dialogs speak the language of the program's texts: Qt's catalogue is read for a language
// the program has texts in (Italian), and for no other, so that an English or German desktop gets
// no dialog half in another language. A later call takes back what an earlier one installed.
TEST(ToolkitTexts, QtsOwnDialogsFollowTheLanguageOfTheProgramsTexts) {
    // Each language, whether Qt's catalogue should be installed for it, and the three texts Qt's
    // dialogs should then show.
    const struct {
        const char *language;
        bool installed;
        QString cancel, fileName, basicColors;
    } cases[] = {
        {"it", true, "Annulla", "&Nome del file:", "Colori di &base"},
        {"en", false, "Cancel", "File &name:", "&Basic colors"},
        {"de", false, "Cancel", "File &name:", "&Basic colors"},  // Qt has German texts, Sonaro has not
    };
    // The system's language and Qt's texts for it come back however the test ends.
    struct Restore {
        // Runs even when an ASSERT ends the loop early, because gtest returns from the test body
        // and destroys its locals.
        ~Restore() {
            sonaro::texts::setLanguage(QString());
            // Called after the language is cleared, so it installs Qt's texts for the system's
            // language again, or none.
            sonaro::texts::installToolkitTexts();
        }
    } restore;
    for (const auto &c : cases) {
        sonaro::texts::setLanguage(QString::fromLatin1(c.language));
        // True only where the program has its own texts too: Italian here, not English or German.
        EXPECT_EQ(sonaro::texts::installToolkitTexts(), c.installed) << c.language;
        // Asks Qt's translation lookup directly, before any dialog is built, in the context Qt
        // uses for its standard button texts.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), c.cancel) << c.language;
        // The save dialog and the colour picker as Qt draws them where the desktop has none of its own.
        QFileDialog save;
        // With this option the dialog is made of Qt widgets, so findChild can reach its button box
        // and labels.
        save.setOption(QFileDialog::DontUseNativeDialog);
        save.setAcceptMode(QFileDialog::AcceptSave);
        auto *buttons = save.findChild<QDialogButtonBox *>();
        ASSERT_NE(buttons, nullptr);
        ASSERT_NE(buttons->button(QDialogButtonBox::Cancel), nullptr);
        EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), c.cancel) << c.language;
        // Compared as std::string so that a failure prints both texts readably.
        EXPECT_EQ(save.labelText(QFileDialog::FileName).toStdString(), c.fileName.toStdString())
            << c.language;
        QColorDialog colors;
        colors.setOption(QColorDialog::DontUseNativeDialog);
        QStringList labels;
        // Every label's text, kept with its '&' shortcut marker; on failure, the message lists
        // them joined by '|'.
        for (const QLabel *l : colors.findChildren<QLabel *>()) labels << l->text();
        EXPECT_TRUE(labels.contains(c.basicColors)) << c.language << ": " << labels.join('|').toStdString();
    }
}

}  // namespace
