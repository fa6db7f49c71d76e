/*
 * Each method records what it was asked and then takes the front of its own queue, giving a
 * fallback once that queue is empty. ScopedScriptedDialogs installs a fresh instance and puts the
 * previous service back on destruction.
 */
#include "support/scripteddialogs.h"

#include <QFileInfo>

namespace sonaro {

Answer ScriptedDialogs::message(QWidget *parent, const MessageSpec &spec) {
    messages.push_back(spec);
    parents.push_back(parent);
    // The request is recorded even when the script is used up.
    if (answers.empty()) return Answer::Action;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
}

QString ScriptedDialogs::openFile(QWidget *, const QString &title, const QString &, const QString &) {
    fileRequests.push_back(title);
    if (files.empty()) return {};
    QString f = files.front();
    files.pop_front();
    return f;
}

QString ScriptedDialogs::saveFile(QWidget *, const QString &title, const QString &, const QString &,
                                  const QString &suffix) {
    fileRequests.push_back(title);
    if (files.empty()) return {};
    QString f = files.front();
    files.pop_front();
    // For example, "song" with suffix "son" becomes "song.son", while "a.b" and an existing folder
    // stay as they are.
    if (!QFileInfo(f).fileName().contains(QLatin1Char('.')) && !QFileInfo(f).isDir())
        f += QLatin1Char('.') + suffix;
    return f;
}

std::optional<QColor> ScriptedDialogs::pickColor(QWidget *, const QColor &, const QString &) {
    if (colors.empty()) return std::nullopt;
    auto c = colors.front();
    colors.pop_front();
    return c;
}

ScopedScriptedDialogs::ScopedScriptedDialogs() {
    auto fake = std::make_unique<ScriptedDialogs>();
    fake_ = fake.get();
    // fake_ keeps access to the instance after ownership passes to the service.
    previous_ = installDialogs(std::move(fake));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs() {
    installDialogs(std::move(previous_));
}

}  // namespace sonaro
