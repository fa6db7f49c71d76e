#include "platform/window.h"

#include <QEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/fonts.h"

namespace sonaro {

using namespace Qt::StringLiterals;

Window::Window(QWidget *parent) : QMainWindow(parent), content_(new QWidget(this)) {
    // Set on the window itself, so no caller has to remember it; the controls inherit it, and a
    // dark palette of the desktop or the application no longer reaches them.
    setPalette(lightPalette());
    content_->setObjectName(QStringLiteral("content"));
    // Most controls use the small interface font; they inherit it instead of each setting it.
    content_->setFont(fonts::smallSystemFont());
    setCentralWidget(content_);
    content_->installEventFilter(this);
}

Window::~Window() = default;

void Window::addControl(std::unique_ptr<Control> c, const QString &name) {
    c->attach(this, name, controls_.size());
    byName_[name.toCaseFolded()].push_back(c.get());
    controls_.push_back(std::move(c));
}

void Window::controlRenamed(Control *c, const QString &before) {
    auto old = byName_.find(before.toCaseFolded());
    if (old != byName_.end()) {
        std::erase(old.value(), c);
        if (old.value().empty()) byName_.erase(old);
    }
    std::vector<Control *> &now = byName_[c->name().toCaseFolded()];
    const auto later =
        std::find_if(now.begin(), now.end(), [c](const Control *o) { return o->order() > c->order(); });
    now.insert(later, c);
}

const std::vector<Control *> *Window::named(const QString &name) const {
    const auto it = byName_.constFind(name.toCaseFolded());
    return it == byName_.cend() ? nullptr : &it.value();
}

Control *Window::find(const QString &name) const {
    if (const auto *list = named(name))
        for (Control *c : *list)
            if (!c->isArrayMember()) return c;
    return nullptr;
}

Control *Window::find(const QString &name, std::int32_t index) const {
    if (index == kNoIndex) return find(name);
    if (const auto *list = named(name))
        for (Control *c : *list)
            if (c->index() == index) return c;
    return nullptr;
}

void Window::openControls() {
    for (const auto &c : controls_) c->flushFont();
    for (const auto &c : controls_) c->raise(QStringLiteral("Open"));
}

QSize Window::contentSize() const {
    return content_->size();
}

QSize Window::sizeDelta() const {
    if (!designFixed_) return QSize(0, 0);
    return content_->size() - design_;
}

void Window::moveEnclosed(const QString &parentName, int dx, int dy) {
    // Names equal without regard to case are as long: most controls name no parent and are passed
    // over at the length.
    for (const auto &c : controls_) {
        const QString &parent = c->initialParent();
        if (parent.size() == parentName.size() && parent.compare(parentName, Qt::CaseInsensitive) == 0 &&
            c->name() != parentName)
            c->setRect(c->rect().translated(dx, dy));
    }
}

void Window::setTopBar(QWidget *bar) {
    if (topBar_) return;
    // The content moves into a column under the bar; a hidden bar takes no room in it.
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("contentColumn"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QSize size = content_->size();
    takeCentralWidget();
    bar->setParent(column);
    bar->hide();
    layout->addWidget(bar);
    layout->addWidget(content_, 1);
    content_->resize(size);
    setCentralWidget(column);
    topBar_ = bar;
}

int Window::topBarHeight() const {
    return topBar_ && !topBar_->isHidden() ? topBar_->maximumHeight() : 0;
}

void Window::showTopBar(bool show) {
    if (!topBar_) return;
    topBar_->setVisible(show);
    // The window grows or shrinks by the change, whether or not it is on screen yet.
    const int want = topBarHeight();
    if (want == topBarShown_) return;
    // Measured first: the new limits may already move the window's size.
    const int target = height() + want - topBarShown_;
    topBarShown_ = want;
    applyConstraints();
    resize(width(), target);
}

void Window::setContentSize(int w, int h) {
    content_->resize(w, h);
    design_ = QSize(w, h);
    designFixed_ = true;
    // The window frame takes the menu bar above the content area.
    applyConstraints();
    resize(w, h + (menuWidget() ? menuWidget()->sizeHint().height() : 0) + topBarShown_);
}

void Window::applyConstraints() {
    QSize mn = min_, mx = max_;
    if (!resizeable_) mn = mx = design_;
    content_->setMinimumSize(mn);
    content_->setMaximumSize(mx);
    // The window manager sees only the window's own limits: those of the content plus the menu bar.
    const QWidget *bar = menuWidget();
    const int barH = (bar && !bar->isHidden() ? bar->sizeHint().height() : 0) + topBarShown_;
    const auto plus = [](int v, int d) { return v >= QWIDGETSIZE_MAX - d ? QWIDGETSIZE_MAX : v + d; };
    setMinimumSize(mn.width(), plus(mn.height(), barH));
    setMaximumSize(mx.width(), plus(mx.height(), barH));
}

void Window::showEvent(QShowEvent *event) {
    // The menu bar may have come, gone or changed its height since the limits were set.
    applyConstraints();
    // Menus and pop-up lists are windows of their own and do not inherit the colours by themselves.
    for (QWidget *w : findChildren<QWidget *>())
        if (w->isWindow() && !w->testAttribute(Qt::WA_SetPalette)) w->setPalette(palette());
    QMainWindow::showEvent(event);
}

void Window::keyPressEvent(QKeyEvent *event) {
    const bool escape = closesOnEscape_ && event->key() == Qt::Key_Escape;
    if (escape || (windowModality() != Qt::NonModal && event->matches(QKeySequence::Close))) {
        close();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

QPalette Window::lightPalette() {
    // A fixed light grey set: black text, white fields, the usual blue selection.
    QPalette p(QColor(0x00, 0x00, 0x00), QColor(0xEF, 0xEF, 0xEF), QColor(0xFF, 0xFF, 0xFF),
               QColor(0x9F, 0x9F, 0x9F), QColor(0xB8, 0xB8, 0xB8), QColor(0x00, 0x00, 0x00),
               QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF), QColor(0xEF, 0xEF, 0xEF));
    p.setColor(QPalette::Button, QColor(0xEF, 0xEF, 0xEF));
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::AlternateBase, QColor(0xF7, 0xF7, 0xF7));
    p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xDC));
    p.setColor(QPalette::ToolTipText, Qt::black);
    p.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x00, 0x00, 0xFF));
    p.setColor(QPalette::LinkVisited, QColor(0xFF, 0x00, 0xFF));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x9A, 0x9A, 0x9A));
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(0xEF, 0xEF, 0xEF));
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x91, 0x91, 0x91));
    return p;
}

void Window::setTitle(const QString &t) {
    title_ = t;
    // "[*]" lets Qt show the modified mark.
    setWindowTitle(t + QStringLiteral("[*]"));
}

bool Window::eventFilter(QObject *watched, QEvent *event) {
    if (watched == content_ && event->type() == QEvent::Resize) {
        for (const auto &c : controls_) c->relayout();
        resized();
    }
    return QMainWindow::eventFilter(watched, event);
}

std::optional<PropType> Window::propertyType(const QString &n) const {
    using P = PropType;
    return typeIn(n, {{"placement"_L1, P::Integer},
                      {"width"_L1, P::Integer},
                      {"height"_L1, P::Integer},
                      {"minwidth"_L1, P::Integer},
                      {"minheight"_L1, P::Integer},
                      {"maxwidth"_L1, P::Integer},
                      {"maxheight"_L1, P::Integer},
                      {"frame"_L1, P::Integer},
                      {"macprocid"_L1, P::Integer},
                      {"composite"_L1, P::Boolean},
                      {"hasbackcolor"_L1, P::Boolean},
                      {"visible"_L1, P::Boolean},
                      {"fullscreen"_L1, P::Boolean},
                      {"menubarvisible"_L1, P::Boolean},
                      {"closebutton"_L1, P::Boolean},
                      {"resizeable"_L1, P::Boolean},
                      {"liveresize"_L1, P::Boolean},
                      {"maximizebutton"_L1, P::Boolean},
                      {"minimizebutton"_L1, P::Boolean},
                      {"backcolor"_L1, P::Color},
                      {"title"_L1, P::String}});
}

void Window::setPropertyValue(const QString &n, const PropValue &v) {
    const auto *i = std::get_if<std::int32_t>(&v);
    const auto *b = std::get_if<bool>(&v);
    if (n == "width"_L1 && i) {
        setContentSize(*i, designFixed_ ? design_.height() : content_->height());
    } else if (n == "height"_L1 && i) {
        setContentSize(designFixed_ ? design_.width() : content_->width(), *i);
    } else if (n == "minwidth"_L1 && i) {
        min_.setWidth(*i);
        applyConstraints();
    } else if (n == "minheight"_L1 && i) {
        min_.setHeight(*i);
        applyConstraints();
    } else if (n == "maxwidth"_L1 && i) {
        max_.setWidth(std::min(*i, QWIDGETSIZE_MAX));
        applyConstraints();
    } else if (n == "maxheight"_L1 && i) {
        max_.setHeight(std::min(*i, QWIDGETSIZE_MAX));
        applyConstraints();
    } else if (n == "resizeable"_L1 && b) {
        resizeable_ = *b;
        applyConstraints();
    } else if (n == "title"_L1) {
        setTitle(std::get<QString>(v));
    } else if (n == "visible"_L1 && b) {
        setVisible(*b);
    } else if (n == "hasbackcolor"_L1 || n == "backcolor"_L1) {
        // The colour is painted only when HasBackColor is on; the main window has it off, and its
        // colour goes unused.
        if (b && *b) setAutoFillBackground(true);
        if (const auto *c = std::get_if<Rgb>(&v)) {
            QPalette p = palette();
            p.setColor(QPalette::Window, c->toQColor());
            if (autoFillBackground()) setPalette(p);
        }
    } else if (n == "minimizebutton"_L1 && b) {
        setWindowFlag(Qt::WindowMinimizeButtonHint, *b);
    } else if (n == "maximizebutton"_L1 && b) {
        setWindowFlag(Qt::WindowMaximizeButtonHint, *b);
    } else if (n == "closebutton"_L1 && b) {
        setWindowFlag(Qt::WindowCloseButtonHint, *b);
    } else if (n == "menubarvisible"_L1 && b) {
        if (menuWidget()) menuWidget()->setVisible(*b);
        applyConstraints();
    }
    // Placement, Frame, Composite, FullScreen, LiveResize and MacProcID: the window manager's matter.
}

}  // namespace sonaro
