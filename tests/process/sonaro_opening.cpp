// Sonaro as it is installed (one per user), saying on stdout which song file its window shows:
// "document: PATH" once the window is up and again whenever it changes. The tests that start Sonaro
// several times read it. A start that hands its file to a running Sonaro says nothing.
// With SONARO_SHOW_DIALOGS set, messages are shown as the program shows them and wait for an answer
// that never comes; each one is said on stdout ("message: FIRST LINE") as it shows, for the tests
// that act while one is up. So is every other window or dialog that shows ("shown: NAME", its
// object name or else its class).
// SONARO_COMMAND names a menu command (its object name, or its text) that is chosen as a user would,
// once the window shows the document whose file name is SONARO_COMMAND_AFTER (at once when unset).
// A file dialog that shows while SONARO_CHOOSE holds a path chooses that file.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <optional>

#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "mainwindow/mainwin.h"
#include "shell/app.h"
#include "support/scripteddialogs.h"

namespace {

// Looks before every event the program handles, so that each song opened in a turn of its own is
// seen, however quickly the next one follows.
class DocumentWatch : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Show) said(o);
        if (!mainWin::exists()) return false;
        // Opened songs are not played (the tests need no sound device); with SONARO_PLAY_OPENED set
        // they are, as the preference Autoplay has it.
        tidbits::pPlay = qEnvironmentVariableIsSet("SONARO_PLAY_OPENED");
        const SongDocument *doc = mainWin::instance()->feature<SongDocument>();
        if (!doc || (!first_ && doc->document == last_)) return false;
        first_ = false;
        last_ = doc->document;
        std::printf("document: %s\n", last_.toUtf8().constData());
        std::fflush(stdout);
        if (!commandChosen_ && QFileInfo(last_).fileName() == qEnvironmentVariable("SONARO_COMMAND_AFTER")) {
            commandChosen_ = true;
            // From the event loop, as a click in the menu would come.
            QTimer::singleShot(0, mainWin::instance(),
                               [] { choose(qEnvironmentVariable("SONARO_COMMAND")); });
        }
        return false;
    }

  private:
    static void said(QObject *o) {
        const auto *w = qobject_cast<QWidget *>(o);
        if (!w || !w->isWindow() || qobject_cast<mainWin *>(o)) return;
        if (const auto *box = qobject_cast<const QMessageBox *>(w)) {
            std::printf("message: %s\n", box->text().section(QLatin1Char('\n'), 0, 0).toUtf8().constData());
        } else {
            const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                           : w->objectName();
            std::printf("shown: %s\n", name.toUtf8().constData());
        }
        std::fflush(stdout);
        if (auto *files = qobject_cast<QFileDialog *>(o);
            files && qEnvironmentVariableIsSet("SONARO_CHOOSE")) {
            const QString path = qEnvironmentVariable("SONARO_CHOOSE");
            QTimer::singleShot(0, files, [files, path] {
                files->selectFile(path);
                static_cast<QDialog *>(files)->accept();  // the dialog checks the choice first
            });
        }
    }

    static void choose(const QString &command) {
        if (command.isEmpty()) return;
        // Each menu made ready as it is when opened: its items enabled, the Archive's songs listed.
        for (QMenu *m : mainWin::instance()->findChildren<QMenu *>()) emit m->aboutToShow();
        for (QAction *a : mainWin::instance()->findChildren<QAction *>())
            if (a->objectName() == command || a->text().remove(QLatin1Char('&')) == command) {
                a->trigger();
                return;
            }
        std::printf("no command: %s\n", command.toUtf8().constData());
        std::fflush(stdout);
    }

    bool first_ = true;
    bool commandChosen_ = false;
    QString last_;
};

}  // namespace

int main(int argc, char **argv) {
    // Questions are answered by script (the welcome of a first start among them): nobody is there.
    std::optional<sonaro::ScopedScriptedDialogs> dialogs;
    if (qEnvironmentVariableIsEmpty("SONARO_SHOW_DIALOGS")) dialogs.emplace();
    return App::run(
        argc, argv, [](QApplication &app) { app.installEventFilter(new DocumentWatch(&app)); },
        App::Instances::OnePerUser);
}
