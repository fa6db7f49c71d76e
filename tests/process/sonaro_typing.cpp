// Sonaro as it is installed (one per user), with somebody at its keyboard. The tests that watch the
// real program while it is used start it.
// Once the window is up it types SONARO_TYPE into the score, key by key, and says "typed MS" on
// stdout, MS being the time since the window showed; with SONARO_TYPE_EVERY (ms) it types it again
// at that pace and says so each time the window has handled it. SONARO_PIANO_AFTER (ms) presses and
// releases a piano key that long after the window showed; SONARO_PLAY presses Play after the first
// typing and says "playing" once the song is under way. SONARO_CLOSE closes the window after the
// first typing, as its close button does.
// Every question is said on stdout ("message: FIRST LINE") and answered from SONARO_ANSWERS: the
// answers in turn, comma-separated, each "action", "cancel" or "alternate" (Action once they are
// used up); "held-cancel" keeps its question up, the events handled meanwhile as under a box,
// until a line comes on stdin, and then answers Cancel ("answered"). A file dialog is cancelled
// ("file dialog: TITLE"). The song file the window shows is said ("document: PATH") whenever it
// changes. Songs opened are not played.
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <deque>

#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "mainwindow/mainwin.h"
#include "mainwindow/playchain.h"
#include "shell/app.h"
#include "support/scripteddialogs.h"

namespace {

void say(const QString &line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int envMs(const char *name) {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue(name, &ok);
    return ok ? ms : -1;
}

class SaidDialogs : public sonaro::ScriptedDialogs {
  public:
    SaidDialogs() {
        const QString script = qEnvironmentVariable("SONARO_ANSWERS");
        for (const QString &a : script.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const bool held = a == QLatin1String("held-cancel");
            held_.push_back(held);
            answers.push_back(a == QLatin1String("cancel") || held ? sonaro::Answer::Cancel
                              : a == QLatin1String("alternate")    ? sonaro::Answer::Alternate
                                                                   : sonaro::Answer::Action);
        }
    }
    sonaro::Answer message(QWidget *parent, const sonaro::MessageSpec &spec) override {
        say(QStringLiteral("message: ") +
            spec.message.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0));
        const bool held = !held_.empty() && held_.front();
        if (!held_.empty()) held_.pop_front();
        if (held) {
            waitForALine();
            say(QStringLiteral("answered"));
        }
        return ScriptedDialogs::message(parent, spec);
    }
    QString openFile(QWidget *, const QString &title, const QString &, const QString &) override {
        say(QStringLiteral("file dialog: ") + title);
        return {};
    }
    QString saveFile(QWidget *, const QString &title, const QString &, const QString &,
                     const QString &) override {
        say(QStringLiteral("file dialog: ") + title);
        return {};
    }

  private:
    // Handles events, as a box's own loop does, until a line comes on stdin (or it closes).
    static void waitForALine() {
        QEventLoop loop;
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        // A byte at a time, so that a line not yet whole never blocks the loop.
        QObject::connect(&input, &QSocketNotifier::activated, &loop, [&loop] {
            char c = 0;
            if (::read(STDIN_FILENO, &c, 1) != 1 || c == '\n') loop.quit();
        });
        loop.exec();
    }

    std::deque<bool> held_;  // whether each answer in turn is held
};

// Looks before every event the program handles, so that each song opened is seen.
class DocumentWatch : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *) override {
        if (!mainWin::exists()) return false;
        const SongDocument *doc = mainWin::instance()->feature<SongDocument>();
        if (doc && doc->document != shown_) {
            shown_ = doc->document;
            say(QStringLiteral("document: ") + shown_);
        }
        return false;
    }

  private:
    QString shown_;
};

void type(const QElapsedTimer &since) {
    mainWin *w = mainWin::instance();
    QTest::keyClicks(w->EditField1(), qEnvironmentVariable("SONARO_TYPE"));
    say(QStringLiteral("typed %1").arg(since.elapsed()));
}

}  // namespace

int main(int argc, char **argv) {
    sonaro::installDialogs(std::make_unique<SaidDialogs>());
    return App::run(
        argc, argv,
        [](QApplication &app) {
            app.installEventFilter(new DocumentWatch(&app));
            // The window is made after this hook and shown before the event loop turns.
            QTimer::singleShot(0, [] {
                mainWin *w = mainWin::instance();
                tidbits::pPlay = false;  // the preferences are read by now
                QElapsedTimer since;
                since.start();
                w->EditField1()->setFocus();
                type(since);
                if (const int every = envMs("SONARO_TYPE_EVERY"); every > 0) {
                    auto *again = new QTimer(w);
                    QObject::connect(again, &QTimer::timeout, w, [since] { type(since); });
                    again->start(every);
                }
                if (const int after = envMs("SONARO_PIANO_AFTER"); after >= 0) {
                    QTimer::singleShot(after, w, [w] {
                        const QPoint onTheKey(3, 60);  // a white key, below the black ones
                        QTest::mousePress(w->can(33), Qt::LeftButton, Qt::NoModifier, onTheKey);
                        QTest::mouseRelease(w->can(33), Qt::LeftButton, Qt::NoModifier, onTheKey);
                        say(QStringLiteral("piano key"));
                    });
                }
                // As the window's close button asks.
                if (qEnvironmentVariableIsSet("SONARO_CLOSE"))
                    QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
                if (!qEnvironmentVariableIsSet("SONARO_PLAY")) return;
                QTest::mouseClick(w->PlayBtn(), Qt::LeftButton);
                auto *poll = new QTimer(w);
                QObject::connect(poll, &QTimer::timeout, w, [w, poll] {
                    if (w->playState() != PlayState::Playing || !w->playChain().busy()) return;
                    poll->stop();
                    say(QStringLiteral("playing"));
                });
                poll->start(10);
            });
        },
        App::Instances::OnePerUser);
}
