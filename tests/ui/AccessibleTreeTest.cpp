// The main window as a screen reader walks it (Qt's accessibility, which AT-SPI serves): every
// control in reading order with its role and its Japanese name, no decoration panel, and the
// result list as a table of headers, rows and cells with its current cell, its picked row and its
// count.
#include "UiTestSupport.h"
#include "support/Fixtures.h"

#include "ui/ResultListModel.h"
#include "ui/ResultListView.h"

#include "ui/ClipField.h"
#include "ui/WrapButton.h"

#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace telmaro;

namespace {

QString nameOf(QAccessibleInterface* iface) { return iface ? iface->text(QAccessible::Name) : u"(none)"_qs; }

}  // namespace

class AccessibleTreeTest : public QObject, test::MainWindowFixture<> {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void controlsInReadingOrderWithTheirNames();
  void optionsAndBoxesInside();
  void resultListIsATable();

 private:
  QAccessibleInterface* list() { return QAccessible::queryAccessibleInterface(w().ListView1); }
  void searchSapporo();  // the city search for 札幌市中央区: its three rows in id order

  test::TempDir dir_;
};

void AccessibleTreeTest::initTestCase() {
  test::installJapaneseFonts();
  QApplication::setQuitOnLastWindowClosed(false);
  F_setROMA(roma_, boxes_);
  test::makeDatabase(dir_.file(u"TELMARO.MDB"_qs), test::smallPostalData());
  useDatabaseIn(dir_.path());
}

void AccessibleTreeTest::init() {
  QVERIFY(loadWindow());
  w().show();
  QVERIFY(QTest::qWaitForWindowActive(&w()));
}

void AccessibleTreeTest::cleanup() {
  window_.reset();
  QVERIFY(boxes_.shown.isEmpty());
}

void AccessibleTreeTest::searchSapporo() {
  w().cmbKEN->setFocus();
  QTest::keyClick(w().cmbKEN, Qt::Key_Down);   // 北海道
  QTest::keyClick(w().cmbCITY, Qt::Key_Down);  // 札幌市中央区
  QTest::mouseClick(w().BtnCITY, Qt::LeftButton);
}

void AccessibleTreeTest::controlsInReadingOrderWithTheirNames() {
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&w());
  QCOMPARE(root->role(), QAccessible::Window);
  using R = QAccessible::Role;
  const std::vector<std::tuple<const char*, R, QString>> expected = {
      {"Label6", R::StaticText, u"④町域名(ローマ字入力)または郵便番号で検索"_qs},
      {"LblWait", R::StaticText, u"しばらくお待ちください。"_qs},
      {"LblKN", R::StaticText, u""_qs},
      {"TxtSRCH", R::EditableText, u"④町域名(ローマ字入力)または郵便番号で検索"_qs},
      {"BtnSERCH", R::Button, u"⑤検索"_qs},
      {"Label7", R::StaticText, u"⑥検索条件"_qs},
      {"Frame1", R::Grouping, u"⑥検索条件"_qs},
      {"Label1", R::StaticText, frm_main::versionCaption()},
      {"Label9", R::StaticText, u"任意指定"_qs},
      {"Label4", R::StaticText, u"①都道府県"_qs},
      {"cmbKEN", R::ComboBox, u"①都道府県"_qs},
      {"Label5", R::StaticText, u"②市町村"_qs},
      {"cmbCITY", R::ComboBox, u"②市町村"_qs},
      {"BtnCITY", R::Button, u"③市町村で検索"_qs},
      {"ListView1", R::Table, u"検索結果一覧"_qs},
      {"LblCount", R::StaticText, u""_qs},
      {"Label8", R::StaticText, w().Label8->text()},
      {"Label2", R::StaticText, w().Label2->text()},
      {"Txtclip0", R::EditableText, u"郵便番号（半角7桁）"_qs},
      {"Txtclip1", R::EditableText, u"郵便番号（ハイフン付き半角）"_qs},
      {"Txtclip2", R::EditableText, u"郵便番号（全角7桁）"_qs},
      {"Txtclip3", R::EditableText, u"郵便番号（ハイフン付き全角）"_qs},
      {"Label3", R::StaticText, u"市町村コード"_qs},
      {"Txtclip7", R::EditableText, u"市町村コード"_qs},
      {"Txtclip4", R::EditableText, u"都道府県名（漢字）"_qs},
      {"Txtclip8", R::EditableText, u"都道府県名（半角カナ）"_qs},
      {"Txtclip5", R::EditableText, u"市区町村名と町域名（漢字）"_qs},
      {"Txtclip6", R::EditableText, u"市区町村名と町域名（漢字、全角空白区切り）"_qs},
      {"Txtclip11", R::EditableText, u"住所（漢字、全角空白区切り）"_qs},
      {"Txtclip9", R::EditableText, u"市区町村名と町域名（半角カナ）"_qs},
      {"Txtclip10", R::EditableText, u"市区町村名と町域名（半角カナ、空白区切り）"_qs},
      {"Txtclip12", R::EditableText, u"住所（半角カナ、空白区切り）"_qs},
      {"Btn説明", R::Button, u"説明"_qs},
      {"BtnEND", R::Button, u"終了"_qs},
  };
  QCOMPARE(root->childCount(), int(expected.size()));  // no panel or line among them
  for (int i = 0; i < root->childCount(); ++i) {
    QAccessibleInterface* child = root->child(i);
    const auto& [object, role, name] = expected[std::size_t(i)];
    QVERIFY(child && child->object());
    QCOMPARE(child->object()->objectName(), QString::fromUtf8(object));
    QVERIFY2(child->role() == role, object);
    QCOMPARE(nameOf(child), name);
    QCOMPARE(root->indexOfChild(child), i);
    QCOMPARE(child->parent(), root);
  }
  // A description where the name alone does not say what the control does.
  for (QWidget* described : {static_cast<QWidget*>(w().TxtSRCH), static_cast<QWidget*>(w().Txtclip[3])}) {
    QVERIFY(!QAccessible::queryAccessibleInterface(described)->text(QAccessible::Description).isEmpty());
  }
  // A caption names the control it labels.
  const auto labelled = QAccessible::queryAccessibleInterface(w().cmbKEN)->relations(QAccessible::Label);
  QCOMPARE(labelled.size(), 1);
  QCOMPARE(labelled.front().first->object(), w().Label4);
}

void AccessibleTreeTest::optionsAndBoxesInside() {
  QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(w().Frame1);
  QCOMPARE(frame->childCount(), 3);
  const QStringList options = {u"完全一致"_qs, u"先頭部分一致"_qs, u"部分一致"_qs};
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(frame->child(i)->role(), QAccessible::RadioButton);
    QCOMPARE(nameOf(frame->child(i)), options[i]);
  }
  QVERIFY(frame->child(1)->state().checked);
  // The prefecture box is named by its caption whatever entry it shows, its text field as well.
  QCOMPARE(w().cmbKEN->currentText(), u"全県"_qs);
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(w().cmbKEN);
  QCOMPARE(nameOf(box), u"①都道府県"_qs);
  QCOMPARE(nameOf(QAccessible::queryAccessibleInterface(w().cmbKEN->lineEdit())), u"①都道府県"_qs);
  QCOMPARE(box->text(QAccessible::Value), u"全県"_qs);
}

void AccessibleTreeTest::resultListIsATable() {
  QAccessibleInterface* table = list();
  QAccessibleTableInterface* t = table->tableInterface();
  QVERIFY(t);
  QCOMPARE(t->columnCount(), 11);
  QCOMPARE(t->rowCount(), 0);
  QCOMPARE(table->text(QAccessible::Description), QString());  // nothing searched yet
  // The column headers come first among the children, the hidden kana columns among them.
  const QStringList headers = {u"選択/入力順"_qs, u"郵便番号"_qs, u"都道府県名"_qs, u"市区町村名"_qs,
                               u"町域名"_qs, u"会社名/コメント漢字"_qs, u"地方自治体コード"_qs, u"都道府県名カナ"_qs,
                               u"市区町村名カナ"_qs, u"町域名カナ"_qs, u"会社名/コメントカナ"_qs};
  QCOMPARE(table->childCount(), 11);
  for (int c = 0; c < 11; ++c) {
    QCOMPARE(table->child(c)->role(), QAccessible::ColumnHeader);
    QCOMPARE(nameOf(table->child(c)), headers[c]);
    QCOMPARE(t->columnDescription(c), headers[c]);
  }

  searchSapporo();
  QCOMPARE(t->rowCount(), 3);
  QCOMPARE(table->childCount(), 11 * 4);
  QCOMPARE(table->text(QAccessible::Description), u"3件"_qs);
  const ResultListModel& rows = w().ListView1->rows();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 11; ++c) {
      QAccessibleInterface* cell = t->cellAt(r, c);
      QVERIFY(cell);
      QCOMPARE(cell->role(), QAccessible::Cell);
      QCOMPARE(nameOf(cell), rows.cellText(r, c));
      QCOMPARE(table->child(table->indexOfChild(cell)), cell);
      QAccessibleTableCellInterface* place = cell->tableCellInterface();
      QCOMPARE(place->rowIndex(), r);
      QCOMPARE(place->columnIndex(), c);
      QCOMPARE(nameOf(place->columnHeaderCells().value(0)), headers[c]);
    }
  }
  QCOMPARE(nameOf(t->cellAt(0, 4)), u" "_qs);  // the Null town area of 以下に掲載がない場合
  QCOMPARE(nameOf(t->cellAt(2, 4)), u"大通西"_qs);
  QCOMPARE(nameOf(t->cellAt(1, 9)), u"ｱｻﾋｶﾞｵｶ"_qs);  // a closed column's kana
  QVERIFY(t->cellAt(1, 9)->state().invisible);
  QVERIFY(!t->cellAt(1, 4)->state().invisible);
  QVERIFY(!t->cellAt(3, 0));
  QVERIFY(!t->cellAt(0, 11));

  // The current row is the focused cell; pressing a cell or selecting a row picks it.
  QCOMPARE(table->focusChild(), t->cellAt(0, 0));
  QTest::keyClick(w().ListView1, Qt::Key_Down);
  QCOMPARE(table->focusChild(), t->cellAt(1, 0));
  QVERIFY(t->cellAt(1, 0)->state().focused);
  QCOMPARE(t->selectedRows(), QList<int>{1});
  QVERIFY(t->isRowSelected(1));
  t->cellAt(2, 5)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QCOMPARE(w().Txtclip[1]->text(), u"060-0042"_qs);
  QCOMPARE(t->selectedRows(), QList<int>{2});
  QVERIFY(t->selectRow(0));
  QCOMPARE(w().Txtclip[1]->text(), u"060-0000"_qs);

  // Sorted by the town area (" ", 大通西, 旭ケ丘): the cells read the new order.
  w().ListView1->rows().sortByColumn(4);
  QCOMPARE(nameOf(t->cellAt(1, 4)), u"大通西"_qs);
  QCOMPARE(nameOf(t->cellAt(2, 1)), u"064-0941"_qs);

  // A cell a reader kept from a longer list no longer stands for a row once it is gone.
  QAccessibleInterface* last = t->cellAt(2, 0);
  const QAccessible::Id kept = QAccessible::uniqueId(last);
  typeAndEnter(u"oodoori"_qs);  // 大通西, in the city still chosen
  QCOMPARE(t->rowCount(), 1);
  QCOMPARE(table->text(QAccessible::Description), u"1件"_qs);
  if (QAccessibleInterface* still = QAccessible::accessibleInterface(kept)) QVERIFY(!still->isValid());
  typeAndEnter(u"999"_qs);
  QCOMPARE(table->text(QAccessible::Description), u"0件"_qs);
}

QTEST_MAIN(AccessibleTreeTest)
#include "AccessibleTreeTest.moc"
