// The result list: its columns, the header-click sort that stays applied, and the pick by a click
// on any cell, all driven through real mouse events on the shown window.
#include "UiTestSupport.h"

#include "search/ResultRows.h"
#include "ui/ResultListModel.h"
#include "ui/ResultListView.h"

#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace telmaro;

namespace {

// A row with record id id (right-aligned in seven characters) and postal code postal; the other
// sub-items name the id so each row can be told apart in every column.
ResultRow row(int id, const QString& postal) {
  ResultRow r;
  r.text = QStringLiteral("%1").arg(id, 7);
  r.sub[1] = postal;
  for (std::size_t k = 2; k <= 10; ++k) r.sub[k] = QStringLiteral("s%1-%2").arg(k).arg(id);
  return r;
}

}  // namespace

class ResultListTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { test::installJapaneseFonts(); }
  void init();
  void cleanup() { main_.reset(); }

  void columns();
  void closedColumnsDragOpen();
  void headerClickSortsIdsNumerically();
  void secondClickKeepsOrder();
  void laterRowsLandSorted();
  void clickOnEmptyListSortsLaterRows();
  void anyCellPicksItsRow();
  void countShownUnderTheList();
  void nothingFoundIsPaintedUntilTheNextSearchOrRow();
  void longTextsAreCutForTheDisplayOnly();
  void keysMoveTheCurrentRowAndKeepItInSight();
  void sortKeepsTheCurrentRowOnItsRecord();

 private:
  ResultListView& list() { return *main_->window->ListView1; }
  QStringList ids() const;
  QStringList postals() const;
  void clickHeader(int section);
  void clickCell(int row, int column);

  std::unique_ptr<test::LoadedMain> main_;
};

void ResultListTest::init() {
  main_ = std::make_unique<test::LoadedMain>();
  main_->window->show();
  QVERIFY(QTest::qWaitForWindowExposed(main_->window.get()));
}

QStringList ResultListTest::ids() const {
  QStringList out;
  const ResultListModel& rows = main_->window->ListView1->rows();
  for (int r = 0; r < rows.rowCount(); ++r) out << rows.rowAt(r).text.trimmed();
  return out;
}

QStringList ResultListTest::postals() const {
  QStringList out;
  const ResultListModel& rows = main_->window->ListView1->rows();
  for (int r = 0; r < rows.rowCount(); ++r) out << rows.data(rows.index(r, 1), Qt::DisplayRole).toString();
  return out;
}

void ResultListTest::clickHeader(int section) {
  QHeaderView* header = list().header();
  const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

void ResultListTest::clickCell(int row, int column) {
  const QRect cell = list().visualRect(list().model()->index(row, column));
  QVERIFY(!cell.isEmpty());
  QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, cell.center());
}

void ResultListTest::columns() {
  const QStringList headers = {u"選択/入力順"_qs, u"郵便番号"_qs,       u"都道府県名"_qs,
                               u"市区町村名"_qs,  u"町域名"_qs,         u"会社名/コメント漢字"_qs,
                               u"地方自治体コード"_qs, u"都道府県名カナ"_qs, u"市区町村名カナ"_qs,
                               u"町域名カナ"_qs,  u"会社名/コメントカナ"_qs};
  const int widthsTwips[] = {1200, 900, 1100, 2000, 2500, 1800, 950, 0, 0, 0, 1000};
  QCOMPARE(list().model()->columnCount(), 11);
  for (int c = 0; c < 11; ++c) {
    QCOMPARE(list().model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
    QCOMPARE(list().header()->sectionSize(c), widthsTwips[c] / 15);
    QVERIFY(!list().header()->isSectionHidden(c));
  }
  QVERIFY(list().header()->sectionsClickable());
  QVERIFY(list().uniformRowHeights());
  QCOMPARE(list().model()->rowCount(), 0);
}

void ResultListTest::closedColumnsDragOpen() {
  // Columns 8 to 10 are present but closed; dragging the divider at their place opens one.
  QHeaderView* header = list().header();
  const int x = header->sectionViewportPosition(10);
  const QPoint from(x, header->height() / 2);
  const QPoint to(x + 60, header->height() / 2);
  QWidget* port = header->viewport();
  QMouseEvent press(QEvent::MouseButtonPress, from, port->mapToGlobal(from), Qt::LeftButton,
                    Qt::LeftButton, {});
  QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
  QMouseEvent release(QEvent::MouseButtonRelease, to, port->mapToGlobal(to), Qt::LeftButton,
                      Qt::NoButton, {});
  QApplication::sendEvent(port, &press);
  QApplication::sendEvent(port, &move);
  QApplication::sendEvent(port, &release);
  QCOMPARE(header->sectionSize(7) + header->sectionSize(8) + header->sectionSize(9), 60);
}

void ResultListTest::headerClickSortsIdsNumerically() {
  main_->window->resultList().addRows(ResultRows::of({row(100, u"100-0001"_qs), row(3, u"300-0001"_qs),
                                       row(12, u"200-0001"_qs), row(25, u"100-0002"_qs)}));
  QCOMPARE(ids(), (QStringList{u"100"_qs, u"3"_qs, u"12"_qs, u"25"_qs}));  // as added
  clickHeader(0);
  QCOMPARE(ids(), (QStringList{u"3"_qs, u"12"_qs, u"25"_qs, u"100"_qs}));
  clickHeader(1);
  QCOMPARE(postals(), (QStringList{u"100-0001"_qs, u"100-0002"_qs, u"200-0001"_qs, u"300-0001"_qs}));
}

void ResultListTest::secondClickKeepsOrder() {
  // Rows 5 and 7 share a postal code: the second click must not swap them.
  main_->window->resultList().addRows(ResultRows::of({row(9, u"300-0001"_qs), row(5, u"100-0001"_qs),
                                       row(7, u"100-0001"_qs), row(1, u"200-0001"_qs)}));
  clickHeader(1);
  const QStringList first = ids();
  QCOMPARE(first, (QStringList{u"5"_qs, u"7"_qs, u"1"_qs, u"9"_qs}));
  clickHeader(1);
  QCOMPARE(ids(), first);
}

void ResultListTest::laterRowsLandSorted() {
  ResultList& rows = main_->window->resultList();
  rows.addRows(ResultRows::of({row(40, u"a"_qs), row(2, u"b"_qs)}));
  clickHeader(0);
  rows.addRows(ResultRows::of({row(1000, u"c"_qs), row(1, u"d"_qs), row(30, u"e"_qs)}));
  QCOMPARE(ids(), (QStringList{u"1"_qs, u"2"_qs, u"30"_qs, u"40"_qs, u"1000"_qs}));
  // A new search: emptied, then filled already ordered by the last clicked column.
  rows.clearRows();
  QCOMPARE(ids(), QStringList());
  rows.addRows(ResultRows::of({row(8, u"x"_qs), row(6, u"y"_qs)}));
  QCOMPARE(ids(), (QStringList{u"6"_qs, u"8"_qs}));
}

void ResultListTest::clickOnEmptyListSortsLaterRows() {
  clickHeader(1);
  QCOMPARE(list().model()->rowCount(), 0);
  main_->window->resultList().addRows(ResultRows::of({row(1, u"900-0000"_qs), row(2, u"100-0000"_qs)}));
  QCOMPARE(postals(), (QStringList{u"100-0000"_qs, u"900-0000"_qs}));
}

void ResultListTest::anyCellPicksItsRow() {
  main_->window->resultList().addRows(ResultRows::of({row(20, u"200-0000"_qs), row(10, u"100-0000"_qs)}));
  clickHeader(0);  // displayed: id 10, then id 20
  QSignalSpy picked(&list(), &ResultListView::rowPicked);
  for (int column : {0, 1, 2, 3, 4, 5, 6, 10}) {
    const int shown = column % 2;
    clickCell(shown, column);
    QCOMPARE(picked.count(), 1);
    const auto pickedRow = picked.takeFirst().at(0).value<ResultRow>();
    QCOMPARE(pickedRow.text, shown == 0 ? u"     10"_qs : u"     20"_qs);
    QCOMPARE(pickedRow.sub[1], shown == 0 ? u"100-0000"_qs : u"200-0000"_qs);
    // The row is marked in its first column, wherever it was clicked; never the whole row.
    const QModelIndexList selected = list().selectionModel()->selectedIndexes();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.front(), list().model()->index(shown, 0));
  }
}

// The number of rows, under the list's right end in the free part of Label8's line: empty until a
// search has loaded, "0件" when it found nothing, the count with its thousands separated.
void ResultListTest::countShownUnderTheList() {
  frm_main& w = *main_->window;
  QCOMPARE(w.LblCount->text(), QString());
  std::vector<ResultRow> many;
  for (int i = 1; i <= 1022; ++i) many.push_back(row(i, u"100-0000"_qs));
  w.resultList().addRows(ResultRows::of(many));
  QCOMPARE(w.LblCount->text(), u"1,022件"_qs);
  w.resultList().addRows(ResultRows::of({row(2000, u"100-0000"_qs)}));  // a second load of the same search
  QCOMPARE(w.LblCount->text(), u"1,023件"_qs);
  w.resultList().clearRows();
  QCOMPARE(w.LblCount->text(), QString());
  w.resultList().addRows(ResultRows());
  QCOMPARE(w.LblCount->text(), u"0件"_qs);

  // In Label8's line, ending where the list ends, clear of Label8's text even for the whole
  // country's count.
  QCOMPARE(w.LblCount->geometry().right(), w.ListView1->geometry().right());
  QCOMPARE(w.LblCount->y(), w.Label8->y());
  QCOMPARE(w.LblCount->height(), w.Label8->height());
  QCOMPARE(w.LblCount->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  const int label8Ends = w.Label8->x() + w.Label8->fontMetrics().horizontalAdvance(w.Label8->text());
  const int countBegins = w.LblCount->geometry().right() - w.LblCount->fontMetrics().horizontalAdvance(u"146,927件"_qs);
  QVERIFY2(label8Ends + 20 < countBegins, qPrintable(QStringLiteral("%1, %2").arg(label8Ends).arg(countBegins)));
}

// Pixels of the list's row area that are not its background colour.
static int inkedPixels(ResultListView& list) {
  const QImage image = list.viewport()->grab().toImage();
  const QRgb background = image.pixel(1, image.height() - 2);
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) != background;
  }
  return n;
}

void ResultListTest::nothingFoundIsPaintedUntilTheNextSearchOrRow() {
  ResultList& rows = main_->window->resultList();
  QCOMPARE(inkedPixels(list()), 0);  // an empty list before any search says nothing
  rows.addRows(ResultRows());        // a search that found nothing
  QVERIFY(list().rows().nothingFound());
  QVERIFY(inkedPixels(list()) > 50);
  // The text sits in the middle of the row area.
  const QImage image = list().viewport()->grab().toImage();
  const QRect inked = [&] {
    QRect r;
    const QRgb background = image.pixel(1, image.height() - 2);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) != background) r |= QRect(x, y, 1, 1);
      }
    }
    return r;
  }();
  QVERIFY(qAbs(inked.center().x() - image.width() / 2) <= 2);
  QVERIFY(qAbs(inked.center().y() - image.height() / 2) <= 2);

  rows.clearRows();  // the next search
  QVERIFY(!list().rows().nothingFound());
  QCOMPARE(inkedPixels(list()), 0);
  rows.addRows(ResultRows());
  rows.addRows(ResultRows::of({row(1, u"100-0000"_qs)}));  // a row
  QVERIFY(!list().rows().nothingFound());
  rows.clearRows();
  QCOMPARE(inkedPixels(list()), 0);
}

void ResultListTest::longTextsAreCutForTheDisplayOnly() {
  ResultRow r = row(1, u"100-0000"_qs);
  r.sub[4] = QString(5000, QChar(u'ｱ'));
  r.sub[9] = QString::fromUtf8("𠮷").repeated(200);  // 400 code units
  main_->window->resultList().addRows(ResultRows::of({r}));
  const ResultListModel& rows = list().rows();
  const QString shown = rows.data(rows.index(0, 4), Qt::DisplayRole).toString();
  QCOMPARE(shown.size(), ResultListModel::kMaxShownChars);
  QVERIFY(r.sub[4].startsWith(shown));
  const QString pairs = rows.data(rows.index(0, 9), Qt::DisplayRole).toString();
  QCOMPARE(pairs.size(), ResultListModel::kMaxShownChars);  // 256 is even: 128 whole pairs
  QVERIFY(!pairs.back().isHighSurrogate());
  QCOMPARE(rows.rowAt(0).sub[4], r.sub[4]);  // the detail fields get it whole
  QCOMPARE(rows.rowAt(0).sub[9], r.sub[9]);
  list().viewport()->repaint();  // and painting it is no trouble
}

// The arrow keys, Page Up/Down, Home and End move the current row in the first column, and the
// list scrolls to keep it in sight.
void ResultListTest::keysMoveTheCurrentRowAndKeepItInSight() {
  std::vector<ResultRow> many;
  for (int id = 1; id <= 500; ++id) many.push_back(row(id, u"100-0000"_qs));
  main_->window->resultList().addRows(ResultRows::of(many));
  list().setFocus();
  clickCell(0, 0);
  const int page = list().viewport()->height() / list().rowHeight();
  QVERIFY(page > 2);
  struct Step {
    Qt::Key key;
    int row;
  };
  const Step steps[] = {{Qt::Key_Down, 1},        {Qt::Key_Down, 2},         {Qt::Key_Up, 1},
                        {Qt::Key_PageDown, 1 + page}, {Qt::Key_End, 499},      {Qt::Key_Down, 499},
                        {Qt::Key_PageUp, 499 - page}, {Qt::Key_Home, 0},       {Qt::Key_Up, 0}};
  for (const Step& step : steps) {
    QTest::keyClick(&list(), step.key);
    const QModelIndex current = list().currentIndex();
    QCOMPARE(current.row(), step.row);
    QCOMPARE(current.column(), 0);
    const QRect cell = list().visualRect(current);
    QVERIFY2(list().viewport()->rect().contains(cell), qPrintable(QStringLiteral("row %1").arg(step.row)));
    QCOMPARE(list().indexAt(cell.center()), current);
  }
}

void ResultListTest::sortKeepsTheCurrentRowOnItsRecord() {
  main_->window->resultList().addRows(ResultRows::of({row(30, u"300-0000"_qs), row(10, u"100-0000"_qs),
                                                      row(20, u"200-0000"_qs)}));
  clickCell(0, 0);  // id 30
  clickHeader(0);
  QCOMPARE(ids(), (QStringList{u"10"_qs, u"20"_qs, u"30"_qs}));
  QCOMPARE(list().currentIndex().row(), 2);
  QCOMPARE(list().selectionModel()->selectedIndexes().size(), 1);
  QCOMPARE(list().selectionModel()->selectedIndexes().front().row(), 2);
}

QTEST_MAIN(ResultListTest)
#include "ResultListTest.moc"
