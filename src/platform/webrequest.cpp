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
    // The module found, and what the loader said of it; both empty when it is nowhere.
    QString file;
    QString error;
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
            l.error = e ? QString::fromLocal8Bit(e) : QString();
            return l;
        }
        l.start = reinterpret_cast<StartFn>(dlsym(library, SONARO_WEB_ENTRY));
        if (!l.start) {
            const char *e = dlerror();
            l.error = e ? QString::fromLocal8Bit(e) : QStringLiteral(SONARO_WEB_ENTRY);
        }
        return l;
    }
    return l;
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

QString unusable() {
    const Loaded &l = loaded();
    if (l.start) return {};
    if (l.file.isEmpty())
        return texts::text<"WebRequest.kNoModule">(
                   QStringLiteral("Sonaro cannot go online: its network module %1 is missing."))
            .arg(QStringLiteral(SONARO_WEB_MODULE));
    return texts::text<"WebRequest.kBadModule">(
               QStringLiteral("Sonaro cannot go online: its network module %1 could not be loaded (%2)."))
        .arg(l.file, l.error);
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
        request->answer_.why = web::unusable();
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
