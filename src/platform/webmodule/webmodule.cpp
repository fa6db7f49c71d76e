// The program's network module: the one place that uses the toolkit's network library, opened by
// the program only when it first makes a request, so that a start of Sonaro loads neither that
// library nor the TLS, Kerberos and proxy libraries it brings.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <type_traits>

#include "platform/webmodule/webget.h"

namespace {

using sonaro::web::Answer;
using sonaro::web::Callbacks;
using sonaro::web::Get;
using sonaro::web::Outcome;

// Runs one GET on its own QNetworkAccessManager and turns the end of the reply into a single
// Answer. The timer and the byte limit end the request by aborting the reply, and flags record the
// reason so that done() can tell those aborts from a cancel. A null reply_ marks the job as
// finished or released, and every handler checks for it first.
class GetJob final : public QObject, public sonaro::web::Job {
  public:
    GetJob(const Get &get, Callbacks callbacks)
        : callbacks_(std::move(callbacks)), mostBytes_(get.mostBytes) {
        auto *manager = new QNetworkAccessManager(this);
        QNetworkRequest request(get.url);
        // A moved file is not followed: the answer must come from the server asked.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        if (!get.extraCertificatesPem.isEmpty())
            tls.addCaCertificates(QSslCertificate::fromData(get.extraCertificatesPem, QSsl::Pem));
        request.setSslConfiguration(tls);
        reply_ = manager->get(request);
        // Progress reports the running total. For example, with mostBytes 1000, a report of 1200
        // sets tooLarge_ and aborts, so done() answers TooLarge rather than Cancelled.
        connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
            if (!reply_) return;
            if (mostBytes_ >= 0 && received > mostBytes_) {
                tooLarge_ = true;
                reply_->abort();
                return;
            }
            if (callbacks_.progress) callbacks_.progress(received, total);
        });
        connect(reply_, &QNetworkReply::finished, this, &GetJob::done);
        timeout_ = new QTimer(this);
        timeout_->setSingleShot(true);
        connect(timeout_, &QTimer::timeout, this, [this] {
            if (!reply_) return;
            timedOut_ = true;
            reply_->abort();
        });
        timeout_->start(get.timeoutMs);
    }

    void cancel() override {
        if (reply_) reply_->abort();
    }

    // The callbacks are dropped and the reply disconnected before the abort, so the finished
    // signal that abort raises reaches neither done() nor the caller. deleteLater lets a call from
    // inside a callback return into a live object.
    void release() override {
        callbacks_ = {};
        timeout_->stop();
        if (QNetworkReply *reply = reply_) {
            reply_ = nullptr;
            reply->disconnect(this);
            reply->abort();
        }
        deleteLater();
    }

  private:
    void done() {
        QNetworkReply *reply = reply_;
        // reply_ is cleared first, so a late progress or timeout handler, or a second finished,
        // does nothing.
        if (!reply) return;
        reply_ = nullptr;
        reply->deleteLater();
        timeout_->stop();
        Answer answer;
        answer.why = reply->errorString();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (tooLarge_) {
            answer.outcome = Outcome::TooLarge;
        } else if (status.isValid() && !timedOut_) {
            answer.outcome = Outcome::Answered;
            answer.httpStatus = status.toInt();
            answer.body = reply->readAll();
            // The whole body is checked against the limit too; a body over it is dropped together
            // with its status.
            if (mostBytes_ >= 0 && answer.body.size() > mostBytes_) answer = {Outcome::TooLarge, 0, {}, {}};
        } else {
            switch (reply->error()) {
                case QNetworkReply::OperationCanceledError:
                    // Both the timer and cancel() abort the reply, which shows up as
                    // OperationCanceledError; timedOut_ tells the two apart. A size abort was
                    // already handled above.
                    answer.outcome = timedOut_ ? Outcome::TimedOut : Outcome::Cancelled;
                    break;
                case QNetworkReply::HostNotFoundError:
                case QNetworkReply::TemporaryNetworkFailureError:
                case QNetworkReply::NetworkSessionFailedError:
                case QNetworkReply::UnknownNetworkError:
                    answer.outcome = Outcome::Unreachable;
                    break;
                default:
                    answer.outcome = Outcome::Failed;
                    break;
            }
        }
        // The callback may release this job; nothing here is touched after it.
        const auto finished = std::move(callbacks_.finished);
        callbacks_ = {};
        if (finished) finished(answer);
    }

    Callbacks callbacks_;
    qint64 mostBytes_;
    QNetworkReply *reply_ = nullptr;
    QTimer *timeout_ = nullptr;
    bool timedOut_ = false;
    bool tooLarge_ = false;
};

}  // namespace

// The exported name comes from SONARO_WEB_ENTRY, supplied by the build. Each call creates a job
// that lives until it is released.
extern "C" Q_DECL_EXPORT sonaro::web::Job *SONARO_WEB_ENTRY(const Get &get, Callbacks callbacks) {
    return new GetJob(get, std::move(callbacks));
}
// Stops the build if the entry's signature drifts from StartFn, the type the program casts the
// looked-up symbol to.
static_assert(std::is_same_v<decltype(&SONARO_WEB_ENTRY), sonaro::web::StartFn>);
