// One Sonaro per user: a second start hands its files to the one that runs, through a local socket
// that only this user can reach (a 0700 folder in XDG_RUNTIME_DIR, or in the temporary folder
// under a name with the user id), and ends. The running one checks that the peer is the same user
// and ignores whatever is not a well-formed request.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject {
  public:
    using OpenFn = std::function<void(const QStringList &paths)>;

    // Requests longer than this are no request of ours.
    static constexpr qsizetype kMaxRequest = 64 * 1024;

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket of this user's Sonaro; empty when no folder that only this user may enter could
    // be had (then every start runs on its own).
    static QString socketPath();

    // Hands the files (absolute paths; none only brings the running window to the front) to a
    // Sonaro of this user that runs already. True when it took them.
    static bool handOver(const QStringList &paths, int timeoutMs = 3000);

    // From now on this program is the one that later starts hand their files to; `open` gets
    // each request's files. False when it could not listen.
    bool listen(OpenFn open);

    // The bytes of a request, and the files of one (none when the bytes are not a whole,
    // well-formed request).
    static QByteArray request(const QStringList &paths);
    static std::optional<QStringList> parseRequest(const QByteArray &bytes);

  private:
    void accept();
    void readFrom(QLocalSocket *socket);

    QLocalServer *server_ = nullptr;
    OpenFn open_;
};
