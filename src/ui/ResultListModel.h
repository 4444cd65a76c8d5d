// The rows of the result list and their order. The model sorts itself: once a sort column has
// been chosen, every later row is placed by it, so the list stays sorted for the rest of the run.
#pragma once

#include "search/ResultRow.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

namespace telmaro {

class ResultListModel : public QAbstractTableModel, public ResultList {
  Q_OBJECT

 public:
  explicit ResultListModel(QObject* parent = nullptr);

  // Appends a column with its header text. Column 0 shows a row's text, column k its sub[k].
  void addColumn(const QString& header);

  // Orders the rows ascending by the text of column (0 = row text, k = sub[k]), compared code
  // unit by code unit, and keeps that order for rows added later. Rows with equal texts keep
  // their relative order, so choosing the same column again changes nothing.
  void sortByColumn(int column);
  int sortColumn() const { return sortColumn_; }  // -1 until a column has been chosen

  // The row shown at position row (0-based, as displayed). Precondition: 0 <= row < rowCount().
  const ResultRow& rowAt(int row) const;

  // ResultList. addRows takes the whole batch at once: pass all rows of one load in one call
  // (merging into a sorted list costs one pass over the list per call).
  void clearRows() override;
  void addRows(std::vector<ResultRow> rows) override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  bool before(const ResultRow& a, const ResultRow& b) const;

  QStringList headers_;
  std::vector<ResultRow> rows_;
  int sortColumn_ = -1;
};

// The text a row shows in column (0 = row text, 1..10 = sub-items); empty past column 10.
const QString& columnText(const ResultRow& row, int column);

}  // namespace telmaro
