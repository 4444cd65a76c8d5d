// The window on the database built from the bundled data, Japan Post's own files: records with
// notes, with 以下に掲載がない場合, with 一円, a business office with its kana and a PO box,
// a building floor. Each is found by its postal code, picked by a click in its first column, and
// its thirteen detail strings are compared character by character with what the row rules make of
// the stored fields; the comment column shows the note.
#include "UiTestSupport.h"
#include "support/Fixtures.h"

#include "tools/mkdb/MkdbFixtures.h"
#include "ui/ClipField.h"
#include "ui/ResultListModel.h"
#include "ui/ResultListView.h"

#include <QGuiApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>

using namespace telmaro;

class BundledDataWindowTest : public QObject, test::MainWindowFixture<> {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase() { window_.reset(); }
  void recordKinds_data();
  void recordKinds();
  void bothCodesOfOodoriNishiWithTheirNotes();

 private:

  std::unique_ptr<test::TempDir> dir_;
};

void BundledDataWindowTest::initTestCase() {
  test::installJapaneseFonts();
  QApplication::setQuitOnLastWindowClosed(false);
  dir_ = std::make_unique<test::TempDir>();
  const mkdb::BuildResult built = mkdb::test::buildBundled(dir_->file(u"TELMARO.MDB"_qs).toStdString());
  QVERIFY2(!built.error, built.error ? built.error->c_str() : "");
  useDatabaseIn(dir_->path());
  F_setROMA(roma_, boxes_);
  QVERIFY(showWindow());
  QVERIFY(boxes_.shown.isEmpty());
}

void BundledDataWindowTest::recordKinds_data() {
  QTest::addColumn<QString>("code");
  QTest::addColumn<QString>("comment");      // the list's 会社名/コメント漢字 column
  QTest::addColumn<QString>("commentKana");  // and 会社名/コメントカナ
  QTest::addColumn<QStringList>("fields");   // Txtclip(0) .. Txtclip(12)

  QTest::newRow("chome note") << u"0640820"_qs << u"（２０～２８丁目）"_qs << u"(20-28ﾁｮｳﾒ)"_qs
                              << QStringList{u"0640820"_qs, u"064-0820"_qs, u"０６４０８２０"_qs, u"０６４－０８２０"_qs,
                                             u"北海道"_qs, u"札幌市中央区大通西"_qs, u"札幌市中央区\u3000大通西"_qs,
                                             u"01101"_qs, u"ﾎｯｶｲﾄﾞｳ"_qs, u"ｻｯﾎﾟﾛｼﾁｭｳｵｳｸｵｵﾄﾞｵﾘﾆｼ"_qs,
                                             u"ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ ｵｵﾄﾞｵﾘﾆｼ"_qs, u"北海道\u3000札幌市中央区\u3000大通西"_qs,
                                             u"ﾎｯｶｲﾄﾞｳ ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ ｵｵﾄﾞｵﾘﾆｼ"_qs};
  // The town area is Null: the row shows one blank for it and for its kana.
  QTest::newRow("not listed") << u"0600000"_qs << u"以下に掲載がない場合"_qs << u"ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ"_qs
                              << QStringList{u"0600000"_qs, u"060-0000"_qs, u"０６０００００"_qs, u"０６０－００００"_qs,
                                             u"北海道"_qs, u"札幌市中央区 "_qs, u"札幌市中央区\u3000 "_qs, u"01101"_qs,
                                             u"ﾎｯｶｲﾄﾞｳ"_qs, u"ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ "_qs, u"ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ  "_qs,
                                             u"北海道\u3000札幌市中央区\u3000 "_qs, u"ﾎｯｶｲﾄﾞｳ ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ  "_qs};
  QTest::newRow("whole municipality") << u"1000301"_qs << u"利島村一円"_qs << u"ﾄｼﾏﾑﾗｲﾁｴﾝ"_qs
                                      << QStringList{u"1000301"_qs, u"100-0301"_qs, u"１０００３０１"_qs,
                                                     u"１００－０３０１"_qs, u"東京都"_qs, u"利島村 "_qs,
                                                     u"利島村\u3000 "_qs, u"13362"_qs, u"ﾄｳｷｮｳﾄ"_qs, u"ﾄｼﾏﾑﾗ "_qs,
                                                     u"ﾄｼﾏﾑﾗ  "_qs, u"東京都\u3000利島村\u3000 "_qs,
                                                     u"ﾄｳｷｮｳﾄ ﾄｼﾏﾑﾗ  "_qs};
  // A business office at a PO box, with its name in kana: no kana of its address, so the
  // business-office mark, the name and its kana; the last field is five blanks.
  const QString box = u"北一条西９丁目１－５（札幌中央郵便局私書箱第２９号）"_qs;
  QTest::newRow("business office, PO box")
      << u"0608703"_qs << u"ＮＨＫ札幌拠点放送局"_qs << u"ｴﾇｴｲﾁｹｲｻﾂﾎﾟﾛｷﾖﾃﾝﾎｳｿｳｷﾖｸ"_qs
      << QStringList{u"0608703"_qs, u"060-8703"_qs, u"０６０８７０３"_qs, u"０６０－８７０３"_qs, u"北海道"_qs,
                     u"札幌市中央区"_qs + box, u"札幌市中央区\u3000"_qs + box, u"01101"_qs, u" <事業所>"_qs,
                     u"ＮＨＫ札幌拠点放送局"_qs, u"ｴﾇｴｲﾁｹｲｻﾂﾎﾟﾛｷﾖﾃﾝﾎｳｿｳｷﾖｸ"_qs,
                     u"北海道\u3000札幌市中央区\u3000"_qs + box, u"     "_qs};
  QTest::newRow("building floor") << u"1630230"_qs << u"（３０階）"_qs << u"(30ｶｲ)"_qs
                                  << QStringList{u"1630230"_qs, u"163-0230"_qs, u"１６３０２３０"_qs,
                                                 u"１６３－０２３０"_qs, u"東京都"_qs, u"新宿区西新宿新宿住友ビル"_qs,
                                                 u"新宿区\u3000西新宿新宿住友ビル"_qs, u"13104"_qs, u"ﾄｳｷｮｳﾄ"_qs,
                                                 u"ｼﾝｼﾞｭｸｸﾆｼｼﾝｼﾞｭｸｼﾝｼﾞｭｸｽﾐﾄﾓﾋﾞﾙ"_qs,
                                                 u"ｼﾝｼﾞｭｸｸ ﾆｼｼﾝｼﾞｭｸｼﾝｼﾞｭｸｽﾐﾄﾓﾋﾞﾙ"_qs,
                                                 u"東京都\u3000新宿区\u3000西新宿新宿住友ビル"_qs,
                                                 u"ﾄｳｷｮｳﾄ ｼﾝｼﾞｭｸｸ ﾆｼｼﾝｼﾞｭｸｼﾝｼﾞｭｸｽﾐﾄﾓﾋﾞﾙ"_qs};
}

void BundledDataWindowTest::recordKinds() {
  QFETCH(QString, code);
  QFETCH(QString, comment);
  QFETCH(QString, commentKana);
  QFETCH(QStringList, fields);

  typeAndEnter(code);
  const ResultListModel& rows = w().ListView1->rows();
  QCOMPARE(rows.rowCount(), 1);
  QCOMPARE(rows.rowAt(0).sub[5], comment);
  QCOMPARE(rows.rowAt(0).sub[10], commentKana);

  ResultListView& list = *w().ListView1;
  const QRect cell = list.visualRect(list.model()->index(0, 0));
  QVERIFY(cell.isValid());
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
  for (int i = 0; i < 13; ++i) {
    const QString got = w().Txtclip[std::size_t(i)]->text();
    QVERIFY2(got == fields[i], qPrintable(QStringLiteral("Txtclip(%1): \"%2\", not \"%3\"").arg(i).arg(got, fields[i])));
  }
  // What a click copies is the field's text, to the character.
  QTest::mouseClick(w().Txtclip[11], Qt::LeftButton);
  QCOMPARE(QGuiApplication::clipboard()->text(), fields[11]);
  QVERIFY(boxes_.shown.isEmpty());
}

void BundledDataWindowTest::bothCodesOfOodoriNishiWithTheirNotes() {
  w().TxtSRCH->setFocus();
  w().TxtSRCH->setText(u"札幌市中央区大通西"_qs);
  QTest::keyClick(w().TxtSRCH, Qt::Key_End);  // a key release runs the conversion pass
  QTest::keyClick(w().TxtSRCH, Qt::Key_Return);
  const ResultListModel& rows = w().ListView1->rows();
  QStringList notes;
  for (int r = 0; r < rows.rowCount(); ++r) {
    const ResultRow& row = rows.rowAt(r);
    if (row.sub[4] == u"大通西"_qs) notes << row.sub[1] + u' ' + row.sub[5];
  }
  notes.sort();
  QCOMPARE(notes, (QStringList{u"060-0042 （１～１９丁目）"_qs, u"064-0820 （２０～２８丁目）"_qs}));
  QVERIFY(boxes_.shown.isEmpty());
}

QTEST_MAIN(BundledDataWindowTest)
#include "BundledDataWindowTest.moc"
