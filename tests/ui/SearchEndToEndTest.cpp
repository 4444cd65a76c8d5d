// The whole look-up on a fixture database through the real window and real key and mouse
// events: typing a romaji name, Enter, the rows, the pick by a click on a row, the thirteen
// detail strings, the copy to the clipboard with its yellow half second; the pick lists and the
// city search; two searches in one pass of events; a clipboard that refuses; a database that
// goes away after start-up.
#include "UiTestSupport.h"
#include "support/Fixtures.h"

#include "platform/Clipboard.h"
#include "search/DetailFields.h"
#include "ui/ClipField.h"
#include "ui/ResultListModel.h"
#include "ui/ResultListView.h"
#include "ui/WrapButton.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

using namespace telmaro;

namespace {

// A clipboard that refuses at one step and counts what reached it.
class RefusingClipboard : public Clipboard {
 public:
  bool refuseClear = false;
  QStringList set;
  std::optional<QString> clear() override {
    if (refuseClear) return u"Can't open Clipboard"_qs;
    return std::nullopt;
  }
  std::optional<QString> setText(const QString& text) override {
    if (!refuseClear) return u"クリップボードは使用中です"_qs;
    set << text;
    return std::nullopt;
  }
};

QColor textColour(const ClipField* field) { return field->palette().color(QPalette::Text); }

const QColor kYellow(0xFF, 0xFF, 0x00);
const QColor kBlack(0x00, 0x00, 0x00);

}  // namespace

class SearchEndToEndTest : public QObject, test::MainWindowFixture<> {
  Q_OBJECT

 private slots:
  void initTestCase() {
    test::installJapaneseFonts();
    QApplication::setQuitOnLastWindowClosed(false);
  }
  void init();
  void cleanup() { window_.reset(); }

  void typeEnterPickCopy();
  void anyCellPicksTheRow();
  void copiesInQuickSuccessionAllReturnToBlack();
  void refusedClipboardIsShownAndSkipsTheRest();
  void prefectureCityAndCitySearch();
  void twoEntersInOnePassLoadTheRowsOnce();
  void databaseGoneAfterStartUp();

 private:
  QStringList ids() const;
  void clickCell(int row, int column);

  test::TempDir dir_;
};

void SearchEndToEndTest::init() {
  boxes_.shown.clear();
  test::makeDatabase(dir_.file(u"TELMARO.MDB"_qs),
                     test::smallPostalData() +
                         u"INSERT INTO ZIPDATA VALUES (7,'1600021','東京都','新宿区','歌舞伎町',13104,'ﾄｳｷｮｳﾄ','ｼﾝｼﾞｭｸｸ',"
                         u"'ｼﾝｼﾞｭｸｶﾌﾞｷﾁｮｳ',NULL,NULL,NULL,NULL);"_qs);
  useDatabaseIn(dir_.path());
  F_setROMA(roma_, boxes_);
  QVERIFY(showWindow());
  QVERIFY(boxes_.shown.isEmpty());
}

QStringList SearchEndToEndTest::ids() const {
  QStringList out;
  const ResultListModel& rows = window_->ListView1->rows();
  for (int r = 0; r < rows.rowCount(); ++r) out << rows.rowAt(r).text;
  return out;
}

void SearchEndToEndTest::clickCell(int row, int column) {
  ResultListView& list = *w().ListView1;
  const QRect cell = list.visualRect(list.model()->index(row, column));
  QVERIFY(cell.isValid());
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
}

void SearchEndToEndTest::typeEnterPickCopy() {
  QCOMPARE(w().cmbKEN->count(), 4);  // 全県 and the three prefectures
  QCOMPARE(w().cmbKEN->currentText(), u"全県"_qs);
  QCOMPARE(w().cmbCITY->count(), 0);

  typeAndEnter(u"shinjuku"_qs);
  QCOMPARE(w().LblKN->text(), u"ｼﾝｼﾞｭｸ"_qs);
  QCOMPARE(ids(), (QStringList{u"      5"_qs, u"      7"_qs}));
  QVERIFY(w().LblWait->isHidden());
  QVERIFY(w().ListView1->hasFocus());
  QVERIFY(boxes_.shown.isEmpty());

  clickCell(0, 0);
  const char* want[13] = {"1600022",      "160-0022",       "１６０００２２",
                          "１６０－００２２", "東京都",         "新宿区新宿",
                          "新宿区\u3000新宿", "13104",          "ﾄｳｷｮｳﾄ",
                          "ｼﾝｼﾞｭｸｸｼﾝｼﾞｭｸ", "ｼﾝｼﾞｭｸｸ ｼﾝｼﾞｭｸ", "東京都\u3000新宿区\u3000新宿",
                          "ﾄｳｷｮｳﾄ ｼﾝｼﾞｭｸｸ ｼﾝｼﾞｭｸ"};
  for (int i = 0; i < 13; ++i) {
    const QString got = w().Txtclip[std::size_t(i)]->text();
    const QString expected = QString::fromUtf8(want[i]);
    QCOMPARE(got.size(), expected.size());
    for (qsizetype c = 0; c < got.size(); ++c) {
      QVERIFY2(got[c] == expected[c], qPrintable(QStringLiteral("Txtclip(%1) character %2: U+%3, not U+%4")
                                                     .arg(i).arg(c)
                                                     .arg(got[c].unicode(), 4, 16, QLatin1Char('0'))
                                                     .arg(expected[c].unicode(), 4, 16, QLatin1Char('0'))));
    }
    QCOMPARE(textColour(w().Txtclip[std::size_t(i)]), kBlack);
  }

  // A click on a field: the clipboard holds its whole text, the field turns yellow for half a
  // second and then black again.
  QGuiApplication::clipboard()->setText(u"earlier"_qs);
  ClipField* field = w().Txtclip[11];
  field->setSelection(0, 2);  // a part selected: still the whole text is copied
  QTest::mouseClick(field, Qt::LeftButton);
  QCOMPARE(QGuiApplication::clipboard()->text(), u"東京都\u3000新宿区\u3000新宿"_qs);
  QCOMPARE(textColour(field), kYellow);
  QVERIFY(w().Timer1->isActive());
  QCOMPARE(w().Timer1->interval(), 500);
  QCOMPARE(w().copyMarker().gClipTag(), u"Txtclip"_qs);
  QCOMPARE(w().copyMarker().gClipIdx(), 11);
  QTest::qWait(200);
  QCOMPARE(textColour(field), kYellow);
  QTRY_COMPARE_WITH_TIMEOUT(textColour(field), kBlack, 2000);
  QVERIFY(!w().Timer1->isActive());  // one tick per copy

  // A new search empties the fields.
  typeAndEnter(u"aomori"_qs);
  for (ClipField* f : w().Txtclip) QVERIFY(f->text().isEmpty());
}

void SearchEndToEndTest::anyCellPicksTheRow() {
  typeAndEnter(u"shinjuku"_qs);
  for (int column = 0; column < 7; ++column) {
    clickCell(column % 2, column);
    QCOMPARE(w().Txtclip[1]->text(), column % 2 ? u"160-0021"_qs : u"160-0022"_qs);
  }
}

void SearchEndToEndTest::copiesInQuickSuccessionAllReturnToBlack() {
  typeAndEnter(u"shinjuku"_qs);
  clickCell(0, 0);
  QTest::mouseClick(w().Txtclip[0], Qt::LeftButton);
  QTest::qWait(250);
  QTest::mouseClick(w().Txtclip[5], Qt::LeftButton);
  QCOMPARE(QGuiApplication::clipboard()->text(), u"新宿区新宿"_qs);
  QCOMPARE(textColour(w().Txtclip[0]), kYellow);
  QCOMPARE(textColour(w().Txtclip[5]), kYellow);
  QVERIFY(w().Timer1->remainingTime() > 300);  // the half second began again with the second copy
  QTRY_COMPARE_WITH_TIMEOUT(textColour(w().Txtclip[5]), kBlack, 2000);
  QCOMPARE(textColour(w().Txtclip[0]), kBlack);  // the earlier one with it
  QCOMPARE(w().copyMarker().gClipIdx(), 5);
}

void SearchEndToEndTest::refusedClipboardIsShownAndSkipsTheRest() {
  RefusingClipboard refusing;
  w().setClipboard(refusing);
  typeAndEnter(u"shinjuku"_qs);
  clickCell(0, 0);

  refusing.refuseClear = true;  // the emptying fails
  QTest::mouseClick(w().Txtclip[2], Qt::LeftButton);
  QCOMPARE(boxes_.shown, QStringList{u"Can't open Clipboard"_qs});
  QVERIFY(refusing.set.isEmpty());
  QCOMPARE(textColour(w().Txtclip[2]), kBlack);
  QVERIFY(!w().Timer1->isActive());
  QVERIFY(w().copyMarker().gClipTag().isEmpty());

  refusing.refuseClear = false;  // the text is refused
  QTest::mouseClick(w().Txtclip[3], Qt::LeftButton);
  QCOMPARE(boxes_.shown.last(), u"クリップボードは使用中です"_qs);
  QCOMPARE(textColour(w().Txtclip[3]), kBlack);
  QVERIFY(!w().Timer1->isActive());
  QVERIFY(w().copyMarker().gClipTag().isEmpty());
}

void SearchEndToEndTest::prefectureCityAndCitySearch() {
  // 北海道, the first prefecture: its cities follow the placeholder and the focus goes there.
  w().cmbKEN->setFocus();
  QTest::keyClick(w().cmbKEN, Qt::Key_Down);
  QCOMPARE(w().cmbKEN->currentText(), u"北海道"_qs);
  QCOMPARE(w().cmbCITY->count(), 2);
  QCOMPARE(w().cmbCITY->itemText(0), u"市町村を選択してください"_qs);
  QCOMPARE(w().cmbCITY->itemText(1), u"札幌市中央区"_qs);
  QCOMPARE(w().cmbCITY->currentIndex(), 0);
  QVERIFY(w().cmbCITY->hasFocus());

  // The placeholder selected: the city search button empties the city list.
  QTest::mouseClick(w().BtnCITY, Qt::LeftButton);
  QCOMPARE(w().search.gSrchMode, u"CIPYPULL"_qs);
  QCOMPARE(w().cmbCITY->count(), 0);
  QVERIFY(w().cmbCITY->currentText().isEmpty());
  QVERIFY(ids().isEmpty());

  // With no city the question comes first; the recorder answers No: no search.
  QTest::mouseClick(w().BtnCITY, Qt::LeftButton);
  QCOMPARE(boxes_.shown, QStringList{u"全県の検索になります。時間がかかりますがよろしいですか？"_qs});
  QVERIFY(ids().isEmpty());

  // Pick the prefecture again, then the city, and search by it.
  QTest::keyClick(w().cmbKEN, Qt::Key_Down);
  QTest::keyClick(w().cmbKEN, Qt::Key_Up);
  QCOMPARE(w().cmbCITY->count(), 2);
  QTest::keyClick(w().cmbCITY, Qt::Key_Down);
  QCOMPARE(w().cmbCITY->currentText(), u"札幌市中央区"_qs);
  QTest::mouseClick(w().BtnCITY, Qt::LeftButton);
  QCOMPARE(ids(), (QStringList{u"      1"_qs, u"      2"_qs, u"      3"_qs}));

  // A KANA search restricted to the chosen city.
  typeAndEnter(u"oo"_qs);
  QCOMPARE(ids(), QStringList{u"      3"_qs});

  // 全県 empties the city list.
  QTest::keyClick(w().cmbKEN, Qt::Key_Up);
  QCOMPARE(w().cmbKEN->currentIndex(), 0);
  QCOMPARE(w().cmbCITY->count(), 0);
}

void SearchEndToEndTest::twoEntersInOnePassLoadTheRowsOnce() {
  w().TxtSRCH->setFocus();
  QTest::keyClicks(w().TxtSRCH, u"shinjuku"_qs);
  // Enter pressed twice before the window gets to it: the second arrives while the first search
  // lets pending events run.
  for (int i = 0; i < 2; ++i) {
    QCoreApplication::postEvent(w().TxtSRCH, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    QCoreApplication::postEvent(w().TxtSRCH, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
  }
  QCoreApplication::processEvents();
  QCOMPARE(ids(), (QStringList{u"      5"_qs, u"      7"_qs}));
  QVERIFY(w().LblWait->isHidden());
  QVERIFY(boxes_.shown.isEmpty());
}

void SearchEndToEndTest::databaseGoneAfterStartUp() {
  typeAndEnter(u"shinjuku"_qs);
  QCOMPARE(ids().size(), 2);
  const QString path = dir_.file(u"TELMARO.MDB"_qs);
  const QByteArray good = test::readFile(path);
  QVERIFY(QFile::remove(path));
  typeAndEnter(u"shinjuku"_qs);
  QCOMPARE(boxes_.shown.size(), 1);
  QVERIFY(boxes_.shown[0].contains(u"unable to open"_qs));
  QVERIFY(ids().isEmpty());
  QVERIFY(w().LblWait->isHidden());
  QVERIFY(w().ListView1->hasFocus());

  test::writeFile(path, QByteArray(4096, 'j'));
  typeAndEnter(u"shinjuku"_qs);
  QCOMPARE(boxes_.shown.size(), 2);
  QVERIFY(ids().isEmpty());

  test::writeFile(path, good);
  typeAndEnter(u"shinjuku"_qs);
  QCOMPARE(ids().size(), 2);
  QCOMPARE(boxes_.shown.size(), 2);
}

QTEST_MAIN(SearchEndToEndTest)
#include "SearchEndToEndTest.moc"
