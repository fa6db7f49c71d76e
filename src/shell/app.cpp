#include "shell/app.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <csignal>

#include "app/filetypes.h"
#include "app/pictures.h"
#include "app/tidbits.h"
#include "documents/archivemenu.h"
#include "documents/favoriteswin.h"
#include "documents/preferences.h"
#include "documents/recording.h"
#include "documents/songdocument.h"
#include "documents/songsaver.h"
#include "editing/basenote.h"
#include "editing/findwin.h"
#include "editing/gotowin.h"
#include "editing/pianokeys.h"
#include "editing/scorefield.h"
#include "editing/startsettings.h"
#include "editing/tagstrip.h"
#include "editing/toolbuttons.h"
#include "mainwindow/mainwin.h"
#include "mainwindow/playchain.h"
#include "mainwindow/playcontrols.h"
#include "platform/appstyle.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/keyboardstate.h"
#include "platform/modalwait.h"
#include "shell/appcommands.h"
#include "shell/commandline.h"
#include "shell/helppage.h"
#include "shell/menuwiring.h"
#include "shell/opener.h"
#include "shell/singleinstance.h"
#include "shell/tutorialwin.h"

namespace App {

void wireFeatures() {
    if (mainWin::hasFeatures()) return;
    mainWin::addFeature(&PlayControls::make);
    mainWin::addFeature(&ScoreFieldEvents::make);
    mainWin::addFeature(&PianoKeys::make);
    mainWin::addFeature(&ToolButtons::make);
    mainWin::addFeature(&TagStrip::make);
    mainWin::addFeature(&BaseNote::make);
    mainWin::addFeature(&StartSettings::make);
    mainWin::addFeature(&SongDocument::make);
    mainWin::addFeature(&SaveCommands::make);
    mainWin::addFeature(&Preferences::make);
    mainWin::addFeature(&Recording::make);
    mainWin::addFeature(&Opener::make);
    mainWin::addFeature(&ArchiveMenu::make);
    mainWin::addFeature(&FavoritesCommand::make);
    mainWin::addFeature(&GoToCommand::make);
    mainWin::addFeature(&FindCommands::make);
    mainWin::addFeature(&TutorialCommands::make);
    mainWin::addFeature(&MenuWiring::make);
}

// Until the preferences file is read at start-up, the main window gets the values of a first start
// without one: volume 100, tempo 80, the first instrument, Music mode, the central A coloured,
// key names and header row hidden.
void setUpNewWindow(mainWin &w) {
    tidbits::pPlay = tidbits::pStartup = tidbits::pUncheck = tidbits::pColor = true;
    tidbits::theAclr = sonaro::Rgb{0xE2F3FF};
    w.sizeInUse = 12;
    // Given now, while the score is empty: a change of size lays the whole score out again.
    w.EditField1()->setTextSize(w.sizeInUse);
    w.VolSlider()->setValue(100);
    w.tempoSlider()->setValue(80);
    w.popup("instrumPop")->setListIndex(0);
    w.Label(1)->setText(QString::number(w.tempoSlider()->value()));
    for (int i = 0; i <= 60; ++i) w.Statics(i)->setVisible(tidbits::theLiteral);
    if (tidbits::pColor) w.can(33)->setFillColor(tidbits::theAclr);
    w.setHeadersVis(tidbits::pHeader);
    // A new, empty document.
    w.setTitle(tidbits::kUntitled());
    w.popup("BasePop")->setListIndex(0);
    w.Label(14)->setText(QStringLiteral("d=4"));
    w.Label(21)->setText(QStringLiteral("d=4"));
    w.debugBox()->setValue(false);
    w.DebugMenu()->setEnabled(false);
    w.DebugMenu()->setMenuValue(tidbits::pDebugMenu);
    w.DebugMenu()->setCaption(w.DebugMenu()->list(tidbits::pDebugMenu));
    w.targetBtn(tidbits::pStartup ? 0 : 1)->setValue(true);
    // The tools that an empty score in this mode allows, and the caret in the score.
    if (auto *f = w.feature<ScoreFieldEvents>()) {
        f->afterTextChange();
        f->updateTools();
    }
    if (auto *doc = w.feature<SongDocument>()) doc->setTextChanged(false);
    w.EditField1()->setFocus();
}

namespace {

int signalPipe[2] = {-1, -1};

void onQuitSignal(int) {
    const char byte = 1;
    const int saved = errno;
    // Only a write is safe here; the event loop reads it and does the rest.
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

// From a quit signal until the close it asks for has been tried: meanwhile, the songs handed over
// wait. A close the user refuses (the question about unsaved work answered Cancel, or the save it
// led to cancelled) leaves the window as it was before the signal, and they are offered then.
bool quitAsked = false;

// The windows close as Quit closes them, but never under a box, a dialog or a sheet that waits for
// its answer: the code that showed it goes on with the window afterwards. The waiting one is
// answered as cancelled (closed), and once it has returned the next is, until none waits.
void closeWhenNothingWaits() {
    static bool closing = false;
    // The close question of unsaved work, or a save it led to, is up: it keeps asking.
    if (closing) return;
    static bool answering = false;
    if (answering) return;  // one box at a time: its wait has not returned yet
    if (sonaro::modalWaiting()) {
        if (QWidget *box = QApplication::activeModalWidget()) box->close();
        answering = true;
        sonaro::whenModalWaitEnds([] {
            answering = false;
            closeWhenNothingWaits();
        });
        return;
    }
    closing = true;
    // The main window closes the others as it goes (the Find window only hides when asked alone).
    if (mainWin::exists())
        mainWin::instance()->close();
    else
        QApplication::closeAllWindows();
    closing = false;
    // Tried: closed, refused, or put off until playback gives the window back (the play chain then
    // tries again, and says so meanwhile).
    quitAsked = false;
}

// SIGTERM and SIGINT (a logout, a kill, Ctrl+C in a terminal) ask the windows to close, as Quit
// does: a playing song stops at once and the program ends the usual way.
void quitOnSignals(QApplication &app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char buffer[16];
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], buffer, sizeof buffer);
        quitAsked = true;
        closeWhenNothingWaits();
    });
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Whether the main window is still up: not deleted, not closed and waiting to be deleted, and not
// closing for a quit signal, nor about to close once playback ends, nor asking whether to close.
bool windowOpen(const QPointer<mainWin> &window) {
    return window && window->isVisible() && !quitAsked && !window->playChain().closePending() &&
           !window->closeUnderWay();
}

// The window is closing but may yet stay: the close a quit signal asked for, or one put off until
// playback ends, has not been tried yet, or its question is up.
bool windowClosing(const QPointer<mainWin> &window) {
    return window && window->isVisible() && !windowOpen(window);
}

}  // namespace

// The window as the user left it: an old settings file of an earlier version is removed unread,
// the folders are made where missing, the preferences read (a first start writes them) and a new
// document begun. From then on every close request writes them again.
bool startWithPreferences(mainWin &w) {
    removeOldPreferences(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    const bool firstStart = !QFileInfo::exists(prefsfile::prefsPath());
    prefsfile::makeFolders();
    w.feature<Preferences>()->readPref();
    // Given now, while the score is empty: a change of size lays the whole score out again.
    w.EditField1()->setTextSize(w.sizeInUse);
    // The tools that an empty score in the start mode allows, and the caret in the score.
    if (auto *f = w.feature<ScoreFieldEvents>()) {
        f->afterTextChange();
        f->updateTools();
    }
    w.EditField1()->setFocus();
    Preferences::writeAtEveryCloseRequest(w);
    return firstStart;
}

QString kSplash() {
    return tidbits::text<"App.kSplash">(QStringLiteral(
        "Hello! New to Sonaro?\rAfter dismissing this message, before starting creating your own music, "
        "you may listen to some of the tunes available in the 'Archive' Menu (some are very simple, but "
        "there are also more complex tunes), just to have an idea of what you can do with Sonaro.\rThen, "
        "after some practice and with the help of the Tutorials (see Help menu), you will be certainly "
        "able to create some masterpiece to hand down to posterity!\rHave fun!"));
}

void welcome(mainWin &w) {
    sonaro::MessageSpec spec;
    spec.message = kSplash();
    sonaro::dialogs().message(&w, spec);
}

void removeOldPreferences(const QString &configFolder) {
    const QByteArray old = QFile::encodeName(configFolder + QStringLiteral("/Sonaro Preferences"));
    // The item itself, not what a link points to: only a plain file of that name is removed.
    struct stat st {};
    if (::lstat(old.constData(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(old.constData());
}

int run(int argc, char **argv, const std::function<void(QApplication &)> &beforeShow, Instances instances) {
    // --help and --version are answered before anything starts, without a display. Whatever the
    // raw line cannot settle (the toolkit's own options among ours) is read again below.
    QStringList raw;
    for (int i = 0; i < argc; ++i) raw += QString::fromLocal8Bit(argv[i]);
    if (const CommandLine early = readCommandLine(raw);
        early.ask == CommandLine::Ask::Help || early.ask == CommandLine::Ask::Version)
        return answerCommandLine(early);
    sonaro::fonts::WarmUp fontsAhead;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sonaro"));
    // The toolkit has taken its own options out by now.
    const CommandLine line = readCommandLine(QApplication::arguments());
    if (line.ask != CommandLine::Ask::Run) return answerCommandLine(line);
    const QStringList &files = line.files;
    // Exactly one Sonaro of this user runs: a later start hands its files to it and ends.
    std::unique_ptr<SingleInstance> instance;
    if (instances == Instances::OnePerUser) {
        instance = std::make_unique<SingleInstance>();
        const SingleInstance::Start start = instance->claim(files);
        if (start == SingleInstance::Start::HandedOver) {
            fontsAhead.wait();
            return 0;
        }
        if (start == SingleInstance::Start::Alone) instance.reset();
    }
    quitOnSignals(app);
    sonaro::installAppStyle();
    // Z, X and Esc are tracked from the first event on, so that a key held early is seen.
    sonaro::keyboard();
    if (beforeShow) beforeShow(app);

    FileTypes::init();
    tidbits::gItalian = tidbits::italianInUse();
    sonaro::texts::installToolkitTexts();  // Qt's own dialogs in the language of the program's texts
    tidbits::btnStart = theStartBtn();
    tidbits::btnStop = theStop();
    fontsAhead.wait();
    wireFeatures();
    AppCommands appCommands;  // the application's own menu commands, asked after the front window
    registerHelpCommands(appCommands);
    mainWin *w = mainWin::instance();
    const bool firstStart = startWithPreferences(*w);
    w->show();
    QApplication::setQuitOnLastWindowClosed(true);
    // From within the event loop, where the window's sheets can be answered: the welcome of a first
    // start, and once it is dismissed the song named on the command line. Of several files only the
    // first is opened: the one window shows one song.
    // The files later starts handed over meanwhile wait until then, and are opened in turn.
    // A quit signal or a logout may close the window before or during the welcome. A closed window
    // lingers until the event loop deletes it, and nothing is opened in it: the songs that wait are
    // dropped, and the program ends.
    const QPointer<mainWin> window(w);
    QTimer::singleShot(0, w, [window, firstStart, first = files.value(0), running = instance.get()] {
        if (firstStart && windowOpen(window)) welcome(*window);
        if (!windowOpen(window)) return;
        if (!first.isEmpty()) App::Event_OpenDocument(first);
        if (!running) return;
        // A song handed over while the window is closing waits: a close refused leaves the window as
        // it was, and the song is offered then. One handed over once it has closed is dropped.
        running->deliverTo(
            [window](const QStringList &paths) {
                if (!windowOpen(window)) return;  // closing down
                if (!paths.isEmpty()) {
                    App::Event_OpenDocument(paths.first());
                    return;
                }
                mainWin *win = mainWin::instance();
                win->show();
                win->raise();
                win->activateWindow();
            },
            [window] { return !windowClosing(window); });
        // Once the close has been tried and the window kept (after the quit signal's flag is cleared).
        QObject::connect(window, &mainWin::closeRefused, running, &SingleInstance::deliver,
                         Qt::QueuedConnection);
    });
    return app.exec();
}

}  // namespace App
