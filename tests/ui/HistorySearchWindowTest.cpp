// Retired postal codes and former municipality, ward and town names typed into the real window,
// over a small database with the history of earlier editions: today's records listed and the
// decided one picked, its thirteen detail fields today's; LblKN saying what happened, cut where
// it reads best, and the list's description saying it whole. Codes the data has and the first
// digits of codes list what they always listed.
#include "UiTestSupport.h"
#include "support/Fixtures.h"

#include "db/HistoryTables.h"
#include "search/DetailFields.h"
#include "ui/ClipField.h"
#include "ui/ElidedLabel.h"
#include "ui/ResultListModel.h"
#include "ui/ResultListView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <array>
#include <memory>

using namespace telmaro;

namespace {

const QString kToday = QStringLiteral(
    "INSERT INTO 県TBL VALUES (1,'北海道'),(22,'静岡県'),(44,'大分県');"
    "INSERT INTO ZIPDATA VALUES"
    " (1,'0030003','北海道','札幌市白石区','東札幌三条',1104,'ﾎｯｶｲﾄﾞｳ','ｻｯﾎﾟﾛｼｼﾛｲｼｸ','ﾋｶﾞｼｻｯﾎﾟﾛ3ｼﾞｮｳ',NULL,NULL,NULL,NULL),"
    " (2,'4300946','静岡県','浜松市中央区','元城町',22138,'ｼｽﾞｵｶｹﾝ','ﾊﾏﾏﾂｼﾁｭｳｵｳｸ','ﾓﾄｼﾛﾁｮｳ',NULL,NULL,NULL,NULL),"
    " (3,'4320000','静岡県','浜松市中央区',NULL,22138,'ｼｽﾞｵｶｹﾝ','ﾊﾏﾏﾂｼﾁｭｳｵｳｸ',NULL,NULL,NULL,'以下に掲載がない場合','ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ'),"
    " (4,'4320000','静岡県','浜松市浜名区',NULL,22139,'ｼｽﾞｵｶｹﾝ','ﾊﾏﾏﾂｼﾊﾏﾅｸ',NULL,NULL,NULL,'以下に掲載がない場合','ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ'),"
    " (5,'4341111','静岡県','浜松市中央区','新町',22138,'ｼｽﾞｵｶｹﾝ','ﾊﾏﾏﾂｼﾁｭｳｵｳｸ','ｼﾝﾏﾁ',NULL,NULL,NULL,NULL),"
    " (6,'4342222','静岡県','浜松市浜名区','新町',22139,'ｼｽﾞｵｶｹﾝ','ﾊﾏﾏﾂｼﾊﾏﾅｸ','ｼﾝﾏﾁ',NULL,NULL,NULL,NULL),"
    " (7,'4311305','静岡県','浜松市浜名区','細江町気賀',22139,'ｼｽﾞｵｶｹﾝ','ﾊﾏﾏﾂｼﾊﾏﾅｸ','ﾎｿｴﾁｮｳｹｶﾞ',NULL,NULL,NULL,NULL),"
    " (8,'8701143','大分県','大分市','田尻',44201,'ｵｵｲﾀｹﾝ','ｵｵｲﾀｼ','ﾀｼﾞﾘ',NULL,NULL,NULL,NULL),"
    " (9,'8701144','大分県','大分市','田尻西',44201,'ｵｵｲﾀｹﾝ','ｵｵｲﾀｼ','ﾀｼﾞﾘﾆｼ',NULL,NULL,NULL,NULL);");

// The wards of 浜松市 as the edition of 2023-10 had them, a town of 大分市 renamed since 2015-10,
// an office's code retired with the 2025-11 edition, and a town code of a ward whose town is in
// both new wards.
const QString kHistory = QStringLiteral(
    "INSERT INTO HISTORY_EDITIONS VALUES ('2023-10-23','town','ken_all-2023-10.zip',1,'',7),"
    " ('2025-11-26','business','jigyosyo-2025-11.zip',1,'',1);"
    "INSERT INTO HISTORY_MUNICIPALITIES VALUES"
    " ('静岡県','浜松市中区','ﾊﾏﾏﾂｼﾅｶｸ',22131,'浜松市中央区',22138,2,'2023-10-23'),"
    " ('静岡県','浜松市北区','ﾊﾏﾏﾂｼｷﾀｸ',22135,'浜松市浜名区',22139,2,'2023-10-23'),"
    " ('静岡県','浜松市北区','ﾊﾏﾏﾂｼｷﾀｸ',22135,'浜松市中央区',22138,1,'2023-10-23');"
    "INSERT INTO HISTORY_TOWNS VALUES ('大分県','大分市',44201,'大分市',44201,'田尻グリーンハイツ',NULL,'8701144',"
    " '2015-10-26','大分市','田尻西','8701144');"
    "INSERT INTO HISTORY_CODES VALUES"
    " ('0038577','business','北海道','札幌市白石区',1104,'東札幌三条６丁目１－２０',NULL,'ﾎｯｶｲﾄﾞｳ','ｻｯﾎﾟﾛｼｼﾛｲｼｸ',NULL,"
    "  'ユアサ商事　株式会社　北海道支社','ﾕｱｻｼﾖｳｼﾞ ｶﾌﾞｼｷｶﾞｲｼﾔ ﾎﾂｶｲﾄﾞｳｼｼﾔ','2025-11-26','0030003'),"
    " ('4339999','town','静岡県','浜松市北区',22135,'新町',NULL,'ｼｽﾞｵｶｹﾝ','ﾊﾏﾏﾂｼｷﾀｸ','ｼﾝﾏﾁ',NULL,NULL,'2023-10-23',NULL);");

const QString kRetiredSaid = QStringLiteral(
    "この郵便番号は2025年11月版まで使われていました: 北海道札幌市白石区東札幌三条６丁目１－２０　ユアサ商事　株式会社　北海道支社");

}  // namespace

class HistorySearchWindowTest : public QObject, test::MainWindowFixture<> {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase() { window_.reset(); }
  void aRetiredCodeListsTodaysRecord_data();
  void aRetiredCodeListsTodaysRecord();
  void aRetiredCodeTodaysDataLeavesOpenPicksNothing();
  void anOldNameListsTodaysRecord_data();
  void anOldNameListsTodaysRecord();
  void codesAndPrefixesListAsBefore_data();
  void codesAndPrefixesListAsBefore();

 private:
  void enter(const QString& text, bool typed);
  QStringList ids() const;
  QString codeAt(int row) const { return window_->ListView1->rows().rowAt(row).sub[1]; }
  std::array<QString, 13> detailFields();
  ElidedLabel* label() { return dynamic_cast<ElidedLabel*>(w().LblKN); }
  void verifyShownInTheLabel();

  std::unique_ptr<test::TempDir> dir_;
};

void HistorySearchWindowTest::initTestCase() {
  test::installJapaneseFonts();
  QApplication::setQuitOnLastWindowClosed(false);
  dir_ = std::make_unique<test::TempDir>();
  test::makeDatabase(dir_->file(u"TELMARO.MDB"_qs), test::zipdataSchema() + historySchema() + kToday + kHistory);
  useDatabaseIn(dir_->path());
  F_setROMA(roma_, boxes_);
  QVERIFY(showWindow());
  QVERIFY(label());
}

// Typed key by key, or pasted: the text set at once, and a key release runs the conversion pass.
void HistorySearchWindowTest::enter(const QString& text, bool typed) {
  boxes_.shown.clear();
  if (typed) {
    typeAndEnter(text);
    return;
  }
  w().TxtSRCH->setFocus();
  w().TxtSRCH->setText(text);
  QTest::keyClick(w().TxtSRCH, Qt::Key_End);
  QTest::keyClick(w().TxtSRCH, Qt::Key_Return);
}

QStringList HistorySearchWindowTest::ids() const {
  QStringList out;
  const ResultListModel& rows = window_->ListView1->rows();
  for (int r = 0; r < rows.rowCount(); ++r) out << rows.rowAt(r).text.trimmed();
  return out;
}

std::array<QString, 13> HistorySearchWindowTest::detailFields() {
  std::array<QString, 13> fields;
  for (std::size_t i = 0; i < fields.size(); ++i) fields[i] = w().Txtclip[i]->text();
  return fields;
}

// What the label paints fits it and stops short of ⑤, which stands over its right end.
void HistorySearchWindowTest::verifyShownInTheLabel() {
  const QString shown = label()->shownText();
  QVERIFY2(label()->fontMetrics().horizontalAdvance(shown) <= label()->contentsRect().width(), qPrintable(shown));
  const int end = label()->mapTo(&w(), label()->contentsRect().topLeft()).x() + label()->fontMetrics().horizontalAdvance(shown);
  QVERIFY2(end <= w().BtnSERCH->x(), qPrintable(shown));
}

void HistorySearchWindowTest::aRetiredCodeListsTodaysRecord_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("typed");
  QTest::newRow("digits, typed") << u"0038577"_qs << true;
  QTest::newRow("with a hyphen, typed") << u"003-8577"_qs << true;
  QTest::newRow("after 〒, pasted") << u"〒003-8577"_qs << false;
  QTest::newRow("full width, pasted") << u"００３－８５７７"_qs << false;
  QTest::newRow("with a blank, pasted") << u"003 8577"_qs << false;
}

void HistorySearchWindowTest::aRetiredCodeListsTodaysRecord() {
  QFETCH(QString, text);
  QFETCH(bool, typed);
  enter(text, typed);
  // Today's record for the office's address, picked as a decided address is.
  QCOMPARE(ids(), QStringList{u"1"_qs});
  QCOMPARE(codeAt(0), u"003-0003"_qs);
  const auto fields = detailFieldsOf(w().ListView1->rows().rowAt(0));
  for (std::size_t i = 0; i < fields.size(); ++i) QCOMPARE(w().Txtclip[i]->text(), fields[i]);
  QCOMPARE(w().Txtclip[1]->text(), u"003-0003"_qs);
  QVERIFY(w().ListView1->selectionModel()->isSelected(w().ListView1->rows().index(0, 0)));
  // LblKN says it from its beginning, cut at its end; the description says it whole.
  QCOMPARE(w().LblKN->text(), kRetiredSaid);
  QVERIFY(label()->elided());
  const QString shown = label()->shownText();
  QVERIFY2(shown.startsWith(u"この郵便番号は2025年11月版まで"_qs) && shown.endsWith(u'…'), qPrintable(shown));
  verifyShownInTheLabel();
  QCOMPARE(w().ListView1->descriptionText(), u"1件。"_qs + kRetiredSaid);
  QVERIFY(boxes_.shown.isEmpty());
  // A text typed afterwards shows as the conversion pass makes it, cut in the middle again.
  const QString longer = u"静岡県浜松市中央区元城町一丁目二番三号浜松ビルディング十二階"_qs;
  w().TxtSRCH->setText(longer);
  QTest::keyClick(w().TxtSRCH, Qt::Key_End);
  QCOMPARE(w().LblKN->text(), longer);
  QVERIFY2(label()->elided() && label()->shownText().endsWith(longer.right(3)), qPrintable(label()->shownText()));
}

void HistorySearchWindowTest::aRetiredCodeTodaysDataLeavesOpenPicksNothing() {
  // 浜松市北区's 新町 is a town of both new wards: both offered, the ward most of 北区 went to
  // first, nothing picked.
  enter(u"433-9999"_qs, true);
  QCOMPARE(ids(), (QStringList{u"6"_qs, u"5"_qs}));
  for (ClipField* field : w().Txtclip) QVERIFY(field->text().isEmpty());
  QVERIFY(!w().ListView1->selectionModel()->hasSelection());
  const QString said = u"この郵便番号は2023年10月版まで使われていました: 静岡県浜松市北区新町"_qs;
  const QString open = u"今の郵便番号は1つに決まりません: 候補を表示しています"_qs;
  QCOMPARE(w().LblKN->text(), said + u'　' + open);
  QVERIFY2(label()->shownText().startsWith(u"この郵便番号は2023年10月版まで"_qs), qPrintable(label()->shownText()));
  verifyShownInTheLabel();
  QCOMPARE(w().ListView1->descriptionText(), u"2件。"_qs + said + u'。' + open);
  QVERIFY(boxes_.shown.isEmpty());
}

void HistorySearchWindowTest::anOldNameListsTodaysRecord_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("code");   // today's, whose record the fields must show
  QTest::addColumn<QString>("written");  // the old name
  QTest::addColumn<QString>("todayName");
  QTest::addColumn<QString>("said");     // LblKN and, whole, the description
  QTest::newRow("a renamed ward") << u"静岡県浜松市中区元城町103-2"_qs << u"4300946"_qs << u"浜松市中区"_qs
                                  << u"浜松市中央区"_qs << u"旧名称（2023年10月版まで）で読みました: 浜松市中区 → 浜松市中央区"_qs;
  QTest::newRow("a ward split over two") << u"浜松市北区細江町気賀"_qs << u"4311305"_qs << u"浜松市北区"_qs
                                         << u"浜松市浜名区"_qs << u"旧名称（2023年10月版まで）で読みました: 浜松市北区 → 浜松市浜名区"_qs;
  QTest::newRow("a renamed town") << u"大分市田尻グリーンハイツ1-2"_qs << u"8701144"_qs << u"田尻グリーンハイツ"_qs
                                  << u"田尻西"_qs << u"旧名称（2015年10月版まで）で読みました: 田尻グリーンハイツ → 田尻西"_qs;
}

void HistorySearchWindowTest::anOldNameListsTodaysRecord() {
  QFETCH(QString, text);
  QFETCH(QString, code);
  QFETCH(QString, written);
  QFETCH(QString, todayName);
  QFETCH(QString, said);
  // The thirteen fields of today's record, as its own code shows them: today's name, never the old.
  enter(code, true);
  QCOMPARE(w().ListView1->rows().rowCount(), 1);
  const std::array<QString, 13> today = detailFields();
  QVERIFY(std::any_of(today.begin(), today.end(), [&](const QString& f) { return f.contains(todayName); }));
  QVERIFY(std::none_of(today.begin(), today.end(), [&](const QString& f) { return f.contains(written); }));

  enter(text, false);
  QVERIFY(w().ListView1->rows().rowCount() >= 1);
  QCOMPARE(detailFields(), today);
  QVERIFY(w().ListView1->selectionModel()->isSelected(w().ListView1->rows().index(0, 0)));
  QCOMPARE(w().LblKN->text(), said);
  // Cut in the middle when it does not fit: the old name's mark and today's name stay in sight.
  const QString shown = label()->shownText();
  QVERIFY2(shown.startsWith(u"旧名称（20"_qs) && shown.endsWith(todayName), qPrintable(shown));
  verifyShownInTheLabel();
  QCOMPARE(w().ListView1->descriptionText(), w().ListView1->countText() + u'。' + said);
  QVERIFY(boxes_.shown.isEmpty());
}

void HistorySearchWindowTest::codesAndPrefixesListAsBefore_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("ids");
  QTest::addColumn<bool>("picked");
  QTest::newRow("a code of one record") << u"430-0946"_qs << QStringList{u"2"_qs} << true;
  QTest::newRow("a code of two records") << u"4320000"_qs << QStringList{u"3"_qs, u"4"_qs} << false;
  QTest::newRow("first digits") << u"434"_qs << QStringList{u"5"_qs, u"6"_qs} << false;
  QTest::newRow("first digits of a retired code") << u"003857"_qs << QStringList{} << false;
  QTest::newRow("a code no edition had") << u"4330000"_qs << QStringList{} << false;
}

void HistorySearchWindowTest::codesAndPrefixesListAsBefore() {
  QFETCH(QString, text);
  QFETCH(QStringList, ids);
  QFETCH(bool, picked);
  // After a retired code's sentence, each of these shows its own digits again, in the middle.
  enter(u"0038577"_qs, true);
  enter(text, true);
  QCOMPARE(this->ids(), ids);
  QCOMPARE(w().ListView1->selectionModel()->hasSelection(), picked);
  QCOMPARE(w().Txtclip[0]->text().isEmpty(), !picked);
  QString digits = text;
  QCOMPARE(w().LblKN->text(), digits.remove(u'-'));
  QCOMPARE(label()->shownText(), w().LblKN->text());
  QCOMPARE(w().ListView1->descriptionText(), w().ListView1->countText());
  QVERIFY(boxes_.shown.isEmpty());
}

QTEST_MAIN(HistorySearchWindowTest)
#include "HistorySearchWindowTest.moc"
