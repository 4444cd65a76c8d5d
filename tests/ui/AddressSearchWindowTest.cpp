// Addresses typed into the real window over the database built from the bundled data: the
// address engine's records first, best first; the decided one picked, its thirteen detail fields
// filled at once, exactly as a click on its row fills them; LblKN showing how the text was read;
// the records of the name search after the engine's, none twice; the pick lists restricting both.
#include "UiTestSupport.h"
#include "support/Fixtures.h"

#include "tools/mkdb/MkdbFixtures.h"
#include "search/DetailFields.h"
#include "ui/ClipField.h"
#include "ui/ResultListModel.h"
#include "ui/ResultListView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>
#include <set>

using namespace telmaro;

class AddressSearchWindowTest : public QObject, test::MainWindowFixture<> {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase() { window_.reset(); }
  void decidedAddressIsPicked_data();
  void decidedAddressIsPicked();
  void undecidedAddressPicksNothing();
  void nameSearchRowsFollowOnce();
  void pickListsRestrictTheEnginesRecords();

 private:
  void enter(const QString& text);
  QString idAt(int row) const;
  QString codeAt(int row) const;

  std::unique_ptr<test::TempDir> dir_;
};

void AddressSearchWindowTest::initTestCase() {
  test::installJapaneseFonts();
  QApplication::setQuitOnLastWindowClosed(false);
  dir_ = std::make_unique<test::TempDir>();
  const mkdb::BuildResult built = mkdb::test::buildBundled(dir_->file(u"TELMARO.MDB"_qs).toStdString());
  QVERIFY2(!built.error, built.error ? built.error->c_str() : "");
  useDatabaseIn(dir_->path());
  F_setROMA(roma_, boxes_);
  QVERIFY(showWindow());
}

void AddressSearchWindowTest::enter(const QString& text) {
  w().TxtSRCH->setFocus();
  w().TxtSRCH->setText(text);
  QTest::keyClick(w().TxtSRCH, Qt::Key_End);  // a key release runs the conversion pass
  QTest::keyClick(w().TxtSRCH, Qt::Key_Return);
}

QString AddressSearchWindowTest::idAt(int row) const { return window_->ListView1->rows().rowAt(row).text.trimmed(); }

QString AddressSearchWindowTest::codeAt(int row) const { return window_->ListView1->rows().rowAt(row).sub[1]; }

void AddressSearchWindowTest::decidedAddressIsPicked_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("code");     // 新郵便番号 of the first row, picked
  QTest::addColumn<QString>("reading");  // LblKN afterwards
  QTest::newRow("chome") << u"北海道札幌市中央区大通西25丁目"_qs << u"064-0820"_qs
                         << u"北海道 札幌市中央区 大通西 ２５丁目"_qs;
  QTest::newRow("chome-block-house") << u"札幌市中央区大通西3-7"_qs << u"060-0042"_qs
                                     << u"北海道 札幌市中央区 大通西 ３丁目 7"_qs;
  QTest::newRow("building floor") << u"新宿区西新宿2-6-1 新宿住友ビル 30階"_qs << u"163-0230"_qs
                                  << u"東京都 新宿区 西新宿 2-6-1 新宿住友ビル 30階"_qs;
  QTest::newRow("PO box") << u"札幌市中央区北一条西9丁目1-5（札幌中央郵便局私書箱第29号）"_qs << u"060-8703"_qs
                          << u"北海道 札幌市中央区 北一条西 ９丁目 1-5（札幌中央郵便局私書箱第29号）"_qs;
  // A town with one record: the name is all there is to read, and LblKN keeps the key.
  QTest::newRow("town") << u"東京都新宿区西新宿"_qs << u"160-0023"_qs << u"東京都新宿区西新宿"_qs;
}

void AddressSearchWindowTest::decidedAddressIsPicked() {
  QFETCH(QString, typed);
  QFETCH(QString, code);
  QFETCH(QString, reading);
  boxes_.shown.clear();
  enter(typed);
  const ResultListModel& rows = w().ListView1->rows();
  QVERIFY(rows.rowCount() > 0);
  QCOMPARE(codeAt(0), code);
  QCOMPARE(w().LblKN->text(), reading);
  // The fields are the row's, as a click on it makes them.
  const auto fields = detailFieldsOf(rows.rowAt(0));
  for (std::size_t i = 0; i < fields.size(); ++i) QCOMPARE(w().Txtclip[i]->text(), fields[i]);
  QCOMPARE(w().Txtclip[1]->text(), code);
  // The picked row is marked in the list.
  QVERIFY(w().ListView1->selectionModel()->isSelected(rows.index(0, 0)));
  QVERIFY(boxes_.shown.isEmpty());
}

void AddressSearchWindowTest::undecidedAddressPicksNothing() {
  enter(u"札幌市中央区大通西"_qs);
  QVERIFY(w().ListView1->rows().rowCount() >= 2);
  // The engine's two records of 大通西 first, in their order, and nothing picked.
  QCOMPARE(codeAt(0), u"060-0042"_qs);
  QCOMPARE(codeAt(1), u"064-0820"_qs);
  for (ClipField* field : w().Txtclip) QVERIFY(field->text().isEmpty());
  QCOMPARE(w().LblKN->text(), u"札幌市中央区大通西"_qs);
}

void AddressSearchWindowTest::nameSearchRowsFollowOnce() {
  // 新宿区西新宿: the engine's town record and then the name search's 西新宿 records (the building
  // towns of 西新宿 and its business offices), each record once.
  enter(u"新宿区西新宿"_qs);
  const ResultListModel& rows = w().ListView1->rows();
  QVERIFY(rows.rowCount() > 100);
  QCOMPARE(codeAt(0), u"160-0023"_qs);
  std::set<QString> seen;
  for (int r = 0; r < rows.rowCount(); ++r) QVERIFY2(seen.insert(idAt(r)).second, qPrintable(idAt(r)));
  // A name the engine does not read as an address finds what it always found.
  enter(u"大通西"_qs);
  QVERIFY(rows.rowCount() >= 2);
  for (ClipField* field : w().Txtclip) QVERIFY(field->text().isEmpty());
}

void AddressSearchWindowTest::pickListsRestrictTheEnginesRecords() {
  // With 東京都 chosen, 札幌's record is neither listed nor picked.
  w().cmbKEN->setCurrentIndex(13);
  w().cmbKEN_Click();
  enter(u"札幌市中央区大通西25丁目"_qs);
  QCOMPARE(w().ListView1->rows().rowCount(), 0);
  for (ClipField* field : w().Txtclip) QVERIFY(field->text().isEmpty());
  w().cmbKEN->setCurrentIndex(1);  // 北海道
  w().cmbKEN_Click();
  enter(u"札幌市中央区大通西25丁目"_qs);
  QCOMPARE(codeAt(0), u"064-0820"_qs);
  QCOMPARE(w().Txtclip[1]->text(), u"064-0820"_qs);
  w().cmbKEN->setCurrentIndex(0);
  w().cmbKEN_Click();
  QVERIFY(boxes_.shown.isEmpty());
}

QTEST_MAIN(AddressSearchWindowTest)
#include "AddressSearchWindowTest.moc"
