// One Sonaro per user: a second start hands its files to the one that runs, through a local socket
// that only this user can reach (a 0700 folder in XDG_RUNTIME_DIR, or in the temporary folder
// under a name with the user id), and ends. The running one checks that the peer is the same user
// and ignores whatever is not a well-formed request.
//
// The socket is a plain AF_UNIX stream socket rather than the toolkit's local socket, so the
// program loads no network library for it. Its path must fit a socket address (107 bytes): when
// the runtime folder is so deep that it does not, the start that holds the lock runs without a
// socket (and says so on stderr), and a later start, finding nobody to hand its files to, keeps
// trying for its patience (30 s) and then runs on its own.
//
// A start hands its request over once: the running Sonaro takes the files only when its "OK"
// reaches the start that waits for it, and a start that gives up waiting (the running one is
// stopped or hung) shuts its end first, so that whatever the running one does later, the files are
// opened by exactly one of the two. A request keeps to the limits below; one refused is not sent
// again.
//
// Which start is the one that runs is settled by a lock on a file beside the socket, taken before
// anything else and held for the life of the process: of starts at the same moment exactly one gets
// it, and only that one (re)makes the socket. The kernel lets the lock go when a Sonaro ends in any
// way, so one that crashed blocks no later start.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

class QSocketNotifier;

class SingleInstance : public QObject {
  public:
    using OpenFn = std::function<void(const QStringList &paths)>;
    using ReadyFn = std::function<bool()>;

    // Requests longer than this, or with more files, are no request of ours. More files than anyone
    // drops at once; the window opens only the first anyway.
    static constexpr qsizetype kMaxRequest = 64 * 1024;
    static constexpr int kMaxFiles = 256;

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket and the lock file of this user's Sonaro; empty when no folder that only this user
    // may enter could be had (then every start runs on its own).
    static QString socketPath();
    static QString lockPath();

    // Hands the files (absolute paths; none only brings the running window to the front) to a
    // Sonaro of this user that runs already, and tells how it went.
    enum class Reply {
        Taken,         // the running Sonaro took the files
        NotListening,  // nobody could be reached: nothing was sent
        Refused,       // the running Sonaro dropped the request
        NoAnswer,      // no answer in time; the running Sonaro can no longer take the files
    };
    static Reply handOverTo(const QStringList &paths, int timeoutMs);

    enum class Start {
        First,       // this program is the one that runs: it holds the lock and listens
        HandedOver,  // a running Sonaro took the files; this start ends
        Alone,       // neither could be had: this program runs on its own, reachable by no other
    };
    // Becomes the Sonaro that runs, or hands the files to it. While another start holds the lock
    // but does not listen yet (it is still starting), tries again for up to `patienceMs`; a request
    // sent is never sent again: refused or unanswered within the patience, this start runs alone.
    Start claim(const QStringList &paths, int patienceMs = 30000);

    // The requests of later starts go to `open`, one at a time, each in a turn of the event loop of
    // its own: those that came before this call (while the window was being made) first, in the
    // order they came. While `ready` says no (the window is closing and may yet stay), they wait
    // for the next call of deliver.
    void deliverTo(OpenFn open, ReadyFn ready = {});
    void deliver();

    // The bytes of a request (of more files than one holds, the first that fit), and the files of
    // one (none when the bytes are not a whole, well-formed request).
    static QByteArray request(const QStringList &paths);
    static std::optional<QStringList> parseRequest(const QByteArray &bytes);

  private:
    bool takeLock();
    bool listen();
    void accept();
    void take(const QStringList &paths);

    int lock_ = -1;
    int listening_ = -1;
    QString listeningAt_;
    QSocketNotifier *incoming_ = nullptr;
    OpenFn open_;
    ReadyFn ready_;
    std::deque<QStringList> waiting_;
    bool delivering_ = false;
};
