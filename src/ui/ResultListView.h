// The result list ListView1: a report view of ResultListModel under clickable column headers.
// Every row has the same height, so the view keeps nothing per row: a row's place is its number
// times the row height, and only the rows in sight are ever asked for their texts.
#pragma once

#include "search/ResultRow.h"

#include <QAbstractItemView>

class QHeaderView;

namespace telmaro {

class ResultListModel;

class ResultListView : public QAbstractItemView {
  Q_OBJECT

 public:
  explicit ResultListView(QWidget* parent = nullptr);

  ResultListModel& rows() { return *model_; }
  const ResultListModel& rows() const { return *model_; }

  // Appends a column with its header and width in twips; width 0 leaves it present but closed,
  // until the user drags its divider open.
  void addColumn(const QString& header, int widthTwips);

  // The column headers.
  QHeaderView* header() const { return header_; }

  // Every row is as high as one line of the list's font.
  bool uniformRowHeights() const { return true; }
  int rowHeight() const;

  // Shown centred in the empty list after a search that found nothing.
  static const QString kNothingFound;

  // How many rows the list holds, as the window shows it: "1,022件", "0件" after a search that
  // found nothing, "" while nothing has been searched since the list was last cleared.
  QString countText() const;

  // Why the engine's answer for the last search is as it is (a line in Japanese), or "": said
  // after the count in the list's accessible description.
  void setReasons(const QString& reasons);
  // countText, and the reasons after it: "3件。町域が見つかりません…".
  QString descriptionText() const;

  // Makes the row at display position `position` current and picks it, as a click on it does
  // (an assistive tool selecting the row). Precondition: 0 <= position < rows().rowCount().
  void pickRow(int position);

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;

 signals:
  // A click on any cell of a row: the user picked that row. A key that moves the current row to
  // another row (arrows, Page Up/Down, Home, End, typing the start of a row's text) picks the row
  // it lands on; Space and Enter pick the current row. A picked row's first cell is selected.
  void rowPicked(const telmaro::ResultRow& row);
  // The context menu asked for on a row (a right click on any of its cells, the menu key or
  // Shift+F10 on the current row), after the row has been picked: position is the row's display
  // position, at the screen point where the menu belongs.
  void rowMenuRequested(int position, const QPoint& at);
  // The rows were added, removed or re-ordered, or a search found nothing: countText may say
  // something else.
  void countChanged();

 protected:
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex& index) const override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  void columnClick(int section);
  void itemClick(const QModelIndex& index);
  void pick(int position);
  void rowsChanged();
  void announceCount();
  // The first and last row (inclusive) that a band of the viewport from y0 to y1 shows.
  std::pair<int, int> rowsIn(int y0, int y1) const;

  ResultListModel* model_;
  QHeaderView* header_;
  mutable int rowHeight_ = 0;  // 0 until measured for the present font and style
  QString reasons_;
};

}  // namespace telmaro
