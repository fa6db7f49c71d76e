// The control classes of the windows: static text, text field, pop-up menu, slider, check box,
// radio button, bevel button, group box, canvas and rectangle, each a Qt widget that is also a
// Control (name, index, record properties, events).
#pragma once

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTextEdit>
#include <QToolButton>
#include <QVariant>
#include <functional>
#include <optional>

#include "platform/control.h"
#include "platform/picture.h"

namespace sonaro {

// Mouse events of every visible control: a MouseDown handler that returns True claims the press
// (the control's own behaviour does not run and it gets the MouseUp); False lets the widget act.
template <class W>
class ControlWidget : public W, public Control {
  public:
    ControlWidget(const char *cls, QWidget *parent) : W(parent), Control(cls) {}
    QWidget *widget() override { return this; }
    // The control's view of these names wins over the widget's.
    using Control::height;
    using Control::raise;
    using Control::rect;
    using Control::setEnabled;
    using Control::setVisible;
    using Control::width;
    using Control::window;

    // A click of the left button at `p` made by other means than the pointer (a screen reader's
    // press, a key on a focused painted button): the press and the release go to the widget's own
    // handlers as the pointer's would, whatever widget the pointer is over.
    void sendPress(const QPoint &p) {
        QMouseEvent e(QEvent::MouseButtonPress, p, this->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        this->mousePressEvent(&e);
    }
    void sendRelease(const QPoint &p) {
        QMouseEvent e(QEvent::MouseButtonRelease, p, this->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
        this->mouseReleaseEvent(&e);
    }

  protected:
    void mousePressEvent(QMouseEvent *e) override {
        if (e->button() == Qt::LeftButton) {
            const QPoint p = e->position().toPoint();
            if (raiseMouseDown(p.x(), p.y())) {
                claimed_ = true;
                e->accept();
                return;
            }
        }
        claimed_ = false;
        W::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (claimed_ && e->button() == Qt::LeftButton) {
            claimed_ = false;
            const QPoint p = e->position().toPoint();
            e->accept();
            raiseMouseUp(p.x(), p.y());
            return;
        }
        W::mouseReleaseEvent(e);
    }
    void mouseMoveEvent(QMouseEvent *e) override {
        if (claimed_) {
            e->accept();
            return;
        }
        W::mouseMoveEvent(e);
    }
    void enterEvent(QEnterEvent *e) override {
        raise(QStringLiteral("MouseEnter"));
        W::enterEvent(e);
    }
    void leaveEvent(QEvent *e) override {
        raise(QStringLiteral("MouseExit"));
        W::leaveEvent(e);
    }
    // Passive controls (texts, canvases, group boxes) that handle no mouse event and show no help
    // tag let clicks through to whatever lies beneath them.
    void updateMouseThrough(bool passive) {
        this->setAttribute(Qt::WA_TransparentForMouseEvents,
                           passive && !handlesMouse() && helpTag().isEmpty());
    }
    bool claimed_ = false;
};

class StaticText : public ControlWidget<QLabel> {
  public:
    explicit StaticText(QWidget *parent, const char *cls = "StaticText");
    QString text() const { return QLabel::text(); }
    void setText(const QString &t);
    Rgb textColor() const { return color_; }
    void setTextColor(Rgb c);
    int textAlign() const { return align_; }
    void setTextAlign(int a);

  protected:
    bool hasText() const override { return true; }
    std::optional<PropType> ownPropertyType(const QString &n) const override;
    void setOwnProperty(const QString &n, const PropValue &v) override;
    void mouseUseChanged() override { updateMouseThrough(true); }
    bool eventSupported(const QString &e) const override;

  private:
    Rgb color_{0};
    int align_ = 0;
};

class EditField : public ControlWidget<QTextEdit> {
  public:
    explicit EditField(QWidget *parent);
    QString text() const;
    void setText(const QString &t);
    int selStart() const;
    int selLength() const;
    QString selText() const;
    void setSelStart(int s);
    void setSelLength(int n);
    void setSelText(const QString &t);
    void selectAll() { QTextEdit::selectAll(); }
    void setSelTextColor(Rgb c);
    bool multiline() const { return multiline_; }
    int limitText() const { return limit_; }
    // For a field that holds long text without blanks: it wraps anywhere, a vertical scroll bar it
    // has stays shown, and its paragraphs keep their layout. Each saves laying the whole text out
    // again: the line breaker's search for a word boundary grows with the square of a word's
    // length, a scroll bar that comes and goes changes the width that the text is laid out in, and
    // a paragraph without its layout is shaped anew for every move of the caret. Its font is used
    // without kerning and shaping (where the script allows), which halves laying out a long score.
    void setLongText(bool on);

    // Text that comes in by other ways than a key (a paste, a drop, the middle button, the input
    // method's commit) goes through this filter first, so that a field can hold to the rules its
    // KeyDown handler keeps for typing; what it returns is inserted, nothing when it is empty. Text
    // dragged from one place of the field to another is the field's own and is not filtered.
    using InsertFilter = std::function<QString(const QString &)>;
    void setInsertFilter(InsertFilter filter) { insertFilter_ = std::move(filter); }
    // Called after each change of the text that the user made in the field: a key that the KeyDown
    // handler let through, a paste, a drop, cut, clear, undo and redo, the input method. Changes
    // made through setText, setSelText or programEdit are the program's and do not call it.
    void setUserEditHook(std::function<void()> hook) { userEdit_ = std::move(hook); }
    // Runs an edit of the program's own on the field (one that is no edit of the user's).
    void programEdit(const std::function<void()> &edit);

  protected:
    bool hasText() const override { return true; }
    std::optional<PropType> ownPropertyType(const QString &n) const override;
    void setOwnProperty(const QString &n, const PropValue &v) override;
    void fontChanged(const QFont &f) override;
    void changeEvent(QEvent *e) override;
    // Command keys go to the menus first: the field does not claim them for its own editing, so
    // Edit > Select All, Copy, Paste and the rest run their commands, enabled as the menus say.
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    // Files dragged from a file manager are for the window to open, not text for the field.
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void dropEvent(QDropEvent *e) override;

  private:
    void applyMode();
    void keepLayouts(int from, int to);
    void setDocumentFont(QFont f);
    void selectionMoved();
    void contentChanged();
    bool multiline_ = false, scrollV_ = true, border_ = true, longText_ = false;
    int limit_ = 0;
    int lastStart_ = 0, lastLength_ = 0;
    QString lastText_;
    InsertFilter insertFilter_;
    std::function<void()> userEdit_;
    int programEdits_ = 0;  // depth of programEdit calls under way
    bool ownDrop_ = false;  // a drop of text dragged inside the field is under way
};

class PopupMenu : public ControlWidget<QComboBox> {
  public:
    explicit PopupMenu(QWidget *parent);
    // A row "-" is a separator, as in the menus.
    void addRow(const QString &text);
    void addRow(const QString &text, const QVariant &tag);
    void addSeparator();
    void deleteAllRows();
    int listCount() const { return count(); }
    QString list(int row) const { return itemText(row); }
    QVariant rowTag(int row) const { return itemData(row); }
    void setRowTag(int row, const QVariant &tag) { setItemData(row, tag); }
    int listIndex() const { return currentIndex(); }
    // A change when the row differs, or when the row shown was never set (the first row added).
    void setListIndex(int i);
    // The list opens in the window's colours, not the desktop's.
    void showPopup() override;
    void hidePopup() override;
    // `fn` runs each time the list is shown, however it was opened (a press, the keyboard). The list
    // itself is made when it first opens, not with the pop-up.
    void onListShown(std::function<void()> fn) { listShown_ = std::move(fn); }
    // The list of rows, made when first asked for. While it is closed its selected row is the row
    // shown, and it has no current row. A row selected in it by other means than moving through it (its keys
    // and the pointer move its current row along with the selection), which is how a screen reader chooses a
    // row, is chosen as the user's pick is: the pop-up takes the focus, shows the row and closes.
    QAbstractItemView *rowList();

  protected:
    bool hasText() const override { return true; }
    std::optional<PropType> ownPropertyType(const QString &n) const override;
    void setOwnProperty(const QString &n, const PropValue &v) override;

  private:
    void selectShownRow();
    void listSelectionChanged();
    void chooseRow(int row);
    bool rowSet_ = false;
    std::function<void()> listShown_;
    bool listMade_ = false;
    bool syncingList_ = false;  // the list is being set to the row shown
};

class Slider : public ControlWidget<QSlider> {
  public:
    explicit Slider(QWidget *parent);

  protected:
    std::optional<PropType> ownPropertyType(const QString &n) const override;
    void setOwnProperty(const QString &n, const PropValue &v) override;
};

class CheckBox : public ControlWidget<QCheckBox> {
  public:
    explicit CheckBox(QWidget *parent);
    bool value() const { return isChecked(); }
    void setValue(bool v) { setChecked(v); }

  protected:
    bool hasText() const override { return true; }
    std::optional<PropType> ownPropertyType(const QString &n) const override;
    void setOwnProperty(const QString &n, const PropValue &v) override;
};

class RadioButton : public ControlWidget<QRadioButton> {
  public:
    explicit RadioButton(QWidget *parent, const char *cls = "RadioButton");
    bool value() const { return isChecked(); }
    void setValue(bool v);

  protected:
    bool hasText() const override { return true; }
    std::optional<PropType> ownPropertyType(const QString &n) const override;
    void setOwnProperty(const QString &n, const PropValue &v) override;
};

class BevelButton : public ControlWidget<QPushButton> {
  public:
    explicit BevelButton(QWidget *parent);
    // The picture shown; compared by identity by its users.
    const Picture *icon() const { return icon_; }
    void setIcon(const Picture *p);
    QString caption() const { return text(); }
    void setCaption(const QString &c) { setText(c); }
    // Rows of the button's pop-up menu (HasMenu); choosing one sets MenuValue and raises Action.
    void addRow(const QString &text);
    void deleteAllRows();
    int listCount() const;
    QString list(int row) const;
    int menuValue() const { return menuValue_; }
    void setMenuValue(int v) { menuValue_ = v; }
    bool hasMenu() const { return hasMenu_ != 0; }
    // CaptionAlign: 0 flush left, 1 flush right, 2 left, 3 centred, 4 right. CaptionDelta: the
    // caption's distance in pixels from the edge it is aligned to (unused when centred).
    int captionAlign() const { return captionAlign_; }
    void setCaptionAlign(int a);
    int captionDelta() const { return captionDelta_; }
    void setCaptionDelta(int d);
    // Where the caption is drawn: the button less the menu arrow, less the inset on the aligned
    // side. A caption wider than this is cut at its edges.
    QRect captionRect() const;
    Qt::Alignment captionAlignment() const;

  protected:
    bool hasText() const override { return true; }
    std::optional<PropType> ownPropertyType(const QString &n) const override;
    void setOwnProperty(const QString &n, const PropValue &v) override;
    // The style draws the bevel and the menu arrow; the button places its picture and caption
    // itself, as its record says, so the caption sits the same under every style.
    void paintEvent(QPaintEvent *e) override;

  private:
    void ensureMenu();
    int menuArrowWidth() const;
    const Picture *icon_ = nullptr;
    int hasMenu_ = 0, menuValue_ = 0;
    int captionAlign_ = 3, captionDelta_ = 0;
    QStringList rows_;
};

// A push button of a dialog: its caption, and whether Return (default) or Esc (cancel) means it.
// A click raises Action.
class PushButton : public ControlWidget<QPushButton> {
  public:
    explicit PushButton(QWidget *parent);
    bool cancel = false;

  protected:
    bool hasText() const override { return true; }
    std::optional<PropType> ownPropertyType(const QString &n) const override;
    void setOwnProperty(const QString &n, const PropValue &v) override;
};

class GroupBox : public ControlWidget<QGroupBox> {
  public:
    explicit GroupBox(QWidget *parent);

  protected:
    bool hasText() const override { return true; }
    std::optional<PropType> ownPropertyType(const QString &n) const override;
    void setOwnProperty(const QString &n, const PropValue &v) override;
    bool eventSupported(const QString &) const override { return false; }
    void paintEvent(QPaintEvent *e) override;
};

// A screen reader is told what it cannot read from a canvas's or a rectangle's paint: one that takes
// clicks is a button, a canvas that shows a picture is a graphic; the name is the widget's
// accessible name, which the feature painting it gives. Such a button's press action does what a
// click with no key held does. It stays out of the Tab order (the piano's keys would crowd it), but
// a screen reader can give it the focus; Space, Return and Enter then press it as a click does, with
// the keys held, and a focus mark shows on it. Any canvas or rectangle with the focus shows that mark.
class Canvas : public ControlWidget<QWidget> {
  public:
    explicit Canvas(QWidget *parent);
    const Picture *backdrop() const { return backdrop_; }
    void setBackdrop(const Picture *p);
    // A canvas painted as a button that is on or off tells a screen reader its state here; none
    // (the default) for a canvas without one.
    std::optional<bool> toggleState() const { return toggle_; }
    void setToggleState(std::optional<bool> on);

  protected:
    std::optional<PropType> ownPropertyType(const QString &n) const override;
    void setOwnProperty(const QString &n, const PropValue &v) override;
    void paintEvent(QPaintEvent *e) override;
    void mouseUseChanged() override { updateMouseThrough(true); }
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

  private:
    bool keyHeld_ = false;  // a key pressed the button and its release is awaited
    const Picture *backdrop_ = nullptr;
    bool erase_ = true;
    std::optional<bool> toggle_;
};

class Rectangle : public ControlWidget<QWidget> {
  public:
    explicit Rectangle(QWidget *parent, const char *cls = "Rectangle");
    Rgb fillColor() const { return fill_; }
    void setFillColor(Rgb c);

  protected:
    std::optional<PropType> ownPropertyType(const QString &n) const override;
    void setOwnProperty(const QString &n, const PropValue &v) override;
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

  private:
    bool keyHeld_ = false;
    Rgb fill_{0xFFFFFF}, topLeft_{0}, bottomRight_{0};
    int border_ = 1;
};

// A tool button that shows the controls' focus mark whenever it has the focus. The style marks a
// focused button only once Tab has been pressed in its window, and a button can have the focus from
// the start, as the notice's close button has when it is the first control to take it.
class MarkedToolButton : public QToolButton {
  public:
    using QToolButton::QToolButton;

  protected:
    void paintEvent(QPaintEvent *e) override;
};

}  // namespace sonaro
