// The dialog service with its scripted stand-in, and texts by key with per-language tables.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/texts.h"
#include "support/scripteddialogs.h"

using namespace sonaro;

namespace {

TEST(Dialogs, ScriptedAnswersInOrderAndRecordsEveryMessage) {
    {
        ScopedScriptedDialogs fake;
        fake->answers = {Answer::Cancel, Answer::Alternate};
        MessageSpec q;
        q.message = "Save?";
        q.cancelVisible = true;
        EXPECT_EQ(dialogs().message(nullptr, q), Answer::Cancel);
        EXPECT_EQ(dialogs().message(nullptr, q), Answer::Alternate);
        EXPECT_EQ(dialogs().message(nullptr, q), Answer::Action);  // script used up
        // Every message is recorded, including the one asked after the script ran out.
        EXPECT_EQ(fake->messages.size(), 3u);
        fake->files = {"/tmp/a.qo4c"};
        EXPECT_EQ(dialogs().openFile(nullptr, "Open", "", ""), "/tmp/a.qo4c");
        // With the file list used up, openFile returns an empty QString.
        EXPECT_EQ(dialogs().openFile(nullptr, "Open", "", ""), QString());
    }
    // Outside the scope the real dialogs are back.
    EXPECT_NE(dynamic_cast<QtDialogs *>(&dialogs()), nullptr);
}

// A message shows its texts as written: markup in a file name or a server's words stays text and
// never becomes a link.
TEST(Dialogs, TheRealMessageShowsMarkupAsPlainText) {
    MessageSpec m;
    m.message = "<b>Offer</b>";
    m.explanation = "See <a href=\"file:///tmp/x.desktop\">notes</a>";
    QStringList formats;
    bool linksOpen = true;
    // The real message blocks in the box's own event loop; a zero-delay timer runs inside that
    // loop, while the box is the active modal widget, and closes it after reading its labels.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) return;
        for (QLabel *l : box->findChildren<QLabel *>()) {
            // Skips empty labels and the icon label, so only the labels holding the message and
            // the explanation are counted.
            if (l->text().isEmpty() || l->pixmap().isNull() == false) continue;
            formats << (l->textFormat() == Qt::PlainText ? "plain" : "rich or auto");
            if (l->text().contains("href")) linksOpen = l->openExternalLinks();
        }
        box->done(0);
    });
    QtDialogs real;
    real.message(nullptr, m);
    // Both texts, the bold markup and the link, must come out as plain text.
    EXPECT_EQ(formats, QStringList({"plain", "plain"}));
    EXPECT_FALSE(linksOpen);
}

// Each test gets its own folder of tables: a line is a key, a tab and its text, and a backslash
// followed by r in the file comes out as a carriage return.
class Texts : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        write("it.tsv", "# Italian\ntidbits.kFile\tArchivio\nmainWin.kTwoLines\tuno\\rdue\n");
        write("en.tsv", "mainWin.kApple\tCtrl Key\n");
        texts::setTableFolder(dir.path());
    }
    // Puts back the built-in resource folder and no language, so later tests, such as the built-in
    // English table, read the program's own tables.
    void TearDown() override {
        texts::setTableFolder(":/texts");
        texts::setLanguage("");
    }
    void write(const char *name, const QByteArray &data) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QTemporaryDir dir;
};

TEST_F(Texts, ATextOfTheLanguageTableReplacesItsDefaultAndAMissingOneFallsBack) {
    texts::setLanguage("it");
    EXPECT_EQ(texts::lookup("tidbits.kFile", "File"), "Archivio");
    EXPECT_EQ(texts::lookup("mainWin.kTwoLines", "x"), QString("uno") + QChar(13) + "due");
    // Not in Italian: the English table, then the default.
    EXPECT_EQ(texts::lookup("mainWin.kApple", "Apple Key"), "Ctrl Key");
    EXPECT_EQ(texts::lookup("tidbits.kQuit", "Quit"), "Quit");
    texts::setLanguage("fr");  // no table at all
    EXPECT_EQ(texts::lookup("tidbits.kFile", "File"), "File");
    // With no French table at all, the English table still answers before the default.
    EXPECT_EQ(texts::lookup("mainWin.kApple", "Apple Key"), "Ctrl Key");
}

TEST_F(Texts, WithoutAnyTableEveryTextIsItsDefault) {
    // A folder that does not exist: not even the English fallback is found.
    texts::setTableFolder(dir.filePath("none"));
    texts::setLanguage("it");
    EXPECT_EQ(texts::lookup("tidbits.kFile", "File"), "File");
    // The default comes back unchanged, curly apostrophe and all.
    EXPECT_EQ(texts::lookup("tidbits.kDontSave", "Don’t Save"), "Don’t Save");
}

// Never called: its key is known all the same, as every key of a text the program could show.
[[maybe_unused]] QString neverShown() {
    // The key is a template argument, so it is known from the code as written; enrolled lists it
    // even though this function never runs.
    return texts::text<"Services.kNeverShown">("Never shown");
}

TEST_F(Texts, AKeyLookedUpWhereItIsWrittenIsKnownBeforeItsTextIsShownAndLooksUpAsAnyOther) {
    EXPECT_TRUE(texts::enrolled().contains("Services.kNeverShown"));
    EXPECT_FALSE(texts::enrolled().contains("Services.kNowhere"));
    texts::setLanguage("it");
    EXPECT_EQ(texts::text<"tidbits.kFile">("File"), "Archivio");
    EXPECT_EQ(texts::text<"tidbits.kQuit">("Quit"), "Quit");
    // The key appears once in enrolled, even after text has been called with it.
    EXPECT_EQ(texts::enrolled().count("tidbits.kFile"), 1);
}

TEST(TextTables, BuiltInEnglishTableNamesTheLinuxModifierKeys) {
    // Reads whatever table folder is in effect, the built-in one that the Texts fixture restores
    // in its TearDown.
    texts::setLanguage("en");
    EXPECT_EQ(texts::lookup("mainWin.kApple", "Apple Key"), "Ctrl Key");
    EXPECT_EQ(texts::lookup("mainWin.kAppleOpt", "Apple+Option Key"), "Ctrl+Alt Key");
    EXPECT_EQ(texts::lookup("mainWin.kOptKey", "Option Key"), "Alt Key");
    EXPECT_EQ(texts::lookup("mainWin.kCtrlKey", "Ctlr Key"), "Meta Key");
    // Clears the language so later tests do not read English.
    texts::setLanguage("");
}

}  // namespace

// ---- the keyboard: modifiers through the key map, the tracked keys, the fake ----

#include <QApplicationStateChangeEvent>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include "platform/keyboardstate.h"
#include "support/fakekeyboard.h"

namespace {

// What a widget's own key handler reads from the keyboard while a key event is handled.
class KeyReader : public QWidget {
  public:
    // withEvent is read from the key event itself, withLastEvent from the keyboard's record of the
    // event being handled; the modifier test checks that both agree.
    Modifiers withEvent, withLastEvent;

  protected:
    void keyPressEvent(QKeyEvent *e) override {
        withEvent = keyboard().withEvent(e);
        withLastEvent = keyboard().withEvent();
    }
};

// Sends the application the state change to inactive, as when it loses the focus; the tracked keys
// are let go on it.
void deactivateApplication() {
    QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
    QCoreApplication::sendEvent(qApp, &inactive);
}

TEST(Keyboard, TrackedKeysAreDownFromPressToReleaseByTheirCodes) {
    // A QtKeyboardState made here sees key events sent to any widget, here a bare window, with no
    // wiring in the test.
    QtKeyboardState keys;
    QWidget window;
    struct Case {
        Qt::Key key;
        TrackedKey tracked;
        int code;
    };
    // F1 and Help both map to the Help key and share one code; each code is the one AsyncKeyDown
    // takes for that key.
    const Case cases[] = {{Qt::Key_Z, TrackedKey::Z, 6},
                          {Qt::Key_X, TrackedKey::X, 7},
                          {Qt::Key_Escape, TrackedKey::Esc, 53},
                          {Qt::Key_F1, TrackedKey::Help, 114},
                          {Qt::Key_Help, TrackedKey::Help, 114}};
    for (const Case &c : cases) {
        EXPECT_FALSE(keys.AsyncKeyDown(c.code)) << c.code;
        QTest::keyPress(&window, c.key);
        EXPECT_TRUE(keys.isDown(c.tracked)) << c.code;
        EXPECT_TRUE(keys.AsyncKeyDown(c.code)) << c.code;
        QTest::keyRelease(&window, c.key);
        EXPECT_FALSE(keys.AsyncKeyDown(c.code)) << c.code;
    }
    // Shift does not make Z another key; keys that are not tracked leave everything up.
    QTest::keyPress(&window, Qt::Key_Z, Qt::ShiftModifier);
    EXPECT_TRUE(keys.AsyncKeyDown(6));
    QTest::keyRelease(&window, Qt::Key_Z, Qt::ShiftModifier);
    QTest::keyPress(&window, Qt::Key_A);
    // While the untracked A is down, none of the tracked codes, nor a few others, reads as down.
    for (int code : {6, 7, 53, 114, 0, 1, 8}) EXPECT_FALSE(keys.AsyncKeyDown(code)) << code;
    QTest::keyRelease(&window, Qt::Key_A);
}

TEST(Keyboard, AutoRepeatNeitherReleasesNorPressesAgain) {
    QtKeyboardState keys;
    QWidget window;
    QTest::keyPress(&window, Qt::Key_X);
    for (int i = 0; i < 3; ++i) {
        // The last argument marks the event as an auto-repeat: the release and press between
        // repeats must leave the key down and its press count at one.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x", true);
        QCoreApplication::sendEvent(&window, &release);
        EXPECT_TRUE(keys.isDown(TrackedKey::X)) << i;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x", true);
        QCoreApplication::sendEvent(&window, &press);
    }
    EXPECT_EQ(keys.presses(TrackedKey::X), 1u);
    QTest::keyRelease(&window, Qt::Key_X);
    EXPECT_FALSE(keys.isDown(TrackedKey::X));
    // A repeat with no real press before it (the press went to another program) is not a press.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "z", true);
    QCoreApplication::sendEvent(&window, &repeat);
    EXPECT_FALSE(keys.isDown(TrackedKey::Z));
    EXPECT_EQ(keys.presses(TrackedKey::Z), 0u);
}

TEST(Keyboard, LosingTheFocusReleasesEveryKeyButKeepsThePresses) {
    QtKeyboardState keys;
    QWidget window;
    QTest::keyPress(&window, Qt::Key_Z);
    QTest::keyPress(&window, Qt::Key_Escape);
    // Deactivating lets go of both keys without counting anything, so presses keeps its count
    // through it.
    deactivateApplication();
    EXPECT_FALSE(keys.isDown(TrackedKey::Z));
    EXPECT_FALSE(keys.isDown(TrackedKey::Esc));
    EXPECT_EQ(keys.presses(TrackedKey::Esc), 1u);
    // Back in the application, a new press counts again.
    QTest::keyPress(&window, Qt::Key_Z);
    EXPECT_TRUE(keys.isDown(TrackedKey::Z));
    EXPECT_EQ(keys.presses(TrackedKey::Z), 2u);
    QTest::keyRelease(&window, Qt::Key_Z);
    // The older deactivation event says the same.
    QTest::keyPress(&window, Qt::Key_X);
    // QEvent::ApplicationDeactivate is handled the same as the state change to inactive.
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(keys.isDown(TrackedKey::X));
}

TEST(Keyboard, ModifiersWithTheEventGoThroughTheKeyMap) {
    struct Case {
        Qt::KeyboardModifiers held;
        bool command, option, control, shift;
    };
    // The usual key map: Control is command, Alt is option, Meta is control and Shift is shift.
    const Case cases[] = {
        {Qt::NoModifier, false, false, false, false},
        {Qt::ControlModifier, true, false, false, false},
        {Qt::AltModifier, false, true, false, false},
        {Qt::MetaModifier, false, false, true, false},
        {Qt::ShiftModifier, false, false, false, true},
        {Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, true, true, false, true}};
    KeyReader reader;
    for (const Case &c : cases) {
        QTest::keyPress(&reader, Qt::Key_C, c.held);
        QTest::keyRelease(&reader, Qt::Key_C, c.held);
        // The modifiers from the event and those recorded for the event being handled must agree.
        for (const Modifiers &m : {reader.withEvent, reader.withLastEvent}) {
            EXPECT_EQ(m.command(), c.command) << c.held.toInt();
            EXPECT_EQ(m.option(), c.option) << c.held.toInt();
            EXPECT_EQ(m.control(), c.control) << c.held.toInt();
            EXPECT_EQ(m.shift(), c.shift) << c.held.toInt();
        }
    }
    // Changed in the one place, the map changes every answer.
    const KeyMap usual = keyMap();
    KeyMap swapped = usual;
    std::swap(swapped.command, swapped.control);
    setKeyMap(swapped);
    // With command and control swapped, Meta now reads as command.
    QTest::keyPress(&reader, Qt::Key_C, Qt::MetaModifier);
    EXPECT_TRUE(reader.withEvent.command());
    EXPECT_FALSE(reader.withEvent.control());
    // reader.withEvent still holds the modifiers taken at the earlier press, yet its answer
    // changes with the map: a Modifiers value consults the current key map each time it is asked.
    setKeyMap(usual);
    EXPECT_FALSE(reader.withEvent.command());
}

TEST(Keyboard, TheFakeStandsInForTheRealOneAndGoesAgain) {
    {
        // ScopedFakeKeyboard puts the fake behind keyboard() for this scope; now sets the
        // modifiers held at present, lastEvent sets those of the event, and press and release move
        // the tracked keys.
        ScopedFakeKeyboard fake;
        EXPECT_EQ(&keyboard(), &*fake);
        fake->now = Qt::ControlModifier | Qt::ShiftModifier;
        EXPECT_TRUE(keyboard().AsyncCommandKey());
        EXPECT_TRUE(keyboard().AsyncShiftKey());
        EXPECT_FALSE(keyboard().AsyncOptionKey());
        EXPECT_FALSE(keyboard().AsyncControlKey());
        EXPECT_FALSE(keyboard().withEvent().shift());  // the event's modifiers are set apart
        fake->lastEvent = Qt::AltModifier;
        EXPECT_TRUE(keyboard().withEvent().option());
        fake->press(TrackedKey::Z);
        EXPECT_TRUE(keyboard().AsyncKeyDown(6));
        EXPECT_FALSE(keyboard().AsyncKeyDown(7));
        // Real key events do not reach the fake.
        QWidget window;
        QTest::keyPress(&window, Qt::Key_X);
        EXPECT_FALSE(keyboard().AsyncKeyDown(7));
        QTest::keyRelease(&window, Qt::Key_X);
        fake->release(TrackedKey::Z);
        EXPECT_FALSE(keyboard().AsyncKeyDown(6));
    }
    // After the scope, keyboard() is the real QtKeyboardState again.
    EXPECT_NE(dynamic_cast<QtKeyboardState *>(&keyboard()), nullptr);
}

TEST(Keyboard, TheRealOneInUseFollowsTheKeysAndTheModifiersNow) {
    // The keyboard the program uses tracks real key events by itself: Shift is held while the
    // press carries it and goes up with a release that does not.
    KeyboardState &keys = keyboard();
    QWidget window;
    QTest::keyPress(&window, Qt::Key_Z, Qt::ShiftModifier);
    EXPECT_TRUE(keys.AsyncKeyDown(6));
    EXPECT_TRUE(keys.AsyncShiftKey());
    QTest::keyRelease(&window, Qt::Key_Z);
    EXPECT_FALSE(keys.AsyncKeyDown(6));
    EXPECT_FALSE(keys.AsyncShiftKey());
}

}  // namespace
