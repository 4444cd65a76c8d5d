// The preview of the batch window: the converted table as rows of a Qt model, each row its
// record number, what became of it, its cells and its added cells, coloured by what it needs.
// Nothing is kept per row: every text is made from the table when the view asks for it.
#pragma once

#include "batch/BatchFields.h"
#include "batch/BatchTable.h"

#include <QAbstractTableModel>
#include <QColor>

#include <optional>
#include <vector>

namespace telmaro {

class BatchTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The columns before the input's cells: the record's number and what became of it.
  static constexpr int kRowColumn = 0;
  static constexpr int kStatusColumn = 1;
  static constexpr int kFirstCellColumn = 2;

  BatchTableModel(const BatchTable& table, QObject* parent = nullptr);

  // The added fields shown after the cells.
  void setFields(std::vector<BatchField> fields);

  // Shows only the rows that need a person's look (several candidates, nothing found, a fault,
  // an address read by a former name or a retired code), or every row.
  void setNeedsLookOnly(bool only);
  bool needsLookOnly() const { return needsLookOnly_; }
  // Shows only the rows whose answer gives reason (with needsLookOnly, only those of them that
  // need a look), or, with nullopt, rows whatever their reasons.
  void setReasonFilter(std::optional<AddressReason> reason);
  std::optional<AddressReason> reasonFilter() const { return reason_; }

  // The table has changed whole (a new list, a new run): shown afresh.
  void reload();
  // Rows first..last of the table have changed (a chunk of the run, a choice).
  void tableRowsChanged(int first, int last);

  // The table's row shown at a view row (-1 when there is none).
  int tableRow(int viewRow) const;

  // The input's columns shown: its first sound record's cells.
  int cellColumns() const;
  // A column's letters as spreadsheets name them: 0 "A", 25 "Z", 26 "AA".
  static QString columnLetters(int column);

  // What a row's status column says, and its background.
  static QString statusText(const BatchRow& row);
  static QColor background(const BatchRow& row);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  static bool needsLook(const BatchRow& row);
  bool filtered() const { return needsLookOnly_ || reason_.has_value(); }
  bool wanted(const BatchRow& row) const;
  void filter();

  const BatchTable& table_;
  std::vector<BatchField> fields_ = defaultBatchFields();
  bool needsLookOnly_ = false;
  std::optional<AddressReason> reason_;
  std::vector<int> shown_;  // with a filter on: the table rows shown, in order
};

}  // namespace telmaro
