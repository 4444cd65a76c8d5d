// The result list ListView1: a report view of ResultListModel under clickable column headers.
#pragma once

#include "search/ResultRow.h"

#include <QTreeView>

namespace telmaro {

class ResultListModel;

class ResultListView : public QTreeView {
  Q_OBJECT

 public:
  explicit ResultListView(QWidget* parent = nullptr);

  ResultListModel& rows() { return *model_; }
  const ResultListModel& rows() const { return *model_; }

  // Appends a column with its header and width in twips; width 0 leaves it present but closed,
  // until the user drags its divider open.
  void addColumn(const QString& header, int widthTwips);

  // Shown centred in the empty list after a search that found nothing.
  static const QString kNothingFound;

 signals:
  // A click in the first column of a row: the user picked that row. Clicks elsewhere pick nothing.
  void rowPicked(const telmaro::ResultRow& row);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void columnClick(int section);
  void itemClick(const QModelIndex& index);

  ResultListModel* model_;
};

}  // namespace telmaro
