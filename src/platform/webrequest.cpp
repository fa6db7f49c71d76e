#include "platform/webrequest.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <map>

#include "platform/texts.h"

namespace sonaro {

namespace web {

namespace {

struct Loaded {
    StartFn start = nullptr;
    // The module found (empty when it is nowhere), and when it cannot be used, what the loader said
    // or that it lacks this build's entry.
    QString file;
    QString loaderError;
    bool otherEntry = false;
};

QString &chosenFile() {
    static QString file;
    return file;
}

QString programFolder() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    return QFileInfo(QFile::decodeName(QByteArray(path, n))).absolutePath();
}

Loaded open(const QStringList &candidates) {
    Loaded l;
    for (const QString &file : candidates) {
        if (!QFileInfo::exists(file)) continue;
        l.file = file;
        void *library = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char *e = dlerror();
            l.loaderError = e ? QString::fromLocal8Bit(e) : QString();
            return l;
        }
        // A module built from other interface lines (another version of Sonaro) has another entry.
        l.start = reinterpret_cast<StartFn>(dlsym(library, SONARO_WEB_ENTRY_NAME));
        l.otherEntry = !l.start;
        return l;
    }
    return l;
}

// What is wrong with the module found, in the user's language; empty when it is usable or missing.
QString whyUnusable(const Loaded &l) {
    if (l.start || l.file.isEmpty()) return {};
    if (l.otherEntry)
        return texts::text<"WebRequest.kOtherModule">(
                   QStringLiteral("%1 is not the network module of this version of Sonaro."))
            .arg(l.file);
    return texts::text<"WebRequest.kBadModule">(QStringLiteral("%1 could not be loaded (%2)."))
        .arg(l.file, l.loaderError);
}

// Opened once for the program's whole life; a test's own file is opened once too.
const Loaded &loaded() {
    static std::map<QString, Loaded> opened;
    const QString key = chosenFile();
    auto it = opened.find(key);
    if (it == opened.end())
        it = opened.emplace(key, open(key.isEmpty() ? moduleFiles() : QStringList{key})).first;
    return it->second;
}

}  // namespace

QStringList moduleFiles() {
    return moduleFiles(programFolder());
}

QStringList moduleFiles(const QString &folder) {
    if (folder.isEmpty()) return {};
    return {folder + QStringLiteral("/" SONARO_WEB_MODULE),
            QDir::cleanPath(folder + QStringLiteral("/" SONARO_WEB_MODULE_FROM_BIN "/" SONARO_WEB_MODULE))};
}

void setModuleFile(const QString &file) {
    chosenFile() = file;
}

}  // namespace web

WebRequest *WebRequest::get(const Get &get, QObject *parent) {
    auto *request = new WebRequest(parent);
    const web::StartFn start = web::loaded().start;
    if (!start) {
        request->answer_.outcome = Outcome::NoModule;
        request->answer_.why = web::whyUnusable(web::loaded());
        QTimer::singleShot(0, request, [request] { emit request->finished(); });
        return request;
    }
    web::Callbacks callbacks;
    callbacks.progress = [request](qint64 received, qint64 total) {
        emit request->progress(received, total);
    };
    callbacks.finished = [request](const Answer &answer) {
        request->answer_ = answer;
        emit request->finished();
    };
    request->job_ = start(get, std::move(callbacks));
    return request;
}

WebRequest::~WebRequest() {
    if (job_) job_->release();
}

void WebRequest::cancel() {
    if (job_) job_->cancel();
}

}  // namespace sonaro
