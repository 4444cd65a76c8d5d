// The self-sorting table model behind the result list.
#include "ui/ResultListModel.h"

#include "search/RowOrder.h"

#include <algorithm>
#include <cassert>
#include <numeric>

namespace telmaro {

// Addresses rows by number, their place in load order: starts_ leads from a number to its load,
// and order_ from a display position to a number once a sort has been made. Sorting permutes
// order_ and leaves the rows in their loads. addRows() appends a load and sorts again if a column
// has been chosen; clearRows() drops the rows but keeps the columns and the sort column. The
// flashed row is kept as a number, so it needs no update when the order changes.
ResultListModel::ResultListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ResultListModel::addColumn(const QString& header) {
  const int column = int(headers_.size());
  beginInsertColumns({}, column, column);
  headers_ << header;
  endInsertColumns();
}

// upper_bound finds the first load that starts after number, so the load before it holds the row.
// With starts_ {0, 3, 5}, number 4 stops at the 5 and gives load 1, row 1. The returned pointer is
// good only until loads_ changes.
std::pair<const ResultRows*, std::size_t> ResultListModel::locate(std::uint32_t number) const {
  assert(number < total_);
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), number);
  const std::size_t load = std::size_t(after - starts_.begin()) - 1;
  return {&loads_[load], number - starts_[load]};
}

void ResultListModel::sortByColumn(int column) {
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  sortColumn_ = column;
  // Positions lose their meaning once order_ changes, so the persistent indexes are noted as row
  // numbers first.
  const QModelIndexList before = persistentIndexList();
  std::vector<std::uint32_t> oldNumbers;
  oldNumbers.reserve(std::size_t(before.size()));
  for (const QModelIndex& index : before) oldNumbers.push_back(numberAt(index.row()));

  // An empty order_ stands for load order, so the first sort has to write that order out as 0, 1,
  // 2 and so on.
  if (order_.empty()) {
    order_.resize(total_);
    std::iota(order_.begin(), order_.end(), 0u);
  }
  RowSets sets;
  for (const ResultRows& load : loads_) sets.loads.push_back(&load);
  sets.starts = starts_;
  telmaro::sortByColumn(order_, sets, column);

  // The persistent indexes (current cell, selection) follow their rows.
  if (!before.isEmpty()) {
    // The inverse of order_: with order_ {2, 0, 1}, row 0 stands at position 1, and position
    // becomes {1, 2, 0}.
    std::vector<std::uint32_t> position(total_);
    for (std::size_t i = 0; i < order_.size(); ++i) position[order_[i]] = std::uint32_t(i);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
      after << index(int(position[oldNumbers[std::size_t(i)]]), before[i].column());
    }
    changePersistentIndexList(before, after);
  }
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

ResultRow ResultListModel::rowAt(int row) const {
  assert(row >= 0 && row < rowCount());
  const auto [load, r] = locate(numberAt(row));
  return load->row(r);
}

QString ResultListModel::cellText(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
  const auto [load, r] = locate(numberAt(row));
  return load->text(r, column);
}

std::size_t ResultListModel::memoryBytes() const {
  std::size_t bytes = order_.capacity() * sizeof(std::uint32_t);
  for (const ResultRows& load : loads_) bytes += load.memoryBytes();
  return bytes;
}

void ResultListModel::setFlashedRow(int row, const QColor& colour) {
  // Read before flashed_ changes, so that both the row losing the colour and the row gaining it
  // are repainted.
  const int before = flashedRow();
  flashed_ = (row >= 0 && row < rowCount()) ? std::int64_t(numberAt(row)) : -1;
  flashColour_ = colour;
  for (int changed : {before, row}) {
    if (changed >= 0 && changed < rowCount()) {
      emit dataChanged(index(changed, 0), index(changed, columnCount() - 1), {Qt::ForegroundRole});
    }
  }
}

int ResultListModel::flashedRow() const { return flashed_ < 0 ? -1 : positionOf(std::uint32_t(flashed_)); }

void ResultListModel::setNothingFound(bool value) {
  if (nothingFound_ == value) return;
  nothingFound_ = value;
  emit nothingFoundChanged(value);
}

void ResultListModel::clearRows() {
  // Rows removed, not a reset: the columns and their headers stay as they are.
  if (total_ > 0) beginRemoveRows({}, 0, int(total_) - 1);
  // Every load's blocks go back to the system at once; the order's memory with them.
  const bool had = total_ > 0;
  loads_.clear();
  loads_.shrink_to_fit();
  starts_.clear();
  std::vector<std::uint32_t>().swap(order_);
  total_ = 0;
  flashed_ = -1;
  if (had) endRemoveRows();
  setNothingFound(false);
}

// Once the list is sorted this searches order_ from the start, because its inverse is not kept.
int ResultListModel::positionOf(std::uint32_t number) const {
  if (number >= total_) return -1;
  if (order_.empty()) return int(number);
  const auto at = std::find(order_.begin(), order_.end(), number);
  return at == order_.end() ? -1 : int(at - order_.begin());
}

void ResultListModel::addRows(ResultRows rows) {
  // An empty load gets no entry in starts_, which keeps the starts strictly increasing for
  // locate(). It counts as nothing found only while the list has no rows.
  if (rows.empty()) {
    setNothingFound(total_ == 0);
    return;
  }
  setNothingFound(false);
  const std::uint32_t first = total_;
  const auto added = std::uint32_t(rows.size());
  beginInsertRows({}, int(first), int(first + added - 1));
  starts_.push_back(first);
  loads_.push_back(std::move(rows));
  total_ += added;
  // An order_ in use must name every row number once, and must do so before endInsertRows(), when
  // views may ask for the new rows.
  if (!order_.empty()) {
    for (std::uint32_t i = 0; i < added; ++i) order_.push_back(first + i);
  }
  endInsertRows();
  // Sorted: one stable sort places the new rows, which stand after the old ones, so among equal
  // texts the old rows come first and the new ones keep their load order.
  if (sortColumn_ >= 0) sortByColumn(sortColumn_);
}

// Rows have no children, so a valid parent has a count of 0.
int ResultListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(total_); }

int ResultListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(headers_.size());
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(total_)) return {};
  if (role == Qt::ForegroundRole) {
    if (flashed_ >= 0 && numberAt(index.row()) == std::uint32_t(flashed_)) return flashColour_;
    return {};
  }
  if (role != Qt::DisplayRole) return {};
  const auto [load, r] = locate(numberAt(index.row()));
  return load->text(r, index.column(), kMaxShownChars);
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  if (section < 0 || section >= int(headers_.size())) return {};
  return headers_[section];
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Only the first column can be selected: it marks the picked row, wherever the row was clicked.
  if (index.column() == 0) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  return Qt::ItemIsEnabled;
}

}  // namespace telmaro
