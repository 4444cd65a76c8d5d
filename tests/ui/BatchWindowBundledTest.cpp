// The batch window reached from the main window, on the database built from the bundled data:
// a real list pasted and converted by the real engine (addresses with chome, a town of two
// records, postal codes of one town and of many, an 一円 record, nothing read), a candidate
// chosen, a Shift_JIS file saved in its own form, and a list of facilities decided by their
// names.
#include "BatchWindowSupport.h"
#include "UiTestSupport.h"
#include "search/ScriptedBoxes.h"
#include "support/Fixtures.h"

#include "csv/TextCodec.h"
#include "tools/mkdb/MkdbFixtures.h"
#include "ui/BatchWindow.h"
#include "ui/BatchTableModel.h"
#include "ui/CandidateDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using namespace telmaro;

class BatchWindowBundledTest : public QObject, test::MainWindowFixture<test::ScriptedBoxes> {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase() { window_.reset(); }
  void realListIsConvertedAndACandidateChosen();
  void shiftJisFileIsSavedInItsOwnForm();
  void rowsToLookAtAreMarkedAndFilteredByReason();
  void facilitiesAreDecidedByTheirNames();

 private:
  BatchWindow& batch();
  void convert(const std::function<void()>& start);

  test::ScriptedFiles files_;
  test::RecordingClipboard clipboard_;
  std::unique_ptr<test::TempDir> dir_;
};

void BatchWindowBundledTest::initTestCase() {
  test::installJapaneseFonts();
  QApplication::setQuitOnLastWindowClosed(false);
  dir_ = std::make_unique<test::TempDir>();
  const mkdb::BuildResult built = mkdb::test::buildBundled(dir_->file(QStringLiteral("TELMARO.MDB")).toStdString());
  // error is empty after a good build, so the message is chosen by the same test before it is
  // dereferenced.
  QVERIFY2(!built.error, built.error ? built.error->c_str() : "");
  useDatabaseIn(dir_->path());
  QVERIFY(loadWindow());
  window_->setFileDialogs(files_);
  window_->setClipboard(clipboard_);
  window_->show();
}

// Triggers the menu action only when no batch window is open, so repeated calls give the same
// window with its list and ticks. The action must create the window before trigger() returns,
// because the result is dereferenced at once.
BatchWindow& BatchWindowBundledTest::batch() {
  if (!window_->batchWindow()) window_->ActBatch->trigger();
  return *window_->batchWindow();
}

// The spy is connected before start() runs, so a run that ends inside start() is counted. wait()
// sees only later signals, hence the count is looked at first.
void BatchWindowBundledTest::convert(const std::function<void()>& start) {
  QSignalSpy ended(&batch(), &BatchWindow::runEnded);
  start();
  QVERIFY(ended.count() > 0 || ended.wait(20'000));
  QVERIFY(batch().table().complete());
}

void BatchWindowBundledTest::realListIsConvertedAndACandidateChosen() {
  convert([&] {
    batch().pasteText(QStringLiteral("氏名\t住所\r\n"
                                     "中村\t札幌市中央区大通西25丁目3-1\r\n"
                                     "吉田\t東京都新宿区西新宿2-8-1\r\n"
                                     "小林\t北海道札幌市中央区大通西\r\n"
                                     "清須\t4520961\r\n"
                                     "大通\t0640820\r\n"
                                     "利島\t東京都利島村\r\n"
                                     "不明\tどこかの町\r\n"));
  });
  // The fields are ticked after the run and no second run follows: the copy gains both columns
  // from answers already there, placed before 判定.
  batch().findChild<QCheckBox*>(QStringLiteral("chkField_prefecture"))->click();
  batch().findChild<QCheckBox*>(QStringLiteral("chkField_city"))->click();
  QTest::mouseClick(batch().BtnCopy, Qt::LeftButton);
  // 25丁目 lies in the 20 to 28 range and gives 064-0820. 小林's line has no chome, so its added cells
  // stay empty except for the level. 4520961 belongs to several towns: prefecture and city are
  // filled, the address is not.
  QCOMPARE(clipboard_.texts.last(),
           QStringLiteral("氏名\t住所\t郵便番号\t住所\t都道府県名\t市区町村名\t判定\r\n"
                          "中村\t札幌市中央区大通西25丁目3-1\t064-0820\t北海道札幌市中央区大通西\t北海道\t札幌市中央区\tchome\r\n"
                          "吉田\t東京都新宿区西新宿2-8-1\t160-0023\t東京都新宿区西新宿\t東京都\t新宿区\ttown\r\n"
                          "小林\t北海道札幌市中央区大通西\t\t\t\t\ttown\r\n"
                          "清須\t4520961\t452-0961\t\t愛知県\t清須市\tcode\r\n"
                          "大通\t0640820\t064-0820\t北海道札幌市中央区大通西\t北海道\t札幌市中央区\tcode\r\n"
                          "利島\t東京都利島村\t100-0301\t東京都利島村\t東京都\t利島村\tcity\r\n"
                          "不明\tどこかの町\t\t\t\t\tnone\r\n"));

  // 大通西 has a record for chome 1 to 19 and one for 20 to 28: the person knows which.
  batch().chooseFor(3);
  // Rows count from the header at 0, so row 3 is 小林's line.
  CandidateDialog* dialog = batch().candidateDialog();
  QVERIFY(dialog);
  int low = -1;
  for (int i = 0; i < dialog->ListCandidates->rowCount(); ++i)
    if (dialog->ListCandidates->item(i, 0)->text() == QStringLiteral("060-0042")) low = i;
  // low stays -1 when the code is not listed, and the test stops before selecting a row that does
  // not exist.
  QVERIFY(low >= 0);
  dialog->ListCandidates->selectRow(low);
  QTest::mouseClick(dialog->BtnChoose, Qt::LeftButton);
  QTest::mouseClick(batch().BtnCopy, Qt::LeftButton);
  QVERIFY(clipboard_.texts.last().contains(
      QStringLiteral("小林\t北海道札幌市中央区大通西\t060-0042\t北海道札幌市中央区大通西\t北海道\t札幌市中央区\tchosen\r\n")));
  QVERIFY(boxes_.oks.isEmpty());
}

void BatchWindowBundledTest::shiftJisFileIsSavedInItsOwnForm() {
  auto cp932 = [](const QString& text) {
    std::string out;
    codec::appendCp932(out, text.toStdString());
    return QByteArray::fromStdString(out);
  };
  const QString in = dir_->file(QStringLiteral("顧客.csv"));
  test::writeFile(in, cp932(QStringLiteral("番号,住所\r\n1,\"港区港南4-6-7 品川インターシティA棟5階\"\r\n2,東京都千代田区千代田1-1\r\n")));
  files_.opens = {in};
  // The list before holds a person's choice: the new one takes its place after a Yes.
  boxes_.answers = {true};
  convert([&] { QTest::mouseClick(batch().BtnOpen, Qt::LeftButton); });
  QCOMPARE(boxes_.questions.size(), 1);
  for (const char* field : {"chkField_prefecture", "chkField_city"})
    batch().findChild<QCheckBox*>(QString::fromUtf8(field))->setChecked(false);
  batch().findChild<QCheckBox*>(QStringLiteral("chkField_kana"))->click();
  const QString out = dir_->file(QStringLiteral("out.csv"));
  files_.saves = {out};
  QTest::mouseClick(batch().BtnSave, Qt::LeftButton);
  QCOMPARE(test::readFile(out),
           cp932(QStringLiteral("番号,住所,郵便番号,住所,住所カナ,判定\r\n"
                                "1,\"港区港南4-6-7 品川インターシティA棟5階\",108-6005,東京都港区港南品川インターシティＡ棟,"
                                "ﾄｳｷｮｳﾄﾐﾅﾄｸｺｳﾅﾝｼﾅｶﾞﾜｲﾝﾀｰｼﾃｨAﾄｳ,building\r\n"
                                "2,東京都千代田区千代田1-1,100-0001,東京都千代田区千代田,ﾄｳｷｮｳﾄﾁﾖﾀﾞｸﾁﾖﾀﾞ,town\r\n")));
}

// A catch-all for a town the data lacks is written but marked to be looked at, and the reasons of
// the list's rows filter them and are said in each row's tooltip.
void BatchWindowBundledTest::rowsToLookAtAreMarkedAndFilteredByReason() {
  convert([&] {
    batch().pasteText(QStringLiteral("札幌市中央区大通西25丁目3-1\n新宿区ほげ1\n品川区港南1-2-3\n新宿区ほげ2\n"));
  });
  const BatchTable& table = batch().table();
  QCOMPARE(table.row(1).verdict, BatchVerdict::Unsure);
  QCOMPARE(table.fieldText(1, BatchField::CodeHyphen), u"160-0000"_qs);
  QCOMPARE(table.counts()[std::size_t(BatchVerdict::Unsure)], 2);
  QVERIFY(batch().LblCounts->accessibleName().contains(u"要確認 2 行"_qs));
  QCOMPARE(batch().model()->data(batch().model()->index(1, BatchTableModel::kStatusColumn)).toString(), u"要確認"_qs);
  QVERIFY(batch()
              .model()
              ->data(batch().model()->index(1, BatchTableModel::kStatusColumn), Qt::ToolTipRole)
              .toString()
              .startsWith(u"町域が見つかりません（この市区町村の「以下に掲載がない場合」の郵便番号です）"_qs));
  // Every reason of the list, with its count, in the filter; choosing one shows its rows only.
  QComboBox* reasons = batch().cmbReason;
  QCOMPARE(reasons->count(), 3);
  const int elsewhere = reasons->findData(int(AddressReason::TownElsewhere));
  QVERIFY(elsewhere > 0);
  QVERIFY(reasons->itemText(elsewhere).endsWith(u"（1 行）"_qs));
  reasons->setCurrentIndex(elsewhere);
  emit reasons->activated(elsewhere);
  QCOMPARE(batch().model()->rowCount(), 1);
  QCOMPARE(batch().model()->tableRow(0), 2);
  reasons->setCurrentIndex(0);
  emit reasons->activated(0);
  QCOMPARE(batch().model()->rowCount(), 4);
}

// A list of facilities with their names in a column of their own, found by its header.
void BatchWindowBundledTest::facilitiesAreDecidedByTheirNames() {
  convert([&] {
    batch().pasteText(QStringLiteral("番号\t大学名\t所在地\r\n"
                                     "1\t札幌医科大学\t北海道札幌市中央区南1条西17丁目291\r\n"
                                     "2\t産業能率大学\t東京都世田谷区等々力６丁目３９－１５\r\n"
                                     "3\t（株）伊藤組土建\t札幌市中央区北4条西4丁目1\r\n"
                                     "4\t新宿駅\t東京都新宿区西新宿2-8-1\r\n"));
  });
  QCOMPARE(batch().cmbColumn->currentIndex(), 2);
  QCOMPARE(batch().cmbNameColumn->currentIndex(), 2);  // B, after （なし）
  const QStringList fields = {"code-hyphen", "business", "level", "reasons"};
  for (QCheckBox* box : batch().chkField) box->setChecked(fields.contains(box->objectName().mid(9)));
  QTest::mouseClick(batch().BtnCopy, Qt::LeftButton);
  QCOMPARE(clipboard_.texts.last(),
           QStringLiteral("番号\t大学名\t所在地\t郵便番号\t事業所名\t判定\t判定理由\r\n"
                          "1\t札幌医科大学\t北海道札幌市中央区南1条西17丁目291\t060-8556\t札幌医科大学\tbusiness\tname-matched\r\n"
                          "2\t産業能率大学\t東京都世田谷区等々力６丁目３９－１５\t158-0082\t\ttown\tseveral-offices\r\n"
                          "3\t（株）伊藤組土建\t札幌市中央区北4条西4丁目1\t060-8554\t伊藤組土建　（株）\tbusiness\tname-matched\r\n"
                          "4\t新宿駅\t東京都新宿区西新宿2-8-1\t160-0023\t\ttown\t\r\n"));
  const BatchTableModel& m = *batch().model();
  QCOMPARE(m.data(m.index(1, BatchTableModel::kStatusColumn)).toString(), u"決定（名称）"_qs);
  QCOMPARE(m.data(m.index(2, BatchTableModel::kStatusColumn)).toString(), u"要確認"_qs);
  QCOMPARE(m.data(m.index(4, BatchTableModel::kStatusColumn)).toString(), u"決定"_qs);
  for (const auto& [reason, rows] : {std::pair{AddressReason::NameMatched, 2}, std::pair{AddressReason::SeveralOffices, 1}}) {
    const int item = batch().cmbReason->findData(int(reason));
    QVERIFY2(item > 0, qPrintable(addressReasonName(reason)));
    QVERIFY2(batch().cmbReason->itemText(item).endsWith(QStringLiteral("（%1 行）").arg(rows)),
             qPrintable(batch().cmbReason->itemText(item)));
  }
  // The office's name is what decided the row: without the names the town's code.
  convert([&] {
    batch().cmbNameColumn->setCurrentIndex(0);
    emit batch().cmbNameColumn->activated(0);
  });
  QCOMPARE(batch().table().fieldText(1, BatchField::CodeHyphen), u"060-0061"_qs);
  QCOMPARE(batch().table().fieldText(3, BatchField::CodeHyphen), u"060-0004"_qs);
  QVERIFY(boxes_.oks.isEmpty());
}

QTEST_MAIN(BatchWindowBundledTest)
#include "BatchWindowBundledTest.moc"
