// The dialog service that tests install: it answers from a script and records what it was asked.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dialogs.h"

namespace sonaro {

// Answers from a script, in order; records everything it was asked. With the script used up it
// answers Action, no file and no colour. A scripted save name without an extension gets the
// suffix, as the real dialog gives it.
class ScriptedDialogs : public Dialogs {
  public:
    std::deque<Answer> answers;
    std::deque<QString> files;
    std::deque<std::optional<QColor>> colors;
    std::vector<MessageSpec> messages;
    std::vector<QWidget *> parents;
    std::vector<QString> fileRequests;

    Answer message(QWidget *parent, const MessageSpec &spec) override;
    QString openFile(QWidget *parent, const QString &title, const QString &folder,
                     const QString &filter) override;
    QString saveFile(QWidget *parent, const QString &title, const QString &suggested, const QString &filter,
                     const QString &suffix) override;
    std::optional<QColor> pickColor(QWidget *parent, const QColor &initial, const QString &prompt) override;
};

// Installs a ScriptedDialogs for the life of the object and puts the previous service back.
class ScopedScriptedDialogs {
  public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs();
    ScopedScriptedDialogs(const ScopedScriptedDialogs &) = delete;
    ScopedScriptedDialogs &operator=(const ScopedScriptedDialogs &) = delete;
    ScriptedDialogs &operator*() { return *fake_; }
    ScriptedDialogs *operator->() { return fake_; }

  private:
    ScriptedDialogs *fake_;
    std::unique_ptr<Dialogs> previous_;
};

}  // namespace sonaro
