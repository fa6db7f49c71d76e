/*
 * Implements a list widget whose rows carry a name, a path tag, an integer kind and an accessible
 * description, each kept in its own item role. Painting goes through RowDelegate into paintCell.
 * paintCell draws the style's background, then offers the cell to an installed paint_ callback,
 * and draws the elided name itself only when the callback draws nothing. Each selection change
 * raises "Change", while a left double-click or a non-repeated Enter calls the doubleClick_
 * handler.
 */
#include "documents/favoriteslist.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

// Both roles are user roles, so they sit apart from the display text and the tooltip.
constexpr int kTagRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;

// Draws the rows as the list says: the selection, then whatever the window draws into the cell,
// then the name after the icon's room.
class RowDelegate : public QStyledItemDelegate {
  public:
    // The delegate is parented to the list, so the list deletes it.
    explicit RowDelegate(FavoritesList *list) : QStyledItemDelegate(list), list_(list) {}
    void paint(QPainter *g, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        list_->paintCell(*g, option, index.row());
    }
    // A row is as wide as the list, whatever its name: a long name is cut, never scrolled to. It is
    // high enough for what the window draws into it.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const int height = QStyledItemDelegate::sizeHint(option, index).height();
        // Because the width follows the viewport and the horizontal bar is off, nothing scrolls
        // sideways. The height is at least rowMinHeight.
        return QSize(list_->viewport()->width(), std::max(height, list_->rowMinHeight()));
    }

  private:
    FavoritesList *list_;
};

}  // namespace

FavoritesList::FavoritesList(QWidget *parent) : ControlWidget<QListWidget>("ListBox", parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row takes the same height, so the minimum from rowMinHeight applies to all rows.
    setUniformItemSizes(true);
    setFrameShape(QFrame::StyledPanel);
    setTextElideMode(Qt::ElideMiddle);
    setItemDelegate(new RowDelegate(this));
    QObject::connect(this, &QListWidget::itemSelectionChanged, this,
                     [this] { raise(QStringLiteral("Change")); });
}

void FavoritesList::addRow(const QString &text) {
    auto *item = new QListWidgetItem(text);
    // The whole name stays at hand when the list shows it cut.
    item->setToolTip(text);
    addItem(item);
}

void FavoritesList::deleteAllRows() {
    clear();
}

// takeItem gives null for a row out of range, and deleting null does nothing.
void FavoritesList::removeRow(int row) {
    delete takeItem(row);
}

QString FavoritesList::cell(int row) const {
    const QListWidgetItem *i = item(row);
    return i ? i->text() : QString();
}

QString FavoritesList::rowTag(int row) const {
    const QListWidgetItem *i = item(row);
    return i ? i->data(kTagRole).toString() : QString();
}

void FavoritesList::setRowTag(int row, const QString &path) {
    if (QListWidgetItem *i = item(row)) i->setData(kTagRole, path);
}

// An item without a kind, or a missing row, reads as 0.
int FavoritesList::kind(int row) const {
    const QListWidgetItem *i = item(row);
    return i ? i->data(kKindRole).toInt() : 0;
}

void FavoritesList::setKind(int row, int kind) {
    if (QListWidgetItem *i = item(row)) i->setData(kKindRole, kind);
}

QString FavoritesList::rowDescription(int row) const {
    const QListWidgetItem *i = item(row);
    return i ? i->data(Qt::AccessibleDescriptionRole).toString() : QString();
}

void FavoritesList::setRowDescription(int row, const QString &text) {
    if (QListWidgetItem *i = item(row)) i->setData(Qt::AccessibleDescriptionRole, text);
}

bool FavoritesList::selected(int row) const {
    const QListWidgetItem *i = item(row);
    return i && i->isSelected();
}

void FavoritesList::setSelected(int row, bool on) {
    if (QListWidgetItem *i = item(row)) i->setSelected(on);
}

int FavoritesList::selCount() const {
    return static_cast<int>(selectedItems().size());
}

// Returns the lowest selected row in list order, not the first one clicked, and −1 when none is
// selected.
int FavoritesList::listIndex() const {
    for (int r = 0; r < count(); ++r)
        if (item(r)->isSelected()) return r;
    return -1;
}

void FavoritesList::setColumnAlignmentOffset(int pixels) {
    offset_ = pixels;
    viewport()->update();
}

QRect FavoritesList::textRect(const QRect &cell) const {
    // The usual place of a name is a few pixels inside the cell; the offset adds to it.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return cell.adjusted(margin + offset_, 0, -margin, 0);
}

QRect FavoritesList::cellRect(const QRect &itemRect) const {
    QRect cell = itemRect;
    // Clamps the item rectangle to the viewport. Example: x from −5 to 400 in a viewport 300 wide
    // becomes 0 to 299.
    cell.setLeft(std::max(cell.left(), 0));
    cell.setRight(std::min(cell.right(), viewport()->width() - 1));
    return cell;
}

QString FavoritesList::shownText(int row) const {
    const QListWidgetItem *i = item(row);
    if (!i) return QString();
    const QRect cell = cellRect(visualItemRect(i));
    // This matches the text paintCell draws when no callback draws the cell, cut in the middle to
    // the same width.
    return fontMetrics().elidedText(i->text(), Qt::ElideMiddle, textRect(cell).width());
}

void FavoritesList::paintCell(QPainter &g, const QStyleOptionViewItem &option, int row) const {
    QStyleOptionViewItem opt(option);
    // With the text and icon stripped, the style draws only the background and selection, so the
    // name is not drawn twice.
    opt.text.clear();
    opt.icon = QIcon();
    opt.features &= ~QStyleOptionViewItem::HasDisplay;
    style()->drawControl(QStyle::CE_ItemViewItem, &opt, &g, this);

    QColor colour = option.palette.color(isEnabled() ? QPalette::Normal : QPalette::Disabled, QPalette::Text);
    const QRect box = cellRect(option.rect);
    // Save and restore keep the callback's pen, font and clip changes from reaching the fallback
    // text or later rows.
    g.save();
    const bool drawn = paint_ && paint_(g, row, box, colour);
    g.restore();
    if (drawn) return;
    const QRect place = textRect(box);
    const QString text = option.fontMetrics.elidedText(cell(row), Qt::ElideMiddle, place.width());
    g.save();
    g.setPen(colour);
    g.setFont(option.font);
    g.drawText(place, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    g.restore();
}

void FavoritesList::mouseDoubleClickEvent(QMouseEvent *e) {
    // The base class runs first, so the click's selection is already in place when the handler
    // reads it.
    ControlWidget<QListWidget>::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton && doubleClick_) doubleClick_();
}

void FavoritesList::keyPressEvent(QKeyEvent *e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Auto-repeat is ignored so that holding Enter fires the handler once. Without a handler,
    // Enter goes to the base class.
    if (enter && doubleClick_ && !e->isAutoRepeat()) {
        e->accept();
        doubleClick_();
        return;
    }
    ControlWidget<QListWidget>::keyPressEvent(e);
}
