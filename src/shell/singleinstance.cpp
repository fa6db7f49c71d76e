#include "shell/singleinstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cerrno>

namespace {

const QByteArray kHello = "SONARO OPEN 1\n";
const QByteArray kEnd = "END\n";
const QByteArray kTaken = "OK\n";
// More files than anyone drops at once; the window opens only the first anyway.
constexpr int kMaxFiles = 256;

// A folder that exists, is no link, belongs to this user and lets nobody else in (made so when
// missing).
bool privateFolder(const QString &path) {
    const QByteArray p = QFile::encodeName(path);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// The folder of this user's socket and lock; empty when none that only this user enters could be had.
QString ownFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) &&
        privateFolder(runtime + QStringLiteral("/sonaro")))
        return runtime + QStringLiteral("/sonaro");
    const QString fallback = QDir::tempPath() + QStringLiteral("/sonaro-") + QString::number(::getuid());
    if (privateFolder(fallback)) return fallback;
    return {};
}

QString ownFile(const char *suffix) {
    const QString folder = ownFolder();
    if (folder.isEmpty()) return {};
    return folder + QStringLiteral("/sonaro-") + QString::number(::getuid()) + QLatin1String(suffix);
}

// The user at the other end of a connection.
bool sameUser(QLocalSocket *socket) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}

}  // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance() {
    // The socket file goes while the lock still says it is ours; a start that takes the lock
    // afterwards makes its own.
    if (server_) server_->close();
    if (lock_ >= 0) ::close(lock_);
}

QString SingleInstance::socketPath() {
    return ownFile(".socket");
}

QString SingleInstance::lockPath() {
    return ownFile(".lock");
}

QByteArray SingleInstance::request(const QStringList &paths) {
    QByteArray bytes = kHello;
    // Percent-encoded, so that a name with a line break stays one line.
    for (const QString &p : paths) bytes += QUrl::toPercentEncoding(p, "/") + '\n';
    return bytes + kEnd;
}

std::optional<QStringList> SingleInstance::parseRequest(const QByteArray &bytes) {
    if (bytes.size() > kMaxRequest || !bytes.startsWith(kHello) || !bytes.endsWith(kEnd)) return std::nullopt;
    const QByteArray body = bytes.mid(kHello.size(), bytes.size() - kHello.size() - kEnd.size());
    QStringList paths;
    if (body.isEmpty()) return paths;
    if (!body.endsWith('\n')) return std::nullopt;
    const QList<QByteArray> lines = body.chopped(1).split('\n');
    if (lines.size() > kMaxFiles) return std::nullopt;
    for (const QByteArray &line : lines) {
        // Only whole, absolute paths: a relative one would be taken from the wrong folder.
        for (const char c : line)
            if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E)
                return std::nullopt;
        const QByteArray raw = QByteArray::fromPercentEncoding(line);
        const QString path = QString::fromUtf8(raw);
        if (path.toUtf8() != raw || !path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)))
            return std::nullopt;
        paths += path;
    }
    return paths;
}

bool SingleInstance::handOver(const QStringList &paths, int timeoutMs) {
    const QString where = socketPath();
    if (where.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(where);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(request(paths));
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    QByteArray answer;
    while (answer.size() < kTaken.size() && socket.waitForReadyRead(timeoutMs)) answer += socket.readAll();
    return answer.startsWith(kTaken);
}

SingleInstance::Start SingleInstance::claim(const QStringList &paths, int patienceMs) {
    const QString lock = lockPath();
    if (lock.isEmpty()) return Start::Alone;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // Not handed to programs Sonaro starts: one that outlives Sonaro must not keep the lock.
        const int fd =
            ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return Start::Alone;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            lock_ = fd;
            listen();
            return Start::First;
        }
        const int why = errno;
        ::close(fd);
        if (why != EWOULDBLOCK) return Start::Alone;
        // The Sonaro that holds the lock may not be listening yet, or may have ended just now
        // (then the lock is free at the next try).
        const int left = patienceMs - static_cast<int>(waited.elapsed());
        if (handOver(paths, std::max(left, 1))) return Start::HandedOver;
        if (waited.elapsed() >= patienceMs) return Start::Alone;
        QThread::msleep(20);
    }
}

bool SingleInstance::listen() {
    const QString where = socketPath();
    if (where.isEmpty()) return false;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Only the holder of the lock gets here, so a socket file found now was left by a Sonaro that
    // ended without tidying up.
    QLocalServer::removeServer(where);
    if (!server_->listen(where)) return false;
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::deliverTo(OpenFn open) {
    open_ = std::move(open);
    // In a turn of its own, after whatever the window opened itself.
    QTimer::singleShot(0, this, &SingleInstance::deliver);
}

void SingleInstance::deliver() {
    // A request that comes while one is being opened (under its question, say) waits its turn.
    if (!open_ || delivering_ || waiting_.empty()) return;
    delivering_ = true;
    const QStringList paths = waiting_.front();
    waiting_.pop_front();
    open_(paths);
    delivering_ = false;
    // The next in a turn of its own, so that the window shows each song before the next comes.
    if (!waiting_.empty()) QTimer::singleShot(0, this, &SingleInstance::deliver);
}

void SingleInstance::accept() {
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!sameUser(socket)) {
            socket->abort();
            continue;
        }
        // A peer that never finishes its request is let go.
        QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        if (socket->bytesAvailable() > 0) readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket *socket) {
    QByteArray bytes = socket->property("sonaroRequest").toByteArray() + socket->readAll();
    if (bytes.size() > kMaxRequest) {
        socket->abort();
        return;
    }
    socket->setProperty("sonaroRequest", bytes);
    if (!bytes.endsWith(kEnd)) {
        // Wait for the rest, unless what came already cannot begin a request.
        const qsizetype n = std::min(bytes.size(), kHello.size());
        if (bytes.left(n) != kHello.left(n)) socket->abort();
        return;
    }
    const std::optional<QStringList> paths = parseRequest(bytes);
    if (!paths) {
        socket->abort();
        return;
    }
    socket->write(kTaken);
    socket->flush();
    socket->disconnectFromServer();
    waiting_.push_back(*paths);
    deliver();
}
