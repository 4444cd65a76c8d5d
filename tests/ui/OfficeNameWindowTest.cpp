// A business office found through the window by the name typed with its address, on a small
// database of one town and two offices at one address: typed after the address or before it,
// the office's name picks its row and fills the thirteen detail fields with the office's forms;
// the address alone, or with a name that is no office's, picks the town as it always did, the
// offices listed after it.
#include "UiTestSupport.h"
#include "support/Fixtures.h"

#include "search/DetailFields.h"
#include "ui/ClipField.h"
#include "ui/ResultListModel.h"
#include "ui/ResultListView.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace telmaro;

class OfficeNameWindowTest : public QObject, test::MainWindowFixture<> {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase() { window_.reset(); }
  void theNameTypedPicksItsOffice_data();
  void theNameTypedPicksItsOffice();

 private:
  test::TempDir dir_;
};

void OfficeNameWindowTest::initTestCase() {
  test::installJapaneseFonts();
  QApplication::setQuitOnLastWindowClosed(false);
  // Beside the fixture's 東京都庁 at 西新宿２丁目８－１: the town, and another office at the same address.
  test::makeDatabase(dir_.file(u"TELMARO.MDB"_qs),
                     test::smallPostalData() +
                         u"INSERT INTO ZIPDATA VALUES"
                         u" (7,'1600023','東京都','新宿区','西新宿',13104,'ﾄｳｷｮｳﾄ','ｼﾝｼﾞｭｸｸ','ﾆｼｼﾝｼﾞｭｸ',NULL,NULL,NULL,NULL),"
                         u" (8,'1638002','東京都','新宿区','西新宿２丁目８－１',13104,NULL,NULL,NULL,'東京都議会',"
                         u"'ﾄｳｷﾖｳﾄｷﾞｶｲ',NULL,NULL);"_qs);
  useDatabaseIn(dir_.path());
  F_setROMA(roma_, boxes_);
  QVERIFY(showWindow());
}

void OfficeNameWindowTest::theNameTypedPicksItsOffice_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("code");      // the first row's 新郵便番号, picked
  QTest::addColumn<QString>("business");  // its 会社名, "" for the town
  QTest::newRow("the name after the address") << u"東京都新宿区西新宿2-8-1 東京都庁"_qs << u"163-8001"_qs << u"東京都庁"_qs;
  QTest::newRow("the other office's name") << u"東京都新宿区西新宿2-8-1　東京都議会"_qs << u"163-8002"_qs << u"東京都議会"_qs;
  QTest::newRow("the name before the address") << u"東京都庁 東京都新宿区西新宿2-8-1"_qs << u"163-8001"_qs << u"東京都庁"_qs;
  QTest::newRow("the address alone") << u"東京都新宿区西新宿2-8-1"_qs << u"160-0023"_qs << QString();
  QTest::newRow("a name that is no office's") << u"東京都新宿区西新宿2-8-1 新宿駅"_qs << u"160-0023"_qs << QString();
}

void OfficeNameWindowTest::theNameTypedPicksItsOffice() {
  QFETCH(QString, typed);
  QFETCH(QString, code);
  QFETCH(QString, business);
  boxes_.shown.clear();
  // As an input method commits it, then Enter; a key release runs the box's conversion pass.
  w().TxtSRCH->setFocus();
  w().TxtSRCH->setText(typed);
  QTest::keyClick(w().TxtSRCH, Qt::Key_End);
  QTest::keyClick(w().TxtSRCH, Qt::Key_Return);
  QCOMPARE(w().TxtSRCH->text(), typed);
  const ResultListModel& rows = w().ListView1->rows();
  // The picked row first, then the other records the engine offers: the town and both offices.
  QVERIFY2(rows.rowCount() >= 3, qPrintable(QString::number(rows.rowCount())));
  const ResultRow picked = rows.rowAt(0);
  QCOMPARE(picked.sub[1], code);
  QVERIFY(w().ListView1->selectionModel()->isSelected(rows.index(0, 0)));
  // The thirteen fields are the picked row's, as a click on it makes them: an office's forms for an office.
  const auto fields = detailFieldsOf(picked);
  for (std::size_t i = 0; i < fields.size(); ++i) QCOMPARE(w().Txtclip[i]->text(), fields[i]);
  QCOMPARE(w().Txtclip[1]->text(), code);
  const QString shown = QStringList(fields.begin(), fields.end()).join(u'|');
  for (const QString& office : {u"東京都庁"_qs, u"東京都議会"_qs})
    QVERIFY2(shown.contains(office) == (office == business), qPrintable(shown));
  // The reading says how the code was decided.
  QVERIFY2(w().LblKN->text().contains(u"名称"_qs) == !business.isEmpty(), qPrintable(w().LblKN->text()));
  QVERIFY(boxes_.shown.isEmpty());
}

QTEST_MAIN(OfficeNameWindowTest)
#include "OfficeNameWindowTest.moc"
