#include "mainwindow/qtscorefield.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>

namespace {
QString plain(const sonaro::EditField *f) {
    return f->toPlainText();
}

// Places cursors on the document without measuring them. Outside an edit block, a cursor that is
// placed measures at once where it stands on screen, which takes a walk over the lines of the
// score's one long paragraph; inside one it waits until the cursor moves up or down. The block
// holds no edit, so the document must tell no one of one: no text change, and no change of the
// modified flag (which it sets when undo is off).
template <class Place>
void placeUnmeasured(QTextDocument *doc, Place place) {
    const QSignalBlocker quiet(doc);
    const bool modified = doc->isModified();
    QTextCursor noEdit(doc);
    noEdit.beginEditBlock();
    place();
    noEdit.endEditBlock();
    if (doc->isModified() != modified) doc->setModified(modified);
}
}  // namespace

ScoreColours::ScoreColours(sonaro::EditField *field) : QObject(field), f_(field) {
    // A scroll bar moves while the document is emptied for a new text, its cursors set aside:
    // the runs are shown anew later, at the latest just before the field paints.
    connect(f_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { showVisibleSoon(); });
    connect(f_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { showVisibleSoon(); });
    connect(f_->document(), &QTextDocument::contentsChange, this,
            [this](int from, int removed, int added) { follow(from, removed, added); });
    connect(f_->document(), &QTextDocument::contentsChanged, this, [this] { showVisibleSoon(); });
    viewport_ = f_->viewport();
    viewport_->installEventFilter(this);
}

void ScoreColours::set(std::vector<Run> runs, QList<QTextCharFormat> formats) {
    runs_ = std::move(runs);
    formats_ = std::move(formats);
    showVisible();
}

// Text taken out takes the colour with it; text put in inside a run takes the run's colour, and
// text put in at either edge of a run stays outside it: what is typed right after a tag is no tag.
// A change of format alone reads as an edit of its stretch: the program makes one only over text
// it replaces at once, or just before colouring the score anew.
void ScoreColours::follow(int from, int removed, int added) {
    if (runs_.empty()) return;
    const auto removing = [&](int p) { return p >= from + removed ? p - removed : std::min(p, from); };
    for (Run &r : runs_) {
        r.start = removing(r.start);
        r.end = removing(r.end);
        if (r.start >= from) r.start += added;
        if (r.end > from) r.end += added;
    }
    std::erase_if(runs_, [](const Run &r) { return r.end <= r.start; });
}

bool ScoreColours::eventFilter(QObject *watched, QEvent *event) {
    // Compared by address only: while the field is being taken down it is no field any more.
    if (watched == viewport_ && event->type() == QEvent::Resize) showVisibleSoon();
    if (watched == viewport_ && event->type() == QEvent::Paint && pending_) {
        pending_ = false;
        showVisible();
    }
    return QObject::eventFilter(watched, event);
}

void ScoreColours::showVisibleSoon() {
    // After an edit the layout settles first; one look at the view then is enough. No cursor is
    // made or dropped here: this runs inside changes of the document.
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!pending_) return;  // shown as the field painted
            pending_ = false;
            showVisible();
        },
        Qt::QueuedConnection);
}

void ScoreColours::showVisible() {
    const QRect view = f_->viewport()->rect();
    const int first = f_->cursorForPosition(view.topLeft()).position();
    const int last = f_->cursorForPosition(view.bottomRight()).position();
    QList<QTextEdit::ExtraSelection> shown;
    QTextDocument *doc = f_->document();
    placeUnmeasured(doc, [&] {
        for (const Run &r : runs_) {
            if (r.end <= first || r.start > last) continue;
            QTextEdit::ExtraSelection sel;
            sel.cursor = QTextCursor(doc);
            sel.cursor.setPosition(r.start);
            sel.cursor.setPosition(r.end, QTextCursor::KeepAnchor);
            sel.format = formats_[r.format];
            shown.append(sel);
        }
    });
    f_->setExtraSelections(shown);
}

QtScoreField::QtScoreField(sonaro::EditField *field) : f_(field), colours_(new ScoreColours(field)) {
    // A score is one word to the line breaker ("c,d,e" has no break opportunity), so it wrapped
    // anywhere already; saying so spares the search for a word boundary, which held the window for
    // minutes over a pasted megabyte.
    field->setLongText(true);
    changes_ = QObject::connect(field->document(), &QTextDocument::contentsChange, field,
                                [this](int, int, int) {
                                    wide_.reset();
                                    text_.reset();
                                });
}

QtScoreField::~QtScoreField() {
    QObject::disconnect(changes_);
}

// How many UTF-16 units the character at unit u takes: two for a surrogate pair, one for anything
// else, a lone surrogate included (the engine's text holds it as one character too).
static int unitsOfCharAt(const QString &t, qsizetype u) {
    return t[u].isHighSurrogate() && u + 1 < t.size() && t[u + 1].isLowSurrogate() ? 2 : 1;
}

bool QtScoreField::wide() const {
    if (!wide_) noteWide(plain(f_));
    return *wide_;
}

void QtScoreField::noteWide(const QString &t) const {
    wide_ = std::any_of(t.begin(), t.end(), [](QChar ch) { return ch.isHighSurrogate(); });
}

int QtScoreField::toUnits(int chars) const {
    if (!wide()) return std::clamp(chars, 0, f_->document()->characterCount() - 1);
    const QString t = plain(f_);
    int units = 0;
    for (int c = 0; c < chars && units < t.size(); ++c) units += unitsOfCharAt(t, units);
    return std::min(units, static_cast<int>(t.size()));
}

int QtScoreField::toChars(int units) const {
    if (!wide()) return std::clamp(units, 0, f_->document()->characterCount() - 1);
    const QString t = plain(f_);
    int chars = 0;
    for (int u = 0; u < units && u < t.size(); ++chars) u += unitsOfCharAt(t, u);
    return chars;
}

const std::u32string &QtScoreField::text() const {
    if (!text_) {
        const QString t = plain(f_);
        noteWide(t);
        text_ = t.toStdU32String();
    }
    return *text_;
}

void QtScoreField::setText(const std::u32string &t) {
    // The clean-up before a song plays rewrites the score: the program's edit, not the user's.
    f_->programEdit([&] { f_->setPlainText(QString::fromStdU32String(t)); });
}

int QtScoreField::selStart() const {
    return toChars(f_->selStart());
}

void QtScoreField::setSelStart(int pos) {
    QTextCursor c = f_->textCursor();
    c.setPosition(toUnits(std::max(0, pos)));
    f_->setTextCursor(c);
}

int QtScoreField::selLength() const {
    const QTextCursor c = f_->textCursor();
    return toChars(c.selectionEnd()) - toChars(c.selectionStart());
}

void QtScoreField::setSelLength(int len) {
    QTextCursor c = f_->textCursor();
    const int startChars = toChars(c.selectionStart());
    c.setPosition(c.selectionStart());
    c.setPosition(toUnits(startChars + std::max(0, len)), QTextCursor::KeepAnchor);
    f_->setTextCursor(c);
}

int QtScoreField::lineNumAtCharPos(int pos) const {
    // Lines as the field shows them: wrapped lines count, as in a multi-line field.
    const QTextDocument *doc = f_->document();
    const int unit = toUnits(std::max(0, pos));
    int line = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextLayout *layout = b.layout();
        const int inBlock = unit - b.position();
        if (inBlock <= b.length() - 1 || !b.next().isValid()) {
            if (layout && layout->lineCount() > 0) {
                const QTextLine l = layout->lineForTextPosition(std::clamp(inBlock, 0, b.length() - 1));
                line += l.isValid() ? l.lineNumber() : 0;
            }
            return line;
        }
        line += layout && layout->lineCount() > 0 ? layout->lineCount() : 1;
    }
    return line;
}

int QtScoreField::scrollPosition() const {
    const QTextCursor top = f_->cursorForPosition(QPoint(2, 2));
    return lineNumAtCharPos(toChars(top.position()));
}

void QtScoreField::setScrollPosition(int line) {
    // The given line becomes the first one shown.
    const QTextDocument *doc = f_->document();
    int seen = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextLayout *layout = b.layout();
        const int lines = layout && layout->lineCount() > 0 ? layout->lineCount() : 1;
        if (line < seen + lines || !b.next().isValid()) {
            const QRectF block = doc->documentLayout()->blockBoundingRect(b);
            double y = block.top();
            if (layout && layout->lineCount() > 0)
                y += layout->lineAt(std::clamp(line - seen, 0, layout->lineCount() - 1)).y();
            f_->verticalScrollBar()->setValue(static_cast<int>(y));
            return;
        }
        seen += lines;
    }
}

// Colours written into the text itself (a tag or a bar as it was put in, and what was typed after
// it, which takes its colour) go back to black, so that the runs alone colour the score. A score
// without such colours is left untouched: no edit, no new layout.
void QtScoreField::blackenWrittenColours() {
    QTextDocument *doc = f_->document();
    const auto written = [doc] {
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().color() != Qt::black)
                    return true;
            }
        return false;
    };
    if (!written()) return;
    f_->programEdit([doc] {
        QTextCursor all(doc);
        all.select(QTextCursor::Document);
        QTextCharFormat black;
        black.setForeground(Qt::black);
        all.mergeCharFormat(black);
    });
}

void QtScoreField::applyColors(const std::vector<ColorRun> &runs) {
    // Later runs win, as when painting one colour over another; the text beneath is black.
    blackenWrittenColours();
    const bool wideText = wide();
    std::vector<int> units;  // character -> UTF-16 position, when they differ
    if (wideText) {
        const QString t = plain(f_);
        for (int u = 0; u < t.size(); u += unitsOfCharAt(t, u)) units.push_back(u);
        units.push_back(static_cast<int>(t.size()));
    }
    const int chars = wideText ? static_cast<int>(units.size()) - 1 : f_->document()->characterCount() - 1;
    auto at = [&](int c) { return wideText ? units[std::clamp(c, 0, chars)] : std::clamp(c, 0, chars); };

    std::vector<ScoreColours::Run> placed;
    placed.reserve(runs.size());
    QList<QTextCharFormat> formats;  // a handful of colours, shared by every run
    QHash<uint32_t, int> formatOf;
    for (const ColorRun &r : runs) {
        if (r.length <= 0) continue;
        auto f = formatOf.find(r.rgb);
        if (f == formatOf.end()) {
            f = formatOf.insert(r.rgb, static_cast<int>(formats.size()));
            QTextCharFormat format;
            format.setForeground(QColor::fromRgb(static_cast<QRgb>(r.rgb)));
            // The text layout draws a selection that sets a text colour alone only where no such
            // selection was drawn before, and the stretches of two tags side by side touch: the tag
            // drawn second would stay black. A clear background has every run drawn.
            format.setBackground(Qt::transparent);
            formats.append(format);
        }
        placed.push_back({at(r.start), at(r.start + r.length), *f});
    }
    colours_->set(std::move(placed), std::move(formats));
}

void QtScoreField::setFocus() {
    f_->setFocus();
}
