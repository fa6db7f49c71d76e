#include "app/loaderwin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <memory>

#include "app/tidbits.h"

namespace {

// The notice that the class hands out until it is closed.
QPointer<LoaderWin> &current() {
    static QPointer<LoaderWin> w;
    return w;
}

// How long a refresh waits at most for the window system to put the notice on screen. A window
// manager that never maps it must not hold the program.
constexpr qint64 kExposeWaitMs = 1000;

}  // namespace

QString LoaderWin::kLoadingSong() {
    return tidbits::text<"LoaderWin.kLoadingSong">(QStringLiteral("Loading song..."));
}

LoaderWin *LoaderWin::instance(QWidget *owner) {
    if (current() && !current()->closed_) return current();
    if (!owner) owner = QApplication::activeWindow();
    if (owner) owner = owner->window();
    if (qobject_cast<LoaderWin *>(owner)) owner = nullptr;
    current() = new LoaderWin(owner);
    return current();
}

bool LoaderWin::isOpen() {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        if (auto *l = qobject_cast<LoaderWin *>(w); l && !l->closed_) return true;
    return false;
}

void LoaderWin::closeIfOpen() {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        if (auto *l = qobject_cast<LoaderWin *>(w); l && !l->closed_) l->close();
}

LoaderWin::LoaderWin(QWidget *owner) : sonaro::Window(owner) {
    setObjectName(QStringLiteral("LoaderWin"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A notice is never the last window that keeps the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The user keeps typing into the window below; a tool window stays above its owner.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    Layout();
    CreateControls();
    openControls();
}

void LoaderWin::Layout() {
    sonaro::applyRecord(
        *this, sonaro::windowRecord(
                   {.placement = 2, .width = 299, .height = 64, .frame = 8, .title = tidbits::kUntitled()}));
}

void LoaderWin::CreateControls() {
    _CreateControls0();
}

void LoaderWin::_CreateControls0() {
    auto *t = add(std::make_unique<sonaro::StaticText>(content()), QStringLiteral("StaticText1"));
    t->setText(kLoadingSong());
    sonaro::RecordWriter r;
    r.b("TabStop", true).s("Name", QStringLiteral("StaticText1")).i("Index", sonaro::kNoIndex);
    r.i("Left", 28).i("Top", 12).i("Width", 192).i("Height", 20);
    r.b("LockLeft", false).b("LockTop", false).b("LockRight", false).b("LockBottom", false);
    r.i("TabPanelIndex", 0).i("TabIndex", 0).i("TextAlign", 0).c("TextColor", 0x000000);
    r.b("Multiline", false).b("Enabled", true).b("Visible", true).s("HelpTag", QString());
    r.b("AutoDeactivate", true).s("TextFont", QStringLiteral("System")).i("TextSize", 0);
    r.b("Bold", false).b("Italic", false).b("Underline", false);
    r.s("DataSource", QString()).s("DataField", QString()).s("InitialParent", QString());
    sonaro::applyRecord(*t, r);
}

void LoaderWin::setPropertyValue(const QString &lowerName, const sonaro::PropValue &value) {
    if (lowerName == QLatin1String("placement")) {
        if (const auto *i = std::get_if<std::int32_t>(&value)) placement_ = *i;
        return;
    }
    sonaro::Window::setPropertyValue(lowerName, value);
}

void LoaderWin::recordApplied() {
    // Placement 2: the middle of the main screen, whatever window it belongs to.
    if (placement_ != 2) return;
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}

void LoaderWin::refresh() {
    if (!isVisible()) return;
    // A window just shown is only on screen once the window system has said so; until then a
    // repaint draws nowhere. Wait for that word, letting through nothing a user or a timer started.
    const QPointer<LoaderWin> self(this);
    const QPointer<QWindow> handle(windowHandle());
    const QEventLoop::ProcessEventsFlags onlyWindowSystem = QEventLoop::ExcludeUserInputEvents |
                                                            QEventLoop::ExcludeSocketNotifiers |
                                                            QEventLoop::X11ExcludeTimers;
    QElapsedTimer waited;
    waited.start();
    while (self && handle && !handle->isExposed() && waited.elapsed() < kExposeWaitMs) {
        QCoreApplication::processEvents(onlyWindowSystem);
        if (handle && !handle->isExposed()) QThread::usleep(200);
    }
    if (!self) return;
    if (auto *t = StaticText1()) t->repaint();
    repaint();
}

void LoaderWin::closeEvent(QCloseEvent *e) {
    // Closing ends this notice at once for its users, even before Qt deletes it.
    sonaro::Window::closeEvent(e);
    if (!e->isAccepted()) return;
    closed_ = true;
    if (current() == this) current() = nullptr;
}

void LoaderWin::paintEvent(QPaintEvent *e) {
    sonaro::Window::paintEvent(e);
    // Without a frame from the window manager, a thin line keeps the notice apart from what lies below.
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
