// The Archive Manager's list: one column of folder entries, each drawn with an icon before its name,
// several rows selectable at once. Every row keeps its whole name, its entry (the item itself, a
// link not followed) and its kind; a name too long for the list is shown cut in the middle, never
// shortened in the row.
#pragma once

#include <QColor>
#include <QListWidget>
#include <functional>

#include "platform/widgets.h"

class FavoritesList : public sonaro::ControlWidget<QListWidget> {
  public:
    explicit FavoritesList(QWidget *parent);

    void addRow(const QString &text);
    void deleteAllRows();
    void removeRow(int row);
    int listCount() const { return count(); }
    // The row's name as it was given.
    QString cell(int row) const;
    // The row's entry: a path, empty when the row has none.
    QString rowTag(int row) const;
    void setRowTag(int row, const QString &path);
    // The kind kept with the row; a row without one reads 0.
    int kind(int row) const;
    void setKind(int row, int kind);
    // What a screen reader says of the row after its name (the icon shows it to the eye).
    QString rowDescription(int row) const;
    void setRowDescription(int row, const QString &text);
    bool selected(int row) const;
    void setSelected(int row, bool on);
    int selCount() const;
    // The current row: the selected row, the lowest one when several are; -1 when none is.
    int listIndex() const;

    // The name's left edge, this many pixels right of its usual place (room for the icon).
    int columnAlignmentOffset() const { return offset_; }
    void setColumnAlignmentOffset(int pixels);
    // The least height of a row, so that a picture drawn into it fits.
    int rowMinHeight() const { return minHeight_; }
    void setRowMinHeight(int pixels) { minHeight_ = pixels; }
    // The text drawn for a row in the width the list gives it: the whole name when it fits, else
    // the name cut in the middle with "…".
    QString shownText(int row) const;

    // Runs before a cell's name is drawn: it may draw into the cell and change the text colour.
    // True means it drew the name itself.
    using CellTextPaint = std::function<bool(QPainter &g, int row, const QRect &cell, QColor &textColor)>;
    void setCellTextPaint(CellTextPaint fn) { paint_ = std::move(fn); }
    // A double-click on the list, and Return or Enter while it has the focus.
    void setDoubleClick(std::function<void()> fn) { doubleClick_ = std::move(fn); }

    // Drawing, for the list's delegate.
    void paintCell(QPainter &g, const QStyleOptionViewItem &option, int row) const;
    QRect textRect(const QRect &cell) const;
    // The part of a row's place that the list shows.
    QRect cellRect(const QRect &itemRect) const;

  protected:
    bool hasText() const override { return true; }
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

  private:
    int offset_ = 0, minHeight_ = 0;
    CellTextPaint paint_;
    std::function<void()> doubleClick_;
};
