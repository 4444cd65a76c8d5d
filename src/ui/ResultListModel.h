// The rows of the result list and their order. The model sorts itself: once a sort column has
// been chosen, every later row is placed by it, so the list stays sorted for the rest of the run.
// It owns the loads' compact rows and makes a cell's text only when the view asks for it.
#pragma once

#include "search/ResultRows.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace telmaro {

class ResultListModel : public QAbstractTableModel, public ResultList {
  Q_OBJECT

 public:
  // The longest text a cell shows, in UTF-16 code units; a longer value is cut for the display
  // only (rowAt gives it whole).
  static constexpr qsizetype kMaxShownChars = 256;

  explicit ResultListModel(QObject* parent = nullptr);

  // Appends a column with its header text. Column 0 shows a row's text, column k its sub[k].
  void addColumn(const QString& header);

  // Orders the rows ascending by the text of column (0 = row text, k = sub[k]), compared code
  // unit by code unit, and keeps that order for rows added later. Rows with equal texts keep
  // their relative order, so choosing the same column again changes nothing.
  void sortByColumn(int column);
  int sortColumn() const { return sortColumn_; }  // -1 until a column has been chosen

  // The row shown at position row (0-based, as displayed), its texts whole.
  // Precondition: 0 <= row < rowCount().
  ResultRow rowAt(int row) const;

  // One cell's text whole, made from that cell alone; "" outside the rows and columns.
  QString cellText(int row, int column) const;

  // True from a load that added no rows until the next row or clear: the list says that
  // nothing was found.
  bool nothingFound() const { return nothingFound_; }

  // The memory the rows hold.
  std::size_t memoryBytes() const;

  // Shows the row at display position row in colour (the copied colour, for the moment a copy
  // from its menu is highlighted), or no row with row -1. The colour follows the row when the
  // list is sorted; clearing the rows ends it.
  void setFlashedRow(int row, const QColor& colour = {});
  int flashedRow() const;  // the flashed row's display position, or -1

  // ResultList. Each call adds one load; rows are never copied.
  void clearRows() override;
  void addRows(ResultRows rows) override;

  // Where the row added number-th (0 for the first row of the first load) stands in the list as
  // shown, sorted or not; -1 when there is no such row.
  int positionOf(std::uint32_t number) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  void nothingFoundChanged(bool nothingFound);

 private:
  // The load and its row for a row number.
  std::pair<const ResultRows*, std::size_t> locate(std::uint32_t number) const;
  std::uint32_t numberAt(int position) const {
    return order_.empty() ? std::uint32_t(position) : order_[std::size_t(position)];
  }
  void setNothingFound(bool value);

  QStringList headers_;
  std::vector<ResultRows> loads_;
  std::vector<std::uint32_t> starts_;  // the first row number of each load
  std::uint32_t total_ = 0;
  // Display position -> row number; empty while the rows stand in load order.
  std::vector<std::uint32_t> order_;
  int sortColumn_ = -1;
  bool nothingFound_ = false;
  std::int64_t flashed_ = -1;  // a row number, or -1
  QColor flashColour_;
};

}  // namespace telmaro
