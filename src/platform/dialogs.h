// Message dialogs, file dialogs and the colour picker, behind one service so that tests answer
// them from a script instead of waiting for a user (tests/support/scripteddialogs.h).
#pragma once

#include <QColor>
#include <QString>
#include <memory>
#include <optional>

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
    // `suffix` (without its dot) is added to a name typed without an extension of its own; the
    // question whether to replace an existing file is asked for the name with it.
    virtual QString saveFile(QWidget *parent, const QString &title, const QString &suggested,
                             const QString &filter, const QString &suffix) = 0;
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
    QString saveFile(QWidget *parent, const QString &title, const QString &suggested, const QString &filter,
                     const QString &suffix) override;
    std::optional<QColor> pickColor(QWidget *parent, const QColor &initial, const QString &prompt) override;
};

}  // namespace sonaro
