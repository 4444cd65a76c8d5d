// The self-sorting table model behind the result list.
#include "ui/ResultListModel.h"

#include <algorithm>
#include <cassert>
#include <iterator>

namespace telmaro {

const QString& columnText(const ResultRow& row, int column) {
  static const QString kNone;
  if (column == 0) return row.text;
  if (column > 0 && column < int(row.sub.size())) return row.sub[std::size_t(column)];
  return kNone;
}

namespace {

// The positions of rows in ascending order of their column text; equal texts keep their order.
std::vector<int> sortedOrder(const std::vector<ResultRow>& rows, int column) {
  // The keys sit side by side, so the comparisons do not chase every row.
  std::vector<std::pair<QStringView, int>> keys;
  keys.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) keys.emplace_back(columnText(rows[i], column), int(i));
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
  std::vector<int> order;
  order.reserve(keys.size());
  for (const auto& key : keys) order.push_back(key.second);
  return order;
}

// rows rearranged so that position i holds the row that stood at order[i].
std::vector<ResultRow> permuted(std::vector<ResultRow> rows, const std::vector<int>& order) {
  std::vector<ResultRow> out;
  out.reserve(rows.size());
  for (int from : order) out.push_back(std::move(rows[std::size_t(from)]));
  return out;
}

}  // namespace

ResultListModel::ResultListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ResultListModel::addColumn(const QString& header) {
  const int column = int(headers_.size());
  beginInsertColumns({}, column, column);
  headers_ << header;
  endInsertColumns();
}

bool ResultListModel::before(const ResultRow& a, const ResultRow& b) const {
  return QStringView(columnText(a, sortColumn_)).compare(columnText(b, sortColumn_)) < 0;
}

void ResultListModel::sortByColumn(int column) {
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  sortColumn_ = column;
  const std::vector<int> order = sortedOrder(rows_, column);
  std::vector<int> newPosition(rows_.size());
  for (std::size_t i = 0; i < order.size(); ++i) newPosition[std::size_t(order[i])] = int(i);
  rows_ = permuted(std::move(rows_), order);

  // The persistent indexes (current cell, selection) follow their rows.
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& index : before) {
    after << this->index(newPosition[std::size_t(index.row())], index.column());
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

const ResultRow& ResultListModel::rowAt(int row) const {
  assert(row >= 0 && row < rowCount());
  return rows_[std::size_t(row)];
}

void ResultListModel::clearRows() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

void ResultListModel::addRows(std::vector<ResultRow> rows) {
  if (rows.empty()) return;
  if (sortColumn_ >= 0) rows = permuted(std::move(rows), sortedOrder(rows, sortColumn_));
  if (rows_.empty() || sortColumn_ < 0) {
    const int first = rowCount();
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    if (rows_.empty()) {
      rows_ = std::move(rows);
    } else {
      rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()),
                   std::make_move_iterator(rows.end()));
    }
    endInsertRows();
    return;
  }
  // New rows interleave with the old ones: merge (old rows first among equals) and reset.
  beginResetModel();
  const auto middle = std::ptrdiff_t(rows_.size());
  rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()),
               std::make_move_iterator(rows.end()));
  std::inplace_merge(rows_.begin(), rows_.begin() + middle, rows_.end(),
                     [this](const ResultRow& a, const ResultRow& b) { return before(a, b); });
  endResetModel();
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(rows_.size());
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(headers_.size());
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return columnText(rows_[std::size_t(index.row())], index.column());
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  if (section < 0 || section >= int(headers_.size())) return {};
  return headers_[section];
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Only the first column can be selected: a row is picked there and nowhere else.
  if (index.column() == 0) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  return Qt::ItemIsEnabled;
}

}  // namespace telmaro
