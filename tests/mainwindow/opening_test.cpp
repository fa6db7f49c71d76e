// Songs from outside the File menu: files dropped on the window, files the desktop asks to open
// (the command line, a second start), the song shown already, and files that cannot be loaded,
// which leave the window open with the song it had. Also the command line, the one-Sonaro-per-user
// claim and socket, and the clean-up of an old settings item at start-up.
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
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>

#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "mainwindow/mainwin.h"
#include "shell/app.h"
#include "shell/commandline.h"
#include "shell/opener.h"
#include "shell/singleinstance.h"
#include "support/processend.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"

namespace {

using sonaro::writeFile;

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

TEST(CommandLines, FilesOptionsAndWrongLines) {
    using Ask = App::CommandLine::Ask;
    const QString here = QDir::currentPath();
    struct Case {
        QStringList args;
        Ask ask;
        QStringList files;
        QString wrongSays;  // part of the message for a wrong line
    };
    const Case cases[] = {
        {{"sonaro"}, Ask::Run, {}, {}},
        {{"sonaro", "/songs/a.qo4c"}, Ask::Run, {"/songs/a.qo4c"}, {}},
        {{"sonaro", "a.qo4c", "/b.txt"}, Ask::Run, {here + "/a.qo4c", "/b.txt"}, {}},
        {{"sonaro", "--", "-x.qo4c"}, Ask::Run, {here + "/-x.qo4c"}, {}},
        {{"sonaro", "--", "--help"}, Ask::Run, {here + "/--help"}, {}},
        {{"sonaro", ""}, Ask::Run, {}, {}},
        {{"sonaro", "--help"}, Ask::Help, {}, {}},
        {{"sonaro", "-h", "a.qo4c"}, Ask::Help, {}, {}},
        {{"sonaro", "--version"}, Ask::Version, {}, {}},
        {{"sonaro", "-v"}, Ask::Version, {}, {}},
        {{"sonaro", "-x.qo4c"}, Ask::Wrong, {}, "\"-x.qo4c\""},
        {{"sonaro", "a.qo4c", "--frobnicate"}, Ask::Wrong, {}, "\"--frobnicate\""},
        {{"sonaro", "--help=yes"}, Ask::Wrong, {}, "--help"},
    };
    for (const Case &c : cases) {
        const App::CommandLine line = App::readCommandLine(c.args);
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(line.ask, c.ask) << what;
        EXPECT_EQ(line.files, c.files) << what;
        EXPECT_TRUE(c.wrongSays.isEmpty() ? line.wrong.isEmpty() : line.wrong.contains(c.wrongSays))
            << what << ": " << line.wrong.toStdString();
    }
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
    ASSERT_EQ(running.claim({}), SingleInstance::Start::First);
    std::vector<QStringList> got;
    running.deliverTo([&](const QStringList &p) { got.push_back(p); });
    EXPECT_EQ(send("hello there\n"), QByteArray()) << "dropped without an answer";
    EXPECT_EQ(send("SONARO OPEN 1\nrelative\nEND\n"), QByteArray());
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(send(SingleInstance::request({QStringLiteral("/songs/a.qo4c")})), QByteArray("OK\n"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], QStringList{QStringLiteral("/songs/a.qo4c")});
}

TEST_F(RunningInstance, WhatIsLeftBehindBlocksNoStart) {
    // The socket and lock files of a Sonaro that ended without tidying up: nobody answers on the
    // socket, and nobody holds the lock.
    writeFile(SingleInstance::socketPath(), "");
    writeFile(SingleInstance::lockPath(), "");
    EXPECT_NE(SingleInstance::handOverTo({}, 200), SingleInstance::Reply::Taken);
    SingleInstance running;
    ASSERT_EQ(running.claim({}, 2000), SingleInstance::Start::First);
    int requests = 0;
    running.deliverTo([&](const QStringList &) { ++requests; });
    EXPECT_EQ(send(SingleInstance::request({})), QByteArray("OK\n"));
    EXPECT_EQ(requests, 1);
}

// Files handed over while the window is still being made are kept, and opened in the order they
// came once it is ready, each in a turn of its own.
TEST_F(RunningInstance, FilesThatComeWhileStartingWaitForTheWindow) {
    SingleInstance running;
    ASSERT_EQ(running.claim({}), SingleInstance::Start::First);
    const QStringList files{QStringLiteral("/a.qo4c"), QStringLiteral("/b.qo4c"), QStringLiteral("/c.qo4c")};
    for (const QString &f : files) EXPECT_EQ(send(SingleInstance::request({f})), QByteArray("OK\n"));
    QStringList got;
    running.deliverTo([&](const QStringList &p) { got += p; });
    EXPECT_TRUE(got.isEmpty()) << "nothing before the window's own song";
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.size() == files.size(); }, 5000));
    EXPECT_EQ(got, files);
}

// A second claim while one is held hands its files over; it never takes the socket away.
TEST_F(RunningInstance, ASecondClaimHandsItsFilesToTheFirst) {
    SingleInstance first;
    ASSERT_EQ(first.claim({}), SingleInstance::Start::First);
    QStringList got;
    first.deliverTo([&](const QStringList &p) { got += p; });
    std::atomic<int> second{-1};
    std::unique_ptr<QThread> other(QThread::create([&] {
        SingleInstance s;
        second = static_cast<int>(s.claim({QStringLiteral("/songs/b.qo4c")}, 20000));
    }));
    other->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return other->isFinished(); }, 30000));
    EXPECT_EQ(second, static_cast<int>(SingleInstance::Start::HandedOver));
    EXPECT_EQ(got, QStringList{QStringLiteral("/songs/b.qo4c")});
}

// A running Sonaro that cannot answer in time (busy starting) keeps its socket: the impatient start
// runs on its own, and the running one still takes requests afterwards.
TEST_F(RunningInstance, ALiveOnesSocketIsNeverTakenAway) {
    SingleInstance first;
    ASSERT_EQ(first.claim({}), SingleInstance::Start::First);
    first.deliverTo([](const QStringList &) {});
    // In this thread the first cannot answer while the second waits.
    SingleInstance second;
    EXPECT_EQ(second.claim({}, 300), SingleInstance::Start::Alone);
    EXPECT_TRUE(QFileInfo::exists(SingleInstance::socketPath()));
    EXPECT_EQ(send(SingleInstance::request({})), QByteArray("OK\n"));
}

// A runtime folder so deep that the socket's path does not fit a socket address: the start that
// holds the lock runs without a socket, and a later one, reaching nobody, runs on its own.
TEST_F(RunningInstance, APathTooLongForASocketLeavesEachStartOnItsOwn) {
    QString deep = runtime_.path();
    while (deep.size() < 110) deep += QStringLiteral("/deeper");
    ASSERT_TRUE(QDir().mkpath(deep));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(deep));
    ASSERT_GT(QFile::encodeName(SingleInstance::socketPath()).size(), 107);
    SingleInstance first;
    ASSERT_EQ(first.claim({}), SingleInstance::Start::First);
    EXPECT_FALSE(QFileInfo::exists(SingleInstance::socketPath()));
    EXPECT_NE(SingleInstance::handOverTo({}, 200), SingleInstance::Reply::Taken);
    SingleInstance second;
    EXPECT_EQ(second.claim({}, 300), SingleInstance::Start::Alone);
}

// The real program, started as the desktop starts it: each start with its own song files, all of them
// apart from any Sonaro of the user and with a fresh preferences folder.
class Starts : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(runtime_.isValid() && config_.isValid() && songs_.isValid());
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        env_.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    void TearDown() override {
        for (auto &p : started_) {
            if (p->state() == QProcess::NotRunning) continue;
            p->kill();
            p->waitForFinished(5000);
        }
    }
    QString song(const QString &name) {
        const QString path = songs_.filePath(name);
        writeFile(path, "Song:d=4,o=5,b=120:v=100,i=0,c,e,g");
        return path;
    }
    // Sonaro as installed, telling the songs it shows; or the installed program itself.
    QProcess &start(const QStringList &args, const char *program = SONARO_OPENING_EXE) {
        started_.push_back(std::make_unique<QProcess>());
        QProcess &p = *started_.back();
        p.setProcessEnvironment(env_);
        p.setWorkingDirectory(songs_.path());
        p.start(QString::fromLocal8Bit(program), args);
        return p;
    }
    // The songs a start has shown so far ("" for a new, untitled one), from what it said.
    static QStringList shown(QProcess &p, QByteArray &pending) {
        pending += p.readAllStandardOutput();
        QStringList docs;
        for (const QByteArray &line : pending.split('\n'))
            if (line.startsWith("document:")) docs += QString::fromUtf8(line.mid(9).trimmed());
        return docs;
    }
    // Ends a Sonaro as a logout does; true when it ended the usual way.
    static bool endIt(QProcess &p) {
        ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
        return sonaro::endsWithin(p, 15000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QTemporaryDir runtime_, config_, songs_;
    QProcessEnvironment env_;
    std::vector<std::unique_ptr<QProcess>> started_;
};

// Started twice: the second start hands its file to the first and ends.
TEST_F(Starts, TheSecondHandsItsFileToTheFirst) {
    const QString file = song(QStringLiteral("Hand Over.qo4c"));
    QProcess &first = start({});
    QByteArray said;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown(first, said).isEmpty(); }, 30000));
    EXPECT_EQ(shown(first, said), QStringList{QString()}) << "a new, untitled song";

    QProcess &second = start({file});
    ASSERT_TRUE(second.waitForFinished(15000)) << "the second start ends";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.readAllStandardOutput(), QByteArray()) << "it showed no window of its own";
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(first, said).contains(file); }, 15000))
        << "the first one opened the file";
    EXPECT_TRUE(endIt(first));
}

// Twenty starts at the same moment, each with its own song: one Sonaro runs on, every other start
// hands its song to it and ends, and every song reaches the one that runs.
TEST_F(Starts, ManyAtOnceLeaveOneThatGetsEveryFile) {
    constexpr int kStarts = 20;
    QStringList files;
    for (int i = 0; i < kStarts; ++i) files += song(QStringLiteral("Song %1.qo4c").arg(i));
    for (int i = 0; i < kStarts; ++i) start({files[i]});
    std::vector<QByteArray> said(kStarts);
    // Until every start has either ended or shown a window, and the windows shown have had every song.
    const auto settled = [&] {
        QSet<QString> got;
        for (int i = 0; i < kStarts; ++i) {
            QProcess &p = *started_[i];
            const QStringList docs = shown(p, said[i]);
            if (p.state() != QProcess::NotRunning && docs.isEmpty()) return false;
            for (const QString &d : docs) got.insert(d);
        }
        for (const QString &f : files)
            if (!got.contains(f)) return false;
        return true;
    };
    const bool done = QTest::qWaitFor(settled, 180000);
    std::vector<int> running;
    for (int i = 0; i < kStarts; ++i) {
        QProcess &p = *started_[i];
        if (p.state() != QProcess::NotRunning) {
            running.push_back(i);
            continue;
        }
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "start " << i;
        EXPECT_EQ(p.exitCode(), 0) << "start " << i;
        EXPECT_TRUE(said[i].isEmpty()) << "start " << i << " showed a window before it ended";
    }
    EXPECT_TRUE(done) << "every start settled";
    ASSERT_EQ(running.size(), 1u) << "Sonaros left running";
    const QStringList docs = shown(*started_[running[0]], said[running[0]]);
    for (const QString &f : files) EXPECT_TRUE(docs.contains(f)) << f.toStdString() << " never opened";
    EXPECT_TRUE(endIt(*started_[running[0]]));
}

// Sonaro starts and shows its window without loading the network library and what it brings:
// only the update check needs it, and opens it when it runs.
TEST_F(Starts, TheWindowShowsWithoutTheNetworkLibrary) {
    QProcess &p = start({});
    QByteArray said;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown(p, said).isEmpty(); }, 30000));
    QFile maps(QStringLiteral("/proc/%1/maps").arg(p.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray loaded = maps.readAll();
    EXPECT_TRUE(loaded.contains("libQt6Widgets")) << "the map of the program's libraries is read";
    for (const char *library : {"libQt6Network", "libkrb5", "libgssapi", "libproxy", "sonaro-web"})
        EXPECT_FALSE(loaded.contains(library)) << library;
    EXPECT_TRUE(endIt(p));
}

// A Sonaro that crashed (killed at once, leaving its socket and lock files) blocks no later start.
TEST_F(Starts, ACrashedSonaroBlocksNoLaterStart) {
    const QString file = song(QStringLiteral("After.qo4c"));
    QProcess &crashed = start({});
    QByteArray said;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown(crashed, said).isEmpty(); }, 30000));
    crashed.kill();
    ASSERT_TRUE(crashed.waitForFinished(10000));
    ASSERT_FALSE(QDir(runtime_.filePath(QStringLiteral("sonaro"))).isEmpty()) << "its files are left behind";

    QProcess &next = start({file});
    QByteArray nextSaid;
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(next, nextSaid).contains(file); }, 30000))
        << "the next start runs and opens its file";
    EXPECT_TRUE(endIt(next));
}

// ---- the command line, through the installed program ----

// --help and --version answer on the terminal and end, and a wrong option is refused, without any
// window: --help and --version even without a display.
// Every picture of the first window, the style's own among them, is read as the PNG it is: no
// image plugin is loaded on the way to the window, nor the JPEG library one of them brings.
TEST_F(Starts, TheWindowLoadsNoImagePlugin) {
    const QString file = song(QStringLiteral("Pictures.qo4c"));
    QProcess &p = start({file});
    QByteArray said;
    // The song named on the command line opens once the window has been shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(p, said).contains(file); }, 30000));
    QFile maps(QStringLiteral("/proc/%1/maps").arg(p.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_FALSE(mapped.contains("/imageformats/")) << mapped.constData();
    EXPECT_FALSE(mapped.contains("libjpeg"));
    EXPECT_TRUE(endIt(p));
}

TEST_F(Starts, HelpVersionAndWrongOptionsOpenNoWindow) {
    env_.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    struct Case {
        QStringList args;
        bool display;  // false: no display to be had
        int exitCode;
        QString out, err;  // what each stream says (a part of it); a null one says nothing
    };
    const Case cases[] = {
        {{"--help"}, false, 0, "Usage: sonaro [OPTION...] [FILE...]", {}},
        {{"-h", "a.qo4c"}, false, 0, "While Sonaro runs already, the files are handed to it", {}},
        {{"--version"}, false, 0, "Sonaro ", {}},
        {{"-x.qo4c"}, true, 2, {}, "sonaro: unknown option \"-x.qo4c\""},
        {{"a.qo4c", "--frobnicate"}, true, 2, {}, "unknown option \"--frobnicate\""},
    };
    for (const Case &c : cases) {
        const std::string what = c.args.join(' ').toStdString();
        QProcessEnvironment env = env_;
        if (!c.display) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.remove(QStringLiteral("DISPLAY"));
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        }
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(songs_.path());
        p.start(QStringLiteral(SONARO_EXE), c.args);
        ASSERT_TRUE(p.waitForFinished(30000)) << what << ": it ends by itself";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << what;
        EXPECT_EQ(p.exitCode(), c.exitCode) << what;
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_TRUE(c.out.isNull() ? out.isEmpty() : out.contains(c.out))
            << what << ": " << out.toStdString();
        EXPECT_TRUE(c.err.isNull() ? err.isEmpty() : err.contains(c.err))
            << what << ": " << err.toStdString();
    }
    EXPECT_TRUE(QDir(config_.path()).isEmpty()) << "no preferences were written: Sonaro never started";
}

// While Sonaro runs, --help, --version and a wrong option hand nothing over; "--" lets a song whose
// name starts with "-" be opened, by the first start and through a running one.
TEST_F(Starts, OptionsLeaveARunningSonaroAloneAndDashEndsThem) {
    const QString first = song(QStringLiteral("-x.qo4c"));
    const QString second = song(QStringLiteral("-y.qo4c"));
    QProcess &running = start({QStringLiteral("--"), QStringLiteral("-x.qo4c")});
    QByteArray said;
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(running, said).contains(first); }, 30000));
    const std::pair<QStringList, int> asks[] = {{{"--help"}, 0}, {{"--version"}, 0}, {{"-y.qo4c"}, 2}};
    for (const auto &[args, exitCode] : asks) {
        QProcess &p = start(args, SONARO_EXE);
        ASSERT_TRUE(p.waitForFinished(30000)) << args.join(' ').toStdString();
        EXPECT_EQ(p.exitCode(), exitCode) << args.join(' ').toStdString();
    }
    QProcess &handing = start({QStringLiteral("--"), QStringLiteral("-y.qo4c")}, SONARO_EXE);
    ASSERT_TRUE(handing.waitForFinished(30000));
    EXPECT_EQ(handing.exitCode(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(running, said).contains(second); }, 30000));
    // A new, untitled song comes between two opened ones.
    QStringList songs = shown(running, said);
    songs.removeAll(QString());
    EXPECT_EQ(songs.join(QLatin1Char('|')), QStringList({first, second}).join(QLatin1Char('|')))
        << "nothing else reached the running Sonaro";
    EXPECT_TRUE(endIt(running));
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
