/*
 * Builds the go-to sheet over the main window and moves the score's selection to a chosen note or
 * bar. open() discards any earlier window and makes a new one; the constructor lays out the
 * controls and calls Event_Open, which counts notes or bars from the score's text. Typing enables
 * OK, and OK reads the number and calls goToBarNote to select that slice of the score. On success
 * the window closes; otherwise `response` is shown in red. GoToCommand registers the Edit menu
 * handler that calls open().
 */
#include "editing/gotowin.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

#include "app/tidbits.h"
#include "mainwindow/mainwin.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "platform/window.h"

namespace {

// The bar mark: alone it tells whether the score has bars, and after a comma it forms the bar
// separator.
const QChar kBarMark(0x2022);

// A QPointer turns null once the window is deleted on close (WA_DeleteOnClose), so current() then
// returns null.
QPointer<gotoWin> &openWin() {
    static QPointer<gotoWin> w;
    return w;
}

QString barSeparator() {
    return QStringLiteral(",") + kBarMark;
}

// Vertical centring is always added to the alignment asked for.
QLabel *label(QWidget *parent, int l, int t, int w, int h, Qt::Alignment align) {
    auto *lab = new QLabel(parent);
    lab->setGeometry(l, t, w, h);
    lab->setAlignment(align | Qt::AlignVCenter);
    return lab;
}

// Every button sits on the same row at y 137; auto-default is off so that Return goes only to the
// default button.
QPushButton *button(QWidget *parent, int l, const QString &caption) {
    auto *b = new QPushButton(caption, parent);
    b->setGeometry(l, 137, 74, 20);
    b->setAutoDefault(false);
    return b;
}

// The line of the field (wrapped lines counted) that holds position `pos` becomes its first
// visible line.
void scrollToLineOf(QTextEdit *field, int pos) {
    QTextDocument *doc = field->document();
    QTextBlock b = doc->findBlock(pos);
    // A position past the document's end finds no block, and nothing scrolls.
    if (!b.isValid()) return;
    // The block's top plus the wrapped line's offset inside it gives the line's top, which becomes
    // the scroll value.
    qreal y = doc->documentLayout()->blockBoundingRect(b).top();
    if (const QTextLayout *layout = b.layout()) {
        const QTextLine line = layout->lineForTextPosition(pos - b.position());
        if (line.isValid()) y += line.y();
    }
    field->verticalScrollBar()->setValue(static_cast<int>(y));
}

}  // namespace

QString gotoWin::kComputed() {
    return tidbits::text<"gotoWin.kComputed">(QStringLiteral("(Chords computed as one note)"));
}
QString gotoWin::kGoToNote() {
    return tidbits::text<"gotoWin.kGoToNote">(QStringLiteral("Go to Note #"));
}
QString gotoWin::kGoToBar() {
    return tidbits::text<"gotoWin.kGoToBar">(QStringLiteral("Go to bar #"));
}
QString gotoWin::kTotNotes() {
    return tidbits::text<"gotoWin.kTotNotes">(QStringLiteral("Tot notes: "));
}
QString gotoWin::kTotBars() {
    return tidbits::text<"gotoWin.kTotBars">(QStringLiteral("Tot Bars: "));
}
QString gotoWin::kErrorNotes() {
    return tidbits::text<"gotoWin.kErrorNotes">(QStringLiteral("Error: total totes being only "));
}
QString gotoWin::kErrorBar() {
    return tidbits::text<"gotoWin.kErrorBar">(QStringLiteral("Error: total bars being only "));
}

int gotoWin::totalNotes(const QString &score) {
    // Commas plus one: "C,D,E" gives 3, and an empty score still counts 1.
    return static_cast<int>(score.count(QLatin1Char(','))) + 1;
}

int gotoWin::totalBars(const QString &score) {
    // Only ",•" separates bars: "C,D,•E,F" gives 2.
    return static_cast<int>(score.count(barSeparator())) + 1;
}

gotoWin *gotoWin::current() {
    return openWin();
}

gotoWin *gotoWin::open(mainWin &w) {
    // The earlier window goes first, so only one is registered and the new one's totals are read
    // from the score as it is now.
    if (gotoWin *old = openWin()) {
        old->close();
        delete old;
    }
    auto *g = new gotoWin(w);
    openWin() = g;
    g->show();
    g->raise();
    g->activateWindow();
    g->number_->setFocus();
    return g;
}

gotoWin::gotoWin(mainWin &w) : QDialog(&w, Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint), w_(w) {
    setObjectName(QStringLiteral("gotoWin"));
    setPalette(sonaro::Window::lightPalette());  // as every window of the program, whatever the theme
    setAttribute(Qt::WA_DeleteOnClose);
    // Named as the menu item that opens it, without the item's dots.
    QString title = tidbits::kGoBar();
    if (title.endsWith(QLatin1String("..."))) title.chop(3);
    setWindowTitle(title);
    setFixedSize(291, 170);
    setModal(false);

    totals_ = label(this, 8, 12, 275, 20, Qt::AlignHCenter);
    chords_ = label(this, 8, 27, 275, 20, Qt::AlignHCenter);
    chords_->setFont(sonaro::fonts::smallSystemFont());
    chords_->setText(kComputed());
    chords_->hide();
    prompt_ = label(this, 9, 59, 121, 20, Qt::AlignRight);
    prompt_->setText(kGoToNote());
    number_ = new QLineEdit(this);
    number_->setGeometry(139, 58, 80, 22);
    prompt_->setBuddy(number_);  // the field's name for a screen reader
    // Up to eleven digits and nothing else.
    number_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,11}")), number_));
    error_ = label(this, 22, 94, 247, 20, Qt::AlignHCenter);
    error_->setStyleSheet(QStringLiteral("color: #FF0000;"));
    error_->clear();
    cancel_ = button(this, 117, tidbits::kCancel());
    ok_ = button(this, 203, QStringLiteral("OK"));
    ok_->setDefault(true);
    // OK stays off until the field holds a digit; EditField1_TextChange keeps it in step.
    ok_->setEnabled(false);
    setTabOrder(number_, cancel_);
    setTabOrder(cancel_, ok_);

    connect(number_, &QLineEdit::textChanged, this, [this] { EditField1_TextChange(); });
    connect(ok_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    Event_Open();
}

void gotoWin::Event_Open() {
    const QString score = w_.EditField1()->text();
    const int notes = totalNotes(score);
    // Music mode comes from target button 0; a missing button counts as not music.
    const bool music = w_.targetBtn(0) && w_.targetBtn(0)->value();
    const bool hasBars = score.contains(kBarMark);
    // Bars are offered only in music mode with a bar mark; music without bars reads as one bar of
    // all the notes.
    if (music && hasBars) {
        totals_->setText(kTotBars() + QString::number(totalBars(score)));
        prompt_->setText(kGoToBar());
        chords_->hide();
    } else {
        totals_->setText(music ? kTotBars() + QStringLiteral("1     ") + kTotNotes() + QString::number(notes)
                               : kTotNotes() + QString::number(notes));
        prompt_->setText(kGoToNote());
        // The chords remark shows only when the score holds a "*".
        chords_->setVisible(score.contains(QLatin1Char('*')));
    }
    number_->setFocus();
}

void gotoWin::EditField1_TextChange() {
    ok_->setEnabled(!number_->text().isEmpty());
}

bool gotoWin::event(QEvent *e) {
    if (e->type() == QEvent::WindowActivate)
        sonaro::fullKeyboard::setControls(*this, sonaro::fullKeyboard::getMode());
    return QDialog::event(e);
}

void gotoWin::PushButton1_Action() {
    const QString text = number_->text();
    if (text.isEmpty()) return;  // Return on an empty field does nothing, as the disabled OK says
    const QString score = w_.EditField1()->text();
    // Any bar mark switches the jump to bars; unlike Event_Open, no music check is made here.
    const bool byNote = !score.contains(kBarMark);
    // Eleven digits at most: a 64-bit reading holds every number the field admits.
    const qint64 number = text.toLongLong();
    if (goToBarNote(number, byNote)) {
        close();
        return;
    }
    // The field is then selected, so the next digits replace the refused number.
    error_->setText(response);
    number_->setFocus();
    number_->selectAll();
}

void gotoWin::PushButton2_Action() {
    close();
}

bool gotoWin::runMenuHandler(const QString &handlerName, int) {
    // Any other handler returns false, so it is left to other targets.
    if (handlerName != QLatin1String("_fileClose_Action")) return false;
    PushButton2_Action();
    return true;
}

bool gotoWin::goToBarNote(qint64 number, bool byNote) {
    sonaro::EditField *field = w_.EditField1();
    const QString score = field->text();
    const QString sep = byNote ? QStringLiteral(",") : barSeparator();
    // Empty parts are kept so that each one still advances the start position by its separator.
    const QStringList fields = score.split(sep, Qt::KeepEmptyParts);
    const qint64 total = fields.size();
    // 0 is no note nor bar: refused like a number past the end, so that the user sees the range.
    if (number < 1 || number > total) {
        response = (byNote ? kErrorNotes() : kErrorBar()) + QString::number(total) + QStringLiteral(" !");
        return false;
    }
    // Here number is between 1 and total, and total is a list size, so it fits in an int.
    const int n = static_cast<int>(number);
    int start = 0;
    // Start is the sum of the earlier fields, each with its separator: in "C,D,•E,F" by bar, bar 2
    // starts at 3 + 2 = 5, on "E".
    for (int i = 0; i < n - 1; ++i) start += static_cast<int>(fields[i].size() + sep.size());
    // The field and its separator, less the separator's last character: a note alone, or a bar with
    // the comma that closes it.
    const int length = static_cast<int>(fields[n - 1].size() + sep.size()) - 1;
    // The last field has no separator after it. For bar 2, length is 3 + 2 - 1 = 4 and start +
    // length is 9, which is clamped to the score's 8 characters, so "E,F" is selected. Bar 1 gives
    // "C,D,".
    const int end = std::min(start + length, static_cast<int>(score.size()));
    field->setSelStart(0);
    field->setSelStart(start);
    field->setSelLength(end - start);
    // The selection's line becomes the first visible line.
    scrollToLineOf(field, start);
    // After every successful jump, the main window's "TimerResult" timer, if there is one, is set
    // to mode 1.
    if (auto *t = w_.timer("TimerResult")) t->setMode(1);
    return true;
}

std::unique_ptr<WindowFeature> GoToCommand::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new GoToCommand(w, r));
}

GoToCommand::GoToCommand(mainWin &w, HandlerRegistry &r) {
    // Each Edit > Go to makes a fresh window through open() and reports the item as handled.
    r.menu("_editGoTo_Action", [&w](int) {
        gotoWin::open(w);
        return true;
    });
}
