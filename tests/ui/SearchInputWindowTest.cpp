// What the search box accepts, through the real window: text typed into TxtSRCH key by key or
// pasted, Enter or the search button, and the rows the list then holds. Kana in every width,
// romaji and kana mixed, postal codes as people write them, kanji names and addresses, a final
// N; control characters and direction marks in pasted text, which the box drops.
#include "UiTestSupport.h"
#include "support/Fixtures.h"

#include "ui/ResultListView.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace telmaro;

namespace {

// 県TBL holds all 47 codes, so that a prefecture's position in the list is its code's thousands.
QString fixture() {
  return test::zipdataSchema() + QStringLiteral(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 47)"
      " INSERT INTO 県TBL SELECT i, '県' || i FROM n;"
      "UPDATE 県TBL SET 県名 = '北海道' WHERE 県CD = 1;"
      "UPDATE 県TBL SET 県名 = '東京都' WHERE 県CD = 13;"
      "UPDATE 県TBL SET 県名 = '福岡県' WHERE 県CD = 40;"
      "INSERT INTO ZIPDATA VALUES"
      " (1,'1600023','東京都','新宿区','西新宿',13104,'ﾄｳｷｮｳﾄ','ｼﾝｼﾞｭｸｸ','ﾆｼｼﾝｼﾞｭｸ',NULL,NULL,NULL,NULL),"
      " (2,'1600022','東京都','新宿区','新宿',13104,'ﾄｳｷｮｳﾄ','ｼﾝｼﾞｭｸｸ','ｼﾝｼﾞｭｸ',NULL,NULL,NULL,NULL),"
      " (3,'8100001','福岡県','福岡市中央区','天神',40133,'ﾌｸｵｶｹﾝ','ﾌｸｵｶｼﾁｭｳｵｳｸ','ﾃﾝｼﾞﾝ',NULL,NULL,NULL,NULL),"
      " (4,'8190000','福岡県','福岡市西区','天竺',40137,'ﾌｸｵｶｹﾝ','ﾌｸｵｶｼﾆｼｸ','ﾃﾝｼﾞｸ',NULL,NULL,NULL,NULL),"
      " (5,'0600042','北海道','札幌市中央区','大通西',1101,'ﾎｯｶｲﾄﾞｳ','ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ','ｵｵﾄﾞｵﾘﾆｼ',NULL,NULL,NULL,NULL),"
      " (6,'1000101','東京都','大島町','元町',13361,'ﾄｳｷｮｳﾄ','ｵｵｼﾏﾏﾁ','ﾓﾄﾏﾁ',NULL,NULL,NULL,NULL),"
      " (7,'0640941','北海道','札幌市中央区','旭ケ丘',1101,'ﾎｯｶｲﾄﾞｳ','ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ','ｱｻﾋｶﾞｵｶ',NULL,NULL,NULL,NULL);");
}

}  // namespace

class SearchInputWindowTest : public QObject, test::MainWindowFixture<> {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup() { window_.reset(); }

  void enterFindsTheRows_data();
  void enterFindsTheRows();
  void searchButtonReadsTheBoxAlike_data() { enterFindsTheRows_data(); }
  void searchButtonReadsTheBoxAlike();
  void finalNIsShownOnlyOnceEnterCommitsIt();
  void pickListsRestrictKanjiSearches();
  void pastedControlsAndDirectionMarksAreDropped_data();
  void pastedControlsAndDirectionMarksAreDropped();

 private:
  QStringList ids() const;
  void type(const QString& text, int option);
  void typeKeys(const QString& text);

  test::TempDir dir_;
};

void SearchInputWindowTest::initTestCase() {
  test::installJapaneseFonts();
  test::makeDatabase(dir_.file(u"TELMARO.MDB"_qs), fixture());
  useDatabaseIn(dir_.path());
  F_setROMA(roma_, boxes_);
}

void SearchInputWindowTest::init() {
  boxes_.shown.clear();
  QVERIFY(showWindow());
}

// The record ids in the list, as the first column shows them.
QStringList SearchInputWindowTest::ids() const {
  QStringList out;
  const QAbstractItemModel* rows = window_->ListView1->model();
  for (int r = 0; r < rows->rowCount(); ++r) out << rows->data(rows->index(r, 0)).toString().trimmed();
  out.sort();
  return out;
}

void SearchInputWindowTest::type(const QString& text, int option) {
  window_->optSR[std::size_t(option)]->setChecked(true);
  window_->TxtSRCH->setFocus();
  window_->TxtSRCH->clear();
  typeKeys(text);
}

// Each character as its own key press and release carrying the character, as a keyboard or an
// input method delivers it (QTest::keyClicks takes Latin-1 only). Letters carry their key code.
void SearchInputWindowTest::typeKeys(const QString& text) {
  for (QChar c : text) {
    const Qt::Key key = c.unicode() < 0x80 && c.isLetterOrNumber() ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
    QTest::sendKeyEvent(QTest::Click, window_->TxtSRCH, key, QString(c), Qt::NoModifier);
  }
}

void SearchInputWindowTest::enterFindsTheRows_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("option");  // 0 exact, 1 prefix, 2 partial
  QTest::addColumn<QString>("label");
  QTest::addColumn<QStringList>("ids");

  const QStringList shinjuku{u"2"_qs};
  // kana in every width, and mixed with romaji
  QTest::newRow("hiragana") << u"しんじゅく"_qs << 1 << u"ｼﾝｼﾞｭｸ"_qs << shinjuku;
  QTest::newRow("full-width katakana") << u"シンジュク"_qs << 1 << u"ｼﾝｼﾞｭｸ"_qs << shinjuku;
  QTest::newRow("half-width katakana") << u"ｼﾝｼﾞｭｸ"_qs << 1 << u"ｼﾝｼﾞｭｸ"_qs << shinjuku;
  QTest::newRow("kana then romaji") << u"にしshinjuku"_qs << 1 << u"ﾆｼｼﾝｼﾞｭｸ"_qs << QStringList{u"1"_qs};
  QTest::newRow("romaji then kana") << u"shinじゅく"_qs << 2 << u"ｼﾝｼﾞｭｸ"_qs << QStringList{u"1"_qs, u"2"_qs};
  QTest::newRow("romaji as before") << u"shinjuku"_qs << 0 << u"ｼﾝｼﾞｭｸ"_qs << shinjuku;
  QTest::newRow("final n") << u"tenjin"_qs << 1 << u"ﾃﾝｼﾞﾝ"_qs << QStringList{u"3"_qs};
  QTest::newRow("no final n") << u"tenji"_qs << 1 << u"ﾃﾝｼﾞ"_qs << QStringList{u"3"_qs, u"4"_qs};
  // postal codes as people write them
  QTest::newRow("full-width digits") << u"１６０－００２２"_qs << 1 << u"1600022"_qs << shinjuku;
  QTest::newRow("postal mark") << u"〒160-0022"_qs << 1 << u"1600022"_qs << shinjuku;
  QTest::newRow("blank") << u"160 0022"_qs << 1 << u"1600022"_qs << shinjuku;
  QTest::newRow("U+2010") << u"160\u20100022"_qs << 1 << u"1600022"_qs << shinjuku;
  QTest::newRow("three digits") << u"〒１６０"_qs << 1 << u"160"_qs << QStringList{u"1"_qs, u"2"_qs};
  // kanji names and addresses
  QTest::newRow("kanji prefix") << u"新宿"_qs << 1 << u"新宿"_qs << shinjuku;
  QTest::newRow("kanji partial") << u"新宿"_qs << 2 << u"新宿"_qs << QStringList{u"1"_qs, u"2"_qs};
  QTest::newRow("kanji exact") << u"西新宿"_qs << 0 << u"西新宿"_qs << QStringList{u"1"_qs};
  QTest::newRow("address with prefecture") << u"東京都新宿区西新宿"_qs << 1 << u"東京都新宿区西新宿"_qs
                                           << QStringList{u"1"_qs};
  QTest::newRow("address without prefecture") << u"札幌市中央区大通西"_qs << 1 << u"札幌市中央区大通西"_qs
                                              << QStringList{u"5"_qs};
  QTest::newRow("address with blanks") << u"東京都 新宿区"_qs << 1 << u"東京都新宿区"_qs
                                       << QStringList{u"1"_qs, u"2"_qs};
  QTest::newRow("municipality") << u"大島町"_qs << 1 << u"大島町"_qs << QStringList{u"6"_qs};
  QTest::newRow("half-width kana in kanji") << u"旭ｹ丘"_qs << 1 << u"旭ケ丘"_qs << QStringList{u"7"_qs};
}

void SearchInputWindowTest::enterFindsTheRows() {
  QFETCH(QString, typed);
  QFETCH(int, option);
  QFETCH(QString, label);
  QFETCH(QStringList, ids);
  type(typed, option);
  QTest::keyClick(window_->TxtSRCH, Qt::Key_Return);
  QCOMPARE(window_->LblKN->text(), label);
  QCOMPARE(this->ids(), ids);
  QVERIFY(boxes_.shown.isEmpty());
}

// The button makes its own choice of ZIP or KANA from the box text; it must read the box as the
// pass does, and commit a final N as Enter does.
void SearchInputWindowTest::searchButtonReadsTheBoxAlike() {
  QFETCH(QString, typed);
  QFETCH(int, option);
  QFETCH(QString, label);
  QFETCH(QStringList, ids);
  type(typed, option);
  QTest::mouseClick(window_->BtnSERCH, Qt::LeftButton);
  QCOMPARE(window_->LblKN->text(), label);
  QCOMPARE(this->ids(), ids);
  QVERIFY(boxes_.shown.isEmpty());
}

void SearchInputWindowTest::finalNIsShownOnlyOnceEnterCommitsIt() {
  type(u"tenjin"_qs, 1);
  QCOMPARE(window_->LblKN->text(), u"ﾃﾝｼﾞ"_qs);  // while typing, the N waits for a second letter
  QTest::keyClick(window_->TxtSRCH, Qt::Key_Return);
  QCOMPARE(window_->LblKN->text(), u"ﾃﾝｼﾞﾝ"_qs);
  QCOMPARE(ids(), QStringList{u"3"_qs});
  window_->TxtSRCH->setFocus();
  QTest::keyClick(window_->TxtSRCH, Qt::Key_Return);  // again: the same search
  QCOMPARE(window_->LblKN->text(), u"ﾃﾝｼﾞﾝ"_qs);
  QCOMPARE(ids(), QStringList{u"3"_qs});
  typeKeys(u"a"_qs);                                    // typing goes on from the box text
  QCOMPARE(window_->LblKN->text(), u"ﾃﾝｼﾞﾅ"_qs);
}

void SearchInputWindowTest::pickListsRestrictKanjiSearches() {
  const auto pickPrefecture = [&](int index) {
    window_->cmbKEN->setCurrentIndex(index);
    window_->cmbKEN_Click();
  };
  pickPrefecture(13);  // 東京都
  type(u"大通西"_qs, 1);
  QTest::keyClick(window_->TxtSRCH, Qt::Key_Return);
  QVERIFY(ids().isEmpty());

  pickPrefecture(1);  // 北海道
  type(u"大通西"_qs, 1);
  QTest::keyClick(window_->TxtSRCH, Qt::Key_Return);
  QCOMPARE(ids(), QStringList{u"5"_qs});

  QCOMPARE(window_->cmbCITY->itemText(1), u"札幌市中央区"_qs);
  window_->cmbCITY->setCurrentIndex(1);
  type(u"旭ケ丘"_qs, 2);
  QTest::keyClick(window_->TxtSRCH, Qt::Key_Return);
  QCOMPARE(ids(), QStringList{u"7"_qs});
  type(u"新宿"_qs, 2);
  QTest::keyClick(window_->TxtSRCH, Qt::Key_Return);
  QVERIFY(ids().isEmpty());
  QVERIFY(boxes_.shown.isEmpty());
}

void SearchInputWindowTest::pastedControlsAndDirectionMarksAreDropped_data() {
  QTest::addColumn<QString>("pasted");
  QTest::addColumn<QString>("shown");  // the box's text and, here, the label's
  QTest::addColumn<QStringList>("ids");
  QTest::newRow("NUL in a kanji name") << u"新"_qs + QChar(u'\0') + u"宿"_qs << u"新宿"_qs << QStringList{u"2"_qs};
  QTest::newRow("line breaks and a tab in a postal code") << u"160\t0022\r\n"_qs << u"1600022"_qs
                                                          << QStringList{u"2"_qs};
  QTest::newRow("right-to-left override") << u"\u202Eしんじゅく\u202C"_qs << u"しんじゅく"_qs << QStringList{u"2"_qs};
  QTest::newRow("isolates and a mark") << u"\u2067新\u200E宿\u2069"_qs << u"新宿"_qs << QStringList{u"2"_qs};
}

// Pasted with Ctrl+V between typed letters: the box shows the text without them, the cursor
// after the pasted part, and the search finds what the text without them names.
void SearchInputWindowTest::pastedControlsAndDirectionMarksAreDropped() {
  QFETCH(QString, pasted);
  QFETCH(QString, shown);
  QFETCH(QStringList, ids);
  window_->TxtSRCH->setFocus();
  window_->TxtSRCH->clear();
  QGuiApplication::clipboard()->setText(pasted);
  QTest::keyClick(window_->TxtSRCH, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(window_->TxtSRCH->text(), shown);
  QCOMPARE(window_->TxtSRCH->cursorPosition(), int(shown.size()));
  QTest::keyClick(window_->TxtSRCH, Qt::Key_Return);
  const QString label = window_->LblKN->text();
  QVERIFY2(!label.contains(u'\n') && !label.contains(u'\u202E') && !label.contains(QChar(u'\0')), qPrintable(label));
  QCOMPARE(this->ids(), ids);
  QVERIFY(boxes_.shown.isEmpty());
}

QTEST_MAIN(SearchInputWindowTest)
#include "SearchInputWindowTest.moc"
