// What a screen reader hears of Sonaro, read through Qt's accessibility layer: every control of every
// window that takes a click or the focus has a name, in English and in Italian; the names say what a
// control is (a key its note, a pop-up what it inserts), and the states follow the window. What it
// can do: read the row a pop-up shows, choose a row, press and focus every button.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "app/tidbits.h"
#include "documents/preferences.h"
#include "documents/prefwin.h"
#include "editing/pianokeys.h"
#include "editing/toolbuttons.h"
#include "engine/mplayer.h"
#include "mainwindow/everywindow.h"
#include "mainwindow/mainwin.h"
#include "mainwindow/playchain.h"
#include "platform/texts.h"
#include "shell/app.h"
#include "support/fakekeyboard.h"
#include "support/scopedenv.h"
#include "support/screenreader.h"
#include "support/scripteddialogs.h"
#include "support/silentdevice.h"
#include "support/waitfor.h"

// Failures show texts as text.
[[maybe_unused]] static void PrintTo(const QString &s, std::ostream *os) {
    *os << "«" << s.toStdString() << "»";
}

namespace {

QString nameOf(QObject *o) {
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(o);
    return a ? a->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

using sonaro::ScopedEnv;

// The main window in a language, with the user's folders in a temporary place.
class ScreenReader : public ::testing::TestWithParam<const char *> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        for (const char *var :
             {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            env.emplace_back(
                std::make_unique<ScopedEnv>(var, (home.path() + QLatin1Char('/') + var).toLocal8Bit()));
        ASSERT_TRUE(prefsfile::makeFolders());
        sonaro::texts::setLanguage(GetParam());
        tidbits::gItalian = tidbits::italianInUse();
        w = mainWin::instance();
        App::setUpNewWindow(*w);
    }
    void TearDown() override {
        delete w;
        sonaro::texts::setLanguage("");
        tidbits::gItalian = false;
    }
    bool italian() const { return QLatin1String(GetParam()) == QLatin1String("it"); }
    QString say(const char *english, const char *italianText) const {
        return QString::fromUtf8(italian() ? italianText : english);
    }

    QTemporaryDir home;
    std::vector<std::unique_ptr<ScopedEnv>> env;
    sonaro::ScopedScriptedDialogs dialogs;
    mainWin *w = nullptr;
};

std::string languageName(const ::testing::TestParamInfo<const char *> &info) {
    return QLatin1String(info.param) == QLatin1String("it") ? "Italian" : "English";
}

TEST_P(ScreenReader, EveryControlOfEveryWindowThatTakesInputHasAName) {
    QStringList windows, unnamed;
    forEveryWindow(*w, [&](const OpenWindow &open) {
        int inputs = 0;
        for (const sonaro::AccessibleControl &c : sonaro::accessibleControls(open.window)) {
            if (!c.takesInput) continue;
            ++inputs;
            if (c.name.trimmed().isEmpty()) unnamed << c.path + QStringLiteral(": ") + c.spoken();
        }
        if (inputs > 0) windows << open.name;
    });
    EXPECT_EQ(windows, (QStringList{"main", "find", "go to", "preferences", "archive manager", "tutorial",
                                    "about", "update", "save format"}))
        << "every window is looked at, each with controls to use";
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QLatin1Char('\n')).toStdString();
}

// The names of the main window's controls say what each is, in the window's language.
TEST_P(ScreenReader, TheMainWindowsControlsAreNamedByWhatTheyDo) {
    const struct {
        const char *control;
        const char *english, *italian;
    } names[] = {
        {"EditField1", "Score", "Partitura"},
        {"TitleFld", "Song Name", "Titolo del brano"},
        {"PlayBtn", "Play", "Riproduci"},
        {"colorBtn", "Color Tags", "Colora i tag"},
        {"VolSlider", "Start Volume", "Volume iniziale"},
        {"tempoSlider", "Start Tempo", "Tempo iniziale"},
        {"instrumPop", "Start Instrument", "Strumento iniziale"},
        {"BasePop", "Base Note", "Nota base"},
        {"volPop", "Insert Volume Tag", "Inserisci tag di volume"},
        {"tempoPop", "Insert Tempo Tag", "Inserisci tag di tempo"},
        {"instrPop", "Insert Instrument Tag", "Inserisci tag di strumento"},
        {"testBtn", "Test (X)", "Test (X)"},
        {"ChordBtn", "Chords (Z)", "Accordi (Z)"},
        {"jollyRect", "Extra Keys", "Altri tasti"},
        {"BarBtn", "Insert Bar", "Ins. battuta"},
        {"pauseBtn", "Insert Pause", "Inserisci pausa"},
    };
    for (const auto &n : names)
        EXPECT_EQ(nameOf(w->find(QLatin1String(n.control))->widget()), say(n.english, n.italian))
            << n.control;
    // The notice bar's close button shows only a cross.
    w->showNotice(QStringLiteral("A notice"));
    EXPECT_EQ(nameOf(w->findChild<QToolButton *>(QStringLiteral("noticeClose"))),
              say("Close Notice", "Chiudi l’avviso"));
}

// A key, and the name label over or under it, by the note it writes and its octave.
TEST_P(ScreenReader, APianoKeyIsNamedByItsNote) {
    const struct {
        int key;
        const char *english, *italian;
    } keys[] = {
        {0, "C2", "Do2"},  {10, "A sharp 3", "La diesis 3"}, {24, "C4", "Do4"},
        {33, "A5", "La5"}, {42, "F sharp 5", "Fa diesis 5"}, {47, "B6", "Si6"},
        {60, "C7", "Do7"},
    };
    for (const auto &k : keys) {
        QAccessibleInterface *key = QAccessible::queryAccessibleInterface(w->can(k.key));
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->text(QAccessible::Name), say(k.english, k.italian)) << k.key;
        EXPECT_EQ(key->role(), QAccessible::Button) << k.key;
        EXPECT_EQ(nameOf(w->Statics(k.key)), say(k.english, k.italian)) << k.key;
    }
    QStringList names;
    for (int i = 0; i < PianoKeys::kKeys; ++i) names << nameOf(w->can(i));
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), PianoKeys::kKeys)
        << "no two keys share a name";
}

TEST_P(ScreenReader, PlayIsNamedStopWhileADebuggerRunGoesOn) {
    QAccessibleInterface *play = QAccessible::queryAccessibleInterface(w->PlayBtn());
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->text(QAccessible::Name), say("Play", "Riproduci"));
    w->setPlayState(PlayState::Stepping);
    EXPECT_EQ(play->text(QAccessible::Name), say("Stop", "Interrompi"));
    w->setPlayState(PlayState::Playing);  // the face shows Play while a song plays through
    EXPECT_EQ(play->text(QAccessible::Name), say("Play", "Riproduci"));
    w->setPlayState(PlayState::Idle);
    EXPECT_EQ(play->text(QAccessible::Name), say("Play", "Riproduci"));
}

TEST_P(ScreenReader, TestAndChordsAreOnWhileTheirKeysAreHeld) {
    sonaro::ScopedFakeKeyboard keys;
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    auto *tools = w->feature<ToolButtons>();
    ASSERT_NE(tools, nullptr);
    const auto state = [&](const char *button) {
        return QAccessible::queryAccessibleInterface(w->canvas(button))->state();
    };
    for (const char *button : {"testBtn", "ChordBtn"}) {
        EXPECT_TRUE(state(button).checkable) << button;
        EXPECT_FALSE(state(button).checked) << button;
    }
    EXPECT_FALSE(state("BarBtn").checkable) << "a button without a state is no toggle";

    keys->press(sonaro::TrackedKey::X);
    tools->holdTest();
    EXPECT_TRUE(state("testBtn").checked);
    EXPECT_EQ(nameOf(w->canvas("testBtn")), QStringLiteral("Test (X)")) << "named by its caption at rest";
    keys->release(sonaro::TrackedKey::X);
    ASSERT_EVENTUALLY(!state("testBtn").checked);

    keys->press(sonaro::TrackedKey::Z);
    tools->holdChords();
    EXPECT_TRUE(state("ChordBtn").checked);
    EXPECT_FALSE(state("testBtn").checked);
    keys->release(sonaro::TrackedKey::Z);
    ASSERT_EVENTUALLY(!state("ChordBtn").checked);
}

TEST_P(ScreenReader, SlidersTellTheirValuesAndPopUpsTheRowShown) {
    QAccessibleInterface *volume = QAccessible::queryAccessibleInterface(w->VolSlider());
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(volume->valueInterface(), nullptr);
    w->VolSlider()->setValue(77);
    EXPECT_EQ(volume->valueInterface()->currentValue().toInt(), 77);
    EXPECT_EQ(volume->text(QAccessible::Name), say("Start Volume", "Volume iniziale"));

    QAccessibleInterface *tempo = QAccessible::queryAccessibleInterface(w->tempoSlider());
    w->tempoSlider()->setValue(150);
    EXPECT_EQ(tempo->valueInterface()->currentValue().toInt(), 150);

    // The pop-up keeps its name whatever row it shows; the row is its value.
    sonaro::PopupMenu *instruments = w->popup("instrumPop");
    QAccessibleInterface *pop = QAccessible::queryAccessibleInterface(instruments);
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->role(), QAccessible::ComboBox);
    instruments->setCurrentIndex(5);
    EXPECT_EQ(pop->text(QAccessible::Name), say("Start Instrument", "Strumento iniziale"));
    EXPECT_EQ(pop->text(QAccessible::Value), instruments->currentText());
    EXPECT_FALSE(pop->text(QAccessible::Value).isEmpty());
}

// Every button of every window that a screen reader finds enabled can be pressed and focused by it:
// Qt's own buttons, the bevel buttons and the painted ones (the piano's keys, the tool buttons).
TEST_P(ScreenReader, EveryEnabledButtonOfEveryWindowCanBePressedAndFocused) {
    // A song, so that the buttons it enables are enabled; the debugger on, for its speed button.
    w->EditField1()->setText(QStringLiteral("c,d,e"));
    w->debugBox()->setValue(true);
    QStringList wrong;
    int buttons = 0;
    forEveryWindow(*w, [&](const OpenWindow &open) {
        for (const sonaro::AccessibleControl &c : sonaro::accessibleControls(open.window)) {
            if (c.role != QLatin1String("Button") && c.role != QLatin1String("ButtonMenu")) continue;
            if (c.states.contains(QLatin1String("disabled"))) continue;
            ++buttons;
            const bool pressable = c.actions.contains(QAccessibleActionInterface::pressAction()) ||
                                   c.actions.contains(QAccessibleActionInterface::showMenuAction());
            if (!pressable || !c.states.contains(QLatin1String("focusable")))
                wrong << c.path + QStringLiteral(": ") + c.spoken() + QStringLiteral(" | ") +
                             c.actions.join(',');
        }
    });
    EXPECT_GT(buttons, 61 + 8) << "the keys, the main window's other buttons and the dialogs' ones";
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

// A pop-up's row is its text, which is what a screen reader reads of it over the desktop's bridge.
TEST_P(ScreenReader, EveryPopUpReadsTheRowItShows) {
    for (const char *name : {"instrumPop", "BasePop", "volPop", "tempoPop", "instrPop"}) {
        sonaro::PopupMenu *pop = w->popup(name);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(pop);
        ASSERT_NE(a->textInterface(), nullptr) << name;
        const auto text = [&] { return a->textInterface()->text(0, a->textInterface()->characterCount()); };
        EXPECT_EQ(text(), pop->currentText()) << name;
        EXPECT_FALSE(text().isEmpty()) << name;
        pop->setListIndex(1);  // the pop-ups of tags put a refused row back
        EXPECT_EQ(text(), pop->currentText()) << name;
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(w->popup("instrumPop"))->textInterface()->text(0, 99),
              say("Bright Piano", "Pianoforte brillante"));
}

// The main window as a screen reader user meets it, in English: the score, the sound that reaches
// the device, the messages asked for.
class ScreenReaderUse : public ScreenReader {
  protected:
    void SetUp() override {
        ScreenReader::SetUp();
        w->playChain().setDevice(&sound);
        w->thePlayer().attachNotes(&sound);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    void TearDown() override {
        w->thePlayer().attachNotes(nullptr);
        w->playChain().setDevice(nullptr);
        ScreenReader::TearDown();
    }
    void score(const QString &text) {
        w->EditField1()->setText(text);
        w->EditField1()->setSelStart(int(text.size()));
        w->EditField1()->setSelLength(0);
    }
    static void press(QWidget *button) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(a->actionInterface(), nullptr);
        ASSERT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    // What a press left: the score, the notes that reached the device, the messages shown.
    QString outcome() {
        QStringList messages;
        for (const sonaro::MessageSpec &m : dialogs->messages) messages << m.message;
        return w->EditField1()->text() + QStringLiteral(" | ") + sound.events.join(' ') +
               QStringLiteral(" | ") + messages.join(QStringLiteral(" / "));
    }
    struct Recorder : SilentDevice {
        QStringList events;
        void noteOn(Voice, int n, int v) override { events << QStringLiteral("on %1 %2").arg(n).arg(v); }
        void noteOff(Voice, int n) override { events << QStringLiteral("off %1").arg(n); }
    } sound;
};

// A screen reader's press does what a click with no key held does: a piano key writes its note and
// sounds it until it is let go, the tool buttons write or say what they do on a click.
TEST_P(ScreenReaderUse, APressDoesWhatAClickWithNoKeyHeldDoes) {
    sonaro::ScopedFakeKeyboard keys;
    const char *const buttons[] = {"testBtn", "jollyRect", "ChordBtn", "BarBtn", "pauseBtn"};
    std::vector<QWidget *> pressed{w->can(24), w->can(25), w->can(60)};
    for (const char *b : buttons) pressed.push_back(w->canvas(b));
    for (QWidget *button : pressed) {
        const QString name = QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
        const auto reset = [&] {
            score(QStringLiteral("C4,"));
            sound.events.clear();
            dialogs->messages.clear();
            keys->hold(Qt::NoModifier);
        };
        reset();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        const QString clicked = outcome();
        reset();
        keys->hold(Qt::ControlModifier | Qt::AltModifier);  // a click with these held writes another length
        press(button);
        ASSERT_EQ_EVENTUALLY(outcome(), clicked);
        EXPECT_NE(clicked, QStringLiteral("C4, |  | ")) << name.toStdString() << ": the click did something";
    }
    // The key sounds while it is held down, as a click holds it.
    score(QStringLiteral(""));
    sound.events.clear();
    press(w->can(24));
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("C4"));
    EXPECT_EQ(sound.events, QStringList{QStringLiteral("on 60 %1").arg(w->VolSlider()->value())});
    ASSERT_EQ_EVENTUALLY(sound.events.size(), 2);
    EXPECT_EQ(sound.events.last(), QStringLiteral("off 60"));
}

// A row chosen through the pop-up's list (a row's toggle, the list's selection) is a choice: the
// starting instrument changes, a volume tag is written.
TEST_P(ScreenReaderUse, ARowChosenThroughTheListIsAChoice) {
    const auto choose = [](sonaro::PopupMenu *pop, int row) {
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(pop)->child(0);
        ASSERT_NE(list, nullptr);
        QAccessibleInterface *cell = list->tableInterface()->cellAt(row, 0);
        ASSERT_NE(cell, nullptr);
        cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    sonaro::PopupMenu *instruments = w->popup("instrumPop");
    choose(instruments, 3);
    EXPECT_EQ(instruments->listIndex(), 3);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(instruments)->text(QAccessible::Value),
              instruments->list(3));
    EXPECT_TRUE(w->popup("instrPop")->list(3).startsWith(QLatin1Char('-')))
        << "the instrument tags' list marks the new starting instrument";

    score(QStringLiteral("C4,"));
    sonaro::PopupMenu *volume = w->popup("volPop");
    const int row101 = volume->findText(QStringLiteral("101"));
    ASSERT_GE(row101, 0);
    QAccessible::queryAccessibleInterface(volume)->child(0)->tableInterface()->selectRow(row101);
    EXPECT_EQ(volume->listIndex(), row101);
    EXPECT_EQ(w->EditField1()->text(), QStringLiteral("C4,v+1v"));
}

// The focus marks: the no-sound notice's close button, which can have the focus from the start
// (the first control of the window to take it), and the colour well of Preferences, which the keys
// reach by Tab, show that they have the focus.
TEST_P(ScreenReaderUse, TheNoticesCloseButtonAndTheColourWellShowAFocusMark) {
    const auto markedWith = [](QWidget *control, const std::function<void()> &focus) {
        const QImage without = control->grab().toImage();
        focus();
        EXPECT_TRUE(control->hasFocus()) << control->objectName().toStdString();
        const QImage with = control->grab().toImage();
        const QColor mark = control->palette().color(QPalette::Active, QPalette::Highlight);
        return with != without && with.pixelColor(1, 1) == mark && without.pixelColor(1, 1) != mark;
    };
    w->showNotice(QStringLiteral("There is no sound"));
    QWidget *close = w->findChild<QToolButton *>(QStringLiteral("noticeClose"));
    ASSERT_NE(close, nullptr);
    ASSERT_EVENTUALLY(close->isVisible());
    EXPECT_TRUE(markedWith(close, [&] { close->setFocus(Qt::ActiveWindowFocusReason); }));

    prefWin *prefs = prefWin::open(*w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(prefs));
    prefs->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(prefs));
    QWidget *well = prefs->find(QStringLiteral("Canvas7"))->widget();
    EXPECT_TRUE(markedWith(well, [&] {
        QWidget *before = well->previousInFocusChain();
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
    }));
    prefs->close();
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenReader, ::testing::Values("en", "it"), languageName);
INSTANTIATE_TEST_SUITE_P(English, ScreenReaderUse, ::testing::Values("en"), languageName);

}  // namespace
