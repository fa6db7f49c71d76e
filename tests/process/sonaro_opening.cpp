// Sonaro as it is installed (one per user), saying on stdout which song file its window shows:
// "document: PATH" once the window is up and again whenever it changes. The tests that start Sonaro
// several times read it. A start that hands its file to a running Sonaro says nothing.
// With SONARO_SHOW_DIALOGS set, messages are shown as the program shows them and wait for an answer
// that never comes; each one is said on stdout ("message: FIRST LINE") as it shows, for the tests
// that act while one is up.
#include <QApplication>
#include <QMessageBox>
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
        if (e->type() == QEvent::Show)
            if (const auto *box = qobject_cast<QMessageBox *>(o)) {
                std::printf("message: %s\n",
                            box->text().section(QLatin1Char('\n'), 0, 0).toUtf8().constData());
                std::fflush(stdout);
            }
        if (!mainWin::exists()) return false;
        // Opened songs are not played: the tests need no sound device.
        tidbits::pPlay = false;
        const SongDocument *doc = mainWin::instance()->feature<SongDocument>();
        if (!doc || (!first_ && doc->document == last_)) return false;
        first_ = false;
        last_ = doc->document;
        std::printf("document: %s\n", last_.toUtf8().constData());
        std::fflush(stdout);
        return false;
    }

  private:
    bool first_ = true;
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
