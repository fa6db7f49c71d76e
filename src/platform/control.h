// Controls of a window, reached by name and by name and index, with their properties settable
// from layout records, their edge locks and their events.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

#include "platform/layoutrecord.h"

class QPainter;
class QWidget;

namespace sonaro {

class Window;

// Events are installed under their names: "Open", "Action", "Change", "ValueChanged",
// "TextChange", "SelChange", "GotFocus", "MouseEnter", "MouseExit" (no arguments), "MouseDown"
// (x, y; True claims the press), "MouseUp" (x, y), "KeyDown" (key; True consumes it), "Paint".
class Control : public PropertyTarget {
  public:
    using Plain = std::function<void(Control &)>;
    using MouseDownFn = std::function<bool(Control &, int, int)>;
    using MouseUpFn = std::function<void(Control &, int, int)>;
    using KeyDownFn = std::function<bool(Control &, const QString &)>;
    using PaintFn = std::function<void(Control &, QPainter &)>;

    explicit Control(const char *className) : className_(className) {}
    ~Control() override = default;
    Control(const Control &) = delete;
    Control &operator=(const Control &) = delete;

    // The framework class ("StaticText", "Canvas", "Timer", ...).
    const char *className() const { return className_; }
    const QString &name() const { return name_; }
    std::int32_t index() const { return index_; }
    bool isArrayMember() const { return index_ != kNoIndex; }
    // "can(33)" for an array member, the plain name otherwise.
    QString qualifiedName() const;

    Window *window() const { return window_; }
    // The widget of a visible control; null for timers and the note player.
    virtual QWidget *widget() { return nullptr; }
    const QWidget *widget() const { return const_cast<Control *>(this)->widget(); }

    // Event installation; returns false for an event name that this kind of control does not raise.
    bool install(const QString &event, Plain fn);
    bool install(const QString &event, MouseDownFn fn);
    bool install(const QString &event, MouseUpFn fn);
    bool install(const QString &event, KeyDownFn fn);
    bool install(const QString &event, PaintFn fn);

    // Raising events (used by the widgets and by code that acts as the user would).
    void raise(const QString &event);
    bool raiseMouseDown(int x, int y);
    void raiseMouseUp(int x, int y);
    bool raiseKeyDown(const QString &key);
    void raisePaint(QPainter &g);
    bool handles(const QString &event) const;
    bool handlesMouse() const {
        return mouseDown_ || mouseUp_ || handles("MouseEnter") || handles("MouseExit");
    }

    // Place in content coordinates, kept through the window's edge locks.
    int left() const { return rect().left(); }
    int top() const { return rect().top(); }
    int width() const { return rect().width(); }
    int height() const { return rect().height(); }
    QRect rect() const;
    void setLeft(int v);
    void setTop(int v);
    void setWidth(int v);
    void setHeight(int v);
    void setRect(const QRect &r);
    bool lockLeft = false, lockTop = false, lockRight = false, lockBottom = false;

    bool visible() const;
    void setVisible(bool v);
    bool enabled() const;
    void setEnabled(bool v);
    const QString &helpTag() const { return helpTag_; }
    void setHelpTag(const QString &t);
    const QString &initialParent() const { return initialParent_; }
    bool autoDeactivate = true;
    bool tabStop = false;

    // Font settings of controls with text.
    void setTextFont(const QString &f);
    void setTextSize(int s);
    void setBold(bool b);
    void setItalic(bool b);
    void setUnderline(bool b);
    const QString &textFont() const { return font_.family; }
    int textSize() const { return font_.size; }
    bool bold() const { return font_.bold; }

    // PropertyTarget: the properties every control, every visible control and every control with
    // text declare; subclasses add their own.
    std::optional<PropType> propertyType(const QString &lowerName) const override;
    void setPropertyValue(const QString &lowerName, const PropValue &value) override;
    // The font settings of a record are applied once, when the whole record is in.
    void recordStarting() override { inRecord_ = true; }
    void recordApplied() override;
    // Applies font settings still waiting for the end of a record.
    void flushFont();

    // Re-applies the edge locks for the window's current size (the window calls it on resize).
    void relayout();

    // Construction steps used by Window::add.
    void setIndex(std::int32_t i) { index_ = i; }
    // `order` is the control's place among the window's controls, counted from 0.
    void attach(Window *w, const QString &name, std::size_t order);
    std::size_t order() const { return order_; }

  protected:
    virtual bool hasText() const { return false; }
    virtual std::optional<PropType> ownPropertyType(const QString &) const { return std::nullopt; }
    virtual void setOwnProperty(const QString &, const PropValue &) {}
    virtual void fontChanged(const QFont &) {}
    // The help tag or the mouse handlers changed: whether clicks pass through may change.
    virtual void mouseUseChanged() {}
    virtual bool eventSupported(const QString &event) const;

  private:
    void applyFont();
    void renamed();
    void placeRect(const QRect &r);
    QRect pendingRect() const;
    int pendingLeft() const { return pendingRect().left(); }
    int pendingTop() const { return pendingRect().top(); }
    int pendingWidth() const { return pendingRect().width(); }
    int pendingHeight() const { return pendingRect().height(); }
    struct FontSpec {
        QString family = QStringLiteral("smallSystem");
        int size = 0;
        bool bold = false, italic = false, underline = false;
    };
    const char *className_;
    QString name_;
    std::int32_t index_ = kNoIndex;
    std::size_t order_ = 0;
    Window *window_ = nullptr;
    QString helpTag_, initialParent_;
    QRect base_;  // place at the window's laid-out size; the locks derive the actual place
    FontSpec font_;
    bool inRecord_ = false, fontPending_ = false, nameChanged_ = false;
    std::optional<QRect> pendingPlace_;
    std::vector<std::pair<QString, Plain>> plain_;
    MouseDownFn mouseDown_;
    MouseUpFn mouseUp_;
    KeyDownFn keyDown_;
    PaintFn paint_;
};

}  // namespace sonaro
