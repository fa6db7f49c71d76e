// A later start hands its files to the Sonaro that runs exactly once: never to one that answers too
// late (stopped or hung) as well as to its own window, never again after a refusal, and never more
// than the running one takes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>

#include "shell/singleinstance.h"
#include "support/scopedenv.h"

namespace {

class HandOver : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(runtime_.isValid()); }
    // A later start's claim on a thread of its own, while this thread answers (or not); waits for it.
    static SingleInstance::Start claimAside(const QStringList &paths, int patienceMs) {
        std::atomic<int> start{-1};
        std::unique_ptr<QThread> other(QThread::create([&] {
            SingleInstance s;
            start = static_cast<int>(s.claim(paths, patienceMs));
        }));
        other->start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return other->isFinished(); }, patienceMs + 30000));
        other->wait();
        return static_cast<SingleInstance::Start>(start.load());
    }
    QTemporaryDir runtime_;
    // The socket is made in a runtime folder of the test's own.
    sonaro::ScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit()};
};

// The running Sonaro is stopped (SIGSTOP) or hung while a later start waits: the later start gives
// up and opens its file itself. When the running one resumes, the request still queued on its socket
// is not opened there too; the next request is.
TEST_F(HandOver, ARequestWhoseSenderGaveUpIsNeverOpened) {
    SingleInstance running;
    ASSERT_EQ(running.claim({}), SingleInstance::Start::First);
    QStringList got;
    running.deliverTo([&](const QStringList &p) { got += p; });
    const QString late = QStringLiteral("/songs/late.qo4c"), next = QStringLiteral("/songs/next.qo4c");
    // This thread runs no event loop meanwhile: the running one cannot answer.
    SingleInstance impatient;
    EXPECT_EQ(impatient.claim({late}, 300), SingleInstance::Start::Alone);
    // Resumed: the queued request is read first, then the next start's.
    std::atomic<bool> handed{false};
    std::unique_ptr<QThread> other(QThread::create(
        [&] { handed = SingleInstance::handOverTo({next}, 20000) == SingleInstance::Reply::Taken; }));
    other->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->isFinished(); }, 30000));
    other->wait();
    EXPECT_TRUE(handed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.contains(next); }, 5000));
    EXPECT_EQ(got.join(QLatin1Char('|')).toStdString(), next.toStdString())
        << "the request of the start that gave up was opened too";
}

// A running Sonaro that drops a request without an answer: the start runs on its own at once, having
// sent it once, instead of sending it again and again for its whole patience.
TEST_F(HandOver, ARefusedRequestIsNotSentAgain) {
    // Another holds the lock and listens, and refuses whatever comes.
    const int lock =
        ::open(QFile::encodeName(SingleInstance::lockPath()).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    QLocalServer refusing;
    ASSERT_TRUE(refusing.listen(SingleInstance::socketPath()));
    int requests = 0;
    QObject::connect(&refusing, &QLocalServer::newConnection, [&] {
        while (QLocalSocket *s = refusing.nextPendingConnection()) {
            ++requests;
            // Once the whole request is in.
            QObject::connect(s, &QLocalSocket::readyRead, s, [s] {
                if (s->peek(1 << 20).endsWith("END\n")) s->abort();
            });
        }
    });
    EXPECT_EQ(claimAside({QStringLiteral("/songs/a.qo4c")}, 10000), SingleInstance::Start::Alone);
    EXPECT_EQ(requests, 1);
    ::close(lock);
}

// More files than a request holds, or paths so long that they pass its size: the running Sonaro gets
// the first of them (the one its window opens), and the start ends.
TEST_F(HandOver, ARequestKeepsToWhatTheRunningOneTakes) {
    QStringList many, longOnes;
    for (int i = 0; i < 300; ++i) many += QStringLiteral("/many/Song %1.qo4c").arg(i);
    for (int i = 0; i < 40; ++i)
        longOnes += QStringLiteral("/long/%1/").arg(i) + QString(2000, QLatin1Char('x'));
    SingleInstance running;
    ASSERT_EQ(running.claim({}), SingleInstance::Start::First);
    QList<QStringList> got;
    running.deliverTo([&](const QStringList &p) { got.append(p); });
    for (const QStringList &files : {many, longOnes}) {
        got.clear();
        const QByteArray request = SingleInstance::request(files);
        EXPECT_LE(request.size(), SingleInstance::kMaxRequest);
        const std::optional<QStringList> read = SingleInstance::parseRequest(request);
        ASSERT_TRUE(read.has_value()) << files.first().left(10).toStdString();
        EXPECT_EQ(*read, files.mid(0, read->size())) << "the first ones, in order";

        EXPECT_EQ(claimAside(files, 20000), SingleInstance::Start::HandedOver);
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got[0].value(0), files.first());
    }
}

}  // namespace
