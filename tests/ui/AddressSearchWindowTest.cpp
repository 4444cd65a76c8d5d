// Addresses typed into the real window over the database built from the bundled data: the
// address engine's records first, best first; the decided one picked, its thirteen detail fields
// filled at once, exactly as a click on its row fills them; LblKN showing how the text was read;
// the records of the name search after the engine's, none twice; the pick lists restricting both.
// A whole postal code of one record is picked so too, and today's record for a retired code or
// an address under a former ward's name. The reading stays whole and in sight, and
// stays while the box holds the text it was read from.
#include "UiTestSupport.h"
#include "support/Fixtures.h"

#include "tools/mkdb/MkdbFixtures.h"
#include "search/DetailFields.h"
#include "ui/ClipField.h"
#include "ui/ElidedLabel.h"
#include "ui/ResultListModel.h"
#include "ui/ResultListView.h"

#include <QAccessible>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>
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
  void severalRecordsPickNothing_data();
  void severalRecordsPickNothing();
  void theReadingStaysWholeAndInSight_data();
  void theReadingStaysWholeAndInSight();
  void reasonsAreSaid_data();
  void reasonsAreSaid();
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
  // With the earlier editions of data/history, as ./run.sh and the package build it.
  const mkdb::BuildResult built = mkdb::test::buildBundled(dir_->file(u"TELMARO.MDB"_qs).toStdString(), "ken_all.zip", true);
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
  // A whole postal code with one record is as decided, in any form the box takes.
  QTest::newRow("postal code") << u"1600022"_qs << u"160-0022"_qs << u"1600022"_qs;
  QTest::newRow("postal code, hyphen") << u"064-0820"_qs << u"064-0820"_qs << u"0640820"_qs;
  QTest::newRow("postal code, full width") << u"〒１６０－００２２"_qs << u"160-0022"_qs << u"1600022"_qs;
  // A code retired with the 2025-11 edition: today's code for the office's address; and a ward
  // abolished in 2024: the town's code under today's ward.
  QTest::newRow("retired code") << u"〒003-8577"_qs << u"003-0003"_qs
                                << u"この郵便番号は2025年11月版まで使われていました: 北海道札幌市白石区"
                                   u"東札幌三条６丁目１－２０札幌白石第一生命ビルディング３Ｆ　ユアサ商事　株式会社　北海道支社"_qs;
  QTest::newRow("old ward name") << u"静岡県浜松市中区元城町103-2"_qs << u"430-0946"_qs
                                 << u"旧名称（2023年10月版まで）で読みました: 浜松市中区 → 浜松市中央区"_qs;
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

void AddressSearchWindowTest::severalRecordsPickNothing_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("rows");  // at least
  QTest::newRow("a postal code of 66 towns") << u"4520961"_qs << 66;
  QTest::newRow("the first digits of postal codes") << u"160"_qs << 100;
  QTest::newRow("an address of two records") << u"札幌市中央区大通西"_qs << 2;
}

void AddressSearchWindowTest::severalRecordsPickNothing() {
  QFETCH(QString, typed);
  QFETCH(int, rows);
  enter(typed);
  QVERIFY(w().ListView1->rows().rowCount() >= rows);
  for (ClipField* field : w().Txtclip) QVERIFY(field->text().isEmpty());
  QVERIFY(!w().ListView1->selectionModel()->hasSelection());
  QVERIFY(boxes_.shown.isEmpty());
}

void AddressSearchWindowTest::theReadingStaysWholeAndInSight_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("reading");
  QTest::newRow("a chome") << u"北海道札幌市中央区大通西25丁目"_qs << u"北海道 札幌市中央区 大通西 ２５丁目"_qs;
  QTest::newRow("a building's floor") << u"新宿区西新宿2-6-1 新宿住友ビル 30階"_qs
                                      << u"東京都 新宿区 西新宿 2-6-1 新宿住友ビル 30階"_qs;
  QTest::newRow("a PO box") << u"札幌市中央区北一条西9丁目1-5（札幌中央郵便局私書箱第29号）"_qs
                            << u"北海道 札幌市中央区 北一条西 ９丁目 1-5（札幌中央郵便局私書箱第29号）"_qs;
}

void AddressSearchWindowTest::theReadingStaysWholeAndInSight() {
  QFETCH(QString, typed);
  QFETCH(QString, reading);
  auto* label = dynamic_cast<ElidedLabel*>(w().LblKN);
  QVERIFY(label);
  // Whether the reading fits the label depends on the font; a building's floor and a PO box's
  // never do.
  const bool fits = label->fontMetrics().horizontalAdvance(reading) <= label->contentsRect().width();
  if (QTest::currentDataTag() != QByteArray("a chome")) QVERIFY(!fits);
  auto inSight = [&] {
    // Its text whole, its beginning and its end painted within the label, the rest as a tooltip.
    QCOMPARE(label->text(), reading);
    QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), reading);
    const QString shown = label->shownText();
    QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width(), qPrintable(shown));
    // ⑤ stands over the label's right end: the text stops short of it.
    const int end = label->mapTo(&w(), label->contentsRect().topLeft()).x() + label->fontMetrics().horizontalAdvance(shown);
    QVERIFY2(end <= w().BtnSERCH->x(), qPrintable(shown));
    QCOMPARE(shown == reading, fits);
    QVERIFY2(shown.startsWith(reading.left(3)) && shown.endsWith(reading.right(3)), qPrintable(shown));
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(label, &help);
    QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), fits ? QString() : reading);
    QToolTip::hideText();
  };
  enter(typed);
  inSight();
  // Back into the box with Tab from the list, and with Shift+Tab from ⑤: the key's release
  // comes to the box, which still holds the text searched.
  QCOMPARE(QApplication::focusWidget(), w().ListView1);
  QTest::keyPress(w().ListView1, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), w().TxtSRCH);
  QTest::keyRelease(w().TxtSRCH, Qt::Key_Tab);
  inSight();
  w().BtnSERCH->setFocus();
  QTest::keyPress(w().BtnSERCH, Qt::Key_Tab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget(), w().TxtSRCH);
  QTest::keyRelease(w().TxtSRCH, Qt::Key_Tab, Qt::ShiftModifier);
  QTest::keyRelease(w().TxtSRCH, Qt::Key_Shift);
  QTest::keyClick(w().TxtSRCH, Qt::Key_End);
  inSight();
  // Enter again searches the same, and ⑤ too.
  const QString first = codeAt(0);
  QTest::keyClick(w().TxtSRCH, Qt::Key_Return);
  inSight();
  QCOMPARE(codeAt(0), first);
  QTest::mouseClick(w().BtnSERCH, Qt::LeftButton);
  inSight();
  QCOMPARE(codeAt(0), first);
  // A changed text is read afresh.
  w().TxtSRCH->setFocus();
  QTest::keyClick(w().TxtSRCH, Qt::Key_End);
  QTest::keyClick(w().TxtSRCH, Qt::Key_Backspace);
  QVERIFY(label->text() != reading);
  QVERIFY(!label->text().isEmpty());
}

void AddressSearchWindowTest::undecidedAddressPicksNothing() {
  enter(u"札幌市中央区大通西"_qs);
  QVERIFY(w().ListView1->rows().rowCount() >= 2);
  // The engine's two records of 大通西 first, in their order, and nothing picked.
  QCOMPARE(codeAt(0), u"060-0042"_qs);
  QCOMPARE(codeAt(1), u"064-0820"_qs);
  for (ClipField* field : w().Txtclip) QVERIFY(field->text().isEmpty());
  QCOMPARE(w().LblKN->text(), u"北海道 札幌市中央区 大通西　丁目・番地で分かれています"_qs);
}

void AddressSearchWindowTest::reasonsAreSaid_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");  // the reasons in a few words, in LblKN after the reading
  QTest::addColumn<QString>("said");   // the reasons whole, in the list's description
  QTest::addColumn<QString>("picked");  // the code picked, or "" for none
  QTest::newRow("a town the data lacks") << u"新宿区ほげ1"_qs << u"町域なし（以下に掲載がない場合）"_qs
                                         << u"町域が見つかりません（この市区町村の「以下に掲載がない場合」の郵便番号です）"_qs
                                         << u"160-0000"_qs;
  QTest::newRow("a neighbouring ward's town") << u"品川区港南1-2-3"_qs << u"別の市区町村の町域です"_qs
                                              << u"この町域は書かれた市区町村にはなく、別の市区町村にあります: 候補を表示しています"_qs
                                              << QString();
  QTest::newRow("a code against the address") << u"〒100-0001 東京都新宿区西新宿2-8-1"_qs
                                              << u"〒100-0001 は住所と合いません"_qs << u"〒100-0001 は住所と合いません"_qs
                                              << QString();
}

void AddressSearchWindowTest::reasonsAreSaid() {
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  QFETCH(QString, said);
  QFETCH(QString, picked);
  enter(typed);
  QVERIFY2(w().LblKN->text().endsWith(u'　' + shown), qPrintable(w().LblKN->text()));
  QVERIFY2(w().ListView1->descriptionText().endsWith(u'。' + said), qPrintable(w().ListView1->descriptionText()));
  QCOMPARE(w().Txtclip[1]->text(), picked);
  // A search the engine has nothing to say of says nothing.
  enter(u"札幌市中央区大通西25丁目"_qs);
  QCOMPARE(w().ListView1->descriptionText(), w().ListView1->countText());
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
