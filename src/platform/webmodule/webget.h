// What passes between the program and its network module (webmodule.cpp, opened by
// webrequest.cpp on the first request): one GET, asked for and answered. Both sides are built
// together from these lines; the entry's name carries a digest of them (SONARO_WEB_ENTRY below),
// so that a module built from other lines is refused rather than called wrongly.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

namespace sonaro::web {

struct Get {
    QUrl url;
    // Certificates trusted besides the system's, in PEM.
    QByteArray extraCertificatesPem;
    // The longest the request may take, and the most bytes its answer may have (-1: no limit).
    int timeoutMs = 30000;
    qint64 mostBytes = -1;
};

enum class Outcome {
    Answered,     // the server answered: its HTTP status and body
    Cancelled,    // cancel() ended it
    Unreachable,  // the host was not found or there is no network: most likely not online
    Failed,       // any other failure (refused, no trusted certificate, broken off)
    TimedOut,     // no whole answer in time
    TooLarge,     // the answer grew past the most bytes allowed
    NoModule,     // the network module is missing or cannot be used (why: what is wrong with it)
};

struct Answer {
    Outcome outcome = Outcome::Failed;
    int httpStatus = 0;
    QByteArray body;
    // What went wrong, as the network library or the loader says it; for the log and messages.
    QString why;
};

struct Callbacks {
    std::function<void(qint64 received, qint64 total)> progress;
    // Called once, in a turn of the event loop after the start, unless the job is released first.
    std::function<void(const Answer &)> finished;
};

// One request in flight. Redirects are not followed: the answer comes from the server asked.
class Job {
  public:
    // Ends the request; `finished` comes with Cancelled.
    virtual void cancel() = 0;
    // Ends the request without a word and lets the job go (safe from within its own callbacks).
    virtual void release() = 0;

  protected:
    ~Job() = default;
};

using StartFn = Job *(*)(const Get &get, Callbacks callbacks);

}  // namespace sonaro::web

// The entry the module exports, of type StartFn, is SONARO_WEB_ENTRY: "sonaro_web_get_" and the
// start of the SHA-256 of this file, which the build works out from the file itself and gives to
// both sides (src/platform/CMakeLists.txt). Any change here renames the entry without a hand-kept
// number, and a module built from other lines lacks the name the program asks for.
#define SONARO_WEB_QUOTE_(x) #x
#define SONARO_WEB_QUOTE(x) SONARO_WEB_QUOTE_(x)
#define SONARO_WEB_ENTRY_NAME SONARO_WEB_QUOTE(SONARO_WEB_ENTRY)
