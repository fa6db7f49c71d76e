/*
 * Implements the base of every window control: its name (plain or as an array member), the storage
 * and raising of its event handlers, its place kept through the window's edge locks, and the
 * properties a layout record sets. A record brackets its property sets with recordStarting and
 * recordApplied. In between, place, rename and font changes are only noted, then applied once at
 * recordApplied. base_ holds the place at the window's laid-out size: relayout adds the window's
 * sizeDelta to it according to the locks, and setRect subtracts it again.
 */
#include "platform/control.h"

#include <QWidget>
#include <utility>

#include "platform/fonts.h"
#include "platform/window.h"

namespace sonaro {

using namespace Qt::StringLiterals;

namespace {
// Lowercase names of the events without arguments. install(Plain) accepts only these, and raise
// and handles compare against the same lowercase form.
const QLatin1StringView kPlainEvents[] = {"open"_L1,         "action"_L1,     "change"_L1,
                                          "valuechanged"_L1, "textchange"_L1, "selchange"_L1,
                                          "gotfocus"_L1,     "mouseenter"_L1, "mouseexit"_L1};

// `lower` must already be lowercased; the match is exact.
bool isPlainEvent(const QString &lower) {
    for (const QLatin1StringView e : kPlainEvents)
        if (lower == e) return true;
    return false;
}

}  // namespace

QString Control::qualifiedName() const {
    if (!isArrayMember()) return name_;
    // For example, name "can" with index 33 gives "can(33)".
    return name_ + QLatin1Char('(') + QString::number(index_) + QLatin1Char(')');
}

// base_ is taken from the widget's geometry as it stands now, so relayout measures later window
// growth from this place. Only controls with a widget get an object name and base place here.
void Control::attach(Window *w, const QString &name, std::size_t order) {
    window_ = w;
    name_ = name;
    order_ = order;
    if (QWidget *wd = widget()) {
        wd->setObjectName(qualifiedName());
        // The default font is set with the control's record, or when the window opens its controls.
        fontPending_ = hasText();
        base_ = wd->geometry();
    }
}

// The base accepts every event name; subclasses narrow the set so that install can refuse.
bool Control::eventSupported(const QString &) const {
    return true;
}

bool Control::install(const QString &event, Plain fn) {
    const QString e = event.toLower();
    if (!isPlainEvent(e) || !eventSupported(e)) return false;
    // A second install under the same name replaces the first, so each plain event keeps one
    // handler.
    for (auto &[n, f] : plain_)
        if (n == e) {
            f = std::move(fn);
            // Called for every plain event, because MouseEnter and MouseExit are plain events and
            // count in handlesMouse.
            mouseUseChanged();
            return true;
        }
    plain_.emplace_back(e, std::move(fn));
    mouseUseChanged();
    return true;
}

bool Control::install(const QString &event, MouseDownFn fn) {
    if (event.toLower() != "mousedown"_L1 || !eventSupported(QStringLiteral("mousedown"))) return false;
    mouseDown_ = std::move(fn);
    mouseUseChanged();
    return true;
}

bool Control::install(const QString &event, MouseUpFn fn) {
    if (event.toLower() != "mouseup"_L1 || !eventSupported(QStringLiteral("mouseup"))) return false;
    mouseUp_ = std::move(fn);
    mouseUseChanged();
    return true;
}

// KeyDown and Paint do not enter handlesMouse, so mouseUseChanged is not called.
bool Control::install(const QString &event, KeyDownFn fn) {
    if (event.toLower() != "keydown"_L1 || !eventSupported(QStringLiteral("keydown"))) return false;
    keyDown_ = std::move(fn);
    return true;
}

bool Control::install(const QString &event, PaintFn fn) {
    if (event.toLower() != "paint"_L1 || !eventSupported(QStringLiteral("paint"))) return false;
    paint_ = std::move(fn);
    return true;
}

// An installed but empty function counts as not handled.
bool Control::handles(const QString &event) const {
    const QString e = event.toLower();
    if (e == "mousedown"_L1) return bool(mouseDown_);
    if (e == "mouseup"_L1) return bool(mouseUp_);
    if (e == "keydown"_L1) return bool(keyDown_);
    if (e == "paint"_L1) return bool(paint_);
    for (const auto &[n, f] : plain_)
        if (n == e) return bool(f);
    return false;
}

// Runs the first stored handler for the name; an event with no handler does nothing.
void Control::raise(const QString &event) {
    const QString e = event.toLower();
    for (auto &[n, f] : plain_)
        if (n == e && f) {
            // The copy stays alive while it runs even if the handler replaces its own entry, which
            // install assigns over in place.
            auto copy = f;  // a handler may reinstall handlers
            copy(*this);
            return;
        }
}

// Without a handler the press is not claimed.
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

// Example: base (10, 20, 100×50), window grown by (30, 40). Lock left and right gives width 130.
// Lock right alone moves left to 40. No lock, or left alone, keeps the base. Vertically, top and
// bottom together or bottom alone act the same way.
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

// The inverse of relayout: the base is stored so that the next relayout reproduces `actual`. With
// both horizontal locks, an actual width of 130 and a delta of 30, the base width is 100.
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
    // Only a named control whose top-left really moved passes its shift to the window's
    // moveEnclosed.
    if (window_ && !name_.isEmpty() && (before.topLeft() != actual.topLeft()))
        window_->moveEnclosed(name_, actual.left() - before.left(), actual.top() - before.top());
}

// Inside a record the place is collected and set once at its end.
void Control::setLeft(int v) {
    // Each setter builds on pendingRect, so inside a record "left" then "width" compose into one
    // place instead of the second reading the widget's old geometry.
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

// Inside a record the place only becomes pending; recordApplied sets it.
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
        // Turns CR into LF. The tooltip is escaped HTML with <br> breaks, so markup in a tag shows
        // as text; an empty tag removes the tooltip.
        tip.replace(QChar(13), QChar(10));
        w->setToolTip(tip.isEmpty()
                          ? QString()
                          : QStringLiteral("<p>%1</p>").arg(tip.toHtmlEscaped().replace('\n', "<br>")));
        // A screen reader reads the help tag as the control's description, as plain text.
        w->setAccessibleDescription(tip);
    }
    // Called even for a control without a widget.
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

// Inside a record the widget's object name waits for recordApplied; the index and the name may
// both change in one record.
void Control::renamed() {
    if (inRecord_)
        nameChanged_ = true;
    else if (QWidget *w = widget())
        w->setObjectName(qualifiedName());
}

// inRecord_ is cleared first, so setRect and applyFont act now instead of deferring again.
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

// Controls without text ignore font settings. Inside a record the font is only marked pending.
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
        // The font is set unless the widget has no font of its own, has a parent, and both the
        // parent's font and its own already equal f.
        if (w->testAttribute(Qt::WA_SetFont) || !p || p->font() != f || w->font() != f) w->setFont(f);
    }
    fontChanged(f);
}

// Lookup order: every control, then widget controls, then text controls, then the subclass. A name
// found earlier wins, so ownPropertyType cannot change the type of a common property.
std::optional<PropType> Control::propertyType(const QString &n) const {
    using P = PropType;
    if (auto t =
            typeIn(n, {{"name"_L1, P::String}, {"index"_L1, P::Integer}, {"tabpanelindex"_L1, P::Integer}}))
        return t;
    if (widget()) {
        if (auto t = typeIn(n, {{"left"_L1, P::Integer},
                                {"top"_L1, P::Integer},
                                {"width"_L1, P::Integer},
                                {"height"_L1, P::Integer},
                                {"tabindex"_L1, P::Integer},
                                {"visible"_L1, P::Boolean},
                                {"enabled"_L1, P::Boolean},
                                {"autodeactivate"_L1, P::Boolean},
                                {"lockleft"_L1, P::Boolean},
                                {"locktop"_L1, P::Boolean},
                                {"lockright"_L1, P::Boolean},
                                {"lockbottom"_L1, P::Boolean},
                                {"tabstop"_L1, P::Boolean},
                                {"helptag"_L1, P::String},
                                {"initialparent"_L1, P::String}}))
            return t;
    }
    if (hasText()) {
        if (auto t = typeIn(n, {{"textfont"_L1, P::String},
                                {"textsize"_L1, P::Integer},
                                {"bold"_L1, P::Boolean},
                                {"italic"_L1, P::Boolean},
                                {"underline"_L1, P::Boolean},
                                {"datasource"_L1, P::String},
                                {"datafield"_L1, P::String}}))
            return t;
    }
    return ownPropertyType(n);
}

// A common name whose value holds another type than expected falls through to setOwnProperty.
void Control::setPropertyValue(const QString &n, const PropValue &v) {
    const auto *i = std::get_if<std::int32_t>(&v);
    const auto *b = std::get_if<bool>(&v);
    const auto *s = std::get_if<QString>(&v);
    if (n == "name"_L1 && s) {
        const QString before = std::exchange(name_, *s);
        // The window hears the old name before the widget's object name is updated.
        if (window_) window_->controlRenamed(this, before);
        renamed();
    } else if (n == "index"_L1 && i) {
        index_ = *i;
        renamed();
    } else if (n == "tabpanelindex"_L1 || n == "tabindex"_L1 || n == "datasource"_L1 || n == "datafield"_L1) {
        // Kept by the designer only; nothing here depends on them.
    } else if (n == "left"_L1 && i) {
        setLeft(*i);
    } else if (n == "top"_L1 && i) {
        setTop(*i);
    } else if (n == "width"_L1 && i) {
        setWidth(*i);
    } else if (n == "height"_L1 && i) {
        setHeight(*i);
    } else if (n == "visible"_L1 && b) {
        setVisible(*b);
    } else if (n == "enabled"_L1 && b) {
        setEnabled(*b);
    } else if (n == "autodeactivate"_L1 && b) {
        autoDeactivate = *b;
    } else if (n == "lockleft"_L1 && b) {
        lockLeft = *b;
    } else if (n == "locktop"_L1 && b) {
        lockTop = *b;
    } else if (n == "lockright"_L1 && b) {
        lockRight = *b;
    } else if (n == "lockbottom"_L1 && b) {
        lockBottom = *b;
    } else if (n == "tabstop"_L1 && b) {
        tabStop = *b;
        if (QWidget *w = widget()) {
            const int p = w->focusPolicy();
            // False clears the TabFocus bit and keeps click focus; true leaves the current policy
            // as it is.
            w->setFocusPolicy(Qt::FocusPolicy(*b ? p : (p & ~int(Qt::TabFocus))));
        }
    } else if (n == "helptag"_L1 && s) {
        setHelpTag(*s);
    } else if (n == "initialparent"_L1 && s) {
        initialParent_ = *s;
    } else if (n == "textfont"_L1 && s) {
        setTextFont(*s);
    } else if (n == "textsize"_L1 && i) {
        setTextSize(*i);
    } else if (n == "bold"_L1 && b) {
        setBold(*b);
    } else if (n == "italic"_L1 && b) {
        setItalic(*b);
    } else if (n == "underline"_L1 && b) {
        setUnderline(*b);
    } else {
        setOwnProperty(n, v);
    }
}

}  // namespace sonaro
