// The accessible interfaces. The result list's table reads the model only for what a tool asks:
// a cell's interface is made when it is first asked for and knows only its row and column, its
// text is made from that one cell, and every cell made is dropped when the rows are cleared or
// re-ordered. Nothing is kept per row.
#include "ui/Accessibility.h"

#include "ui/Decorations.h"
#include "ui/ResultListModel.h"
#include "ui/ResultListView.h"
#include "ui/frm_main.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>

namespace telmaro {
namespace {

// Describes the main window, its pick lists and its result list to Qt's accessibility layer.
// interfaceFor, installed as a factory, chooses the interface by class name; the list's interface
// then hands out header and cell interfaces on demand and remembers them by registered id. Headers
// and cells hold no texts of their own: they read the view and its model at each call, and their
// actions go back to the view or the model. When the model changes, modelChange drops the
// remembered parts whose positions may no longer hold, so a pointer to such a part must not be
// kept across a change.
class ResultListAccessible;

// Declared ahead of the classes because a cell asks the list's interface for its column header,
// while the list's class in turn creates the cells.
ResultListAccessible* listInterfaceOf(ResultListView* view);

// What a column header and a cell share: a part of the list, with no children of its own.
class ListPartAccessible : public QAccessibleInterface {
 public:
  explicit ListPartAccessible(ResultListView* view) : view_(view) {}

  // Headers and cells have no QObject behind them, so Qt cannot look their interfaces up by
  // object. The list registers them itself and recognises them by their C++ type in indexOfChild.
  QObject* object() const override { return nullptr; }
  // The handle comes from the top-level window, since a child widget need not have a native window
  // of its own.
  QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  // Looked up anew at each call instead of stored; once the view is destroyed the lookup is made
  // with null and gives null.
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  void setText(QAccessible::Text, const QString&) override {}

  ResultListView* view() const { return view_.data(); }

 protected:
  // Becomes null by itself when the view is destroyed, so a part that outlives it reports itself
  // invalid instead of reaching into a dead widget. Test it, or isValid(), before use.
  QPointer<ResultListView> view_;
};

// A column header of the result list: its text; pressing it sorts the rows by its column.
class HeaderCellAccessible : public ListPartAccessible, public QAccessibleActionInterface {
 public:
  HeaderCellAccessible(ResultListView* view, int column) : ListPartAccessible(view), column_(column) {}

  bool isValid() const override { return view_ && column_ < view_->rows().columnCount(); }
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !isValid()) return {};
    return view_->rows().headerData(column_, Qt::Horizontal, Qt::DisplayRole).toString();
  }
  QRect rect() const override {
    if (!isValid()) return {};
    QHeaderView* header = view_->header();
    // The section position already allows for horizontal scrolling, so only the shift from the
    // header's viewport to screen coordinates remains.
    const QRect r(header->sectionViewportPosition(column_), 0, header->sectionSize(column_), header->height());
    return QRect(header->viewport()->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
  QAccessible::State state() const override {
    QAccessible::State s;
    // QHeaderView gives a hidden section the size 0, which is how a column that is not shown is
    // recognised.
    if (!isValid() || view_->header()->sectionSize(column_) == 0) s.invisible = true;
    return s;
  }
  // The caller gets a void pointer and treats it as the interface it asked for. With several base
  // classes the address differs by base, so the cast to the exact base has to happen here, before
  // the type is lost.
  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    // Sorts through the model without imitating a mouse click. An unknown action name, or a column
    // that has gone, is ignored.
    if (name == pressAction() && isValid()) view_->rows().sortByColumn(column_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  int column() const { return column_; }

 private:
  int column_;
};

// One cell of the result list, by its display position.
class CellAccessible : public ListPartAccessible,
                       public QAccessibleTableCellInterface,
                       public QAccessibleActionInterface {
 public:
  CellAccessible(ResultListView* view, int row, int column) : ListPartAccessible(view), row_(row), column_(column) {}

  // A cell stores two numbers and no model index, so both are compared with the model's present
  // size at each call. The other methods rely on this check before they form an index.
  bool isValid() const override {
    return view_ && row_ < view_->rows().rowCount() && column_ < view_->rows().columnCount();
  }
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !isValid()) return {};
    return view_->rows().cellText(row_, column_);
  }
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect r = view_->visualRect(view_->rows().index(row_, column_));
    return QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::Cell; }
  // An invalid cell reports nothing but that. Otherwise an empty rectangle means invisible, and
  // one that misses the viewport, as after scrolling, means offscreen. The current cell is active
  // even while the list lacks the keyboard focus, but focused only when the list has it. Just the
  // cells of column 0 are offered as selectable.
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    const QRect r = view_->visualRect(view_->rows().index(row_, column_));
    if (r.isEmpty()) s.invisible = true;
    if (!r.intersects(view_->viewport()->rect())) s.offscreen = true;
    s.focusable = true;
    if (view_->currentIndex() == view_->rows().index(row_, column_)) {
      s.active = true;
      s.focused = view_->hasFocus();
    }
    s.selectable = column_ == 0;
    s.selected = isSelected();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
    if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  bool isSelected() const override {
    return isValid() && view_->selectionModel()->isSelected(view_->rows().index(row_, column_));
  }
  QList<QAccessibleInterface*> columnHeaderCells() const override;
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return column_; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

  // Pressing a cell picks its row, as a click on it does.
  QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
  // The two actions differ: pressing goes through pickRow and concerns the whole row, while
  // setting the focus makes this exact cell current and then gives the list the keyboard focus,
  // without calling pickRow.
  void doAction(const QString& name) override {
    if (!isValid()) return;
    if (name == pressAction()) {
      view_->pickRow(row_);
    } else if (name == setFocusAction()) {
      view_->setCurrentIndex(view_->rows().index(row_, column_));
      view_->setFocus(Qt::OtherFocusReason);
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  int row_;
  int column_;
};

// The result list as a table. Its children are the column headers, then the cells row by row.
class ResultListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit ResultListAccessible(ResultListView* view) : QAccessibleWidget(view, QAccessible::Table) {}

  // The remembered parts sit in QAccessible's registry, which does not tie them to the list, so
  // they have to be deleted along with it.
  ~ResultListAccessible() override { forgetAll(); }

  ResultListView* view() const { return static_cast<ResultListView*>(widget()); }
  const ResultListModel& rows() const { return view()->rows(); }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const QString name = view()->accessibleName();
      return name.isEmpty() ? QStringLiteral("検索結果一覧") : name;
    }
    // The count as the window shows it, once a search has loaded, and why the address engine's
    // answer is as it is.
    if (t == QAccessible::Description) return view()->descriptionText();
    return QAccessibleWidget::text(t);
  }

  // The header row counts as one more row, hence the + 1. The product is formed in 64 bits and cut
  // to the largest int, because a long list times its columns could pass the range of the return
  // type.
  int childCount() const override {
    const qint64 cells = qint64(rows().columnCount()) * (qint64(rows().rowCount()) + 1);
    return int(std::min<qint64>(cells, std::numeric_limits<int>::max()));
  }
  // Turns a flat child index into a header or a cell. With 5 columns, indexes 0 to 4 are headers,
  // and index 12 gives (12 - 5) / 5 = row 1 and (12 - 5) % 5 = column 2. The test for zero columns
  // also prevents a division by zero; cellAt turns away rows past the end.
  QAccessibleInterface* child(int index) const override {
    const int columns = rows().columnCount();
    if (index < 0 || columns == 0) return nullptr;
    if (index < columns) return headerAt(index);
    return cellAt((index - columns) / columns, (index - columns) % columns);
  }
  // The inverse of child(), and the two must stay in step: row 1, column 2 of 5 columns gives 5 +
  // 1 * 5 + 2 = 12. A part that belongs to another list, or an interface of another kind, gives
  // -1, as does null, for which both casts fail.
  int indexOfChild(const QAccessibleInterface* child) const override {
    const int columns = rows().columnCount();
    if (auto* header = dynamic_cast<const HeaderCellAccessible*>(child); header && header->view() == view()) {
      return header->column();
    }
    if (auto* cell = dynamic_cast<const CellAccessible*>(child); cell && cell->view() == view()) {
      return columns + cell->rowIndex() * columns + cell->columnIndex();
    }
    return -1;
  }
  // The header has a viewport of its own, so it is tried first with the point mapped into its
  // coordinates. Only a point outside it is looked up among the rows. A spot beyond the last
  // section, or below the last row, gives null.
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint inHeader = view()->header()->viewport()->mapFromGlobal(QPoint(x, y));
    if (view()->header()->viewport()->rect().contains(inHeader)) {
      const int column = view()->header()->logicalIndexAt(inHeader.x());
      return column >= 0 ? headerAt(column) : nullptr;
    }
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
  }
  // The current cell: the list's current row as a tool follows it.
  QAccessibleInterface* focusChild() const override {
    const QModelIndex current = view()->currentIndex();
    return current.isValid() ? cellAt(current.row(), current.column()) : nullptr;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  // QAccessibleTableInterface
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  // Returns the same interface for the same position until the cells are forgotten, making it on
  // the first request. The key packs the position into one number, so row 3, column 2 becomes 3 *
  // 256 + 2 = 770; this keeps positions apart as long as the column stays below 256. Out-of-range
  // positions give null and leave nothing behind.
  QAccessibleInterface* cellAt(int row, int column) const override {
    if (row < 0 || column < 0 || row >= rows().rowCount() || column >= rows().columnCount()) return nullptr;
    const qint64 key = (qint64(row) << 8) | column;
    if (const auto known = cells_.constFind(key); known != cells_.cend()) return QAccessible::accessibleInterface(*known);
    auto* cell = new CellAccessible(view(), row, column);
    cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
  }
  // Works as cellAt does, but is keyed by the column alone, so headers survive changes that
  // concern only rows.
  QAccessibleInterface* headerAt(int column) const {
    if (column < 0 || column >= rows().columnCount()) return nullptr;
    if (const auto known = headers_.constFind(column); known != headers_.cend()) {
      return QAccessible::accessibleInterface(*known);
    }
    auto* header = new HeaderCellAccessible(view(), column);
    headers_.insert(column, QAccessible::registerAccessibleInterface(header));
    return header;
  }
  int selectedCellCount() const override { return int(view()->selectionModel()->selectedIndexes().size()); }
  // Goes through cellAt, so a tool receives the same interfaces here as it does from child() or
  // focusChild().
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> cells;
    for (const QModelIndex& index : view()->selectionModel()->selectedIndexes()) cells << cellAt(index.row(), index.column());
    return cells;
  }
  QString columnDescription(int column) const override {
    return rows().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  }
  QString rowDescription(int) const override { return {}; }
  int selectedColumnCount() const override { return 0; }
  // A row is selected when it is the picked one, marked in its first cell.
  int selectedRowCount() const override { return int(selectedRows().size()); }
  int columnCount() const override { return rows().columnCount(); }
  int rowCount() const override { return rows().rowCount(); }
  QList<int> selectedColumns() const override { return {}; }
  // Reduces the selected indexes to distinct rows, in the order in which the selection model lists
  // them. selectedRowCount and isRowSelected are both built on this, so the three agree.
  QList<int> selectedRows() const override {
    QList<int> picked;
    for (const QModelIndex& index : view()->selectionModel()->selectedIndexes()) {
      if (!picked.contains(index.row())) picked << index.row();
    }
    return picked;
  }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int row) const override { return selectedRows().contains(row); }
  // Takes the same route as pressing a cell. The return value tells only that the row existed and
  // was passed on to pickRow.
  bool selectRow(int row) override {
    if (row < 0 || row >= rows().rowCount()) return false;
    view()->pickRow(row);
    return true;
  }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }

  // Decides which remembered parts still describe the right place. Appended rows disturb nothing:
  // with 20 rows added to 100, firstRow is 100, lastRow is 119 and rowCount() is 120, so 100 >=
  // 120 - 20 holds and all cells stay. Rows inserted further up would shift the ones below, so the
  // cells go. Headers go only when columns change. Calling this with the row count not yet updated
  // would upset the comparison.
  void modelChange(QAccessibleTableModelChangeEvent* event) override {
    switch (event->modelChangeType()) {
      case QAccessibleTableModelChangeEvent::RowsInserted:
        // Rows are only ever added after the last one: the cells made so far keep their places.
        if (event->firstRow() >= rows().rowCount() - (event->lastRow() - event->firstRow() + 1)) return;
        forgetCells();
        return;
      case QAccessibleTableModelChangeEvent::ColumnsInserted:
      case QAccessibleTableModelChangeEvent::ColumnsRemoved:
        forgetAll();
        return;
      default:  // rows removed, or the rows re-ordered by a sort
        forgetCells();
        return;
    }
  }

 private:
  // Deletes each cell through its id, which also removes it from the registry. The hash is cleared
  // straight after, so that cellAt can never look up an id whose interface is gone.
  void forgetCells() {
    for (QAccessible::Id id : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(id);
    cells_.clear();
  }
  void forgetAll() {
    forgetCells();
    for (QAccessible::Id id : std::as_const(headers_)) QAccessible::deleteAccessibleInterface(id);
    headers_.clear();
  }

  // Maps the packed position to a registry id; the interface itself is managed by QAccessible. It
  // is mutable because tools ask through const methods, and the first question about a cell
  // creates it.
  mutable QHash<qint64, QAccessible::Id> cells_;  // only the cells asked for
  // Maps a column to its header's id. Emptied only by forgetAll.
  mutable QHash<int, QAccessible::Id> headers_;
};

ResultListAccessible* listInterfaceOf(ResultListView* view) {
  // The unchecked cast rests on interfaceFor having made the interface, so the factory must be in
  // place before anything first queries the view. It is also why the view passed in must not be
  // null if the result is to be used.
  return static_cast<ResultListAccessible*>(QAccessible::queryAccessibleInterface(view));
}

// Defined here, below ResultListAccessible, because it calls headerAt and needs the complete
// class. The validity check also ensures that the view still exists before it is queried.
QList<QAccessibleInterface*> CellAccessible::columnHeaderCells() const {
  if (!isValid()) return {};
  return {listInterfaceOf(view_.data())->headerAt(column_)};
}

// A combo box (a pick list, the batch window's boxes): named by its caption, as every control is
// (Qt's own interface for a combo box names it by the entry it shows), its value the text it
// shows; its children are the drop-down's list and, the box being editable, its text field.
class PickComboAccessible : public QAccessibleWidget {
 public:
  explicit PickComboAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

  QString text(QAccessible::Text t) const override {
    // An editable box can hold typed text that matches no entry, so its value is read from the
    // text field, not from the chosen entry.
    if (t == QAccessible::Value) return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
    return QAccessibleWidget::text(t);
  }
  int childCount() const override { return box()->isEditable() ? 2 : 1; }
  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(box()->view());
    if (index == 1 && box()->isEditable()) return QAccessible::queryAccessibleInterface(box()->lineEdit());
    return nullptr;
  }
  // Compares the underlying widgets, which works here because both children are real QObjects,
  // unlike the parts of the result list. The numbers must match those in child().
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child) return -1;
    if (child->object() == box()->view()) return 0;
    if (box()->isEditable() && child->object() == box()->lineEdit()) return 1;
    return -1;
  }
  // Only the text field can be hit. Elsewhere on the box the answer is null, which leaves the box
  // itself as the element at that point.
  QAccessibleInterface* childAt(int x, int y) const override {
    if (box()->isEditable() && box()->lineEdit()->rect().contains(box()->lineEdit()->mapFromGlobal(QPoint(x, y)))) {
      return child(1);
    }
    return nullptr;
  }
  // The text field of an editable box is its focus, as the box is the field's focus proxy.
  QAccessibleInterface* focusChild() const override {
    return box()->isEditable() ? child(1) : QAccessibleWidget::focusChild();
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    // The drop-down counts as open while its list is visible. collapsed is derived from expanded,
    // so exactly one of the two is set.
    s.expanded = box()->view()->isVisible();
    s.collapsed = !s.expanded;
    s.editable = box()->isEditable();
    return s;
  }
  QStringList actionNames() const override {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }
  // Both of the box's own actions toggle the drop-down, closing it when it is open. Any other name
  // goes to the base class, whose actions are listed after these two in actionNames.
  void doAction(const QString& name) override {
    if (name == showMenuAction() || name == pressAction()) {
      if (box()->view()->isVisible()) {
        box()->hidePopup();
      } else {
        box()->showPopup();
      }
      return;
    }
    QAccessibleWidget::doAction(name);
  }
};

// The main window: its controls in the order they are read, without the panels and the line
// that only decorate it.
class MainWindowAccessible : public QAccessibleWidget {
 public:
  explicit MainWindowAccessible(frm_main* window) : QAccessibleWidget(window, QAccessible::Window) {}

  // The list of children is built anew for each call, here and in the two methods below, so an
  // index holds only while the window's controls stay as they are.
  int childCount() const override { return int(children().size()); }
  QAccessibleInterface* child(int index) const override {
    const std::vector<QWidget*> all = children();
    if (index < 0 || index >= int(all.size())) return nullptr;
    return QAccessible::queryAccessibleInterface(all[std::size_t(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // Without this test a null interface would be dereferenced in the search below.
    if (!child) return -1;
    const std::vector<QWidget*> all = children();
    const auto at = std::find(all.begin(), all.end(), child->object());
    return at == all.end() ? -1 : int(at - all.begin());
  }

 private:
  // The window's reading order, then any other child control it has.
  std::vector<QWidget*> children() const {
    // The order given by the window comes first and is taken as it stands; the filter below
    // applies only to the controls added after it.
    auto* window = static_cast<frm_main*>(widget());
    std::vector<QWidget*> all = window->readingOrder();
    for (QObject* object : window->children()) {
      auto* w = qobject_cast<QWidget*>(object);
      // Leaves out what is no control inside the window: objects that are not widgets, windows of
      // their own such as dialogs, menus, and the decorative panels.
      if (!w || w->isWindow() || qobject_cast<QMenu*>(w) || dynamic_cast<ShapePanel*>(w)) continue;
      // A control that already has its place in the reading order is not listed a second time. A
      // new control missing from that order is still reported, after the others.
      if (std::find(all.begin(), all.end(), w) == all.end()) all.push_back(w);
    }
    return all;
  }
};

QAccessibleInterface* interfaceFor(const QString& className, QObject* object) {
  if (className == QLatin1String("telmaro::ResultListView")) {
    return new ResultListAccessible(static_cast<ResultListView*>(object));
  }
  if (className == QLatin1String("telmaro::frm_main")) return new MainWindowAccessible(static_cast<frm_main*>(object));
  // Every combo box of the program, not only the pick lists, is named by its caption.
  if (className == QLatin1String("telmaro::PickCombo") || className == QLatin1String("QComboBox")) {
    return new PickComboAccessible(static_cast<QComboBox*>(object));
  }
  // A window of its own, not a part of another (a plain widget reads as a "filler").
  if (className == QLatin1String("telmaro::BatchWindow")) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  }
  return nullptr;
}

}  // namespace

// Has to come early because Qt keeps the interface it first makes for an object; a factory
// installed later would not replace it.
void installAccessibleInterfaces() {
  // A local static is initialised once, even with several threads, so repeated calls cannot
  // install the factory twice.
  static const bool installed = [] {
    QAccessible::installFactory(interfaceFor);
    return true;
  }();
  (void)installed;
}

}  // namespace telmaro
