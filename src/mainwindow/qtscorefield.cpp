#include "mainwindow/qtscorefield.h"

#include <QAbstractTextDocumentLayout>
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
}  // namespace

int QtScoreField::toUnits(int chars) const {
    const QString t = plain(f_);
    int units = 0;
    for (int c = 0; c < chars && units < t.size(); ++c) units += t[units].isHighSurrogate() ? 2 : 1;
    return std::min(units, static_cast<int>(t.size()));
}

int QtScoreField::toChars(int units) const {
    const QString t = plain(f_);
    int chars = 0;
    for (int u = 0; u < units && u < t.size(); ++chars) u += t[u].isHighSurrogate() ? 2 : 1;
    return chars;
}

std::u32string QtScoreField::text() const {
    return plain(f_).toStdU32String();
}

void QtScoreField::setText(const std::u32string &t) {
    f_->setPlainText(QString::fromStdU32String(t));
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

void QtScoreField::applyColors(const std::vector<ColorRun> &runs) {
    // One edit block, and no change signals: colouring is not an edit of the score.
    const QSignalBlocker quiet(f_);
    QTextCursor c(f_->document());
    c.beginEditBlock();
    QTextCharFormat black;
    black.setForeground(QColor(0, 0, 0));
    c.select(QTextCursor::Document);
    c.mergeCharFormat(black);
    // Character -> UTF-16 positions, worked out once (identical unless the text holds
    // characters outside the basic plane).
    const QString t = plain(f_);
    std::vector<int> units;
    const bool wide = std::any_of(t.begin(), t.end(), [](QChar ch) { return ch.isHighSurrogate(); });
    if (wide) {
        for (int u = 0; u < t.size(); u += t[u].isHighSurrogate() ? 2 : 1) units.push_back(u);
        units.push_back(static_cast<int>(t.size()));
    }
    auto at = [&](int chars) {
        if (!wide) return std::clamp(chars, 0, static_cast<int>(t.size()));
        return units[std::clamp(chars, 0, static_cast<int>(units.size()) - 1)];
    };
    for (const ColorRun &r : runs) {
        QTextCharFormat fmt;
        fmt.setForeground(QColor::fromRgb(static_cast<QRgb>(r.rgb)));
        c.setPosition(at(r.start));
        c.setPosition(at(r.start + r.length), QTextCursor::KeepAnchor);
        c.mergeCharFormat(fmt);
    }
    c.endEditBlock();
}

void QtScoreField::setFocus() {
    f_->setFocus();
}
