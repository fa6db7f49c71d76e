// Message dialogs, file dialogs and the colour picker, behind one service so that tests answer
// them from a script instead of waiting for a user.
#pragma once

#include <QColor>
#include <QString>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace sonaro {

// A message dialog: icon 0 note, 1 caution, 2 stop, 3 question. Texts may hold CR line breaks.
struct MessageSpec {
    QString message;
    QString explanation;
    int icon = 0;
    QString actionCaption = QStringLiteral("OK");
    QString cancelCaption = QStringLiteral("Cancel");
    bool cancelVisible = false;
    QString alternateCaption;
    bool alternateVisible = false;
};

enum class Answer { Action, Cancel, Alternate };

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // Shown as a sheet of `parent` (window-modal) when it has one, else application-modal;
    // returns when the user has answered.
    virtual Answer message(QWidget *parent, const MessageSpec &spec) = 0;
    // Empty when the user cancels. `filter` is a Qt name filter ("Songs (*.qo4c *.txt)").
    virtual QString openFile(QWidget *parent, const QString &title, const QString &folder,
                             const QString &filter) = 0;
    virtual QString saveFile(QWidget *parent, const QString &title, const QString &suggested,
                             const QString &filter) = 0;
    virtual std::optional<QColor> pickColor(QWidget *parent, const QColor &initial,
                                            const QString &prompt) = 0;
};

// The service in use: the real dialogs unless a test installed another one.
Dialogs &dialogs();
// Installs a service and returns the one it replaces (null for the built-in real one).
std::unique_ptr<Dialogs> installDialogs(std::unique_ptr<Dialogs> d);

class QtDialogs : public Dialogs {
  public:
    Answer message(QWidget *parent, const MessageSpec &spec) override;
    QString openFile(QWidget *parent, const QString &title, const QString &folder,
                     const QString &filter) override;
    QString saveFile(QWidget *parent, const QString &title, const QString &suggested,
                     const QString &filter) override;
    std::optional<QColor> pickColor(QWidget *parent, const QColor &initial, const QString &prompt) override;
};

// Answers from a script, in order; records everything it was asked. With the script used up it
// answers Action, no file and no colour.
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
    QString saveFile(QWidget *parent, const QString &title, const QString &suggested,
                     const QString &filter) override;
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
