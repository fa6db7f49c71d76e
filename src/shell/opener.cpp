#include "shell/opener.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "documents/songsaver.h"
#include "editing/findwin.h"
#include "mainwindow/mainwin.h"
#include "mainwindow/playchain.h"
#include "platform/dialogs.h"
#include "shell/tutorialwin.h"

namespace {

// The first dropped item that is a file on this machine; empty when there is none.
QString firstLocalFile(const QList<QUrl> &urls) {
    if (urls.isEmpty() || !urls.first().isLocalFile()) return {};
    return urls.first().toLocalFile();
}

// The window's events that no control takes: drags of files onto it, coming to the front and
// leaving it, and presses on its background, which move the window.
class WindowEvents : public QObject {
  public:
    WindowEvents(mainWin &w, Opener &o) : QObject(&w), w_(w), o_(o) {}

    bool eventFilter(QObject *watched, QEvent *e) override {
        if (watched == w_.content() && e->type() == QEvent::MouseButtonPress) return backgroundPress(e);
        if (watched != &w_) return false;
        switch (e->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto *drag = static_cast<QDropEvent *>(e);
                // Only files: a dragged text or picture has no song document to open.
                if (!firstLocalFile(drag->mimeData()->urls()).isEmpty())
                    drag->acceptProposedAction();
                else
                    drag->ignore();
                return true;
            }
            case QEvent::Drop: {
                auto *drop = static_cast<QDropEvent *>(e);
                const QList<QUrl> urls = drop->mimeData()->urls();
                drop->acceptProposedAction();
                // The drag source waits for the drop to return: the song loads once it has.
                QPointer<mainWin> alive(&w_);
                Opener *o = &o_;
                QTimer::singleShot(0, &w_, [alive, o, urls] {
                    if (alive) o->Event_DropObject(urls);
                });
                return true;
            }
            case QEvent::WindowActivate:
                o_.Event_Activate();
                return false;
            case QEvent::WindowDeactivate:
                o_.Event_Deactivate();
                return false;
            default:
                return false;
        }
    }

  private:
    // A press that reaches the window's background starts a move of the window, as the desktop
    // moves a window by its title bar; the score loses its selection first.
    bool backgroundPress(QEvent *e) {
        auto *press = static_cast<QMouseEvent *>(e);
        if (press->button() != Qt::LeftButton) return false;
        w_.dehighlighAll();
        if (QWindow *handle = w_.windowHandle()) handle->startSystemMove();
        return true;
    }

    mainWin &w_;
    Opener &o_;
};

}  // namespace

std::unique_ptr<WindowFeature> Opener::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new Opener(w, r));
}

Opener::Opener(mainWin &w, HandlerRegistry &r) : w_(w) {
    // The window's close request and close come through its handler table, so that the window
    // itself stays free of the song document and the saving.
    r.menu("Event_CancelClose", [this](int) { return Event_CancelClose(); });
    r.menu("Event_Close", [this](int) {
        Event_Close();
        return true;
    });
}

Opener::~Opener() {
    // The window is going: the events of its last moments (it leaves the front as it closes)
    // find no controls to work on.
    delete events_;
}

void Opener::opened() {
    w_.setAcceptDrops(true);
    events_ = new WindowEvents(w_, *this);
    w_.installEventFilter(events_);
    w_.content()->installEventFilter(events_);
}

// ---- opening ----

bool Opener::isShown(const QString &path) const {
    const SongDocument *doc = w_.feature<SongDocument>();
    if (!doc || doc->document.isEmpty()) return false;
    const QFileInfo shown(doc->document), asked(path);
    // A song whose file has gone is not the one asked for, even under the same name.
    return shown.exists() && asked.exists() && shown.canonicalFilePath() == asked.canonicalFilePath();
}

void Opener::bringToFront() {
    if (w_.isMinimized()) w_.showNormal();
    w_.show();
    w_.raise();
    w_.activateWindow();
}

bool Opener::stopPlaying() {
    PlayChain &chain = w_.playChain();
    if (chain.busy()) {
        chain.requestStop();
        return false;
    }
    if (w_.playState() == PlayState::Stepping) chain.stopDebugRun();
    return true;
}

// A song under way is inside a handler further down the stack: it is asked to stop, and the file
// opens once playback has given the window back.
bool Opener::openLater(const QString &path, bool sameSongTest) {
    if (stopPlaying()) return openNow(path, sameSongTest);
    QPointer<mainWin> alive(&w_);
    QTimer::singleShot(20, &w_, [this, alive, path, sameSongTest] {
        if (alive) openLater(path, sameSongTest);
    });
    return false;
}

bool Opener::openNow(const QString &path, bool sameSongTest) {
    if (sameSongTest && isShown(path)) {
        bringToFront();
        return true;
    }
    SongDocument *doc = w_.feature<SongDocument>();
    // Read first, ask second: a file that cannot be loaded is refused with the reason before the
    // question, and neither the song nor its name change.
    const bool loaded = doc && doc->openDocument(path);
    bringToFront();
    return loaded;
}

bool Opener::Event_OpenDocument(const QString &path) {
    return openLater(path, true);
}

bool Opener::commonOpen(const QString &path) {
    SongDocument *doc = w_.feature<SongDocument>();
    // A refusal has told the user why; the window and the song that was there stay.
    const bool loaded = doc && doc->openFile(path);
    bringToFront();
    return loaded;
}

bool Opener::Event_DropObject(const QList<QUrl> &urls) {
    // Only the first item of a drop of several files is opened.
    const QString path = firstLocalFile(urls);
    if (path.isEmpty()) return false;
    return openLater(path, false);
}

// ---- closing ----

bool Opener::Event_CancelClose() {
    // The preferences have been written by now: the first handler of every close request.
    shell::tutorialWin::closeOpen();
    // The Find window only hides when asked to close, unless told that it really closes.
    if (FindWin *find = FindWin::existing()) {
        find->closer = true;
        find->close();
    }

    SongDocument *doc = w_.feature<SongDocument>();
    if (!doc || !doc->textChanged()) return false;

    sonaro::MessageSpec ask;
    ask.icon = 1;
    ask.message = tidbits::kSaveQuery();
    ask.explanation = tidbits::kIfNotSave();
    ask.actionCaption = tidbits::kSave();
    ask.cancelCaption = tidbits::kCancel();
    ask.cancelVisible = true;
    ask.alternateCaption = tidbits::kDontSave();
    ask.alternateVisible = true;
    switch (sonaro::dialogs().message(&w_, ask)) {
        case sonaro::Answer::Action:
            // Saved, the window closes; a cancelled save dialog or a failed write keeps it open.
            SongSaver(w_).saveFile(false);
            return doc->textChanged();
        case sonaro::Answer::Alternate:
            doc->setTextChanged(false);
            return false;
        case sonaro::Answer::Cancel:
            break;
    }
    return true;
}

void Opener::Event_Close() {
    // The other windows of the program close with the main window; the program then ends.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QWidget *win = *it;
        if (win == &w_ || !win->isVisible() || qobject_cast<mainWin *>(win)) continue;
        if (!(win->windowType() == Qt::Window || win->windowType() == Qt::Dialog)) continue;
        win->close();
    }
}

// ---- activation ----

void Opener::Event_Activate() {
    if (sonaro::Canvas *ring = w_.canvas("ringCanvas"); ring && ring->visible()) ring->update();
    // While a song is under way the Play button is the play chain's: it says when it may be pressed.
    if (!w_.playing() && !w_.playChain().busy()) w_.PlayBtn()->setEnabled(!w_.scoreEmpty());
}

void Opener::Event_Deactivate() {
    if (sonaro::Canvas *ring = w_.canvas("ringCanvas"); ring && ring->visible()) ring->update();
}

namespace App {

bool Event_OpenDocument(const QString &path) {
    Opener *o = mainWin::instance()->feature<Opener>();
    return o && o->Event_OpenDocument(path);
}

bool commonOpen(const QString &path) {
    Opener *o = mainWin::instance()->feature<Opener>();
    return o && o->commonOpen(path);
}

}  // namespace App
