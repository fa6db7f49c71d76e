/*
 * A find-and-replace window for the main window's score text. One window lives per process behind
 * a guarded static pointer: Edit > Find creates it on first use, and closing only hides it, so
 * both texts and the search start survive. Keys typed into the two fields pass through
 * classifyKey, which limits them to score characters. The buttons search from mystart, which
 * finding, theNextFind, showFind and Replace & Find each move. FindCommands registers the Find and
 * Find Next menu handlers and deletes the window when the main window that owns it goes away.
 */
#include "editing/findwin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStringMatcher>
#include <QTextCursor>
#include <vector>

#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "editing/tagstrip.h"
#include "mainwindow/mainwin.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "platform/modetimer.h"
#include "platform/widgets.h"
#include "platform/window.h"

namespace {

// QPointer turns null when the window is deleted, so existing() then returns null and instance()
// builds a fresh window.
QPointer<FindWin> &theWin() {
    static QPointer<FindWin> w;
    return w;
}

// The characters a find field accepts, compared after lowering the typed one. Control keys are let
// through separately in classifyKey.
const QString kFindKeys = QStringLiteral("abcdefghi#*tpv1234567890,.+-/\u2022");

// Auto-default is off so that a button does not become the default just by taking focus. Only Next
// is made the default.
QPushButton *button(QWidget *parent, const QString &caption, int l, int t, int w, int h) {
    auto *b = new QPushButton(caption, parent);
    b->setGeometry(l, t, w, h);
    b->setAutoDefault(false);
    return b;
}

// Vertical centring is always added to whatever alignment is given.
QLabel *label(QWidget *parent, const QString &text, int l, int t, int w, int h, Qt::Alignment a) {
    auto *s = new QLabel(text, parent);
    s->setGeometry(l, t, w, h);
    s->setAlignment(a | Qt::AlignVCenter);
    return s;
}

}  // namespace

// keyDown sees only keys without Control, Meta or Alt, and only when a handler is set. An empty
// key string, or keyDown returning false, leaves the key to the line edit.
void FindField::keyPressEvent(QKeyEvent *e) {
    // Command keys (copy, paste, select all) are the field's own editing, not typing.
    if ((e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) || !keyDown)
        return QLineEdit::keyPressEvent(e);
    const QString key = sonaro::keyString(*e);
    if (key.isEmpty()) return QLineEdit::keyPressEvent(e);
    if (!keyDown(key)) QLineEdit::keyPressEvent(e);
}

// Each text is looked up under "FindWin.<name>", with the English text as the fallback.
#define FIND_TEXT(name, english)                                         \
    QString FindWin::name() {                                            \
        return tidbits::text<"FindWin." #name>(QStringLiteral(english)); \
    }
FIND_TEXT(kFfind, "Find: ")
FIND_TEXT(kReplaceWith, "Replace with: ")
FIND_TEXT(kToEnter, "To enter a '\u2022', type '/'")
FIND_TEXT(kNnext, "Next")
FIND_TEXT(kReplFind, "Replace && Find")
FIND_TEXT(kRepl, "Replace")
FIND_TEXT(kReplAll, "Replace All")
FIND_TEXT(kSsel, "Select...")
FIND_TEXT(kNotFound, "Not found")
FIND_TEXT(kChanged, " replaced")
FIND_TEXT(kMultiChanged, " replaced")
FIND_TEXT(kFindInstrument, "Instrument Tag to Find")
FIND_TEXT(kReplaceInstrument, "Instrument Tag to Replace With")
#undef FIND_TEXT

std::function<void()> &FindWin::beep() {
    // Returned by reference, so assigning to beep() changes what every refusal and every failed
    // search plays.
    static std::function<void()> b = [] { QApplication::beep(); };
    return b;
}

FindWin *FindWin::existing() {
    return theWin();
}

// The main window passed in is used only on the first call. Later calls return the existing window
// unchanged.
FindWin *FindWin::instance(mainWin &w) {
    if (!theWin()) theWin() = new FindWin(w);
    return theWin();
}

FindWin::FindWin(mainWin &w)
    : QWidget(nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      w_(w) {
    setObjectName(QStringLiteral("FindWin"));
    setPalette(sonaro::Window::lightPalette());  // as every window of the program, whatever the theme
    // Closing this window must never end the application, even when it is the last one shown.
    setAttribute(Qt::WA_QuitOnClose, false);
    const bool it = tidbits::gItalian;
    // Italian captions are longer, so the window, the fields, the pop-ups and the buttons all grow
    // for them.
    const int wide = it ? 82 : 0;
    setFixedSize(420 + wide, 182);

    label(this, kToEnter(), 11, 5, 404, 16, Qt::AlignLeft)->setFont(sonaro::fonts::smallSystemFont());
    const int fieldLeft = it ? 113 : 98, fieldWidth = it ? 375 : 312;
    QLabel *findLabel = label(this, kFfind(), fieldLeft - 156, 31, 156, 16, Qt::AlignRight);
    findFld_ = new FindField(this);
    findFld_->setObjectName(QStringLiteral("findFld"));
    findFld_->setGeometry(fieldLeft, 28, fieldWidth, 22);
    pops_[0] = new sonaro::PopupMenu(this);
    QLabel *replaceLabel = label(this, kReplaceWith(), fieldLeft - 156, 89, 156, 16, Qt::AlignRight);
    changeFld_ = new FindField(this);
    changeFld_->setObjectName(QStringLiteral("Changefld"));
    changeFld_->setGeometry(fieldLeft, 86, fieldWidth, 22);
    pops_[1] = new sonaro::PopupMenu(this);
    // A screen reader names each field by its caption, and each pop-up by what it inserts rather
    // than by the row it shows.
    findLabel->setBuddy(findFld_);
    replaceLabel->setBuddy(changeFld_);
    pops_[0]->setAccessibleName(kFindInstrument());
    pops_[1]->setAccessibleName(kReplaceInstrument());
    for (int i = 0; i < 2; ++i) {
        pops_[i]->setGeometry(11, i == 0 ? 52 : 111, it ? 96 : 84, 19);
        pops_[i]->setTextFont(QStringLiteral("smallSystem"));
        TagStrip::fillInstruments(*pops_[i]);
        // Row 0, "Select...", is the row always shown. PopupMenu1_Change puts it back after every
        // choice.
        pops_[i]->insertItem(0, kSsel());
        pops_[i]->setListIndex(0);
        QObject::connect(pops_[i], &QComboBox::activated, this, [this, i](int) { PopupMenu1_Change(i); });
    }
    result_ = label(this, QString(), 155, 126, 120 + wide, 20, Qt::AlignHCenter);
    result_->setStyleSheet(QStringLiteral("color: #4C4C4C"));
    changeAllBtn_ = button(this, kReplAll(), 11, 152, it ? 120 : 100, 20);
    replaceBtn_ = button(this, kRepl(), it ? 143 : 123, 152, it ? 92 : 72, 20);
    replFindBtn_ = button(this, kReplFind(), it ? 250 : 210, 152, it ? 136 : 116, 20);
    findBtn_ = button(this, kNnext(), it ? 398 : 338, 152, it ? 92 : 72, 20);
    findBtn_->setDefault(true);
    setTabOrder(findFld_, changeFld_);
    setTabOrder(changeFld_, pops_[0]);
    setTabOrder(pops_[0], pops_[1]);
    setTabOrder(pops_[1], changeAllBtn_);
    setTabOrder(changeAllBtn_, replaceBtn_);
    setTabOrder(replaceBtn_, replFindBtn_);
    setTabOrder(replFindBtn_, findBtn_);

    findFld_->keyDown = [this](const QString &k) { return fieldKeyDown(*findFld_, k); };
    changeFld_->keyDown = [this](const QString &k) { return fieldKeyDown(*changeFld_, k); };
    QObject::connect(findFld_, &QLineEdit::textChanged, this, [this] { findFld_TextChange(); });
    QObject::connect(findBtn_, &QPushButton::clicked, this, [this] { theNextFind(); });
    QObject::connect(replaceBtn_, &QPushButton::clicked, this, [this] { ReplaceBtn_Action(); });
    QObject::connect(replFindBtn_, &QPushButton::clicked, this, [this] { ReplFindBtn_Action(); });
    QObject::connect(changeAllBtn_, &QPushButton::clicked, this, [this] { ChangeAllBtn_Action(); });
    // Nothing to search for yet: the buttons wait for a find text.
    findFld_TextChange();
    Event_Open();
}

// Places the window 10 pixels above the main window's bottom edge, centred on the primary screen,
// and pulls it up if it would run off the screen. Example: with the main window's top at 100 and
// its height 700, the top is 790. With a screen height of 900, 900 − 182 = 718 is less than 790,
// so the top becomes 713.
void FindWin::Event_Open() {
    setWindowTitle(tidbits::kFind());
    const QRect main = w_.frameGeometry();
    int top = main.top() + main.height() - 10;
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect scr = s->availableGeometry();
        if (scr.height() - height() < top) top = scr.height() - height() - 5;
        move(scr.left() + (scr.width() - width()) / 2, top);
    }
    auto *score = w_.EditField1();
    // A caret at or past the end of the score is reset to the start, so the next search runs from
    // the top.
    if (score->selStart() >= score->text().size()) {
        score->setSelStart(0);
        score->setSelLength(0);
    }
}

// Escape closes and Return or Enter (13, 3) means Next. Backspace, tab, the arrows (28–31) and
// delete pass to the line edit. Letters a–h are written in upper case and '/' becomes a bullet.
// Other accepted keys are written in lower case, and everything else is refused. Example: "c" is
// written as "C" and "T" as "t". A typed bullet passes and is inserted by the field itself.
FindWin::Typed FindWin::classifyKey(const QString &key) {
    if (key.isEmpty()) return {Typed::Pass, {}};
    const QChar c = key.at(0);
    const ushort code = c.unicode();
    if (code == 27) return {Typed::Close, {}};
    if (code == 13 || code == 3) return {Typed::Next, {}};
    const bool control = code == 8 || code == 9 || (code >= 28 && code <= 31) || code == 127;
    const QChar lower = c.toLower();
    if (!control && !kFindKeys.contains(lower)) return {Typed::Refuse, {}};
    if (lower >= QLatin1Char('a') && lower <= QLatin1Char('h')) return {Typed::Write, QString(c.toUpper())};
    if (lower == QLatin1Char('/')) return {Typed::Write, QStringLiteral("\u2022")};
    if (!control && lower != QChar(0x2022)) return {Typed::Write, QString(lower)};
    return {Typed::Pass, {}};
}

// True means the key was dealt with here, so FindField skips the line edit's own handling of it.
bool FindWin::fieldKeyDown(FindField &f, const QString &key) {
    const Typed t = classifyKey(key);
    switch (t.what) {
        case Typed::Close:
            closeRequest();
            return true;
        case Typed::Next:
            // Return searches only while the buttons are enabled, that is, while the find text is
            // usable.
            if (findBtn_->isEnabled()) findBtn_->click();
            return true;
        case Typed::Refuse:
            beep()();
            return true;
        case Typed::Write:
            f.insert(t.text);
            return true;
        case Typed::Pass:
            return false;
    }
    return false;
}

void FindWin::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape) return closeRequest();
    QWidget::keyPressEvent(e);
}

// The four buttons are always enabled or disabled together.
void FindWin::findFld_TextChange() {
    const bool on = findTextUsable();
    for (QPushButton *b : {findBtn_, changeAllBtn_, replaceBtn_, replFindBtn_}) b->setEnabled(on);
}

// The chosen row's tag goes into the matching field wrapped in 'i' characters: a tag T is inserted
// as "iTi".
void FindWin::PopupMenu1_Change(int i) {
    sonaro::PopupMenu *pop = pops_[i];
    const int row = pop->listIndex();
    if (row <= 0) return;
    const QString tag = pop->rowTag(row).toString();
    // The pop-up goes back to "Select..." before inserting, so it never shows an instrument as if
    // it were a setting.
    pop->setListIndex(0);
    if (tag.isEmpty()) return;  // the separator
    (i == 0 ? findFld_ : changeFld_)->insert(QLatin1Char('i') + tag + QLatin1Char('i'));
}

bool FindWin::event(QEvent *e) {
    // Runs every time the window becomes active, not only when it first opens.
    if (e->type() == QEvent::WindowActivate) Event_Activate();
    return QWidget::event(e);
}

void FindWin::Event_Activate() {
    // Tab reaches the buttons and pop-ups only while the desktop moves the focus through every control.
    sonaro::fullKeyboard::setControls(*this, sonaro::fullKeyboard::getMode());
    // The whole find text is selected, so typing replaces it.
    findFld_->selectAll();
    findFld_->setFocus();
}

void FindWin::finding() {
    // The text is searched for as it stands, letters without regard to case: a pasted "C.*" is
    // three characters to find, not a pattern.
    const QString pattern = findFld_->text();
    if (pattern.isEmpty()) return;
    result_->clear();
    sonaro::EditField *score = w_.EditField1();
    const QString target = score->text();
    // A start past the end of the text counts as not found rather than being handed to indexOf.
    const int hit = mystart > target.size() ? -1 : target.indexOf(pattern, mystart, Qt::CaseInsensitive);
    if (hit < 0) {
        result_->setText(kNotFound());
        beep()();
        return;
    }
    score->setSelStart(hit);
    score->setSelLength(int(pattern.size()));
    // The line holding the hit becomes the first one shown.
    QTextCursor at(score->document());
    at.setPosition(hit);
    QScrollBar *bar = score->verticalScrollBar();
    // cursorRect is measured from the top of the viewport, so adding it to the scroll value brings
    // that line to the top.
    bar->setValue(bar->value() + score->cursorRect(at).top());
    // mystart is left one past the hit. theNextFind then moves it to the end of the selection.
    mystart = hit + 1;
    w_.setNoteBarResult();
}

// A selection is collapsed to its end and the search starts there, so the current hit is not found
// again. Example: a selection at 10 of length 3 puts the caret and mystart at 13.
void FindWin::theNextFind() {
    sonaro::EditField *score = w_.EditField1();
    const int end = score->selStart() + score->selLength();
    if (score->selLength() > 0) {
        score->setSelStart(end);
        score->setSelLength(0);
    }
    mystart = end;
    result_->clear();
    finding();
}

// The same collapse as theNextFind, so the first Next searches after whatever the user had
// selected.
void FindWin::showFind() {
    findBtn_->setText(mainWin::kNextCerca());
    sonaro::EditField *score = w_.EditField1();
    const int end = score->selStart() + score->selLength();
    if (score->selLength() > 0) {
        score->setSelStart(end);
        score->setSelLength(0);
    }
    mystart = end;
    show();
    raise();
    activateWindow();
    result_->clear();
}

void FindWin::markChanged() {
    if (auto *doc = w_.feature<SongDocument>()) doc->setTextChanged(true);
}

void FindWin::ReplaceBtn_Action() {
    if (!findTextUsable()) return;
    result_->clear();
    // Whatever is selected in the score is replaced, whether or not it is a hit.
    w_.EditField1()->setSelText(changeFld_->text());
    markChanged();
}

// With a selection, the replacement goes in, and the caret and mystart move past it, so the new
// text is not searched again. Example: a selection at 5 of length 2 replaced by "abc" leaves both
// at 8. Without a selection, the button only searches.
void FindWin::ReplFindBtn_Action() {
    if (!findTextUsable()) return;
    result_->clear();
    sonaro::EditField *score = w_.EditField1();
    if (score->selLength() > 0) {
        const int start = score->selStart();
        const QString with = changeFld_->text();
        score->setSelText(with);
        score->setSelStart(start + int(with.size()));
        score->setSelLength(0);
        mystart = start + int(with.size());
        markChanged();
    }
    finding();
}

void FindWin::ChangeAllBtn_Action() {
    const QString f = findFld_->text();
    if (f.isEmpty()) return;  // an empty text would "occur" between every two characters
    sonaro::EditField *score = w_.EditField1();
    const QString s = score->text();
    // One pass finds the occurrences, left to right without overlap, for the count and the text.
    const QStringMatcher matcher(f, Qt::CaseInsensitive);
    std::vector<qsizetype> at;
    // Each search resumes after the whole match: "aa" in "aaaa" is found at 0 and at 2, giving two
    // replacements, not three.
    for (qsizetype i = matcher.indexIn(s); i >= 0; i = matcher.indexIn(s, i + f.size())) at.push_back(i);
    const auto n = static_cast<qsizetype>(at.size());
    if (n == 0) {
        result_->setText(kNotFound());
        beep()();
        return;
    }
    result_->setText(QString::number(n) + (n == 1 ? kChanged() : kMultiChanged()));
    const QString r = changeFld_->text();
    QString replaced;
    // Reserves the exact final length. Example: 100 characters with 3 hits of "ab" replaced by
    // "xyz" gives 100 + 3 × 1 = 103.
    replaced.reserve(s.size() + n * (r.size() - f.size()));
    qsizetype from = 0;
    for (qsizetype i : at) {
        // Copies the text between the previous match and this one, then the replacement.
        replaced.append(QStringView(s).sliced(from, i - from)).append(r);
        from = i + f.size();
    }
    replaced.append(QStringView(s).sliced(from));
    score->setText(replaced);
    // The score is recoloured after setText replaces all of it.
    w_.textColoring();
    markChanged();
    w_.setNoteBarResult();
}

void FindWin::closeRequest() {
    close();
}

bool FindWin::runMenuHandler(const QString &handlerName, int) {
    // Any other handler name is reported as not handled.
    if (handlerName != QLatin1String("_fileClose_Action")) return false;
    closeRequest();
    return true;
}

void FindWin::closeEvent(QCloseEvent *e) {
    // closer is set only by FindCommands' destructor. Only then is the close accepted and the
    // window really closed.
    if (closer) return QWidget::closeEvent(e);
    // A close only hides the window: its texts and search start wait for the next Edit > Find.
    e->ignore();
    hide();
    // The score takes the focus back and is redrawn once this window is gone from the screen.
    if (mainWin::exists())
        if (sonaro::ModeTimer *t = w_.timer("TimerForceRefr")) t->setMode(1);
}

FindCommands::FindCommands(mainWin &w, HandlerRegistry &r) : w_(w) {
    r.menu("_editFind_Action", [this](int) {
        FindWin::instance(w_)->showFind();
        return true;
    });
    r.menu("_editFindNext_Action", [this](int) {
        FindWin *f = FindWin::existing();
        // Without a find window, Find Next is reported as not handled.
        if (!f) return false;
        f->theNextFind();
        return true;
    });
}

std::unique_ptr<WindowFeature> FindCommands::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new FindCommands(w, r));
}

// The window is deleted only when it belongs to this main window. Setting closer lets closeEvent
// accept the close first.
FindCommands::~FindCommands() {
    // The find window goes with its main window.
    if (FindWin *f = FindWin::existing(); f && &f->owner() == &w_) {
        f->closer = true;
        f->close();
        delete f;
    }
}
