// What a screen reader hears of Sonaro, read through Qt's accessibility layer: every control of every
// window that takes a click or the focus has a name, in English and in Italian; the names say what a
// control is (a key its note, a pop-up what it inserts), and the states follow the window.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/tidbits.h"
#include "documents/preferences.h"
#include "editing/pianokeys.h"
#include "editing/toolbuttons.h"
#include "mainwindow/everywindow.h"
#include "mainwindow/mainwin.h"
#include "platform/texts.h"
#include "shell/app.h"
#include "support/fakekeyboard.h"
#include "support/scopedenv.h"
#include "support/screenreader.h"
#include "support/scripteddialogs.h"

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
    QTRY_VERIFY_WITH_TIMEOUT(!state("testBtn").checked, 5000);

    keys->press(sonaro::TrackedKey::Z);
    tools->holdChords();
    EXPECT_TRUE(state("ChordBtn").checked);
    EXPECT_FALSE(state("testBtn").checked);
    keys->release(sonaro::TrackedKey::Z);
    QTRY_VERIFY_WITH_TIMEOUT(!state("ChordBtn").checked, 5000);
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

INSTANTIATE_TEST_SUITE_P(Languages, ScreenReader, ::testing::Values("en", "it"), languageName);

}  // namespace
