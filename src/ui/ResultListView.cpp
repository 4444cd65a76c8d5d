// The report view: headers sort the rows ascending by their column; a click on any cell picks.
// Rows are laid out by arithmetic (number times height), painted through the item delegate as
// a tree view without branches paints them, and asked for their texts only when in sight.
#include "ui/ResultListView.h"

#include "ui/ResultListModel.h"
#include "ui/Twips.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QPaintEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace telmaro {

const QString ResultListView::kNothingFound = QStringLiteral("該当するデータがありません");

ResultListView::ResultListView(QWidget* parent)
    : QAbstractItemView(parent), model_(new ResultListModel(this)), header_(new QHeaderView(Qt::Horizontal, this)) {
  setModel(model_);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTextElideMode(Qt::ElideRight);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

  // Sorting is the header click's own rule, never descending: no sort indicator.
  header_->setModel(model_);
  header_->setFocusPolicy(Qt::NoFocus);
  header_->setSectionsClickable(true);
  header_->setSectionsMovable(false);
  header_->setStretchLastSection(false);
  header_->setMinimumSectionSize(0);
  header_->setSectionResizeMode(QHeaderView::Interactive);
  header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  connect(header_, &QHeaderView::sectionClicked, this, &ResultListView::columnClick);
  connect(header_, &QHeaderView::sectionResized, this, [this] {
    // Before the list is first shown (the columns being set up) there is nothing to place yet;
    // showing it lays it out.
    if (!isVisible()) return;
    updateGeometries();
    viewport()->update();
  });
  connect(header_, &QHeaderView::geometriesChanged, this, &ResultListView::updateGeometries);

  connect(this, &QAbstractItemView::clicked, this, &ResultListView::itemClick);
  connect(model_, &QAbstractItemModel::rowsInserted, this, &ResultListView::rowsChanged);
  connect(model_, &QAbstractItemModel::rowsRemoved, this, &ResultListView::rowsChanged);
  connect(model_, &QAbstractItemModel::layoutChanged, this, &ResultListView::rowsChanged);
  connect(model_, &QAbstractItemModel::modelReset, this, &ResultListView::rowsChanged);
  connect(model_, &ResultListModel::nothingFoundChanged, viewport(), [this] {
    viewport()->update();
    announceCount();
  });
}

QString ResultListView::countText() const {
  const int rows = model_->rowCount();
  if (rows == 0 && !model_->nothingFound()) return {};
  return QLocale(QLocale::Japanese, QLocale::Japan).toString(rows) + QStringLiteral("件");
}

void ResultListView::setReasons(const QString& reasons) {
  if (reasons_ == reasons) return;
  reasons_ = reasons;
  if (QAccessible::isActive()) {
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
  }
}

QString ResultListView::descriptionText() const {
  const QString count = countText();
  if (reasons_.isEmpty()) return count;
  return count.isEmpty() ? reasons_ : count + u'。' + reasons_;
}

void ResultListView::addColumn(const QString& header, int widthTwips) {
  model_->addColumn(header);
  header_->resizeSection(model_->columnCount() - 1, px(widthTwips));
}

int ResultListView::rowHeight() const {
  if (rowHeight_ == 0) {
    // The height the delegate gives a cell of one line in the list's font, as for any row.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.text = QStringLiteral("0ｱ漢");
    option.features |= QStyleOptionViewItem::HasDisplay;
    rowHeight_ = std::max(1, style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height());
  }
  return rowHeight_;
}

std::pair<int, int> ResultListView::rowsIn(int y0, int y1) const {
  const int h = rowHeight();
  const int first = std::max(0, (std::max(y0, 0) + verticalOffset()) / h);
  const int last = std::min(model_->rowCount() - 1, (std::max(y1, 0) + verticalOffset()) / h);
  return {first, last};
}

QRect ResultListView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != model_ || header_->isSectionHidden(index.column())) return {};
  return QRect(header_->sectionViewportPosition(index.column()), index.row() * rowHeight() - verticalOffset(),
               header_->sectionSize(index.column()), rowHeight());
}

void ResultListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid()) return;
  const int page = std::max(1, viewport()->height() / rowHeight());
  const int row = index.row();
  int top = verticalScrollBar()->value();
  switch (hint) {
    case PositionAtTop:
      top = row;
      break;
    case PositionAtBottom:
      top = row - page + 1;
      break;
    case PositionAtCenter:
      top = row - page / 2;
      break;
    case EnsureVisible:
      if (row < top) {
        top = row;
      } else if (row >= top + page) {
        top = row - page + 1;
      }
      break;
  }
  verticalScrollBar()->setValue(top);

  const int x = header_->sectionPosition(index.column());
  const int w = header_->sectionSize(index.column());
  int left = horizontalScrollBar()->value();
  if (x < left) {
    left = x;
  } else if (x + w > left + viewport()->width()) {
    left = std::min(x, x + w - viewport()->width());
  }
  horizontalScrollBar()->setValue(left);
}

QModelIndex ResultListView::indexAt(const QPoint& point) const {
  if (point.y() < 0) return {};
  const int row = (point.y() + verticalOffset()) / rowHeight();
  const int column = header_->logicalIndexAt(point.x());
  if (row >= model_->rowCount() || column < 0) return {};
  return model_->index(row, column);
}

QModelIndex ResultListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
  const int rows = model_->rowCount();
  if (rows == 0 || model_->columnCount() == 0) return {};
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return model_->index(0, 0);
  int row = current.row();
  int column = current.column();
  const int page = std::max(1, viewport()->height() / rowHeight());
  const auto nextColumn = [&](int step) {
    for (int c = column + step; c >= 0 && c < model_->columnCount(); c += step) {
      if (!header_->isSectionHidden(c) && header_->sectionSize(c) > 0) return c;
    }
    return column;
  };
  switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
      --row;
      break;
    case MoveDown:
    case MoveNext:
      ++row;
      break;
    case MovePageUp:
      row -= page;
      break;
    case MovePageDown:
      row += page;
      break;
    case MoveHome:
      row = 0;
      break;
    case MoveEnd:
      row = rows - 1;
      break;
    case MoveLeft:
      column = nextColumn(-1);
      break;
    case MoveRight:
      column = nextColumn(1);
      break;
  }
  return model_->index(std::clamp(row, 0, rows - 1), column);
}

int ResultListView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int ResultListView::verticalOffset() const { return verticalScrollBar()->value() * rowHeight(); }

bool ResultListView::isIndexHidden(const QModelIndex& index) const { return header_->isSectionHidden(index.column()); }

void ResultListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  const QRect r = rect.normalized();
  const QModelIndex from = indexAt(r.topLeft());
  const QModelIndex to = indexAt(r.bottomRight());
  if (!from.isValid() || !to.isValid()) {
    selectionModel()->select(QItemSelection(), command);
    return;
  }
  selectionModel()->select(QItemSelection(model_->index(std::min(from.row(), to.row()), std::min(from.column(), to.column())),
                                          model_->index(std::max(from.row(), to.row()), std::max(from.column(), to.column()))),
                           command);
}

QRegion ResultListView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  const auto [first, last] = rowsIn(0, viewport()->height());
  for (const QItemSelectionRange& range : selection) {
    const int top = std::max(range.top(), first);
    const int bottom = std::min(range.bottom(), last);
    if (top > bottom) continue;
    const int left = header_->sectionViewportPosition(range.left());
    const int right = header_->sectionViewportPosition(range.right()) + header_->sectionSize(range.right());
    region += QRect(left, top * rowHeight() - verticalOffset(), right - left, (bottom - top + 1) * rowHeight());
  }
  return region;
}

void ResultListView::updateGeometries() {
  const int headerHeight = header_->isHidden() ? 0 : header_->sizeHint().height();
  if (viewportMargins().top() != headerHeight) setViewportMargins(0, headerHeight, 0, 0);
  const QRect port = viewport()->geometry();
  header_->setGeometry(port.left(), port.top() - headerHeight, port.width(), headerHeight);

  const int page = std::max(1, viewport()->height() / rowHeight());
  verticalScrollBar()->setRange(0, std::max(0, model_->rowCount() - page));
  verticalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setPageStep(page);

  horizontalScrollBar()->setRange(0, std::max(0, header_->length() - viewport()->width()));
  horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
  horizontalScrollBar()->setPageStep(viewport()->width());
  header_->setOffset(horizontalScrollBar()->value());
  QAbstractItemView::updateGeometries();
}

void ResultListView::scrollContentsBy(int, int) {
  header_->setOffset(horizontalScrollBar()->value());
  viewport()->update();
}

void ResultListView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect area = event->rect();
  QStyleOptionViewItem base;
  initViewItemOption(&base);
  const QModelIndex current = currentIndex();
  const bool focused = hasFocus() || viewport()->hasFocus();
  const int h = rowHeight();
  int firstColumn = -1, lastColumn = -1;
  for (int c = 0; c < model_->columnCount(); ++c) {
    if (header_->isSectionHidden(c) || header_->sectionSize(c) <= 0) continue;
    if (firstColumn < 0) firstColumn = c;
    lastColumn = c;
  }
  const auto [first, last] = rowsIn(area.top(), area.bottom());
  for (int row = first; row <= last; ++row) {
    const int y = row * h - verticalOffset();
    for (int c = firstColumn; c >= 0 && c <= lastColumn; ++c) {
      const int w = header_->sectionSize(c);
      const int x = header_->sectionViewportPosition(c);
      if (header_->isSectionHidden(c) || w <= 0 || x + w <= area.left() || x > area.right()) continue;
      const QModelIndex index = model_->index(row, c);
      QStyleOptionViewItem option = base;
      option.rect = QRect(x, y, w, h);
      if (model_->flags(index) & Qt::ItemIsEnabled) option.state |= QStyle::State_Enabled;
      if (selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
      if (focused && index == current) option.state |= QStyle::State_HasFocus;
      option.viewItemPosition = firstColumn == lastColumn ? QStyleOptionViewItem::OnlyOne
                                : c == firstColumn        ? QStyleOptionViewItem::Beginning
                                : c == lastColumn         ? QStyleOptionViewItem::End
                                                          : QStyleOptionViewItem::Middle;
      itemDelegate()->paint(&painter, option, index);
    }
  }
  if (model_->nothingFound() && model_->rowCount() == 0) {
    // Painted in the empty list, not a box: the next search or row takes it away.
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(viewport()->rect(), Qt::AlignCenter, kNothingFound);
  }
}

void ResultListView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    rowHeight_ = 0;
    updateGeometries();
  }
  QAbstractItemView::changeEvent(event);
}

void ResultListView::rowsChanged() {
  updateGeometries();
  viewport()->update();
  announceCount();
}

void ResultListView::announceCount() {
  // The list's accessible description is its count: a screen reader hears how many were found.
  if (QAccessible::isActive()) {
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
  }
  emit countChanged();
}

void ResultListView::columnClick(int section) {
  // The header's 1-based position c gives the sort key c - 1: the column's own 0-based number.
  model_->sortByColumn(section);
}

void ResultListView::itemClick(const QModelIndex& index) {
  if (index.isValid()) pick(index.row());
}

void ResultListView::pickRow(int position) {
  selectionModel()->setCurrentIndex(model_->index(position, 0), QItemSelectionModel::NoUpdate);
  pick(position);
}

void ResultListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QAbstractItemView::currentChanged(current, previous);
  // A screen reader follows the current cell while the list has the focus.
  if (QAccessible::isActive() && current.isValid() && hasFocus()) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this);
    if (list && list->tableInterface()) {
      if (QAccessibleInterface* cell = list->tableInterface()->cellAt(current.row(), current.column())) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(list->indexOfChild(cell));
        QAccessible::updateAccessibility(&focus);
      }
    }
  }
}

void ResultListView::pick(int position) {
  // The selection marks the picked row in its first column, wherever it was clicked.
  selectionModel()->select(model_->index(position, 0), QItemSelectionModel::ClearAndSelect);
  emit rowPicked(model_->rowAt(position));
}

void ResultListView::contextMenuEvent(QContextMenuEvent* event) {
  QModelIndex index;
  QPoint at;
  if (event->reason() == QContextMenuEvent::Mouse) {
    index = indexAt(event->pos());  // a right click arrives from the viewport, in its coordinates
    // The cell under the pointer becomes current, as a click would make it.
    if (index.isValid()) selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    at = event->globalPos();
  } else {
    index = currentIndex();
    if (index.isValid()) {
      scrollTo(index);
      at = viewport()->mapToGlobal(visualRect(index).bottomLeft());
    }
  }
  if (!index.isValid()) return;
  event->accept();
  pick(index.row());
  emit rowMenuRequested(index.row(), at);
}

void ResultListView::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && currentIndex().isValid()) {
    // The row the list shows as current, the first one when the list has just taken the focus.
    event->accept();
    if (!event->isAutoRepeat()) pick(currentIndex().row());
    return;
  }
  if (key == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
    // The context menu's key where the keyboard has no menu key, as on other desktops.
    event->accept();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), mapToGlobal(QPoint()));
    contextMenuEvent(&menu);
    return;
  }
  const QPersistentModelIndex before = currentIndex();
  QAbstractItemView::keyPressEvent(event);
  const QModelIndex now = currentIndex();
  if (now.isValid() && (!before.isValid() || before.row() != now.row())) pick(now.row());
}

}  // namespace telmaro
