// The dialog service with its scripted stand-in, and texts by key with per-language tables.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/dialogs.h"
#include "platform/texts.h"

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
        EXPECT_EQ(fake->messages.size(), 3u);
        fake->files = {"/tmp/a.qo4c"};
        EXPECT_EQ(dialogs().openFile(nullptr, "Open", "", ""), "/tmp/a.qo4c");
        EXPECT_EQ(dialogs().openFile(nullptr, "Open", "", ""), QString());
    }
    // Outside the scope the real dialogs are back.
    EXPECT_NE(dynamic_cast<QtDialogs *>(&dialogs()), nullptr);
}

class Texts : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        write("it.tsv", "# Italian\ntidbits.kFile\tArchivio\nmainWin.kTwoLines\tuno\\rdue\n");
        write("en.tsv", "mainWin.kApple\tCtrl Key\n");
        texts::setTableFolder(dir.path());
    }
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
    EXPECT_EQ(texts::lookup("mainWin.kApple", "Apple Key"), "Ctrl Key");
}

TEST_F(Texts, WithoutAnyTableEveryTextIsItsDefault) {
    texts::setTableFolder(dir.filePath("none"));
    texts::setLanguage("it");
    EXPECT_EQ(texts::lookup("tidbits.kFile", "File"), "File");
    EXPECT_EQ(texts::lookup("tidbits.kDontSave", "Don’t Save"), "Don’t Save");
}

TEST(TextTables, BuiltInEnglishTableNamesTheLinuxModifierKeys) {
    texts::setLanguage("en");
    EXPECT_EQ(texts::lookup("mainWin.kApple", "Apple Key"), "Ctrl Key");
    EXPECT_EQ(texts::lookup("mainWin.kAppleOpt", "Apple+Option Key"), "Ctrl+Alt Key");
    EXPECT_EQ(texts::lookup("mainWin.kOptKey", "Option Key"), "Alt Key");
    EXPECT_EQ(texts::lookup("mainWin.kCtrlKey", "Ctlr Key"), "Meta Key");
    texts::setLanguage("");
}

}  // namespace
