// Closing the main window: the preferences are written at every close request, the question about
// unsaved work and its three answers, and a cancelled close that leaves the song as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "app/tidbits.h"
#include "documents/preferences.h"
#include "documents/songdocument.h"
#include "mainwindow/mainwin.h"
#include "shell/app.h"
#include "support/scripteddialogs.h"

namespace {

QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixture gives each test a temporary config folder through XDG_CONFIG_HOME and a second
// folder for songs. It saves the pPrompt and pPlay flags and restores them in TearDown. SetUp
// opens the window as start-up would.
class CloseQuestion : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(config_.isValid() && songs_.isValid());
        // A null value here means the variable was unset, and TearDown then unsets it rather than
        // leaving it set to an empty value.
        oldConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
        oldPrompt_ = tidbits::pPrompt;
        oldPlay_ = tidbits::pPlay;
        ASSERT_TRUE(prefsfile::makeFolders());
        openWindow();
    }
    void TearDown() override {
        // If the window closed during the test, w_ is already null, so this delete does nothing.
        delete w_.data();
        tidbits::pPrompt = oldPrompt_;
        tidbits::pPlay = oldPlay_;
        if (oldConfig_.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig_);
    }

    // The window as start-up leaves it: a new song, the preferences written at every close request.
    void openWindow() {
        w_ = mainWin::instance();
        App::setUpNewWindow(*w_);
        // These are set after App::setUpNewWindow, so the test's values hold whatever that call
        // leaves them at.
        tidbits::pPrompt = false;
        tidbits::pPlay = false;
        // Every close request now writes the preferences file, even one cancelled later. close()
        // and prefsWritten() depend on this.
        Preferences::writeAtEveryCloseRequest(*w_);
        w_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w_));
    }
    SongDocument &doc() const { return *w_->feature<SongDocument>(); }

    // A Music song with a file of its own, then edited and not saved.
    void editedSong() {
        // The song starts as "…c,d" on disk. With the text changed to "C,D,E", the Save answer
        // writes "…c,d,e", while Don't Save and Cancel leave the file untouched.
        const QString file = songs_.filePath(QStringLiteral("Tune.qo4c"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Tune:d=4,o=5,b=120:v=100,i=0,c,d");
        f.close();
        ASSERT_TRUE(doc().openFile(file));
        w_->EditField1()->setText(QStringLiteral("C,D,E"));
        // Marking the text as changed is what makes closing ask the question.
        doc().setTextChanged(true);
    }
    QString songFile() const { return songs_.filePath(QStringLiteral("Tune.qo4c")); }

    // Closes the window as its close button does; true when it went.
    bool close() {
        // The file is removed first, so prefsWritten() proves that this close request wrote it.
        QFile::remove(prefsfile::prefsPath());
        w_->close();
        // A closed window is deleted only when deferred deletions run. Flushing them here turns w_
        // null when the window really went.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w_.isNull();
    }
    bool prefsWritten() const { return QFile::exists(prefsfile::prefsPath()); }

    QTemporaryDir config_, songs_;
    QByteArray oldConfig_;
    bool oldPrompt_ = false, oldPlay_ = false;
    sonaro::ScopedScriptedDialogs dialogs_;
    // A QPointer, so the fixture can tell when the window has been deleted.
    QPointer<mainWin> w_;
};

TEST_F(CloseQuestion, WithoutUnsavedWorkTheWindowClosesWithoutAQuestion) {
    ASSERT_FALSE(doc().textChanged());
    EXPECT_TRUE(close());
    EXPECT_TRUE(dialogs_->messages.empty());
    EXPECT_TRUE(prefsWritten());
}

// One Cancel is queued so the question can be checked without the window going away.
TEST_F(CloseQuestion, AsksWithItsThreeAnswers) {
    editedSong();
    dialogs_->answers.push_back(sonaro::Answer::Cancel);
    close();
    ASSERT_EQ(dialogs_->messages.size(), 1u);
    const sonaro::MessageSpec &q = dialogs_->messages[0];
    EXPECT_EQ(q.message, QStringLiteral("Do you want to save changes to this document before closing?"));
    EXPECT_EQ(q.explanation, QString::fromUtf8("If you don\u2019t save, your changes will be lost."));
    EXPECT_EQ(q.icon, 1);
    EXPECT_EQ(q.actionCaption, QStringLiteral("Save"));
    EXPECT_TRUE(q.cancelVisible);
    EXPECT_EQ(q.cancelCaption, QStringLiteral("Cancel"));
    EXPECT_TRUE(q.alternateVisible);
    EXPECT_EQ(q.alternateCaption, QString::fromUtf8("Don\u2019t Save"));
    EXPECT_EQ(dialogs_->parents[0], w_.data()) << "a sheet of the main window";
}

// Each answer: whether the window goes, what is on disk, and the preferences written every time.
TEST_F(CloseQuestion, EachAnswerDecidesAndThePreferencesAreWrittenAnyway) {
    struct Case {
        const char *name;
        std::vector<sonaro::Answer> answers;
        bool closes;
        QByteArray onDisk;
    };
    const Case cases[] = {
        {"Save", {sonaro::Answer::Action}, true, "Tune:d=4,o=5,b=120:v=100,i=0,c,d,e"},
        {"Don't Save", {sonaro::Answer::Alternate}, true, "Tune:d=4,o=5,b=120:v=100,i=0,c,d"},
        {"Cancel", {sonaro::Answer::Cancel}, false, "Tune:d=4,o=5,b=120:v=100,i=0,c,d"},
    };
    for (const Case &c : cases) {
        // A case that closes deletes the window, so the next case opens a new one.
        if (!w_) openWindow();
        editedSong();
        // The answers are replaced, not appended, so an answer left unused by one case cannot
        // reach the next.
        dialogs_->answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(close(), c.closes) << c.name;
        EXPECT_TRUE(prefsWritten()) << c.name << ": written before the question, whatever the answer";
        EXPECT_EQ(readAll(songFile()), c.onDisk) << c.name;
        // After a refused close, the edit, the changed flag and the window's modified mark must
        // all survive.
        if (!c.closes) {
            EXPECT_EQ(w_->EditField1()->text(), QStringLiteral("C,D,E")) << c.name;
            EXPECT_TRUE(doc().textChanged()) << c.name;
            EXPECT_TRUE(w_->isWindowModified()) << c.name;
            EXPECT_TRUE(w_->isVisible()) << c.name;
        }
    }
}

TEST_F(CloseQuestion, SaveOfANewSongWhoseSaveDialogIsCancelledKeepsTheWindow) {
    w_->EditField1()->setText(QStringLiteral("C,D"));
    doc().setTextChanged(true);
    // No file is queued for the save dialog, so saving the new song fails and the close is
    // refused. The preferences are still written.
    dialogs_->answers.push_back(sonaro::Answer::Action);  // Save; the save dialog gets no file
    EXPECT_FALSE(close());
    EXPECT_EQ(dialogs_->fileRequests.size(), 1u) << "the save dialog was asked";
    EXPECT_TRUE(doc().textChanged());
    EXPECT_EQ(w_->EditField1()->text(), QStringLiteral("C,D"));
    EXPECT_TRUE(prefsWritten());
}

TEST_F(CloseQuestion, QuittingAsksTheSameQuestion) {
    editedSong();
    dialogs_->answers.push_back(sonaro::Answer::Cancel);
    QFile::remove(prefsfile::prefsPath());
    // Quitting sends each window a close request, so the main window asks the same question.
    // Cancel stops the quit.
    QApplication::closeAllWindows();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(w_.isNull()) << "Cancel keeps the window";
    EXPECT_EQ(dialogs_->messages.size(), 1u);
    EXPECT_TRUE(prefsWritten());
    // The second quit gets Don't Save, so the window goes without saving.
    dialogs_->answers.push_back(sonaro::Answer::Alternate);
    QApplication::closeAllWindows();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w_.isNull()) << "Don't Save lets the program end";
}

}  // namespace
