// The report view: headers sort the rows ascending by their column; the first column picks.
#include "ui/ResultListView.h"

#include "ui/ResultListModel.h"
#include "ui/Twips.h"

#include <QHeaderView>
#include <QPainter>

namespace telmaro {

const QString ResultListView::kNothingFound = QStringLiteral("該当するデータがありません");

ResultListView::ResultListView(QWidget* parent)
    : QTreeView(parent), model_(new ResultListModel(this)) {
  setModel(model_);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTextElideMode(Qt::ElideRight);
  setSortingEnabled(false);  // sorting is the header click's own rule, never descending

  QHeaderView* header = this->header();
  header->setSectionsClickable(true);
  header->setSectionsMovable(false);
  header->setStretchLastSection(false);
  header->setMinimumSectionSize(0);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  connect(header, &QHeaderView::sectionClicked, this, &ResultListView::columnClick);
  connect(this, &QAbstractItemView::clicked, this, &ResultListView::itemClick);
  connect(model_, &ResultListModel::nothingFoundChanged, viewport(), [this] { viewport()->update(); });
}

void ResultListView::paintEvent(QPaintEvent* event) {
  QTreeView::paintEvent(event);
  if (!model_->nothingFound() || model_->rowCount() > 0) return;
  // Painted over the empty rows' area, not a box: the next search or row takes it away.
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(viewport()->rect(), Qt::AlignCenter, kNothingFound);
}

void ResultListView::addColumn(const QString& header, int widthTwips) {
  model_->addColumn(header);
  this->header()->resizeSection(model_->columnCount() - 1, px(widthTwips));
}

void ResultListView::columnClick(int section) {
  // The header's 1-based position c gives the sort key c - 1: the column's own 0-based number.
  model_->sortByColumn(section);
}

void ResultListView::itemClick(const QModelIndex& index) {
  if (!index.isValid() || index.column() != 0) return;
  emit rowPicked(model_->rowAt(index.row()));
}

}  // namespace telmaro
