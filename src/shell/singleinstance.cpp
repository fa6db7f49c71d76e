#include "shell/singleinstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

const QByteArray kHello = "SONARO OPEN 1\n";
const QByteArray kEnd = "END\n";
const QByteArray kTaken = "OK\n";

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

// The address of the socket at `path`; false when the path does not fit one.
bool socketAddress(const QString &path, sockaddr_un &address, socklen_t &length) {
    const QByteArray p = QFile::encodeName(path);
    address = {};
    if (p.isEmpty() || p.contains('\0') || p.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, p.constData(), static_cast<std::size_t>(p.size()) + 1);
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + p.size() + 1);
    return true;
}

const sockaddr *asAddress(const sockaddr_un &address) {
    return reinterpret_cast<const sockaddr *>(&address);
}

// A stream socket that is closed with its owner; not handed to programs Sonaro starts.
struct OwnedSocket {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    OwnedSocket() = default;
    OwnedSocket(const OwnedSocket &) = delete;
    OwnedSocket &operator=(const OwnedSocket &) = delete;
    ~OwnedSocket() {
        if (fd >= 0) ::close(fd);
    }
};

// Waits until the socket can be read or written (or has failed, which the next call tells); false
// when the time is up first.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int ready =
            ::poll(&p, 1, static_cast<int>(std::min<qint64>(deadline.remainingTime(), 1 << 30)));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

// The user at the other end of a connection.
bool sameUser(int fd) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::getuid();
}

// One connection of a later start: its request is read as it comes, answered "OK" when whole and
// well-formed, and the connection dropped without a word otherwise. The files are taken only when
// the answer reaches the sender: one that gave up waiting (this Sonaro was stopped or busy) has shut
// its end by then and opens them itself.
class Peer : public QObject {
  public:
    using TakeFn = std::function<void(const QStringList &)>;
    Peer(int fd, TakeFn take, QObject *parent) : QObject(parent), fd_(fd), take_(std::move(take)) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &Peer::read);
        // A peer that never finishes its request is let go.
        QTimer::singleShot(5000, this, &Peer::drop);
    }
    ~Peer() override { ::close(fd_); }
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

  private:
    void drop() {
        notifier_->setEnabled(false);
        ::shutdown(fd_, SHUT_RDWR);
        deleteLater();
    }
    void read() {
        bool ended = false;
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n > 0) {
                bytes_.append(chunk, n);
                if (bytes_.size() > SingleInstance::kMaxRequest) return drop();
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // Anything but "nothing more for now" ends the connection; what came is looked at first.
            ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
        if (!bytes_.endsWith(kEnd)) {
            // Wait for the rest, unless what came already cannot begin a request.
            const qsizetype n = std::min(bytes_.size(), kHello.size());
            if (ended || bytes_.left(n) != kHello.left(n)) drop();
            return;
        }
        const std::optional<QStringList> paths = SingleInstance::parseRequest(bytes_);
        if (!paths) return drop();
        const bool answered = ::send(fd_, kTaken.constData(), kTaken.size(), MSG_NOSIGNAL) == kTaken.size();
        const TakeFn take = take_;
        drop();
        if (answered) take(*paths);
    }

    int fd_;
    TakeFn take_;
    QSocketNotifier *notifier_ = nullptr;
    QByteArray bytes_;
};

}  // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance() {
    // The socket file goes while the lock still says it is ours; a start that takes the lock
    // afterwards makes its own.
    if (listening_ >= 0) {
        delete incoming_;
        ::close(listening_);
        ::unlink(QFile::encodeName(listeningAt_).constData());
    }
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
    // Of more files than a request holds, the first ones that fit: the window opens only the first.
    int files = 0;
    for (const QString &p : paths) {
        // Percent-encoded, so that a name with a line break stays one line.
        const QByteArray line = QUrl::toPercentEncoding(p, "/") + '\n';
        if (files == kMaxFiles || bytes.size() + line.size() + kEnd.size() > kMaxRequest) break;
        bytes += line;
        ++files;
    }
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

SingleInstance::Reply SingleInstance::handOverTo(const QStringList &paths, int timeoutMs) {
    const QString where = socketPath();
    sockaddr_un address;
    socklen_t length = 0;
    if (where.isEmpty() || !socketAddress(where, address, length)) return Reply::NotListening;
    const OwnedSocket socket;
    if (socket.fd < 0) return Reply::NotListening;
    // A Sonaro whose queue of connections is full takes this one once it has answered others.
    QDeadlineTimer deadline(timeoutMs);
    while (::connect(socket.fd, asAddress(address), length) != 0 && errno != EISCONN) {
        if (errno != EINTR && (errno != EAGAIN || deadline.hasExpired())) return Reply::NotListening;
        if (errno == EAGAIN)
            QThread::msleep(static_cast<unsigned long>(std::min<qint64>(deadline.remainingTime(), 10)));
    }
    // From here on the request may reach the running Sonaro: it is never sent again.
    const QByteArray bytes = request(paths);
    deadline = QDeadlineTimer(timeoutMs);
    for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(socket.fd, bytes.constData() + sent,
                                 static_cast<std::size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return Reply::Refused;
        // A part of a request is never taken.
        if (!waitFor(socket.fd, POLLOUT, deadline)) return Reply::NoAnswer;
    }
    deadline = QDeadlineTimer(timeoutMs);
    QByteArray answer;
    bool givenUp = false;
    while (answer.size() < kTaken.size()) {
        char chunk[16];
        const ssize_t n = ::recv(socket.fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            answer.append(chunk, n);
            continue;
        }
        if (n == 0) break;  // dropped, or all that came before giving up has been read
        if (errno == EINTR) continue;
        if (errno != EAGAIN || givenUp) break;
        if (waitFor(socket.fd, POLLIN, deadline)) continue;
        // The time is up. Once this end is shut the running Sonaro can no longer answer, and an
        // answer it gave before is still read: either it said it took the files, or it never
        // takes them.
        ::shutdown(socket.fd, SHUT_RD);
        givenUp = true;
    }
    if (answer.startsWith(kTaken)) return Reply::Taken;
    return givenUp ? Reply::NoAnswer : Reply::Refused;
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
        // (then the lock is free at the next try). One that got the request is never asked again.
        const int left = patienceMs - static_cast<int>(waited.elapsed());
        switch (handOverTo(paths, std::max(left, 1))) {
            case Reply::Taken:
                return Start::HandedOver;
            case Reply::Refused:
                std::fprintf(stderr,
                             "sonaro: the running Sonaro refused the request; this start opens "
                             "a window of its own\n");
                return Start::Alone;
            case Reply::NoAnswer:
                std::fprintf(stderr,
                             "sonaro: the running Sonaro does not answer; this start opens a "
                             "window of its own\n");
                return Start::Alone;
            case Reply::NotListening:
                break;
        }
        if (waited.elapsed() >= patienceMs) return Start::Alone;
        QThread::msleep(20);
    }
}

bool SingleInstance::listen() {
    const QString where = socketPath();
    if (where.isEmpty()) return false;
    // Only the holder of the lock gets here, so a socket file found now was left by a Sonaro that
    // ended without tidying up.
    const QByteArray file = QFile::encodeName(where);
    ::unlink(file.constData());
    // Said on stderr: later starts cannot reach this Sonaro, and each opens a window of its own.
    const auto cannot = [&file](const char *why) {
        std::fprintf(stderr, "sonaro: cannot listen for later starts at %s: %s\n", file.constData(), why);
        return false;
    };
    sockaddr_un address;
    socklen_t length = 0;
    if (!socketAddress(where, address, length)) return cannot("the path is too long for a socket");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return cannot(std::strerror(errno));
    // For this user alone, from the moment it is made: a socket's mode before bind is the mode of
    // its file.
    ::fchmod(fd, S_IRWXU);
    if (::bind(fd, asAddress(address), length) != 0) {
        const int why = errno;
        ::close(fd);
        return cannot(std::strerror(why));
    }
    if (::chmod(file.constData(), S_IRWXU) != 0 || ::listen(fd, 50) != 0) {
        const int why = errno;
        ::close(fd);
        ::unlink(file.constData());
        return cannot(std::strerror(why));
    }
    listening_ = fd;
    listeningAt_ = where;
    incoming_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(incoming_, &QSocketNotifier::activated, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::deliverTo(OpenFn open, ReadyFn ready) {
    open_ = std::move(open);
    ready_ = std::move(ready);
    // In a turn of its own, after whatever the window opened itself.
    QTimer::singleShot(0, this, &SingleInstance::deliver);
}

void SingleInstance::deliver() {
    // A request that comes while one is being opened (under its question, say) waits its turn.
    if (!open_ || delivering_ || waiting_.empty() || (ready_ && !ready_())) return;
    delivering_ = true;
    const QStringList paths = waiting_.front();
    waiting_.pop_front();
    open_(paths);
    delivering_ = false;
    // The next in a turn of its own, so that the window shows each song before the next comes.
    if (!waiting_.empty()) QTimer::singleShot(0, this, &SingleInstance::deliver);
}

void SingleInstance::accept() {
    for (;;) {
        const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // none left, or none to be had now: the next wake-up tries again
        }
        if (!sameUser(fd)) {
            ::close(fd);
            continue;
        }
        const auto take = [this](const QStringList &paths) { this->take(paths); };
        new Peer(fd, take, this);
    }
}

void SingleInstance::take(const QStringList &paths) {
    waiting_.push_back(paths);
    deliver();
}
