// A request over the network, made by the program's network module (webmodule/), which is opened
// on the first request rather than when the program starts: the network library and the TLS,
// Kerberos and proxy libraries it brings would otherwise be loaded before the first window, which
// needs none of them.
#pragma once

#include <QObject>
#include <QString>

#include "platform/webmodule/webget.h"

namespace sonaro {

class WebRequest : public QObject {
    Q_OBJECT
  public:
    using Get = web::Get;
    using Answer = web::Answer;
    using Outcome = web::Outcome;

    // Starts a GET. Its end comes as finished(), once, in a later turn of the event loop. When the
    // module is missing or cannot be used it comes with NoModule, and `why` says in the user's
    // language what is wrong with the module found (empty when there is none). Deleting the
    // request ends it without a word.
    static WebRequest *get(const Get &get, QObject *parent = nullptr);
    ~WebRequest() override;

    // Ends the request; finished() comes with Cancelled.
    void cancel();
    // How it ended, once finished() has come.
    const Answer &answer() const { return answer_; }

  signals:
    void progress(qint64 received, qint64 total);
    void finished();

  private:
    explicit WebRequest(QObject *parent) : QObject(parent) {}

    web::Job *job_ = nullptr;
    Answer answer_;
};

namespace web {

// Where the module is looked for: beside the program (as in the build folder), then in the
// install's lib folder seen from the program's own folder; never where the current folder or the
// environment would point.
QStringList moduleFiles();
QStringList moduleFiles(const QString &programFolder);
// For tests: the module is looked for in this one file instead (empty: where the program looks).
void setModuleFile(const QString &file);

}  // namespace web

}  // namespace sonaro
