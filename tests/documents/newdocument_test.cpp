// A new document (File > New, openNew) and the save-first question asked before unsaved work is
// replaced: its sheet, its two buttons, and the window untouched when the user cancels.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "mainwindow/mainwin.h"
#include "shell/app.h"
#include "support/scripteddialogs.h"

namespace {

class NewDocument : public ::testing::Test {
  protected:
    void SetUp() override {
        w = mainWin::instance();
        App::setUpNewWindow(*w);
        oldPlay = tidbits::pPlay;
        oldStartup = tidbits::pStartup;
        oldDebugMenu = tidbits::pDebugMenu;
        tidbits::pPlay = false;
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    void TearDown() override {
        delete w;
        tidbits::pPlay = oldPlay;
        tidbits::pStartup = oldStartup;
        tidbits::pDebugMenu = oldDebugMenu;
    }

    SongDocument &doc() const { return *w->feature<SongDocument>(); }
    sonaro::PopupMenu *pop(const char *name) const { return w->popup(name); }

    // A loaded song with a title, start values, an octave, the debugger in use, and unsaved changes.
    void workInProgress() {
        ASSERT_TRUE(doc().setTags(QStringLiteral("Tune:d=4,o=6,b=150:v=60,i=25,c,d*e,t+10tf"),
                                  QStringLiteral("Tune.qo4c")));
        doc().document = QStringLiteral("/songs/Tune.qo4c");
        doc().theFileName = QStringLiteral("Tune");
        w->setTitle(QStringLiteral("Tune"));
        w->debugBox()->setValue(true);
        w->DebugMenu()->setEnabled(true);
        w->DebugMenu()->setMenuValue(2);
        w->DebugMenu()->setCaption(w->DebugMenu()->list(2));
        w->EditField1()->setSelStart(3);
        w->EditField1()->insertPlainText(QStringLiteral("G,"));  // typed: unsaved work
        doc().setTextChanged(true);
        dialogs->messages.clear();
    }
    bool fileNew() { return w->runMenuHandler(QStringLiteral("_fileNew_Action"), -1); }

    sonaro::ScopedScriptedDialogs dialogs;
    mainWin *w = nullptr;
    bool oldPlay = false, oldStartup = false;
    int oldDebugMenu = 0;
};

TEST_F(NewDocument, StartsEmptyUntitledInTheModeOfThePreferences) {
    for (const bool startInMusic : {false, true}) {
        workInProgress();
        tidbits::pStartup = startInMusic;
        tidbits::pDebugMenu = 1;
        doc().openNew();
        EXPECT_EQ(w->targetBtn(0)->value(), startInMusic);
        EXPECT_EQ(w->targetBtn(1)->value(), !startInMusic);
        EXPECT_EQ(w->title(), tidbits::kUntitled());
        EXPECT_EQ(pop("BasePop")->listIndex(), 0);
        EXPECT_EQ(w->TitleFld()->text(), QString());
        EXPECT_EQ(w->EditField1()->text(), QString());
        EXPECT_EQ(w->Label(14)->text(), "d=4");
        EXPECT_EQ(w->Label(21)->text(), "d=4");
        EXPECT_FALSE(w->debugBox()->value());
        EXPECT_FALSE(w->DebugMenu()->isEnabled());
        EXPECT_EQ(w->DebugMenu()->menuValue(), 1);
        EXPECT_EQ(w->DebugMenu()->caption(), w->DebugMenu()->list(1));
        EXPECT_FALSE(doc().textChanged());
        EXPECT_FALSE(w->isWindowModified());
        EXPECT_EQ(doc().document, QString());
        EXPECT_TRUE(w->isVisible());
        // The previous song's start values, octave and name stay for the next song.
        EXPECT_EQ(w->VolSlider()->value(), 60);
        EXPECT_EQ(pop("instrumPop")->listIndex(), 25);
        EXPECT_EQ(w->Label(23)->text(), "o=6");
        EXPECT_EQ(doc().theFileName, "Tune");
        // Nothing to ask or to refuse on the way.
        EXPECT_TRUE(dialogs->messages.empty());
    }
}

// A ring tone on another base, with a quaver in the pop-up: the new document asks nothing about
// the old notes.
TEST_F(NewDocument, RingToneOnAnotherBaseGoesWithoutAMessage) {
    ASSERT_TRUE(doc().setTags(QStringLiteral("Tune:d=8,o=5,b=125:c,d"), QStringLiteral("cell_Tune.qo4c")));
    w->Label(14)->setText(QStringLiteral("d=16"));
    w->Label(21)->setText(QStringLiteral("d=16"));
    w->objEntered = true;
    dialogs->messages.clear();
    tidbits::pStartup = false;
    doc().openNew();
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(w->Label(21)->text(), "d=4");
    EXPECT_FALSE(doc().textChanged());
}

TEST_F(NewDocument, SaveFirstQuestionIsACautionSheetWithOpenAndCancel) {
    dialogs->answers = {sonaro::Answer::Action};
    EXPECT_TRUE(doc().preOpener());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    const sonaro::MessageSpec &m = dialogs->messages[0];
    EXPECT_EQ(m.icon, 1);
    EXPECT_EQ(m.message, mainWin::kSaveFirst());
    EXPECT_EQ(m.explanation, QString());
    EXPECT_TRUE(m.cancelVisible);
    EXPECT_FALSE(m.alternateVisible);
    // The File menu's "Open..." without its dots.
    EXPECT_EQ(m.actionCaption, tidbits::kOpen().remove(QLatin1Char('.')));
    EXPECT_FALSE(m.actionCaption.isEmpty());
    EXPECT_FALSE(m.actionCaption.contains(QLatin1Char('.')));
    EXPECT_EQ(dialogs->parents[0], w);

    dialogs->answers = {sonaro::Answer::Cancel};
    EXPECT_FALSE(doc().preOpener());
}

// File > New with unsaved work: Open replaces it, Cancel keeps it whole, and without unsaved
// work no question comes.
TEST_F(NewDocument, FileNewAsksBeforeReplacingUnsavedWork) {
    workInProgress();
    const QString score = w->EditField1()->text();
    dialogs->answers = {sonaro::Answer::Cancel};
    EXPECT_TRUE(fileNew());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].message, mainWin::kSaveFirst());
    EXPECT_EQ(w->EditField1()->text(), score);
    EXPECT_EQ(w->TitleFld()->text(), "Tune");
    EXPECT_EQ(w->title(), "Tune");
    EXPECT_EQ(doc().document, "/songs/Tune.qo4c");
    EXPECT_TRUE(doc().textChanged());
    EXPECT_TRUE(w->isWindowModified());
    EXPECT_TRUE(w->debugBox()->value());

    dialogs->answers = {sonaro::Answer::Action};
    EXPECT_TRUE(fileNew());
    EXPECT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(w->EditField1()->text(), QString());
    EXPECT_EQ(w->title(), tidbits::kUntitled());
    EXPECT_FALSE(doc().textChanged());

    w->EditField1()->setText(QStringLiteral("C,D"));  // set by the program: nothing unsaved
    EXPECT_TRUE(fileNew());
    EXPECT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(w->EditField1()->text(), QString());
}

// A file from outside the menu (a drop, the command line) asks the same question; a file that
// cannot be loaded is refused before it, so the work is never put at risk for nothing.
TEST_F(NewDocument, DocumentFromOutsideAsksFirst) {
    QTemporaryDir dir;
    const auto put = [&](const char *name, const QByteArray &bytes) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    const QString song = put("cell_Other.qo4c", "Other:d=8,o=5,b=125:c,d");
    const QString broken = put("Broken.qo4c", "Broken:d=4,b=120:c");

    workInProgress();
    const QString score = w->EditField1()->text();
    EXPECT_FALSE(doc().openDocument(broken));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].message, mainWin::kNoTags());
    EXPECT_EQ(w->EditField1()->text(), score);

    dialogs->messages.clear();
    dialogs->answers = {sonaro::Answer::Cancel};
    EXPECT_FALSE(doc().openDocument(song));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].message, mainWin::kSaveFirst());
    EXPECT_EQ(w->EditField1()->text(), score);
    EXPECT_EQ(doc().document, "/songs/Tune.qo4c");
    EXPECT_TRUE(doc().textChanged());

    dialogs->answers = {sonaro::Answer::Action};
    EXPECT_TRUE(doc().openDocument(song));
    EXPECT_EQ(w->EditField1()->text(), "C,D");
    EXPECT_EQ(w->TitleFld()->text(), "Other");
    EXPECT_TRUE(w->targetBtn(1)->value());
    EXPECT_EQ(w->Label(21)->text(), "d=8");
    EXPECT_EQ(doc().document, QFileInfo(song).absoluteFilePath());
    EXPECT_FALSE(doc().textChanged());
}

// File > Open asks the same question before the chosen song replaces unsaved work.
TEST_F(NewDocument, FileOpenAsksBeforeReplacingUnsavedWork) {
    QTemporaryDir dir;
    const QString song = dir.filePath(QStringLiteral("Other.qo4c"));
    QFile f(song);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Other:d=4,o=5,b=120:v=90,i=2,k=x,e,f");
    f.close();
    workInProgress();
    const QString score = w->EditField1()->text();
    for (const sonaro::Answer answer : {sonaro::Answer::Cancel, sonaro::Answer::Action}) {
        dialogs->messages.clear();
        dialogs->files = {song};
        dialogs->answers = {answer};
        EXPECT_TRUE(w->runMenuHandler(QStringLiteral("_fileOpen_Action"), -1));
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].message, mainWin::kSaveFirst());
        if (answer == sonaro::Answer::Cancel) {
            EXPECT_EQ(w->EditField1()->text(), score);
            EXPECT_TRUE(doc().textChanged());
        } else {
            EXPECT_EQ(w->EditField1()->text(), "E,F");
            EXPECT_FALSE(doc().textChanged());
        }
    }
}

}  // namespace
