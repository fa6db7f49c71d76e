// The Preferences window: OK disabled until something changes, the colour well, the note names and
// the range bracket, OK written to the preferences file and read back at the next start, the
// recorder choice, and captions that fit in English and Italian.
#include "documents/prefwin.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include "app/menubar1.h"
#include "app/tidbits.h"
#include "documents/preferences.h"
#include "documents/recording.h"
#include "mainwindow/mainwin.h"
#include "platform/keys.h"
#include "platform/texts.h"
#include "support/fakekeyboard.h"
#include "support/scripteddialogs.h"

namespace {

// An unopenable file reads as empty.
QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A click on a check box or radio button lands on its caption, as a user's would: the empty rest
// of a wide control takes no click.
void click(QWidget *button, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // x = 6 lands on the indicator or the caption's start, at half the control's height.
    QTest::mouseClick(button, Qt::LeftButton, modifiers, QPoint(6, button->height() / 2));
}

// SetUp starts the program once, so each test begins with a window that has read, or on a first
// start written, the preferences file in its own configuration folder.
class PrefWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        savedBools = {tidbits::pColor,   tidbits::pInsert,    tidbits::pPlay,
                      tidbits::pStartup, tidbits::theLiteral, tidbits::pUncheck,
                      tidbits::pHeader,  tidbits::pPrompt,    tidbits::pForceHighligh};
        savedMp3 = tidbits::pMP3;
        savedAclr = tidbits::theAclr;
        savedTexts = {tidbits::pHelperAudacity, tidbits::pHelperWire, tidbits::pHelperOther};
        savedBeep = prefWin::beep();
        // Beeps are counted instead of sounded.
        prefWin::beep() = [this] { ++beeps; };
        startProgram();
    }
    void TearDown() override {
        // The window is deleted before the beep hook and globals are restored, so nothing it runs
        // on deletion sees the test's values.
        delete w;
        prefWin::beep() = savedBeep;
        bool *flags[] = {&tidbits::pColor,   &tidbits::pInsert,    &tidbits::pPlay,
                         &tidbits::pStartup, &tidbits::theLiteral, &tidbits::pUncheck,
                         &tidbits::pHeader,  &tidbits::pPrompt,    &tidbits::pForceHighligh};
        for (size_t i = 0; i < savedBools.size(); ++i) *flags[i] = savedBools[i];
        tidbits::pMP3 = savedMp3;
        tidbits::theAclr = savedAclr;
        tidbits::pHelperAudacity = savedTexts[0];
        tidbits::pHelperWire = savedTexts[1];
        tidbits::pHelperOther = savedTexts[2];
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }

    // A start of the program: a new main window that reads the preferences file.
    void startProgram() {
        delete w;
        w = mainWin::instance();
        w->feature<Preferences>()->readPref();
    }
    prefWin *openPrefs() {
        // Opened through the menu command, as a user would open it. prefWin::current() then
        // returns the open window.
        EXPECT_TRUE(w->runMenuHandler(QStringLiteral("_editPrefs_Action"), -1));
        prefWin *p = prefWin::current();
        EXPECT_NE(p, nullptr);
        return p;
    }
    QString prefsPath() const { return prefsfile::prefsPath(); }
    sonaro::Canvas *ring() const { return w->canvas("ringCanvas"); }
    // Counts note labels 0 to 60 that would show within the window. isVisibleTo works even though
    // the window is never shown.
    int shownNames() const {
        int n = 0;
        for (int i = 0; i <= 60; ++i) n += w->Statics(i)->isVisibleTo(w) ? 1 : 0;
        return n;
    }

    QTemporaryDir config;
    QByteArray oldConfig;
    std::vector<bool> savedBools;
    int savedMp3 = 0;
    sonaro::Rgb savedAclr;
    std::vector<QString> savedTexts;
    std::function<void()> savedBeep;
    int beeps = 0;
    // The scripted dialogs answer from queued colours, files and answers, and record each file
    // request and message.
    sonaro::ScopedScriptedDialogs dialogs;
    mainWin *w = nullptr;
};

TEST_F(PrefWindow, ReturnRightAfterOpeningDoesNothing) {
    // Options unlike the defaults, so that every Open handler sets a value (and runs its action).
    tidbits::theLiteral = true;
    tidbits::pMP3 = 1;
    tidbits::pStartup = false;
    tidbits::pHeader = true;
    const QByteArray before = fileBytes(prefsPath());
    prefWin *p = openPrefs();
    ASSERT_TRUE(p);
    // Each control name the window looks up must be bound to a control.
    EXPECT_TRUE(p->unboundNames().isEmpty()) << p->unboundNames().join(',').toStdString();
    // OK stays disabled until something changes, so Return has nothing to press.
    EXPECT_FALSE(p->PushButton1()->isEnabled());
    EXPECT_EQ(p->title(), QStringLiteral("Preferences"));
    EXPECT_TRUE(p->RadioBtn(1)->value());
    EXPECT_TRUE(p->MP3Bnt(1)->value());
    EXPECT_TRUE(p->startBtn(0)->value());
    QTest::keyClick(p, Qt::Key_Return);
    EXPECT_EQ(prefWin::current(), p) << "the window stays open";
    EXPECT_EQ(fileBytes(prefsPath()), before) << "nothing written";
    // The menu command again brings the same window forward.
    EXPECT_EQ(openPrefs(), p);
    // Escape closes the window without copying anything back, so the globals keep the values set
    // above.
    QTest::keyClick(p, Qt::Key_Escape);
    EXPECT_EQ(prefWin::current(), nullptr);
    EXPECT_TRUE(tidbits::theLiteral && tidbits::pMP3 == 1 && !tidbits::pStartup && tidbits::pHeader);
}

TEST_F(PrefWindow, EachRadioArrayIsAGroupOfItsOwn) {
    prefWin *p = openPrefs();
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->RadioBtn(0)->value());
    EXPECT_TRUE(p->startBtn(1)->value());
    EXPECT_TRUE(p->MP3Bnt(0)->value());
    click(p->MP3Bnt(1));  // from the keyboard's side: no pointer entered
    EXPECT_TRUE(p->MP3Bnt(1)->value());
    EXPECT_FALSE(p->MP3Bnt(0)->value());
    EXPECT_TRUE(p->RadioBtn(0)->value());
    EXPECT_TRUE(p->startBtn(1)->value());
    EXPECT_TRUE(p->PushButton1()->isEnabled());
    // The pointer never entered the button, so no program is asked for.
    EXPECT_TRUE(dialogs->fileRequests.empty()) << "no program asked for";
}

TEST_F(PrefWindow, TheWellResetsOnAContextualClickAndPicksOnAnOrdinaryOne) {
    struct Case {
        const char *what;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        std::optional<QColor> picked;
        sonaro::Rgb expect;
        bool okEnabled, pickerUsed;
    };
    // A right click and a Meta-click reset to the first start's colour without the picker. A
    // confirmed pick takes the picked colour. A cancelled pick leaves both the colour and OK as
    // they were.
    const Case cases[] = {
        {"right button", Qt::RightButton, Qt::NoModifier, QColor(0x00FF00), sonaro::Rgb{0xE2F3FF}, true,
         false},
        {"left button with Meta", Qt::LeftButton, Qt::MetaModifier, QColor(0x00FF00), sonaro::Rgb{0xE2F3FF},
         true, false},
        {"left button, picker confirmed", Qt::LeftButton, Qt::NoModifier, QColor(0x00FF00),
         sonaro::Rgb{0x00FF00}, true, true},
        {"left button, picker cancelled", Qt::LeftButton, Qt::NoModifier, std::nullopt, sonaro::Rgb{0x123456},
         false, true},
    };
    for (const Case &c : cases) {
        // Each case starts from the same colour, so the reset to E2F3FF is visible.
        tidbits::theAclr = sonaro::Rgb{0x123456};
        // One queued answer, where nullopt stands for a cancelled picker. An answer still in the
        // queue afterwards shows the picker was not opened.
        dialogs->colors = {c.picked};
        prefWin *p = openPrefs();
        ASSERT_TRUE(p);
        QWidget *well = p->canvas("Canvas7");
        QTest::mouseClick(well, c.button, c.modifiers, QPoint(10, 10));
        EXPECT_EQ(tidbits::theAclr, c.expect) << c.what;
        EXPECT_EQ(p->PushButton1()->isEnabled(), c.okEnabled) << c.what;
        EXPECT_EQ(dialogs->colors.empty(), c.pickerUsed) << c.what;
        // What the well shows is the colour now held.
        const QImage shown = well->grab().toImage();
        // The sample point is given as a fraction of the image, so it lands on the same spot
        // whatever size the grab has.
        EXPECT_EQ(sonaro::Rgb::from(shown.pixelColor(12 * shown.width() / 39, 12 * shown.height() / 20)),
                  c.expect)
            << c.what;
        // Cancel closes the window, so the next case opens a fresh one.
        p->PushButton2_Action();
    }
}

TEST_F(PrefWindow, NoteNamesAndTheRangeBracketFollowOK) {
    // A first start: names hidden and the bracket in its taller placing.
    ASSERT_FALSE(tidbits::theLiteral);
    ASSERT_EQ(ring()->top(), 54);
    ASSERT_EQ(ring()->height(), 24);
    ASSERT_EQ(shownNames(), 0);

    prefWin *p = openPrefs();
    click(p->RadioBtn(1));
    p->PushButton1()->click();
    EXPECT_EQ(prefWin::current(), nullptr);
    EXPECT_TRUE(tidbits::theLiteral);
    EXPECT_EQ(ring()->top(), 52);
    EXPECT_EQ(ring()->height(), 16);
    // All 61 note labels are shown after OK with literal on.
    EXPECT_EQ(shownNames(), 61);

    p = openPrefs();
    click(p->RadioBtn(0));
    p->PushButton1()->click();
    EXPECT_FALSE(tidbits::theLiteral);
    EXPECT_EQ(ring()->top(), 54);
    EXPECT_EQ(ring()->height(), 24);
    EXPECT_EQ(shownNames(), 0);

    // On and off again before OK: the labels and the bracket are not touched at all.
    ring()->setHeight(30);
    w->Statics(5)->setVisible(true);
    p = openPrefs();
    click(p->RadioBtn(1));
    click(p->RadioBtn(0));
    ASSERT_TRUE(p->PushButton1()->isEnabled());
    p->PushButton1()->click();
    EXPECT_EQ(ring()->height(), 30);
    EXPECT_EQ(shownNames(), 1);
}

TEST_F(PrefWindow, CentralAUncheckedLeavesTheKeyWhiteWhateverTheWellHolds) {
    tidbits::theAclr = sonaro::Rgb{0xFF0000};
    prefWin *p = openPrefs();
    // The box starts checked on a first start.
    ASSERT_TRUE(p->checkBox("CheckBox5")->value());
    EXPECT_TRUE(p->canvas("Canvas5")->isVisibleTo(p));
    click(p->checkBox("CheckBox5"));
    EXPECT_FALSE(p->canvas("Canvas5")->isVisibleTo(p));
    EXPECT_FALSE(p->canvas("Canvas6")->isVisibleTo(p));
    p->PushButton1()->click();
    // Key 33 is white, although the well holds red.
    EXPECT_EQ(w->can(33)->fillColor(), sonaro::Rgb{0xFFFFFF});
}

TEST_F(PrefWindow, OKWritesTheFileAndARestartShowsTheSameChoices) {
    prefWin *p = openPrefs();
    // Each click flips a first-start value: the three that start on end off, and the three that
    // start off end on.
    for (const char *box : {"CheckBox4", "insertBox", "highlightBox", "CheckBox8", "CheckBox3", "CheckBox2"})
        click(p->checkBox(box));
    click(p->startBtn(0));
    click(p->RadioBtn(1));
    click(p->MP3Bnt(2));
    dialogs->colors = {QColor(0x336699)};
    // The picker answers with the queued colour.
    QTest::mouseClick(p->canvas("Canvas7"), Qt::LeftButton);
    p->PushButton1()->click();

    const std::optional<PrefValues> stored = prefsfile::decode(fileBytes(prefsPath()));
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->play);
    EXPECT_TRUE(stored->insert);
    EXPECT_TRUE(stored->forceHighlight);
    EXPECT_FALSE(stored->uncheck);
    EXPECT_TRUE(stored->header);
    EXPECT_TRUE(stored->prompt);
    EXPECT_FALSE(stored->startup);
    EXPECT_TRUE(stored->literal);
    EXPECT_EQ(stored->mp3, 2);
    EXPECT_EQ(stored->colour, QByteArray("#336699"));
    // The header row appears as soon as OK is pressed, without a restart.
    EXPECT_TRUE(w->Label(0)->isVisibleTo(w)) << "the header row shows at once";

    // The globals back to a first start's, then a new start reads the file.
    tidbits::pPlay = tidbits::pUncheck = tidbits::pStartup = true;
    tidbits::pInsert = tidbits::pForceHighligh = tidbits::pHeader = tidbits::pPrompt = tidbits::theLiteral =
        false;
    tidbits::pMP3 = 0;
    tidbits::theAclr = sonaro::Rgb{0xE2F3FF};
    startProgram();
    p = openPrefs();
    EXPECT_FALSE(p->checkBox("CheckBox4")->value());
    EXPECT_TRUE(p->checkBox("insertBox")->value());
    EXPECT_TRUE(p->checkBox("highlightBox")->value());
    EXPECT_FALSE(p->checkBox("CheckBox8")->value());
    EXPECT_TRUE(p->checkBox("CheckBox3")->value());
    EXPECT_TRUE(p->checkBox("CheckBox2")->value());
    EXPECT_TRUE(p->startBtn(0)->value());
    EXPECT_TRUE(p->RadioBtn(1)->value());
    EXPECT_TRUE(p->MP3Bnt(2)->value());
    EXPECT_EQ(tidbits::theAclr, sonaro::Rgb{0x336699});
    // The new window opens with OK disabled, since nothing has changed yet.
    EXPECT_FALSE(p->PushButton1()->isEnabled());
    // The stored literal choice shows every note name at start-up.
    EXPECT_EQ(shownNames(), 61);
}

TEST_F(PrefWindow, CancelCopiesNothingBackButTheWellsColourStays) {
    const QByteArray before = fileBytes(prefsPath());
    prefWin *p = openPrefs();
    click(p->checkBox("CheckBox4"));
    // The right click resets the well before the colour is set by hand.
    QTest::mouseClick(p->canvas("Canvas7"), Qt::RightButton);
    tidbits::theAclr = sonaro::Rgb{0x445566};  // as a picked colour would be
    p->PushButton2()->click();
    EXPECT_EQ(prefWin::current(), nullptr);
    // The box was clicked, but Cancel copies nothing back, and the file is unchanged.
    EXPECT_TRUE(tidbits::pPlay);
    EXPECT_EQ(fileBytes(prefsPath()), before);
    // The well's colour lives in the global itself, so Cancel leaves it as set.
    EXPECT_EQ(tidbits::theAclr, sonaro::Rgb{0x445566});
}

// A recorder button chosen with the pointer over it asks for its program when none is stored; the
// pick must be a program.
TEST_F(PrefWindow, ChoosingARecorderAsksForAProgramAndKeepsOnlyAProgram) {
    // Both files have the same contents; only the second gets execute permission, which is what
    // makes it a program here.
    QTemporaryDir dir;
    const QString text = dir.filePath("notes.txt");
    const QString program = dir.filePath("wiretap");
    for (const QString &f : {text, program}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
    QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // No stored location, so choosing the button must ask.
    tidbits::pHelperWire.clear();
    prefWin *p = openPrefs();
    // The text file is offered first and refused, then the program.
    dialogs->files = {text, program};
    dialogs->answers = {sonaro::Answer::Action};  // Locate again after the refused pick
    // The raised MouseEnter makes the click count as the pointer's.
    p->MP3Bnt(1)->raise(QStringLiteral("MouseEnter"));
    click(p->MP3Bnt(1));
    // Two requests: the refused pick and the one after Locate.
    EXPECT_EQ(dialogs->fileRequests.size(), 2u);
    ASSERT_EQ(dialogs->messages.size(), 1u) << "the text file is refused";
    EXPECT_TRUE(dialogs->messages[0].message.contains(QStringLiteral("WireTap")));
    EXPECT_EQ(tidbits::pHelperWire, program);

    // Stored now: choosing it again asks nothing.
    dialogs->fileRequests.clear();
    p->MP3Bnt(1)->raise(QStringLiteral("MouseExit"));
    click(p->MP3Bnt(0));  // pointer elsewhere: only OK is enabled
    p->MP3Bnt(1)->raise(QStringLiteral("MouseEnter"));
    click(p->MP3Bnt(1));
    EXPECT_TRUE(dialogs->fileRequests.empty());
    // Cancel keeps the location but not the choice.
    p->PushButton2()->click();
    // Cancel puts the recorder row back to 0 but leaves the picked location in the global.
    EXPECT_EQ(tidbits::pMP3, 0);
    EXPECT_EQ(tidbits::pHelperWire, program);
}

TEST_F(PrefWindow, TheOtherRecorderAsksAgainOnlyWithAlt) {
    QTemporaryDir dir;
    const QString program = dir.filePath("recorder");
    {
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Execute permission makes the empty file count as a program.
    QFile(program).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    tidbits::pHelperOther = program;
    sonaro::ScopedFakeKeyboard keys;
    prefWin *p = openPrefs();
    p->tempOther = QStringLiteral("recorder");
    p->MP3Bnt(2)->raise(QStringLiteral("MouseEnter"));
    // A stored program and no Alt: nothing is asked, one beep sounds, and the help tag names the
    // recorder.
    click(p->MP3Bnt(2));
    EXPECT_TRUE(dialogs->fileRequests.empty());
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(p->MP3Bnt(2)->helpTag().contains(QStringLiteral("recorder")));

    p->MP3Bnt(2)->raise(QStringLiteral("MouseExit"));
    click(p->MP3Bnt(0));
    p->MP3Bnt(2)->raise(QStringLiteral("MouseEnter"));
    // Alt is held on the fake keyboard while the click itself carries no modifier, so the window
    // reads the held keys rather than the click's modifiers.
    keys->hold(Qt::AltModifier);
    click(p->MP3Bnt(2));
    EXPECT_EQ(dialogs->fileRequests.size(), 1u) << "Alt asks again";
}

TEST_F(PrefWindow, SpaceOnTheWellPicksOnlyWithFullKeyboardAccess) {
    for (const bool full : {false, true}) {
        // The source decides whether full keyboard access is on. getMode is called after each
        // change of source, before the window opens.
        sonaro::fullKeyboard::setSource([full] { return std::optional<bool>(full); });
        sonaro::fullKeyboard::getMode();
        tidbits::theAclr = sonaro::Rgb{0x123456};
        dialogs->colors = {QColor(0x00FF00)};
        prefWin *p = openPrefs();
        QWidget *well = p->canvas("Canvas7");
        // A key other than Space uses no queued colour.
        QTest::keyClick(well, Qt::Key_A);
        EXPECT_EQ(dialogs->colors.size(), 1u) << "another key does nothing";
        QTest::keyClick(well, Qt::Key_Space);
        EXPECT_EQ(tidbits::theAclr, full ? sonaro::Rgb{0x00FF00} : sonaro::Rgb{0x123456}) << full;
        EXPECT_EQ(p->PushButton1()->isEnabled(), full);
        // Cancel closes the window so each mode starts fresh.
        p->PushButton2_Action();
    }
    // The empty source is set back, so later tests do not inherit the last mode.
    sonaro::fullKeyboard::setSource({});
    sonaro::fullKeyboard::getMode();
}

// The help page is an application command: the window hands the Help key and Ctrl+/ to it.
TEST_F(PrefWindow, TheHelpKeysOpenTheHelpPage) {
    struct AppTarget : MenuTarget {
        QStringList run;
        // Records each command name instead of running it, and reports it handled.
        bool runMenuHandler(const QString &name, int) override {
            run << name;
            return true;
        }
    } app;
    // The previous target is put back at the end of the test.
    MenuTarget *previous = applicationMenuTarget();
    setApplicationMenuTarget(&app);
    sonaro::ScopedFakeKeyboard keys;
    prefWin *p = openPrefs();
    QTest::keyClick(p, Qt::Key_Slash);
    EXPECT_TRUE(app.run.isEmpty()) << "a plain / is no help key";
    // F1 comes while the Help key is down on the fake keyboard.
    keys->press(sonaro::TrackedKey::Help);
    QTest::keyClick(p, Qt::Key_F1);
    keys->release(sonaro::TrackedKey::Help);
    keys->hold(Qt::ControlModifier);
    QTest::keyClick(p, Qt::Key_Slash, Qt::ControlModifier);
    // One run for the Help key and one for Ctrl+/.
    EXPECT_EQ(app.run, QStringList({"_helpHelp_Action", "_helpHelp_Action"}));
    EXPECT_EQ(prefWin::current(), p) << "the window stays";
    setApplicationMenuTarget(previous);
}

class PrefCaptions : public PrefWindow, public ::testing::WithParamInterface<const char *> {
  protected:
    void TearDown() override {
        // Language and gItalian are reset before the base TearDown deletes the window.
        sonaro::texts::setLanguage("");
        tidbits::gItalian = false;
        PrefWindow::TearDown();
    }
};

TEST_P(PrefCaptions, EveryCaptionFitsItsControlInTheLinuxFonts) {
    sonaro::texts::setLanguage(GetParam());
    // gItalian follows the language just set, as the window's layout reads it.
    tidbits::gItalian = tidbits::italianInUse();
    prefWin *p = openPrefs();
    QStringList bad;
    // Failures are collected, so one run lists every caption that does not fit.
    const auto check = [&](const sonaro::Control &c, int need, int room, const QString &text) {
        if (need > room)
            bad << QStringLiteral("%1 \"%2\": needs %3, has %4")
                       .arg(c.qualifiedName(), text)
                       .arg(need)
                       .arg(room);
    };
    // Static texts, push buttons, and check or radio buttons are measured. Other controls are
    // passed over.
    for (const auto &c : p->controls()) {
        if (auto *t = dynamic_cast<sonaro::StaticText *>(c.get())) {
            const QFontMetrics fm(t->font());
            if (t->wordWrap()) {
                // The 10000-pixel-tall rectangle never clips, so the height returned is the whole
                // wrapped text at the control's width.
                const QRect r = fm.boundingRect(QRect(0, 0, t->width(), 10000), Qt::TextWordWrap, t->text());
                check(*t, r.height(), t->height(), t->text());
            } else {
                // A single-line text must fit in both width, trimmed of outer spaces, and line
                // height.
                check(*t, fm.horizontalAdvance(t->text().trimmed()), t->width(), t->text());
                check(*t, fm.height(), t->height(), QStringLiteral("(line height)"));
            }
        } else if (auto *pb = dynamic_cast<QPushButton *>(c->widget())) {
            // The text's width plus 6 pixels must fit in the button.
            check(*c, QFontMetrics(pb->font()).horizontalAdvance(pb->text()) + 6, c->width(), pb->text());
        } else if (auto *b = dynamic_cast<QAbstractButton *>(c->widget())) {
            const bool radio = dynamic_cast<QRadioButton *>(b) != nullptr;
            const QStyle *st = b->style();
            // The style's indicator width plus its label spacing, with radio and check buttons
            // using different metrics, comes before the caption.
            const int indicator =
                st->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth,
                                nullptr, b) +
                st->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing,
                                nullptr, b);
            check(*c, indicator + QFontMetrics(b->font()).horizontalAdvance(b->text()), c->width(),
                  b->text());
        }
    }
    EXPECT_TRUE(bad.isEmpty()) << bad.join('\n').toStdString();
    // The second start button sits at 146 in English and 150 in Italian.
    EXPECT_EQ(p->startBtn(1)->left(), tidbits::gItalian ? 150 : 146) << "4 pixels further right in Italian";
}

// Each test in PrefCaptions runs once in English and once in Italian.
INSTANTIATE_TEST_SUITE_P(Languages, PrefCaptions, ::testing::Values("en", "it"));

}  // namespace
