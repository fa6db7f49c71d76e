#include "platform/widgets.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QMenu>
#include <QMimeData>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include "platform/keyboardstate.h"
#include "platform/keys.h"

namespace sonaro {

using namespace Qt::StringLiterals;

namespace {
using P = PropType;

const std::int32_t *asInt(const PropValue &v) {
    return std::get_if<std::int32_t>(&v);
}
const bool *asBool(const PropValue &v) {
    return std::get_if<bool>(&v);
}
const Rgb *asRgb(const PropValue &v) {
    return std::get_if<Rgb>(&v);
}
const QString *asText(const PropValue &v) {
    return std::get_if<QString>(&v);
}
// The pixel ratio of what a painter draws on: under a redirected paint (QWidget::render) that is the
// target, not the widget.
qreal deviceRatio(QPainter &g) {
    const QPaintDevice *d = g.paintEngine() ? g.paintEngine()->paintDevice() : g.device();
    return d ? d->devicePixelRatio() : 1.0;
}
// A widget's colours as a palette of its own: every role counts as set, so nothing of the desktop's
// palette is mixed in where it is given to a menu or a list (which are windows of their own).
QPalette ownColours(const QWidget &w) {
    QPalette p = w.palette();
    p.setResolveMask(~QPalette::ResolveMask(0));
    return p;
}
// Line breaks in the program's texts are CR.
QString toQtLines(QString t) {
    return t.replace(QChar(13), QChar(10));
}

// How long a press made without the pointer holds a painted button down: about a click's length,
// so that a piano key is heard.
constexpr int kClickLength = 150;

// The keyboard as a click with no key held finds it: no modifier, no watched key down. The count of
// presses is the real keyboard's, so that a press of Esc is still seen.
class NoKeysHeld : public KeyboardState {
  public:
    explicit NoKeysHeld(const KeyboardState &real) : real_(real) {}
    Qt::KeyboardModifiers modifiersNow() const override { return Qt::NoModifier; }
    Qt::KeyboardModifiers eventModifiers(const QInputEvent *) const override { return Qt::NoModifier; }
    bool isDown(TrackedKey) const override { return false; }
    unsigned long presses(TrackedKey key) const override { return real_.presses(key); }

  private:
    const KeyboardState &real_;
};

// Puts NoKeysHeld in place of the keyboard for its life. A screen reader's press is made with no
// key that means anything to a click: the keys that happen to be down meanwhile (the screen
// reader's own among them) must not lengthen the note or make it part of a chord.
class WithNoKeysHeld {
  public:
    WithNoKeysHeld() : previous_(installKeyboard(std::make_unique<NoKeysHeld>(keyboard()))) {}
    ~WithNoKeysHeld() { installKeyboard(std::move(previous_)); }
    WithNoKeysHeld(const WithNoKeysHeld &) = delete;
    WithNoKeysHeld &operator=(const WithNoKeysHeld &) = delete;

  private:
    std::unique_ptr<KeyboardState> previous_;
};

using PaintedControl = ControlWidget<QWidget>;

QPoint centreOf(const PaintedControl &w) {
    return w.QWidget::rect().center();
}

// A canvas or rectangle that takes clicks: a push button to a screen reader.
bool isPaintedButton(const PaintedControl &w) {
    return w.handlesMouse();
}

// Presses a painted button as a click with no key held does, and lets it go a click's length later.
void clickPainted(PaintedControl &w) {
    const QPoint centre = centreOf(w);
    {
        const WithNoKeysHeld none;
        w.sendPress(centre);
    }
    QTimer::singleShot(kClickLength, &w, [&w, centre] {
        const WithNoKeysHeld none;
        w.sendRelease(centre);
    });
}

bool isPressKey(const QKeyEvent &e) {
    return e.key() == Qt::Key_Space || e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter;
}

// Space, Return or Enter on a focused painted button press it, with the keys held as they are, and
// let it go with the key's release. A canvas with a KeyDown handler of its own decides its keys.
bool pressByKey(PaintedControl &w, bool &held, QKeyEvent *e) {
    if (!isPressKey(*e) || !isPaintedButton(w) || w.handles(QStringLiteral("KeyDown"))) return false;
    if (!e->isAutoRepeat() && !held) {
        held = true;
        w.sendPress(centreOf(w));
    }
    e->accept();
    return true;
}

bool releaseByKey(PaintedControl &w, bool &held, QKeyEvent *e) {
    if (!isPressKey(*e) || !held) return false;
    if (!e->isAutoRepeat()) {
        held = false;
        w.sendRelease(centreOf(w));
    }
    e->accept();
    return true;
}

// The focus leaves while a key holds the button down: the release that will not come is made here,
// so that no note keeps sounding.
void releaseOnFocusOut(PaintedControl &w, bool &held) {
    if (!held) return;
    held = false;
    w.sendRelease(centreOf(w));
}

// The mark a canvas or rectangle with the focus shows: a frame in the selection colour just inside
// its edge, drawn over whatever the control painted.
void drawFocusMark(QPainter &g, const QWidget &w) {
    g.save();
    g.resetTransform();
    g.setClipping(false);
    g.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(w.palette().color(QPalette::Active, QPalette::Highlight), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    g.setPen(pen);
    g.setBrush(Qt::NoBrush);
    g.drawRect(QRectF(w.rect()).adjusted(1, 1, -1, -1));
    g.restore();
}

// Canvases and rectangles as a screen reader sees them (see Canvas).
class PaintedAccessible : public QAccessibleWidget {
  public:
    explicit PaintedAccessible(PaintedControl *w) : QAccessibleWidget(w) {}
    QAccessible::Role role() const override {
        if (isPaintedButton(control())) return QAccessible::Button;
        const auto *canvas = dynamic_cast<const Canvas *>(widget());
        if (canvas && canvas->backdrop()) return QAccessible::Graphic;
        return QAccessibleWidget::role();
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (isPaintedButton(control())) s.focusable = true;
        const auto *canvas = dynamic_cast<const Canvas *>(widget());
        if (canvas && canvas->toggleState()) {
            s.checkable = true;
            s.checked = *canvas->toggleState();
        }
        return s;
    }
    QStringList actionNames() const override {
        if (!isPaintedButton(control()) || !widget()->isEnabled()) return QAccessibleWidget::actionNames();
        return {pressAction(), setFocusAction()};
    }
    void doAction(const QString &action) override {
        if (!isPaintedButton(control()) || !widget()->isEnabled()) return QAccessibleWidget::doAction(action);
        if (action == pressAction())
            clickPainted(control());
        else if (action == setFocusAction())
            widget()->setFocus(Qt::OtherFocusReason);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

  private:
    PaintedControl &control() const { return *static_cast<PaintedControl *>(widget()); }
};

// The bevel buttons (Play, Color Tags, the debugger's speed) stay out of the Tab order unless the
// desktop asks for full keyboard access, but a screen reader can give them the focus as it can any
// button. Pressing one clicks it; one with a menu opens it, after the screen reader's call has
// returned (the menu waits for a choice).
class BevelAccessible : public QAccessibleWidget {
  public:
    explicit BevelAccessible(BevelButton *b) : QAccessibleWidget(b) {}
    QAccessible::Role role() const override {
        return button()->hasMenu() ? QAccessible::ButtonMenu : QAccessible::Button;
    }
    QString text(QAccessible::Text t) const override {
        const QString own = QAccessibleWidget::text(t);
        return t == QAccessible::Name && own.isEmpty() ? button()->caption() : own;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = true;
        s.pressed = button()->isDown();
        if (button()->isCheckable()) {
            s.checkable = true;
            s.checked = button()->isChecked();
        }
        return s;
    }
    QStringList actionNames() const override {
        if (!widget()->isEnabled()) return {};
        if (button()->hasMenu()) return {pressAction(), showMenuAction(), setFocusAction()};
        return {button()->isCheckable() ? toggleAction() : pressAction(), setFocusAction()};
    }
    void doAction(const QString &action) override {
        if (!widget()->isEnabled()) return;
        if (action == setFocusAction()) {
            widget()->setFocus(Qt::OtherFocusReason);
        } else if (button()->hasMenu() && (action == pressAction() || action == showMenuAction())) {
            QPointer<BevelButton> b = button();
            QTimer::singleShot(0, b, [b] {
                if (b && b->isEnabled()) b->showMenu();
            });
        } else if (action == pressAction() || action == toggleAction()) {
            button()->animateClick();
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

  private:
    BevelButton *button() const { return static_cast<BevelButton *>(widget()); }
};

// Qt names a pop-up menu on Linux by the row it shows. Ours are named by their accessible name
// (or the label whose buddy they are), and tell the row shown as their value and as their text,
// which is what a screen reader reads of a pop-up over the desktop's bridge; the row shown is still
// the name of a pop-up that has neither.
class PopupAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit PopupAccessible(PopupMenu *w) : QAccessibleWidget(w, QAccessible::ComboBox) {}
    void *interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return shown();
        const QString own = QAccessibleWidget::text(t);
        return t == QAccessible::Name && own.isEmpty() ? shown() : own;
    }
    // The list, as Qt's own pop-up menus give it, and the actions that open it.
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int i) const override {
        return i == 0 ? QAccessible::queryAccessibleInterface(box()->rowList()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *c) const override {
        return c && c->object() == box()->rowList() ? 0 : -1;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override {
        if (action == showMenuAction() || action == pressAction())
            box()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

    // The text: the row shown, read only.
    QString text(int start, int end) const override { return shown().mid(start, end - start); }
    int characterCount() const override { return int(shown().size()); }
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *start, int *end) const override {
        *start = 0;
        *end = characterCount();
        return QString();
    }

  private:
    PopupMenu *box() const { return static_cast<PopupMenu *>(widget()); }
    QString shown() const { return box()->currentText(); }
};

// The scroll bars of a control's text or list bear the control's name ("Score", scroll bar).
class ScrollBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    ScrollBarAccessible(QScrollBar *bar, QWidget *owner)
        : QAccessibleWidget(bar, QAccessible::ScrollBar), owner_(owner) {}
    void *interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        const QString own = QAccessibleWidget::text(t);
        if (t != QAccessible::Name || !own.isEmpty() || !owner_) return own;
        QAccessibleInterface *owner = QAccessible::queryAccessibleInterface(owner_);
        return owner ? owner->text(QAccessible::Name) : QString();
    }
    QVariant currentValue() const override { return bar()->value(); }
    void setCurrentValue(const QVariant &v) override { bar()->setValue(v.toInt()); }
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumValue() const override { return bar()->minimum(); }
    QVariant minimumStepSize() const override { return bar()->singleStep(); }

  private:
    QScrollBar *bar() const { return static_cast<QScrollBar *>(widget()); }
    QPointer<QWidget> owner_;
};

// The control whose scroll bar `bar` is, if it is one's.
QWidget *scrollingControl(QScrollBar *bar) {
    for (QWidget *w = bar->parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
            return dynamic_cast<Control *>(area) ? area : nullptr;
    return nullptr;
}

QAccessibleInterface *controlAccessible(const QString &, QObject *o) {
    if (dynamic_cast<Canvas *>(o) || dynamic_cast<Rectangle *>(o))
        return new PaintedAccessible(dynamic_cast<PaintedControl *>(o));
    if (auto *p = dynamic_cast<PopupMenu *>(o)) return new PopupAccessible(p);
    if (auto *b = dynamic_cast<BevelButton *>(o)) return new BevelAccessible(b);
    if (auto *bar = qobject_cast<QScrollBar *>(o))
        if (QWidget *owner = scrollingControl(bar)) return new ScrollBarAccessible(bar, owner);
    return nullptr;
}

void useControlAccessible() {
    static const bool installed = (QAccessible::installFactory(&controlAccessible), true);
    (void)installed;
}
}  // namespace

// ---- StaticText ----

StaticText::StaticText(QWidget *parent, const char *cls) : ControlWidget<QLabel>(cls, parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMargin(0);
    setIndent(0);
    updateMouseThrough(true);
}

bool StaticText::eventSupported(const QString &) const {
    return true;
}

void StaticText::setText(const QString &t) {
    QLabel::setText(toQtLines(t));
}

void StaticText::setTextColor(Rgb c) {
    color_ = c;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c.toQColor());
    p.setColor(QPalette::Disabled, QPalette::WindowText, c.toQColor());
    setPalette(p);
}

void StaticText::setTextAlign(int a) {
    align_ = a;
    const Qt::Alignment h = a == 1 ? Qt::AlignHCenter : a == 2 ? Qt::AlignRight : Qt::AlignLeft;
    setAlignment(h | Qt::AlignTop);
}

std::optional<PropType> StaticText::ownPropertyType(const QString &n) const {
    return typeIn(n, {{"text"_L1, P::String},
                      {"textalign"_L1, P::Integer},
                      {"textcolor"_L1, P::Color},
                      {"multiline"_L1, P::Boolean}});
}

void StaticText::setOwnProperty(const QString &n, const PropValue &v) {
    if (n == "text"_L1 && asText(v))
        setText(*asText(v));
    else if (n == "textalign"_L1 && asInt(v))
        setTextAlign(*asInt(v));
    else if (n == "textcolor"_L1 && asRgb(v))
        setTextColor(*asRgb(v));
    else if (n == "multiline"_L1 && asBool(v))
        setWordWrap(*asBool(v));
}

// ---- EditField ----

EditField::EditField(QWidget *parent) : ControlWidget<QTextEdit>("EditField", parent) {
    useControlAccessible();
    setAcceptRichText(false);
    setFocusPolicy(Qt::StrongFocus);
    applyMode();
    QObject::connect(this, &QTextEdit::cursorPositionChanged, this, [this] { selectionMoved(); });
    QObject::connect(this, &QTextEdit::selectionChanged, this, [this] { selectionMoved(); });
    QObject::connect(this, &QTextEdit::textChanged, this, [this] { contentChanged(); });
    QObject::connect(document(), &QTextDocument::contentsChange, this, [this](int from, int, int added) {
        if (longText_) keepLayouts(from, from + added);
    });
}

// Qt drops a paragraph's shaped glyphs once it is laid out, and shapes the whole paragraph again
// for every caret move, repaint of the caret or keystroke: over a long paragraph each of those
// cost a good part of a second. Paragraphs that keep their layout pay that once per change.
void EditField::keepLayouts(int from, int to) {
    for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() <= to; b = b.next())
        b.layout()->setCacheEnabled(true);
}

QString EditField::text() const {
    QString t = toPlainText();
    return t.replace(QChar(10), QChar(13));
}

void EditField::setText(const QString &t) {
    programEdit([&] { setPlainText(toQtLines(t)); });
}

void EditField::programEdit(const std::function<void()> &edit) {
    ++programEdits_;
    struct Leave {
        int &depth;
        ~Leave() { --depth; }
    } leave{programEdits_};
    edit();
}

int EditField::selStart() const {
    return textCursor().selectionStart();
}
int EditField::selLength() const {
    return textCursor().selectionEnd() - textCursor().selectionStart();
}
QString EditField::selText() const {
    QString t = textCursor().selectedText();
    t.replace(QChar(0x2029), QChar(13));
    return t;
}

void EditField::setSelStart(int s) {
    QTextCursor c = textCursor();
    c.setPosition(std::clamp(s, 0, int(toPlainText().size())));
    setTextCursor(c);
}

void EditField::setSelLength(int n) {
    QTextCursor c = textCursor();
    const int start = c.selectionStart();
    c.setPosition(start);
    c.setPosition(std::clamp(start + n, start, int(toPlainText().size())), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void EditField::setSelText(const QString &t) {
    programEdit([&] { textCursor().insertText(toQtLines(t)); });
}

void EditField::setSelTextColor(Rgb c) {
    QTextCharFormat f;
    f.setForeground(c.toQColor());
    QTextCursor cur = textCursor();
    cur.mergeCharFormat(f);
    mergeCurrentCharFormat(f);
}

void EditField::setLongText(bool on) {
    const bool was = longText_;
    longText_ = on;
    if (on != was) setDocumentFont(font());
    if (on) keepLayouts(0, document()->characterCount());
    applyMode();
}

void EditField::applyMode() {
    setLineWrapMode(multiline_ ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    setWordWrapMode(!multiline_ ? QTextOption::NoWrap
                    : longText_ ? QTextOption::WrapAnywhere
                                : QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(!(multiline_ && scrollV_) ? Qt::ScrollBarAlwaysOff
                               : longText_               ? Qt::ScrollBarAlwaysOn
                                                         : Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(multiline_ ? 3 : 1);
    setFrameStyle(border_ ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
}

std::optional<PropType> EditField::ownPropertyType(const QString &n) const {
    return typeIn(n, {{"text"_L1, P::String},
                      {"mask"_L1, P::String},
                      {"format"_L1, P::String},
                      {"alignment"_L1, P::Integer},
                      {"limittext"_L1, P::Integer},
                      {"accepttabs"_L1, P::Boolean},
                      {"readonly"_L1, P::Boolean},
                      {"usefocusring"_L1, P::Boolean},
                      {"password"_L1, P::Boolean},
                      {"styled"_L1, P::Boolean},
                      {"scrollbarvertical"_L1, P::Boolean},
                      {"scrollbarhorizontal"_L1, P::Boolean},
                      {"multiline"_L1, P::Boolean},
                      {"border"_L1, P::Boolean},
                      {"backcolor"_L1, P::Color},
                      {"textcolor"_L1, P::Color}});
}

void EditField::setOwnProperty(const QString &n, const PropValue &v) {
    if (n == "text"_L1 && asText(v))
        setText(*asText(v));
    else if (n == "multiline"_L1 && asBool(v)) {
        multiline_ = *asBool(v);
        applyMode();
    } else if (n == "scrollbarvertical"_L1 && asBool(v)) {
        scrollV_ = *asBool(v);
        applyMode();
    } else if (n == "border"_L1 && asBool(v)) {
        border_ = *asBool(v);
        applyMode();
    } else if (n == "limittext"_L1 && asInt(v))
        limit_ = *asInt(v);
    else if (n == "accepttabs"_L1 && asBool(v))
        setTabChangesFocus(!*asBool(v));
    else if (n == "readonly"_L1 && asBool(v))
        setReadOnly(*asBool(v));
    else if (n == "alignment"_L1 && asInt(v)) {
        const int a = *asInt(v);
        setAlignment(a == 2 ? Qt::AlignHCenter : a == 3 ? Qt::AlignRight : Qt::AlignLeft);
    } else if ((n == "backcolor"_L1 || n == "textcolor"_L1) && asRgb(v)) {
        QPalette p = palette();
        p.setColor(n == "backcolor"_L1 ? QPalette::Base : QPalette::Text, asRgb(v)->toQColor());
        setPalette(p);
    }
    // Mask, Format, Password, Styled, UseFocusRing, ScrollbarHorizontal: no effect the program uses.
}

void EditField::fontChanged(const QFont &f) {
    setDocumentFont(f);
}

void EditField::changeEvent(QEvent *e) {
    if (e->type() == QEvent::FontChange || e->type() == QEvent::ApplicationFontChange) {
        // What the text edit does with a new font, with the rule of long text applied first: the
        // text is laid out again once, not once for each.
        QAbstractScrollArea::changeEvent(e);
        setDocumentFont(font());
        return;
    }
    ControlWidget<QTextEdit>::changeEvent(e);
}

// Shaping a long paragraph (kerning pairs, ligatures) is most of the cost of laying it out again,
// and text without blanks in a Latin font looks the same without it: each glyph is taken as the
// font maps it. Scripts that need shaping are still shaped. A font the text already has costs no
// new layout.
void EditField::setDocumentFont(QFont f) {
    if (longText_) {
        f.setKerning(false);
        f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::PreferNoShaping));
    }
    if (document()->defaultFont() != f) document()->setDefaultFont(f);
}

bool EditField::event(QEvent *e) {
    if (e->type() == QEvent::ShortcutOverride &&
        (static_cast<QKeyEvent *>(e)->modifiers() & keyMap().command)) {
        e->ignore();  // a shortcut of that key runs; with none, the key comes as a key press
        return true;
    }
    return ControlWidget<QTextEdit>::event(e);
}

void EditField::keyPressEvent(QKeyEvent *e) {
    const QString key = keyString(*e);
    // Tab and Shift+Tab that the field does not write (its KeyDown handler refuses them), and
    // Ctrl+Tab and Ctrl+Shift+Tab always, move the focus on: the keyboard can leave every field.
    const bool tab = e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab;
    const auto moveFocus = [&] {
        const bool back = e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier);
        QWidget::focusNextPrevChild(!back);
        e->accept();
    };
    if (!key.isEmpty() && raiseKeyDown(key)) {
        if (tab) return moveFocus();
        e->accept();
        return;
    }
    if (tab && (e->modifiers() & Qt::ControlModifier)) return moveFocus();
    if (!multiline_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        e->ignore();
        return;
    }
    if (limit_ > 0 && !e->text().isEmpty() && e->text().at(0).isPrint() && selLength() == 0 &&
        toPlainText().size() >= limit_) {
        e->accept();
        return;
    }
    QTextEdit::keyPressEvent(e);
}

bool EditField::canInsertFromMimeData(const QMimeData *source) const {
    if (source->hasUrls() && !source->urls().isEmpty() && source->urls().first().isLocalFile()) return false;
    return source->hasText();
}

void EditField::insertFromMimeData(const QMimeData *source) {
    if (!source->hasText()) return;  // the fields hold plain text only
    QString t = source->text();
    if (!multiline_) t.replace(QChar(10), QChar(' ')).replace(QChar(13), QChar(' '));
    if (insertFilter_ && !ownDrop_) t = insertFilter_(t);
    if (t.isEmpty()) return;
    QTextCursor c = textCursor();
    c.insertText(toQtLines(t));
    setTextCursor(c);
    ensureCursorVisible();
}

void EditField::dropEvent(QDropEvent *e) {
    // Text moved inside the field is already the field's: the drop removes it from where it was.
    ownDrop_ = e->source() == this || e->source() == viewport();
    QTextEdit::dropEvent(e);
    ownDrop_ = false;
}

void EditField::inputMethodEvent(QInputMethodEvent *e) {
    if (insertFilter_ && !e->commitString().isEmpty()) {
        const QString t = insertFilter_(e->commitString());
        if (t != e->commitString()) {
            QInputMethodEvent filtered(e->preeditString(), e->attributes());
            filtered.setCommitString(t, e->replacementStart(), e->replacementLength());
            QTextEdit::inputMethodEvent(&filtered);
            e->setAccepted(filtered.isAccepted());
            return;
        }
    }
    QTextEdit::inputMethodEvent(e);
}

void EditField::focusInEvent(QFocusEvent *e) {
    QTextEdit::focusInEvent(e);
    raise(QStringLiteral("GotFocus"));
}

void EditField::selectionMoved() {
    const int s = selStart(), l = selLength();
    if (s == lastStart_ && l == lastLength_) return;
    lastStart_ = s;
    lastLength_ = l;
    raise(QStringLiteral("SelChange"));
}

void EditField::contentChanged() {
    // Colouring changes the document too; only a change of the text is a TextChange.
    const QString t = toPlainText();
    if (t == lastText_) return;
    lastText_ = t;
    if (programEdits_ == 0 && userEdit_) userEdit_();
    raise(QStringLiteral("TextChange"));
}

// ---- PopupMenu ----

PopupMenu::PopupMenu(QWidget *parent) : ControlWidget<QComboBox>("PopupMenu", parent) {
    useControlAccessible();
    setFocusPolicy(Qt::StrongFocus);
    setMaxVisibleItems(30);
    QObject::connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        rowSet_ = true;
        if (listMade_ && !view()->isVisible()) selectShownRow();
        raise(QStringLiteral("Change"));
    });
}

// The first row of an empty pop-up is shown without a Change, and without being set: only setting
// the row, in code or by the user, is a change, so setting that first row is one too.
void PopupMenu::addRow(const QString &text) {
    if (text == "-"_L1) {
        addSeparator();
        return;
    }
    addRow(text, QVariant());
}

void PopupMenu::addRow(const QString &text, const QVariant &tag) {
    const bool first = count() == 0;
    {
        const QSignalBlocker quiet(first ? this : nullptr);
        addItem(text, tag);
    }
    if (first && listMade_) selectShownRow();
}

void PopupMenu::addSeparator() {
    const QSignalBlocker quiet(count() == 0 ? this : nullptr);
    insertSeparator(count());
}

void PopupMenu::deleteAllRows() {
    clear();
    rowSet_ = false;
}

void PopupMenu::setListIndex(int i) {
    if (!rowSet_ && i >= 0 && i == currentIndex()) {
        rowSet_ = true;
        raise(QStringLiteral("Change"));
        return;
    }
    setCurrentIndex(i);
}

std::optional<PropType> PopupMenu::ownPropertyType(const QString &n) const {
    return typeIn(n, {{"initialvalue"_L1, P::String}, {"listindex"_L1, P::Integer}});
}

void PopupMenu::setOwnProperty(const QString &n, const PropValue &v) {
    if (n == "initialvalue"_L1 && asText(v)) {
        const QString rows = *asText(v);
        if (!rows.isEmpty())
            for (const QString &r : toQtLines(rows).split(QChar(10))) addRow(r);
    } else if (n == "listindex"_L1 && asInt(v)) {
        setListIndex(*asInt(v));
    }
}

namespace {
// Calls its function whenever the watched list is shown.
class ListShown : public QObject {
  public:
    ListShown(QObject *list, const std::function<void()> &fn) : QObject(list), fn_(&fn) {
        list->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Show && *fn_) (*fn_)();
        return false;
    }

  private:
    const std::function<void()> *fn_;
};
}  // namespace

QAbstractItemView *PopupMenu::rowList() {
    QAbstractItemView *list = view();  // made by the first call
    if (!listMade_) {
        listMade_ = true;
        new ListShown(list, listShown_);
        QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                         [this] { listSelectionChanged(); });
        selectShownRow();
    }
    return list;
}

void PopupMenu::showPopup() {
    // Every opening passes here first.
    QAbstractItemView *list = rowList();
    QComboBox::showPopup();
    // Opening gives the list the colours of the desktop's menus; it takes the window's instead.
    list->window()->setPalette(ownColours(*this));
    list->setPalette(ownColours(*this));
}

void PopupMenu::hidePopup() {
    QComboBox::hidePopup();
    // The list closed on the row the user moved to. Once the pick that closed it is taken, it
    // selects the row shown again: not at once, since the list's own keys and pointer read the row
    // picked from the list after closing it.
    if (listMade_)
        QTimer::singleShot(0, this, [this] {
            if (!view()->isVisible()) selectShownRow();
        });
}

void PopupMenu::selectShownRow() {
    QItemSelectionModel *rows = view()->selectionModel();
    const QModelIndex shown = model()->index(currentIndex(), modelColumn(), rootModelIndex());
    // The closed list has no current row: a screen reader would take it for the focus.
    syncingList_ = true;
    rows->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    rows->select(shown, QItemSelectionModel::ClearAndSelect);
    syncingList_ = false;
}

void PopupMenu::listSelectionChanged() {
    if (syncingList_) return;
    const QAbstractItemView *list = view();
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    // The selection emptied on the way to a new row is no choice. In the open list a row reached
    // by moving through it is its current row too; in the closed one the row shown is no choice.
    if (selected.size() != 1) return;
    const QModelIndex row = selected.first();
    if (list->isVisible() ? row == list->currentIndex() : row.row() == currentIndex()) return;
    chooseRow(row.row());
}

void PopupMenu::chooseRow(int row) {
    const QModelIndex index = model()->index(row, modelColumn(), rootModelIndex());
    if (!isEnabled() || !(model()->flags(index) & Qt::ItemIsEnabled)) {
        // A disabled pop-up or a separator row takes no choice: the list shows the row shown again.
        selectShownRow();
        return;
    }
    // As a pick with the pointer or the keys: the pop-up has the focus, shows the row (a Change
    // when it differs), closes, and tells that a row was taken.
    setFocus(Qt::OtherFocusReason);
    setCurrentIndex(row);
    if (view()->isVisible()) hidePopup();
    emit activated(row);
    emit textActivated(itemText(row));
}

// ---- Slider ----

Slider::Slider(QWidget *parent) : ControlWidget<QSlider>("Slider", parent) {
    setOrientation(Qt::Horizontal);
    QObject::connect(this, &QSlider::valueChanged, this,
                     [this](int) { raise(QStringLiteral("ValueChanged")); });
}

std::optional<PropType> Slider::ownPropertyType(const QString &n) const {
    return typeIn(n, {{"minimum"_L1, P::Integer},
                      {"maximum"_L1, P::Integer},
                      {"value"_L1, P::Integer},
                      {"linestep"_L1, P::Integer},
                      {"pagestep"_L1, P::Integer},
                      {"livescroll"_L1, P::Boolean}});
}

void Slider::setOwnProperty(const QString &n, const PropValue &v) {
    if (const auto *i = asInt(v)) {
        if (n == "minimum"_L1)
            setMinimum(*i);
        else if (n == "maximum"_L1)
            setMaximum(*i);
        else if (n == "value"_L1)
            setValue(*i);
        else if (n == "linestep"_L1)
            setSingleStep(*i);
        else if (n == "pagestep"_L1)
            setPageStep(*i);
    } else if (n == "livescroll"_L1 && asBool(v)) {
        setTracking(*asBool(v));
    }
}

// ---- CheckBox ----

CheckBox::CheckBox(QWidget *parent) : ControlWidget<QCheckBox>("CheckBox", parent) {
    QObject::connect(this, &QCheckBox::toggled, this, [this](bool) { raise(QStringLiteral("Action")); });
}

std::optional<PropType> CheckBox::ownPropertyType(const QString &n) const {
    return typeIn(n, {{"caption"_L1, P::String}, {"value"_L1, P::Boolean}, {"state"_L1, P::Integer}});
}

void CheckBox::setOwnProperty(const QString &n, const PropValue &v) {
    if (n == "caption"_L1 && asText(v))
        setText(*asText(v));
    else if (n == "value"_L1 && asBool(v))
        setChecked(*asBool(v));
    else if (n == "state"_L1 && asInt(v))
        setCheckState(Qt::CheckState(std::clamp(*asInt(v), 0, 2)));
}

// ---- RadioButton ----

RadioButton::RadioButton(QWidget *parent, const char *cls) : ControlWidget<QRadioButton>(cls, parent) {
    QObject::connect(this, &QRadioButton::toggled, this, [this](bool on) {
        if (on) raise(QStringLiteral("Action"));
    });
}

void RadioButton::setValue(bool v) {
    if (!v && isChecked()) {
        // An exclusive button cannot be switched off by itself; do it as the framework does.
        setAutoExclusive(false);
        setChecked(false);
        setAutoExclusive(true);
        return;
    }
    setChecked(v);
}

std::optional<PropType> RadioButton::ownPropertyType(const QString &n) const {
    return typeIn(n, {{"caption"_L1, P::String}, {"value"_L1, P::Boolean}});
}

void RadioButton::setOwnProperty(const QString &n, const PropValue &v) {
    if (n == "caption"_L1 && asText(v))
        setText(*asText(v));
    else if (n == "value"_L1 && asBool(v))
        setValue(*asBool(v));
}

// ---- BevelButton ----

PushButton::PushButton(QWidget *parent) : ControlWidget<QPushButton>("PushButton", parent) {
    // Return means the default button only, not whichever button has the focus.
    setAutoDefault(false);
    QObject::connect(this, &QPushButton::clicked, this, [this] { raise(QStringLiteral("Action")); });
}

std::optional<PropType> PushButton::ownPropertyType(const QString &n) const {
    if (n == "caption"_L1) return PropType::String;
    if (n == "default"_L1 || n == "cancel"_L1) return PropType::Boolean;
    return std::nullopt;
}

void PushButton::setOwnProperty(const QString &n, const PropValue &v) {
    if (const auto *s = std::get_if<QString>(&v); s && n == "caption"_L1) setText(*s);
    if (const auto *b = std::get_if<bool>(&v)) {
        if (n == "default"_L1) setDefault(*b);
        if (n == "cancel"_L1) cancel = *b;
    }
}

BevelButton::BevelButton(QWidget *parent) : ControlWidget<QPushButton>("BevelButton", parent) {
    useControlAccessible();
    setFocusPolicy(Qt::NoFocus);
    QObject::connect(this, &QPushButton::clicked, this, [this] {
        if (!hasMenu()) raise(QStringLiteral("Action"));
    });
}

void BevelButton::setIcon(const Picture *p) {
    icon_ = p;
    update();
}

void BevelButton::setCaptionAlign(int a) {
    captionAlign_ = a;
    update();
}

void BevelButton::setCaptionDelta(int d) {
    captionDelta_ = d;
    update();
}

int BevelButton::menuArrowWidth() const {
    if (!menu()) return 0;
    QStyleOptionButton opt;
    initStyleOption(&opt);
    return style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, this);
}

Qt::Alignment BevelButton::captionAlignment() const {
    switch (captionAlign_) {
        case 0:
        case 2:
            return Qt::AlignLeft | Qt::AlignVCenter;
        case 1:
        case 4:
            return Qt::AlignRight | Qt::AlignVCenter;
        default:
            return Qt::AlignHCenter | Qt::AlignVCenter;
    }
}

QRect BevelButton::captionRect() const {
    QRect r(0, 0, QWidget::width() - menuArrowWidth(), QWidget::height());
    const Qt::Alignment a = captionAlignment();
    if (a & Qt::AlignLeft) r.setLeft(captionDelta_);
    if (a & Qt::AlignRight) r.setRight(r.right() - captionDelta_);
    return r;
}

void BevelButton::paintEvent(QPaintEvent *) {
    QStylePainter g(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    opt.icon = QIcon();
    g.drawControl(QStyle::CE_PushButton, opt);
    if (icon_) {
        const QImage &img = icon_->forRatio(deviceRatio(g));
        QPixmap px = QPixmap::fromImage(img);
        if (!isEnabled()) px = style()->generatedIconPixmap(QIcon::Disabled, px, &opt);
        // Centred at the picture's own size: the @2x image fills the same place with twice the pixels.
        const QSize size = icon_->image.size();
        const QRect place = QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, size, QWidget::rect());
        g.drawPixmap(QRectF(place), px, QRectF(px.rect()));
    }
    const QString caption = text();
    if (!caption.isEmpty())
        style()->drawItemText(&g, captionRect(), int(captionAlignment()) | Qt::TextSingleLine, palette(),
                              isEnabled(), caption, QPalette::ButtonText);
}

void BevelButton::ensureMenu() {
    if (!hasMenu()) {
        setMenu(nullptr);
        return;
    }
    auto *m = menu();
    if (!m) {
        m = new QMenu(this);
        // A menu is a window of its own: it takes the button's colours only when told.
        m->setPalette(ownColours(*this));
        setMenu(m);
    }
    m->clear();
    for (int i = 0; i < rows_.size(); ++i) {
        QAction *a = m->addAction(rows_[i]);
        QObject::connect(a, &QAction::triggered, this, [this, i] {
            menuValue_ = i;
            raise(QStringLiteral("Action"));
        });
    }
}

void BevelButton::addRow(const QString &text) {
    rows_.append(text);
    ensureMenu();
}

void BevelButton::deleteAllRows() {
    rows_.clear();
    ensureMenu();
}

int BevelButton::listCount() const {
    return int(rows_.size());
}
QString BevelButton::list(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row] : QString();
}

std::optional<PropType> BevelButton::ownPropertyType(const QString &n) const {
    return typeIn(n, {{"caption"_L1, P::String},
                      {"buttontype"_L1, P::Integer},
                      {"menuvalue"_L1, P::Integer},
                      {"hasmenu"_L1, P::Integer},
                      {"bevel"_L1, P::Integer},
                      {"icondx"_L1, P::Integer},
                      {"icondy"_L1, P::Integer},
                      {"iconalign"_L1, P::Integer},
                      {"captiondelta"_L1, P::Integer},
                      {"captionplacement"_L1, P::Integer},
                      {"captionalign"_L1, P::Integer},
                      {"value"_L1, P::Boolean},
                      {"acceptfocus"_L1, P::Boolean}});
}

void BevelButton::setOwnProperty(const QString &n, const PropValue &v) {
    if (n == "caption"_L1 && asText(v))
        setCaption(*asText(v));
    else if (n == "hasmenu"_L1 && asInt(v)) {
        hasMenu_ = *asInt(v);
        ensureMenu();
    } else if (n == "menuvalue"_L1 && asInt(v))
        menuValue_ = *asInt(v);
    else if (n == "buttontype"_L1 && asInt(v))
        setCheckable(*asInt(v) != 0);
    else if (n == "value"_L1 && asBool(v))
        setChecked(*asBool(v));
    else if (n == "bevel"_L1 && asInt(v))
        setFlat(false);
    else if (n == "acceptfocus"_L1 && asBool(v))
        setFocusPolicy(*asBool(v) ? Qt::StrongFocus : Qt::NoFocus);
    else if (n == "captionalign"_L1 && asInt(v))
        setCaptionAlign(*asInt(v));
    else if (n == "captiondelta"_L1 && asInt(v))
        setCaptionDelta(*asInt(v));
    // IconAlign, IconDX, IconDY and CaptionPlacement: the picture is centred, the caption beside
    // no picture, which is all the windows use.
}

// ---- GroupBox ----

GroupBox::GroupBox(QWidget *parent) : ControlWidget<QGroupBox>("GroupBox", parent) {
    // A frame only: the controls it surrounds take the clicks, whichever was made first.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

std::optional<PropType> GroupBox::ownPropertyType(const QString &n) const {
    return typeIn(n, {{"caption"_L1, P::String}});
}

void GroupBox::setOwnProperty(const QString &n, const PropValue &v) {
    if (n == "caption"_L1 && asText(v)) setTitle(*asText(v));
}

void GroupBox::paintEvent(QPaintEvent *) {
    // The frame line runs through the middle of the caption, so the controls laid out right under
    // the caption stay inside the frame.
    QPainter g(this);
    const QFontMetrics fm(font());
    const QString t = title();
    const int lineY = t.isEmpty() ? 0 : fm.height() / 2;
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(palette().color(QPalette::Mid));
    g.drawRoundedRect(QRectF(0.5, lineY + 0.5, QWidget::width() - 1.0, QWidget::height() - lineY - 1.0), 3,
                      3);
    if (t.isEmpty()) return;
    const QRect band(6, 0, fm.horizontalAdvance(t) + 6, fm.height());
    g.fillRect(band, palette().color(QPalette::Window));
    g.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    g.drawText(band.left() + 3, fm.ascent(), t);
}

// ---- Canvas ----

Canvas::Canvas(QWidget *parent) : ControlWidget<QWidget>("Canvas", parent) {
    useControlAccessible();
    setFocusPolicy(Qt::NoFocus);
    updateMouseThrough(true);
}

void Canvas::setToggleState(std::optional<bool> on) {
    if (on == toggle_) return;
    toggle_ = on;
    QAccessible::State changed;
    changed.checkable = true;
    changed.checked = true;
    QAccessibleStateChangeEvent e(this, changed);
    QAccessible::updateAccessibility(&e);
}

void Canvas::setBackdrop(const Picture *p) {
    backdrop_ = p;
    update();
}

std::optional<PropType> Canvas::ownPropertyType(const QString &n) const {
    return typeIn(n, {{"erasebackground"_L1, P::Boolean},
                      {"doublebuffer"_L1, P::Boolean},
                      {"accepttabs"_L1, P::Boolean},
                      {"acceptfocus"_L1, P::Boolean},
                      {"usefocusring"_L1, P::Boolean}});
}

void Canvas::setOwnProperty(const QString &n, const PropValue &v) {
    if (n == "erasebackground"_L1 && asBool(v))
        erase_ = *asBool(v);
    else if (n == "acceptfocus"_L1 && asBool(v))
        setFocusPolicy(*asBool(v) ? Qt::ClickFocus : Qt::NoFocus);
}

void Canvas::paintEvent(QPaintEvent *) {
    QPainter g(this);
    // At two device pixels to the pixel the @2x image fills the picture's place, sharp.
    if (backdrop_)
        g.drawImage(QRectF(QPointF(0, 0), backdrop_->image.size()), backdrop_->forRatio(deviceRatio(g)));
    raisePaint(g);
    if (hasFocus()) drawFocusMark(g, *this);
}

void Canvas::keyPressEvent(QKeyEvent *e) {
    if (!pressByKey(*this, keyHeld_, e)) ControlWidget<QWidget>::keyPressEvent(e);
}

void Canvas::keyReleaseEvent(QKeyEvent *e) {
    if (!releaseByKey(*this, keyHeld_, e)) ControlWidget<QWidget>::keyReleaseEvent(e);
}

void Canvas::focusOutEvent(QFocusEvent *e) {
    releaseOnFocusOut(*this, keyHeld_);
    ControlWidget<QWidget>::focusOutEvent(e);
}

// ---- Rectangle ----

Rectangle::Rectangle(QWidget *parent, const char *cls) : ControlWidget<QWidget>(cls, parent) {
    useControlAccessible();
    setFocusPolicy(Qt::NoFocus);
}

void Rectangle::setFillColor(Rgb c) {
    fill_ = c;
    update();
}

std::optional<PropType> Rectangle::ownPropertyType(const QString &n) const {
    return typeIn(n, {{"fillcolor"_L1, P::Color},
                      {"topleftcolor"_L1, P::Color},
                      {"bottomrightcolor"_L1, P::Color},
                      {"borderwidth"_L1, P::Integer}});
}

void Rectangle::setOwnProperty(const QString &n, const PropValue &v) {
    if (const auto *c = asRgb(v)) {
        if (n == "fillcolor"_L1)
            setFillColor(*c);
        else if (n == "topleftcolor"_L1)
            topLeft_ = *c;
        else if (n == "bottomrightcolor"_L1)
            bottomRight_ = *c;
        update();
    } else if (n == "borderwidth"_L1 && asInt(v)) {
        border_ = *asInt(v);
        update();
    }
}

void Rectangle::paintEvent(QPaintEvent *) {
    QPainter g(this);
    const int w = QWidget::width(), h = QWidget::height(), b = border_;
    g.fillRect(0, 0, w, h, fill_.toQColor());
    if (b > 0) {
        g.fillRect(0, 0, w, b, topLeft_.toQColor());
        g.fillRect(0, 0, b, h, topLeft_.toQColor());
        g.fillRect(0, h - b, w, b, bottomRight_.toQColor());
        g.fillRect(w - b, 0, b, h, bottomRight_.toQColor());
    }
    if (hasFocus()) drawFocusMark(g, *this);
}

void Rectangle::keyPressEvent(QKeyEvent *e) {
    if (!pressByKey(*this, keyHeld_, e)) ControlWidget<QWidget>::keyPressEvent(e);
}

void Rectangle::keyReleaseEvent(QKeyEvent *e) {
    if (!releaseByKey(*this, keyHeld_, e)) ControlWidget<QWidget>::keyReleaseEvent(e);
}

void Rectangle::focusOutEvent(QFocusEvent *e) {
    releaseOnFocusOut(*this, keyHeld_);
    ControlWidget<QWidget>::focusOutEvent(e);
}

// ---- MarkedToolButton ----

void MarkedToolButton::paintEvent(QPaintEvent *e) {
    QToolButton::paintEvent(e);
    if (!hasFocus()) return;
    QPainter g(this);
    drawFocusMark(g, *this);
}

}  // namespace sonaro
