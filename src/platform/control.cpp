#include "platform/control.h"

#include <QWidget>

#include "platform/fonts.h"
#include "platform/window.h"

namespace sonaro {

namespace {
const char *const kPlainEvents[] = {"open",      "action",   "change",     "valuechanged", "textchange",
                                    "selchange", "gotfocus", "mouseenter", "mouseexit"};

bool isPlainEvent(const QString &lower) {
    for (const char *e : kPlainEvents)
        if (lower == QLatin1String(e)) return true;
    return false;
}

template <class T>
std::optional<PropType> lookup(const QString &name, std::initializer_list<std::pair<const char *, T>> table) {
    for (const auto &[n, t] : table)
        if (name == QLatin1String(n)) return t;
    return std::nullopt;
}
}  // namespace

QString Control::qualifiedName() const {
    return isArrayMember() ? QStringLiteral("%1(%2)").arg(name_).arg(index_) : name_;
}

void Control::attach(Window *w, const QString &name) {
    window_ = w;
    name_ = name;
    if (QWidget *wd = widget()) {
        wd->setObjectName(qualifiedName());
        // The default font is set with the control's record, or when the window opens its controls.
        fontPending_ = hasText();
        base_ = wd->geometry();
    }
}

bool Control::eventSupported(const QString &) const {
    return true;
}

bool Control::install(const QString &event, Plain fn) {
    const QString e = event.toLower();
    if (!isPlainEvent(e) || !eventSupported(e)) return false;
    for (auto &[n, f] : plain_)
        if (n == e) {
            f = std::move(fn);
            mouseUseChanged();
            return true;
        }
    plain_.emplace_back(e, std::move(fn));
    mouseUseChanged();
    return true;
}

bool Control::install(const QString &event, MouseDownFn fn) {
    if (event.toLower() != QLatin1String("mousedown") || !eventSupported(QStringLiteral("mousedown")))
        return false;
    mouseDown_ = std::move(fn);
    mouseUseChanged();
    return true;
}

bool Control::install(const QString &event, MouseUpFn fn) {
    if (event.toLower() != QLatin1String("mouseup") || !eventSupported(QStringLiteral("mouseup")))
        return false;
    mouseUp_ = std::move(fn);
    mouseUseChanged();
    return true;
}

bool Control::install(const QString &event, KeyDownFn fn) {
    if (event.toLower() != QLatin1String("keydown") || !eventSupported(QStringLiteral("keydown")))
        return false;
    keyDown_ = std::move(fn);
    return true;
}

bool Control::install(const QString &event, PaintFn fn) {
    if (event.toLower() != QLatin1String("paint") || !eventSupported(QStringLiteral("paint"))) return false;
    paint_ = std::move(fn);
    return true;
}

bool Control::handles(const QString &event) const {
    const QString e = event.toLower();
    if (e == QLatin1String("mousedown")) return bool(mouseDown_);
    if (e == QLatin1String("mouseup")) return bool(mouseUp_);
    if (e == QLatin1String("keydown")) return bool(keyDown_);
    if (e == QLatin1String("paint")) return bool(paint_);
    for (const auto &[n, f] : plain_)
        if (n == e) return bool(f);
    return false;
}

void Control::raise(const QString &event) {
    const QString e = event.toLower();
    for (auto &[n, f] : plain_)
        if (n == e && f) {
            auto copy = f;  // a handler may reinstall handlers
            copy(*this);
            return;
        }
}

bool Control::raiseMouseDown(int x, int y) {
    return mouseDown_ ? mouseDown_(*this, x, y) : false;
}
void Control::raiseMouseUp(int x, int y) {
    if (mouseUp_) mouseUp_(*this, x, y);
}
bool Control::raiseKeyDown(const QString &key) {
    return keyDown_ ? keyDown_(*this, key) : false;
}
void Control::raisePaint(QPainter &g) {
    if (paint_) paint_(*this, g);
}

QRect Control::rect() const {
    const QWidget *w = widget();
    return w ? w->geometry() : QRect();
}

void Control::relayout() {
    QWidget *w = widget();
    if (!w || !window_) return;
    const QSize d = window_->sizeDelta();
    QRect r = base_;
    if (lockLeft && lockRight)
        r.setWidth(r.width() + d.width());
    else if (lockRight)
        r.moveLeft(r.left() + d.width());
    if (lockTop && lockBottom)
        r.setHeight(r.height() + d.height());
    else if (lockBottom)
        r.moveTop(r.top() + d.height());
    w->setGeometry(r);
}

void Control::setRect(const QRect &actual) {
    QWidget *w = widget();
    if (!w) return;
    const QRect before = w->geometry();
    const QSize d = window_ ? window_->sizeDelta() : QSize(0, 0);
    QRect b = actual;
    if (lockLeft && lockRight)
        b.setWidth(actual.width() - d.width());
    else if (lockRight)
        b.moveLeft(actual.left() - d.width());
    if (lockTop && lockBottom)
        b.setHeight(actual.height() - d.height());
    else if (lockBottom)
        b.moveTop(actual.top() - d.height());
    base_ = b;
    w->setGeometry(actual);
    if (window_ && !name_.isEmpty() && (before.topLeft() != actual.topLeft()))
        window_->moveEnclosed(name_, actual.left() - before.left(), actual.top() - before.top());
}

// Inside a record the place is collected and set once at its end.
void Control::setLeft(int v) {
    placeRect(QRect(v, pendingTop(), pendingWidth(), pendingHeight()));
}
void Control::setTop(int v) {
    placeRect(QRect(pendingLeft(), v, pendingWidth(), pendingHeight()));
}
void Control::setWidth(int v) {
    placeRect(QRect(pendingLeft(), pendingTop(), v, pendingHeight()));
}
void Control::setHeight(int v) {
    placeRect(QRect(pendingLeft(), pendingTop(), pendingWidth(), v));
}

QRect Control::pendingRect() const {
    return pendingPlace_ ? *pendingPlace_ : rect();
}

void Control::placeRect(const QRect &r) {
    if (inRecord_)
        pendingPlace_ = r;
    else
        setRect(r);
}

bool Control::visible() const {
    const QWidget *w = widget();
    return w && !w->isHidden();
}
void Control::setVisible(bool v) {
    if (QWidget *w = widget()) w->setVisible(v);
}
bool Control::enabled() const {
    const QWidget *w = widget();
    return w && w->isEnabled();
}
void Control::setEnabled(bool v) {
    if (QWidget *w = widget()) w->setEnabled(v);
}

void Control::setHelpTag(const QString &t) {
    helpTag_ = t;
    if (QWidget *w = widget()) {
        // Help tags are plain text with CR line breaks.
        QString tip = t;
        tip.replace(QChar(13), QChar(10));
        w->setToolTip(tip.isEmpty()
                          ? QString()
                          : QStringLiteral("<p>%1</p>").arg(tip.toHtmlEscaped().replace('\n', "<br>")));
        // A screen reader reads the help tag as the control's description, as plain text.
        w->setAccessibleDescription(tip);
    }
    mouseUseChanged();
}

void Control::setTextFont(const QString &f) {
    font_.family = f;
    applyFont();
}
void Control::setTextSize(int s) {
    font_.size = s;
    applyFont();
}
void Control::setBold(bool b) {
    font_.bold = b;
    applyFont();
}
void Control::setItalic(bool b) {
    font_.italic = b;
    applyFont();
}
void Control::setUnderline(bool b) {
    font_.underline = b;
    applyFont();
}

void Control::renamed() {
    if (inRecord_)
        nameChanged_ = true;
    else if (QWidget *w = widget())
        w->setObjectName(qualifiedName());
}

void Control::recordApplied() {
    inRecord_ = false;
    if (pendingPlace_) {
        const QRect r = *pendingPlace_;
        pendingPlace_.reset();
        setRect(r);
    }
    if (nameChanged_) {
        nameChanged_ = false;
        if (QWidget *w = widget()) w->setObjectName(qualifiedName());
    }
    flushFont();
}

void Control::flushFont() {
    if (fontPending_) applyFont();
}

void Control::applyFont() {
    if (!hasText()) return;
    if (inRecord_) {
        fontPending_ = true;
        return;
    }
    fontPending_ = false;
    const QFont f = fonts::controlFont(font_.family, font_.size, font_.bold, font_.italic, font_.underline);
    if (QWidget *w = widget()) {
        // Setting a font costs; a control whose font is the one it inherits keeps it.
        const QWidget *p = w->parentWidget();
        if (w->testAttribute(Qt::WA_SetFont) || !p || p->font() != f || w->font() != f) w->setFont(f);
    }
    fontChanged(f);
}

std::optional<PropType> Control::propertyType(const QString &n) const {
    using P = PropType;
    if (auto t = lookup<P>(n, {{"name", P::String}, {"index", P::Integer}, {"tabpanelindex", P::Integer}}))
        return t;
    if (widget()) {
        if (auto t = lookup<P>(n, {{"left", P::Integer},
                                   {"top", P::Integer},
                                   {"width", P::Integer},
                                   {"height", P::Integer},
                                   {"tabindex", P::Integer},
                                   {"visible", P::Boolean},
                                   {"enabled", P::Boolean},
                                   {"autodeactivate", P::Boolean},
                                   {"lockleft", P::Boolean},
                                   {"locktop", P::Boolean},
                                   {"lockright", P::Boolean},
                                   {"lockbottom", P::Boolean},
                                   {"tabstop", P::Boolean},
                                   {"helptag", P::String},
                                   {"initialparent", P::String}}))
            return t;
    }
    if (hasText()) {
        if (auto t = lookup<P>(n, {{"textfont", P::String},
                                   {"textsize", P::Integer},
                                   {"bold", P::Boolean},
                                   {"italic", P::Boolean},
                                   {"underline", P::Boolean},
                                   {"datasource", P::String},
                                   {"datafield", P::String}}))
            return t;
    }
    return ownPropertyType(n);
}

void Control::setPropertyValue(const QString &n, const PropValue &v) {
    const auto *i = std::get_if<std::int32_t>(&v);
    const auto *b = std::get_if<bool>(&v);
    const auto *s = std::get_if<QString>(&v);
    if (n == QLatin1String("name") && s) {
        name_ = *s;
        renamed();
    } else if (n == QLatin1String("index") && i) {
        index_ = *i;
        renamed();
    } else if (n == QLatin1String("tabpanelindex") || n == QLatin1String("tabindex") ||
               n == QLatin1String("datasource") || n == QLatin1String("datafield")) {
        // Kept by the designer only; nothing here depends on them.
    } else if (n == QLatin1String("left") && i) {
        setLeft(*i);
    } else if (n == QLatin1String("top") && i) {
        setTop(*i);
    } else if (n == QLatin1String("width") && i) {
        setWidth(*i);
    } else if (n == QLatin1String("height") && i) {
        setHeight(*i);
    } else if (n == QLatin1String("visible") && b) {
        setVisible(*b);
    } else if (n == QLatin1String("enabled") && b) {
        setEnabled(*b);
    } else if (n == QLatin1String("autodeactivate") && b) {
        autoDeactivate = *b;
    } else if (n == QLatin1String("lockleft") && b) {
        lockLeft = *b;
    } else if (n == QLatin1String("locktop") && b) {
        lockTop = *b;
    } else if (n == QLatin1String("lockright") && b) {
        lockRight = *b;
    } else if (n == QLatin1String("lockbottom") && b) {
        lockBottom = *b;
    } else if (n == QLatin1String("tabstop") && b) {
        tabStop = *b;
        if (QWidget *w = widget()) {
            const int p = w->focusPolicy();
            w->setFocusPolicy(Qt::FocusPolicy(*b ? p : (p & ~int(Qt::TabFocus))));
        }
    } else if (n == QLatin1String("helptag") && s) {
        setHelpTag(*s);
    } else if (n == QLatin1String("initialparent") && s) {
        initialParent_ = *s;
    } else if (n == QLatin1String("textfont") && s) {
        setTextFont(*s);
    } else if (n == QLatin1String("textsize") && i) {
        setTextSize(*i);
    } else if (n == QLatin1String("bold") && b) {
        setBold(*b);
    } else if (n == QLatin1String("italic") && b) {
        setItalic(*b);
    } else if (n == QLatin1String("underline") && b) {
        setUnderline(*b);
    } else {
        setOwnProperty(n, v);
    }
}

}  // namespace sonaro
