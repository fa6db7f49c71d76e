// Songs from outside the File menu: files dropped on the window, files the desktop asks to open
// (the command line, a second start), the song shown already, and files that cannot be loaded,
// which leave the window open with the song it had. Also the one-Sonaro-per-user socket and the
// clean-up of an old settings item at start-up.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "mainwindow/mainwin.h"
#include "shell/app.h"
#include "shell/opener.h"
#include "shell/singleinstance.h"
#include "support/scripteddialogs.h"

namespace {

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// What a refused open must leave as it was.
struct Shown {
    QString score, title, windowTitle, document, fileName;
    bool changed = false, modifiedMark = false;
    bool operator==(const Shown &) const = default;
};

void PrintTo(const Shown &s, std::ostream *os) {
    *os << "score «" << s.score.toStdString() << "» title «" << s.title.toStdString() << "» window «"
        << s.windowTitle.toStdString() << "» document «" << s.document.toStdString() << "» name «"
        << s.fileName.toStdString() << "» " << (s.changed ? "changed" : "unchanged");
}

class Opening : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        oldPlay_ = tidbits::pPlay;
        w_ = mainWin::instance();
        App::setUpNewWindow(*w_);
        tidbits::pPlay = false;  // an opened song is not played
        w_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w_));
        writeFile(path("First.qo4c"), "First:d=4,o=5,b=120:v=100,i=0,c,d,e");
        writeFile(path("Second.qo4c"), "Second:d=4,o=6,b=90:v=90,i=0,f,g");
    }
    void TearDown() override {
        delete w_.data();
        tidbits::pPlay = oldPlay_;
    }

    QString path(const char *name) const { return dir_.filePath(QLatin1String(name)); }
    SongDocument &doc() const { return *w_->feature<SongDocument>(); }
    Opener &opener() const { return *w_->feature<Opener>(); }
    Shown shown() const {
        return {w_->EditField1()->text(), w_->TitleFld()->text(), w_->title(),           doc().document,
                doc().theFileName,        doc().textChanged(),    w_->isWindowModified()};
    }
    // The first song loaded, then edited and not saved.
    void editedFirst() {
        ASSERT_TRUE(doc().openFile(path("First.qo4c")));
        w_->EditField1()->setText(QStringLiteral("C,D,E,F"));
        doc().setTextChanged(true);
    }

  public:
    // Drops files on the window as the desktop does; the song loads once the drop has returned.
    void drop(const QStringList &files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &f : files) urls += QUrl::fromLocalFile(f);
        data.setUrls(urls);
        const QPointF at(100, 100);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w_, &enter);
        EXPECT_TRUE(enter.isAccepted()) << "the window takes dropped files";
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w_, &dropped);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

  protected:
    QTemporaryDir dir_;
    bool oldPlay_ = false;
    sonaro::ScopedScriptedDialogs dialogs_;
    QPointer<mainWin> w_;
};

TEST_F(Opening, DropOfSeveralFilesLoadsTheFirst) {
    drop({path("Second.qo4c"), path("First.qo4c")});
    ASSERT_FALSE(w_.isNull());
    EXPECT_EQ(doc().document, path("Second.qo4c"));
    EXPECT_EQ(w_->title(), QStringLiteral("Second"));
    EXPECT_EQ(w_->EditField1()->text(), QStringLiteral("F,G"));
    EXPECT_FALSE(doc().textChanged());
    EXPECT_TRUE(dialogs_->messages.empty()) << "nothing to ask about a song without changes";
}

TEST_F(Opening, DroppedTextThatIsNoFileIsNotTaken) {
    QMimeData data;
    data.setText(QStringLiteral("First:d=4,o=5,b=120:c"));
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w_, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(Opening, TheSongShownAlreadyOnlyComesToTheFront) {
    editedFirst();
    const Shown before = shown();
    // Asked under another spelling of the same path.
    EXPECT_TRUE(App::Event_OpenDocument(dir_.path() + QStringLiteral("/./First.qo4c")));
    EXPECT_TRUE(dialogs_->messages.empty()) << "no question, no reload";
    EXPECT_EQ(shown(), before);
    EXPECT_TRUE(w_->isVisible());
}

TEST_F(Opening, ASongWhoseFileHasGoneIsNotTheOneAskedFor) {
    ASSERT_TRUE(doc().openFile(path("First.qo4c")));
    const QString moved = path("Moved.qo4c");
    ASSERT_TRUE(QFile::rename(path("First.qo4c"), moved));
    writeFile(path("First.qo4c"), "Fresh:d=4,o=5,b=100:v=100,i=0,a,b");
    ASSERT_TRUE(QFile::remove(moved));
    // The same path, a new file on it: loaded again.
    doc().document = path("Missing.qo4c");
    EXPECT_TRUE(App::Event_OpenDocument(path("First.qo4c")));
    EXPECT_EQ(w_->EditField1()->text(), QStringLiteral("A,B"));
}

TEST_F(Opening, AnotherSongReplacesTheShownOneAfterTheQuestion) {
    editedFirst();
    dialogs_->answers.push_back(sonaro::Answer::Action);  // Open: give up the changes
    EXPECT_TRUE(App::Event_OpenDocument(path("Second.qo4c")));
    EXPECT_EQ(dialogs_->messages.size(), 1u);
    EXPECT_EQ(doc().document, path("Second.qo4c"));
    EXPECT_EQ(w_->EditField1()->text(), QStringLiteral("F,G"));
    EXPECT_FALSE(doc().textChanged());
    EXPECT_FALSE(w_->isWindowModified());
}

// A file that cannot be loaded, or a question declined: the window stays open with its song, its
// name and its unsaved changes; the user is told why a file was not taken.
TEST_F(Opening, WhatCannotBeLoadedLeavesTheWindowAndItsSong) {
    writeFile(path("NoTags.qo4c"), "just some words");
    writeFile(path("Huge.qo4c"), "Huge:d=4,o=5,b=120:" + QByteArray(2 << 20, 'c'));
    writeFile(path("Latin1.qo4c"), "Caf\xe9:d=4,o=5,b=120:c");
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("Folder.qo4c")));
    struct Case {
        const char *name;
        QString file;
        bool declined;  // a loadable song, the question answered Cancel
    };
    const Case cases[] = {
        {"a text without the song tags", path("NoTags.qo4c"), false},
        {"a file that is not there (removed, unreadable)", path("Gone.qo4c"), false},
        {"a file over the size of any song", path("Huge.qo4c"), false},
        {"a file that is not UTF-8", path("Latin1.qo4c"), false},
        {"a folder", path("Folder.qo4c"), false},
        {"a song, the question declined", path("Second.qo4c"), true},
    };
    using Way = std::function<void(Opening &, const QString &)>;
    const std::pair<const char *, Way> ways[] = {
        {"from the system", [](Opening &, const QString &f) { App::Event_OpenDocument(f); }},
        {"dropped", [](Opening &t, const QString &f) { t.drop({f}); }},
        {"File > Open's load", [](Opening &, const QString &f) { App::commonOpen(f); }},
    };
    editedFirst();
    const Shown before = shown();
    for (const auto &[way, open] : ways) {
        for (const Case &c : cases) {
            // File > Open has asked already: its load asks nothing.
            if (c.declined && std::string(way) == "File > Open's load") continue;
            dialogs_->messages.clear();
            if (c.declined) dialogs_->answers.push_back(sonaro::Answer::Cancel);
            open(*this, c.file);
            ASSERT_FALSE(w_.isNull()) << way << ", " << c.name << ": the window was closed";
            EXPECT_TRUE(w_->isVisible()) << way << ", " << c.name;
            EXPECT_EQ(shown(), before) << way << ", " << c.name;
            EXPECT_EQ(dialogs_->messages.size(), 1u) << way << ", " << c.name << ": one message or question";
            dialogs_->answers.clear();
        }
    }
}

TEST_F(Opening, ActivatingTheWindowEnablesPlayByTheScore) {
    for (const bool empty : {true, false}) {
        w_->EditField1()->setText(empty ? QString() : QStringLiteral("C"));
        w_->PlayBtn()->setEnabled(empty);
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(w_, &activate);
        EXPECT_EQ(w_->PlayBtn()->enabled(), !empty) << (empty ? "empty score" : "a score");
    }
}

// ---- the command line ----

TEST(SongArguments, FilesAreTheArgumentsThatAreNoOptions) {
    const QString here = QDir::currentPath();
    struct Case {
        QStringList args;
        QStringList files;
    };
    const Case cases[] = {
        {{"sonaro"}, {}},
        {{"sonaro", "/songs/a.qo4c"}, {"/songs/a.qo4c"}},
        {{"sonaro", "a.qo4c", "-x", "/b.txt"}, {here + "/a.qo4c", "/b.txt"}},
        {{"sonaro", "--", "-dash.qo4c"}, {here + "/-dash.qo4c"}},
        {{"sonaro", ""}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(App::songArguments(c.args), c.files) << c.args.join(' ').toStdString();
}

// ---- one Sonaro per user ----

TEST(SingleInstanceRequests, OnlyWholeWellFormedRequestsAreTaken) {
    const QStringList paths{QStringLiteral("/home/me/My Songs/Tune.qo4c"),
                            QString::fromUtf8("/tmp/caf\u00e9\nx.txt")};
    EXPECT_EQ(SingleInstance::parseRequest(SingleInstance::request(paths)), paths);
    EXPECT_EQ(SingleInstance::parseRequest(SingleInstance::request({})), QStringList());
    const QByteArray good = SingleInstance::request({QStringLiteral("/a.qo4c")});
    const std::pair<const char *, QByteArray> bad[] = {
        {"empty", {}},
        {"no greeting", "/a.qo4c\nEND\n"},
        {"another greeting", "SONARO OPEN 2\n/a.qo4c\nEND\n"},
        {"cut short", good.chopped(2)},
        {"a relative path", "SONARO OPEN 1\na.qo4c\nEND\n"},
        {"a raw blank", "SONARO OPEN 1\n/a b\nEND\n"},
        {"a NUL", "SONARO OPEN 1\n/a%00b\nEND\n"},
        {"not UTF-8", "SONARO OPEN 1\n/caf%E9\nEND\n"},
        {"too long", "SONARO OPEN 1\n/" + QByteArray(SingleInstance::kMaxRequest, 'a') + "\nEND\n"},
    };
    for (const auto &[name, bytes] : bad)
        EXPECT_FALSE(SingleInstance::parseRequest(bytes).has_value()) << name;
}

class RunningInstance : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(runtime_.isValid());
        old_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    }
    void TearDown() override {
        if (old_.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", old_);
    }
    // Sends bytes as another start would, and waits for the answer or the end of the connection.
    QByteArray send(const QByteArray &bytes) {
        QLocalSocket s;
        s.connectToServer(SingleInstance::socketPath());
        EXPECT_TRUE(s.waitForConnected(2000));
        s.write(bytes);
        s.flush();
        QByteArray answer;
        [[maybe_unused]] const bool ended = QTest::qWaitFor(
            [&] {
                answer += s.readAll();
                return !answer.isEmpty() || s.state() == QLocalSocket::UnconnectedState;
            },
            3000);
        return answer;
    }
    QTemporaryDir runtime_;
    QByteArray old_;
};

TEST_F(RunningInstance, TheSocketLivesInAFolderOnlyThisUserEnters) {
    const QString where = SingleInstance::socketPath();
    ASSERT_TRUE(where.startsWith(runtime_.path() + QStringLiteral("/sonaro/")));
    EXPECT_TRUE(where.contains(QString::number(::getuid())));
    EXPECT_EQ(QFileInfo(QFileInfo(where).path()).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                   QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    // A folder that others may enter is not used.
    QDir(runtime_.path()).rmdir(QStringLiteral("sonaro"));
    ASSERT_TRUE(QDir(runtime_.path()).mkdir(QStringLiteral("sonaro")));
    QFile::setPermissions(
        runtime_.filePath(QStringLiteral("sonaro")),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    EXPECT_FALSE(SingleInstance::socketPath().startsWith(runtime_.path()));
}

TEST_F(RunningInstance, TakesRequestsAndIgnoresWhatIsNotOne) {
    SingleInstance running;
    std::vector<QStringList> got;
    ASSERT_TRUE(running.listen([&](const QStringList &p) { got.push_back(p); }));
    EXPECT_EQ(send("hello there\n"), QByteArray()) << "dropped without an answer";
    EXPECT_EQ(send("SONARO OPEN 1\nrelative\nEND\n"), QByteArray());
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(send(SingleInstance::request({QStringLiteral("/songs/a.qo4c")})), QByteArray("OK\n"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], QStringList{QStringLiteral("/songs/a.qo4c")});
}

TEST_F(RunningInstance, ASocketLeftBehindIsTakenOver) {
    // The socket file of a Sonaro that ended without tidying up: nobody answers on it.
    writeFile(SingleInstance::socketPath(), "");
    EXPECT_FALSE(SingleInstance::handOver({}, 200));
    SingleInstance running;
    int requests = 0;
    ASSERT_TRUE(running.listen([&](const QStringList &) { ++requests; }));
    EXPECT_EQ(send(SingleInstance::request({})), QByteArray("OK\n"));
    EXPECT_EQ(requests, 1);
}

// The real program started twice: the second start hands its file to the first and ends.
TEST(TwoStarts, TheSecondHandsItsFileToTheFirst) {
    QTemporaryDir runtime, config, songs;
    ASSERT_TRUE(runtime.isValid() && config.isValid() && songs.isValid());
    const QString song = songs.filePath(QStringLiteral("Hand Over.qo4c"));
    writeFile(song, "Over:d=4,o=5,b=120:v=100,i=0,c,e,g");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());  // apart from any Sonaro of the user
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(SONARO_OPENING_EXE), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    // Waits for the line that says what the first one shows.
    const auto shows = [&first](int ms) {
        QElapsedTimer t;
        t.start();
        while (!first.canReadLine() && t.elapsed() < ms) first.waitForReadyRead(100);
        return first.canReadLine() ? first.readLine().trimmed() : QByteArray("(nothing)");
    };
    ASSERT_EQ(shows(30000), "document:") << "a new, untitled song";

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(SONARO_OPENING_EXE), {song});
    ASSERT_TRUE(second.waitForFinished(15000)) << "the second start ends";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.readAllStandardOutput(), QByteArray()) << "it showed no window of its own";
    EXPECT_EQ(shows(15000), "document: " + song.toUtf8()) << "the first one opened the file";

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    if (!first.waitForFinished(10000)) {
        first.kill();
        first.waitForFinished(5000);
        ADD_FAILURE() << "the first one did not end";
    }
    EXPECT_EQ(first.exitCode(), 0);
}

// ---- start-up housekeeping ----

TEST(OldPreferences, OnlyARegularFileIsRemovedNeverALinkOrWhatItPointsTo) {
    QTemporaryDir config, elsewhere;
    const QString item = config.filePath(QStringLiteral("Sonaro Preferences"));
    const QString target = elsewhere.filePath(QStringLiteral("precious"));
    struct Case {
        const char *name;
        std::function<void()> make;
        bool removed;
    };
    const Case cases[] = {
        {"a regular file", [&] { writeFile(item, "old"); }, true},
        {"a folder", [&] { QDir().mkdir(item); }, false},
        {"a link to a file",
         [&] {
             writeFile(target, "keep");
             QFile::link(target, item);
         },
         false},
        {"a link to a folder",
         [&] {
             QDir().mkdir(target);
             QFile::link(target, item);
         },
         false},
        {"a dangling link", [&] { QFile::link(target, item); }, false},
    };
    for (const Case &c : cases) {
        c.make();
        App::removeOldPreferences(config.path());
        const QFileInfo after(item);
        EXPECT_EQ(!after.exists() && !after.isSymLink(), c.removed) << c.name;
        if (QFileInfo(target).isFile()) {
            EXPECT_EQ(QFileInfo(target).size(), 4) << c.name << ": the target stays whole";
        }
        // Clean for the next case.
        QFile::remove(item);
        QDir().rmdir(item);
        QFile::remove(target);
        QDir().rmdir(target);
    }
}

}  // namespace
