#include "shell/singleinstance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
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
    if (server_) server_->close();  // removes the socket file
}

QString SingleInstance::socketPath() {
    const QString uid = QString::number(::getuid());
    const QString name = QStringLiteral("/sonaro-") + uid + QStringLiteral(".socket");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) &&
        privateFolder(runtime + QStringLiteral("/sonaro")))
        return runtime + QStringLiteral("/sonaro") + name;
    const QString fallback = QDir::tempPath() + QStringLiteral("/sonaro-") + uid;
    if (privateFolder(fallback)) return fallback + name;
    return {};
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

bool SingleInstance::listen(OpenFn open) {
    const QString where = socketPath();
    if (where.isEmpty()) return false;
    open_ = std::move(open);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(where)) {
        // A socket left by a Sonaro that ended without tidying up: nobody answers on it.
        QLocalSocket probe;
        probe.connectToServer(where);
        if (probe.waitForConnected(500)) return false;
        QLocalServer::removeServer(where);
        if (!server_->listen(where)) return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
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
    if (open_) open_(*paths);
}
