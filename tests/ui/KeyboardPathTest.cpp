// The keyboard path from the result list to the clipboard, through the real window: moving the
// list's current row with the keys picks that row as a click on it does; Space,
// Enter and Ctrl+C on a focused detail field copy it as a click does, with the same highlight.
// And what reaches the clipboard: a record's text exactly, without the control characters a
// damaged or hostile database may hold. The search box's menu opens from the keyboard too.
#include "UiTestSupport.h"
#include "support/Fixtures.h"

#include "platform/Clipboard.h"
#include "search/DetailFields.h"
#include "ui/ClipField.h"
#include "ui/ResultListModel.h"
#include "ui/ResultListView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

using namespace telmaro;

namespace {

QColor textColour(const ClipField* field) { return field->palette().color(QPalette::Text); }
const QColor kYellow(0xFF, 0xFF, 0x00);

}  // namespace

class KeyboardPathTest : public QObject, test::MainWindowFixture<> {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void movingTheCurrentRowPicksIt_data();
  void movingTheCurrentRowPicksIt();
  void clicksInOtherColumnsPickTheirRow();
  void keysOnADetailFieldCopyIt_data();
  void keysOnADetailFieldCopyIt();
  void controlCharactersNeverReachTheClipboard();
  void theSearchBoxMenuOpensFromTheKeyboard_data();
  void theSearchBoxMenuOpensFromTheKeyboard();

 private:
  // The id of the row the detail fields show (field 0 is the postal code, so the test rows
  // carry distinct codes); "" when the fields are empty.
  QString shownCode() const { return window_->Txtclip[0]->text(); }
  void searchAll();

  std::unique_ptr<test::TempDir> dir_;
  test::RecordingClipboard clipboard_;
};

void KeyboardPathTest::initTestCase() {
  test::installJapaneseFonts();
  QApplication::setQuitOnLastWindowClosed(false);
  F_setROMA(roma_, boxes_);
}

void KeyboardPathTest::init() {
  dir_ = std::make_unique<test::TempDir>();
  const QString file = dir_->file(QStringLiteral("TELMARO.MDB"));
  // 40 rows, more than the list shows at once, so Page Down moves by a page.
  test::makeDatabase(file, test::zipdataSchema() +
                               "INSERT INTO 県TBL VALUES (1,'北海道');"
                               "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 40)"
                               " INSERT INTO ZIPDATA SELECT i, '06000' || printf('%02d', i), '北海道', '札幌市', '北' || i,"
                               " 1101, 'ﾎｯｶｲﾄﾞｳ', 'ｻｯﾎﾟﾛｼ', 'ｷﾀ', NULL, NULL, NULL, NULL FROM c;"
                               "INSERT INTO ZIPDATA VALUES (41,'0600099','北海道','札幌市',"
                               " '大' || char(0) || '通' || char(1, 9, 10, 13, 27, 127, 133) || '西',"
                               " 1101,'ﾎｯｶｲﾄﾞｳ','ｻｯﾎﾟﾛｼ','ｵｵﾄﾞｵﾘ' || char(0) || 'ﾆｼ',NULL,NULL,NULL,NULL);");
  useDatabaseIn(dir_->path());
  QVERIFY(loadWindow());
  QVERIFY(boxes_.shown.isEmpty());
  w().setClipboard(clipboard_);
  clipboard_.texts.clear();
  w().show();
  QVERIFY(QTest::qWaitForWindowActive(&w()));
}

void KeyboardPathTest::cleanup() {
  window_.reset();
  dir_.reset();
}

// Every record whose postal code begins with 060, in id order (the rows come in rowid order).
void KeyboardPathTest::searchAll() {
  typeAndEnter(QStringLiteral("060"));
  QCOMPARE(w().ListView1->rows().rowCount(), 41);
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w().ListView1));
}

void KeyboardPathTest::movingTheCurrentRowPicksIt_data() {
  QTest::addColumn<QList<int>>("keys");
  QTest::addColumn<QString>("code");  // the postal code then shown in field 0
  // The list takes the focus with its first row current (not yet picked).
  QTest::newRow("Space on the first row") << QList<int>{Qt::Key_Space} << "0600001";
  QTest::newRow("Enter on the first row") << QList<int>{Qt::Key_Return} << "0600001";
  QTest::newRow("Down") << QList<int>{Qt::Key_Down} << "0600002";
  QTest::newRow("Down, Down") << QList<int>{Qt::Key_Down, Qt::Key_Down} << "0600003";
  QTest::newRow("Down, Down, Up") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << "0600002";
  QTest::newRow("End") << QList<int>{Qt::Key_End} << "0600099";
  QTest::newRow("End, Home") << QList<int>{Qt::Key_End, Qt::Key_Home} << "0600001";
  QTest::newRow("Down, Page Down") << QList<int>{Qt::Key_Down, Qt::Key_PageDown} << "page";
  QTest::newRow("End, Page Up") << QList<int>{Qt::Key_End, Qt::Key_PageUp} << "page";
}

void KeyboardPathTest::movingTheCurrentRowPicksIt() {
  QFETCH(QList<int>, keys);
  QFETCH(QString, code);
  searchAll();
  QCOMPARE(shownCode(), QString());
  for (int key : keys) QTest::keyClick(w().ListView1, Qt::Key(key));
  const int current = w().ListView1->currentIndex().row();
  QVERIFY(current >= 0);
  const ResultRow row = w().ListView1->rows().rowAt(current);
  // The fields show the current row, exactly as a click on it fills them.
  const auto expected = detailFieldsOf(row);
  for (std::size_t i = 0; i < expected.size(); ++i) QCOMPARE(w().Txtclip[i]->text(), expected[i]);
  if (code == u"page") {
    QVERIFY2(current > 1 && current < 40, qPrintable(QString::number(current)));  // moved by a page
  } else {
    QCOMPARE(shownCode(), code);
  }
}

// Moving by the mouse is a click: a click in another column moves the current row and picks it.
void KeyboardPathTest::clicksInOtherColumnsPickTheirRow() {
  searchAll();
  ResultListView& list = *w().ListView1;
  const QRect cell = list.visualRect(list.model()->index(3, 1));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
  QCOMPARE(list.currentIndex().row(), 3);
  QCOMPARE(shownCode(), u"0600004"_qs);
}

void KeyboardPathTest::keysOnADetailFieldCopyIt_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
  QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
  QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier);
}

void KeyboardPathTest::keysOnADetailFieldCopyIt() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  searchAll();
  QTest::keyClick(w().ListView1, Qt::Key_Down);
  ClipField* field = w().Txtclip[6];
  field->setFocus();
  field->setSelection(0, 2);  // the whole text is copied, as by a click, whatever is selected
  QTest::keyClick(field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  QCOMPARE(clipboard_.texts, QStringList{field->text()});
  QCOMPARE(textColour(field), kYellow);
  QCOMPARE(w().copyMarker().gClipIdx(), 6);
  QTRY_COMPARE_WITH_TIMEOUT(textColour(field), QColor(0, 0, 0), 2000);
  // Other keys stay the field's own.
  QTest::keyClick(field, Qt::Key_Right);
  QTest::keyClick(field, Qt::Key_A);
  QCOMPARE(clipboard_.texts.size(), 1);
}

// A town name holding NUL, other C0 controls, DEL and a C1 control: each field copies without
// them, by click and by key; the other fields of the same row are copied exactly.
void KeyboardPathTest::controlCharactersNeverReachTheClipboard() {
  searchAll();
  QTest::keyClick(w().ListView1, Qt::Key_End);
  QCOMPARE(shownCode(), u"0600099"_qs);
  QVERIFY(w().Txtclip[5]->text().contains(QChar(0)));
  QTest::mouseClick(w().Txtclip[5], Qt::LeftButton);
  w().Txtclip[12]->setFocus();
  QTest::keyClick(w().Txtclip[12], Qt::Key_Space);
  QTest::mouseClick(w().Txtclip[1], Qt::LeftButton);
  QCOMPARE(clipboard_.texts, (QStringList{u"札幌市大通西"_qs, u"ﾎｯｶｲﾄﾞｳ ｻｯﾎﾟﾛｼ ｵｵﾄﾞｵﾘﾆｼ"_qs, u"060-0099"_qs}));
}

void KeyboardPathTest::theSearchBoxMenuOpensFromTheKeyboard_data() {
  QTest::addColumn<bool>("menuKey");  // else Shift+F10
  QTest::newRow("the menu key") << true;
  QTest::newRow("Shift+F10") << false;
}

void KeyboardPathTest::theSearchBoxMenuOpensFromTheKeyboard() {
  QFETCH(bool, menuKey);
  QLineEdit* box = w().TxtSRCH;
  box->setFocus();
  QTest::keyClicks(box, QStringLiteral("sapporo"));
  if (menuKey) {
    // The menu key arrives as a context-menu request from the keyboard, at the text cursor.
    const QPoint at = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent key(QContextMenuEvent::Keyboard, at, box->mapToGlobal(at));
    QApplication::sendEvent(box, &key);
  } else {
    QTest::keyClick(box, Qt::Key_F10, Qt::ShiftModifier);
  }
  QMenu* menu = w().searchBoxMenu();
  QVERIFY(menu);
  QCOMPARE(menu->actions().last(), w().ActBatch);
  QVERIFY(menu->geometry().intersects(QRect(box->mapToGlobal(QPoint()), box->size())));
  menu->close();
  // Nothing typed: the text and the key are as they were.
  QCOMPARE(box->text(), QStringLiteral("sapporo"));
  QCOMPARE(w().LblKN->text(), QStringLiteral("ｻｯﾎﾟﾛ"));
}

QTEST_MAIN(KeyboardPathTest)
#include "KeyboardPathTest.moc"
