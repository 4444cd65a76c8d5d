// The copy forms' context menu through the real window: on a detail field and on a list row, by
// the right mouse button, the menu key and Shift+F10; what it offers for the picked row, what a
// choice puts on the clipboard and the half-second highlight it leaves; and the names and
// tooltips that say what each detail field holds.
#include "UiTestSupport.h"
#include "support/Fixtures.h"

#include "platform/Clipboard.h"
#include "search/CopyForms.h"
#include "search/DetailFields.h"
#include "ui/ClipField.h"
#include "ui/ResultListModel.h"
#include "ui/ResultListView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

using namespace telmaro;

namespace {

const QColor kYellow(0xFF, 0xFF, 0x00);
const QColor kBlack(0x00, 0x00, 0x00);

QColor textColour(const ClipField* field) { return field->palette().color(QPalette::Text); }

// The menu's entries as "name：text" captions, as the user reads them ("&&" shows as "&").
QStringList captions(const QMenu* menu) {
  QStringList out;
  for (const QAction* action : menu->actions()) out << QString(action->text()).replace(u"&&"_qs, u"&"_qs);
  return out;
}

QStringList captionsOf(const std::vector<CopyForm>& forms) {
  QStringList out;
  for (const CopyForm& form : forms) out << form.name + u'：' + form.text;
  return out;
}

}  // namespace

class CopyMenuTest : public QObject, test::MainWindowFixture<> {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void fieldMenuCopiesAFormWithTheFieldsHighlight();
  void rowMenuPicksTheRowAndHighlightsIt();
  void keysOpenTheMenus();
  void nothingPickedOffersNothing();
  void fieldsAreNamedForWhatTheyHold();

 private:
  QMenu* openMenu();  // the menu the last request opened, checked to be showing
  ResultRow shownRow(int position) const { return window_->ListView1->rows().rowAt(position); }

  test::TempDir dir_;
  test::RecordingClipboard clipboard_;
};

void CopyMenuTest::initTestCase() {
  test::installJapaneseFonts();
  QApplication::setQuitOnLastWindowClosed(false);
  F_setROMA(roma_, boxes_);
  // Beside the fixture's 新宿 (1600022), a business office of 160: "160" finds the two.
  test::makeDatabase(dir_.file(u"TELMARO.MDB"_qs),
                     test::smallPostalData() +
                         u"INSERT INTO ZIPDATA VALUES (7,'1600023','東京都','新宿区','西新宿１丁目２－３',13104,NULL,NULL,"
                         u"NULL,'A&B商事','ｴｲｱﾝﾄﾞﾋﾞｰｼｮｳｼﾞ',NULL,NULL);"_qs);
  useDatabaseIn(dir_.path());
}

void CopyMenuTest::init() {
  QVERIFY(loadWindow());
  w().setClipboard(clipboard_);
  clipboard_.texts.clear();
  w().show();
  QVERIFY(QTest::qWaitForWindowActive(&w()));
}

void CopyMenuTest::cleanup() {
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  window_.reset();
  QVERIFY(boxes_.shown.isEmpty());
}

QMenu* CopyMenuTest::openMenu() {
  QMenu* menu = w().copyMenu();
  if (!menu || !menu->isVisible() || QApplication::activePopupWidget() != menu) return nullptr;
  return menu;
}

void CopyMenuTest::fieldMenuCopiesAFormWithTheFieldsHighlight() {
  typeAndEnter(u"160"_qs);  // 新宿 (town row) and A&B商事 (business row)
  QCOMPARE(w().ListView1->rows().rowCount(), 2);
  QTest::mouseClick(w().ListView1->viewport(), Qt::LeftButton, {},
                    w().ListView1->visualRect(w().ListView1->model()->index(0, 0)).center());
  ClipField* field = w().Txtclip[5];
  // A right click, as the window system delivers it to the field.
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), field->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(field, &click);
  QMenu* menu = openMenu();
  QVERIFY(menu);
  QCOMPARE(captions(menu), captionsOf(copyFormsOf(shownRow(0))));
  QCOMPARE(captions(menu).at(1), u"〒付きの住所：〒160-0022 東京都新宿区新宿"_qs);

  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Return);
  QCOMPARE(clipboard_.texts, QStringList{u"〒160-0022 東京都新宿区新宿"_qs});
  // The field the menu was opened on shows the copy, as a click on it would.
  QCOMPARE(textColour(field), kYellow);
  QCOMPARE(w().copyMarker().gClipIdx(), 5);
  QTRY_COMPARE_WITH_TIMEOUT(textColour(field), kBlack, 2000);
  QCOMPARE(field->text(), u"新宿区新宿"_qs);  // the field itself unchanged

  // A part of the field selected: the menu offers it first, as the field's own menu did.
  field->setSelection(0, 3);
  QApplication::sendEvent(field, &click);
  menu = openMenu();
  QVERIFY(menu);
  QCOMPARE(captions(menu).first(), u"選択した部分：新宿区"_qs);
  QCOMPARE(captions(menu).mid(1), captionsOf(copyFormsOf(shownRow(0))));
  menu->actions().first()->trigger();
  QCOMPARE(clipboard_.texts.last(), u"新宿区"_qs);
}

void CopyMenuTest::rowMenuPicksTheRowAndHighlightsIt() {
  typeAndEnter(u"160"_qs);
  ResultListView& list = *w().ListView1;
  // A right click on any cell of the business row: it is picked as a click picks it.
  const QPoint at = list.visualRect(list.model()->index(1, 3)).center();
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
  QApplication::sendEvent(list.viewport(), &click);
  QCOMPARE(w().Txtclip[9]->text(), u"A&B商事"_qs);
  QCOMPARE(list.selectionModel()->selectedIndexes(), QModelIndexList{list.model()->index(1, 0)});
  QMenu* menu = openMenu();
  QVERIFY(menu);
  QCOMPARE(captions(menu), captionsOf(copyFormsOf(shownRow(1))));

  // The record's own "&" is no accelerator: it shows, and is copied, as it stands.
  QCOMPARE(menu->actions().at(2)->text(), u"事業所名と住所：A&&B商事\u3000東京都新宿区西新宿１丁目２－３"_qs);
  menu->actions().at(2)->trigger();
  QCOMPARE(clipboard_.texts, QStringList{u"A&B商事\u3000東京都新宿区西新宿１丁目２－３"_qs});
  // The row the menu belongs to takes the copied colour for the half second, in every cell.
  for (int column : {0, 3, 5}) {
    QCOMPARE(list.model()->index(1, column).data(Qt::ForegroundRole).value<QColor>(), kYellow);
    QVERIFY(!list.model()->index(0, column).data(Qt::ForegroundRole).isValid());
  }
  QVERIFY(w().Timer1->isActive());
  QTRY_VERIFY_WITH_TIMEOUT(!list.model()->index(1, 0).data(Qt::ForegroundRole).isValid(), 2000);
  for (ClipField* f : w().Txtclip) QCOMPARE(textColour(f), kBlack);
}

void CopyMenuTest::keysOpenTheMenus() {
  typeAndEnter(u"160"_qs);
  ResultListView& list = *w().ListView1;
  QVERIFY(list.hasFocus());
  // Shift+F10 on the list: the menu of the current row, which it picks.
  QTest::keyClick(&list, Qt::Key_Down);
  QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier);
  QVERIFY(openMenu());
  QCOMPARE(w().Txtclip[1]->text(), u"160-0023"_qs);
  openMenu()->close();

  // The menu key arrives as a context-menu request from the keyboard.
  QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), list.mapToGlobal(QPoint()));
  list.setFocus();
  QApplication::sendEvent(&list, &key);
  QVERIFY(openMenu());
  openMenu()->close();

  ClipField* field = w().Txtclip[11];
  field->setFocus();
  QTest::keyClick(field, Qt::Key_F10, Qt::ShiftModifier);
  QMenu* menu = openMenu();
  QVERIFY(menu);
  QCOMPARE(captions(menu), captionsOf(copyFormsOf(shownRow(1))));
  // Opened from the keyboard, the menu stands under the field.
  QVERIFY(menu->geometry().top() >= field->mapToGlobal(QPoint(0, field->height())).y());
  menu->close();
  QVERIFY(clipboard_.texts.isEmpty());
}

void CopyMenuTest::nothingPickedOffersNothing() {
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), w().Txtclip[0]->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(w().Txtclip[0], &click);
  QMenu* menu = openMenu();
  QVERIFY(menu);
  QCOMPARE(menu->actions().size(), 1);
  QVERIFY(!menu->actions().at(0)->isEnabled());
  // A search empties the fields: the menu again has nothing to copy.
  menu->close();
  typeAndEnter(u"160"_qs);
  QTest::keyClick(w().ListView1, Qt::Key_Space);
  QVERIFY(!w().Txtclip[0]->text().isEmpty());
  typeAndEnter(u"999"_qs);
  QApplication::sendEvent(w().Txtclip[0], &click);
  QVERIFY(openMenu());
  QVERIFY(!openMenu()->actions().at(0)->isEnabled());
}

void CopyMenuTest::fieldsAreNamedForWhatTheyHold() {
  for (int i = 0; i < kDetailFieldCount; ++i) {
    ClipField* field = w().Txtclip[std::size_t(i)];
    QCOMPARE(field->accessibleName(), detailFieldName(i));
    QVERIFY2(field->toolTip().startsWith(detailFieldName(i)), qPrintable(field->toolTip()));
  }
  typeAndEnter(u"160"_qs);
  QTest::keyClick(w().ListView1, Qt::Key_Down);  // the business row
  QCOMPARE(w().Txtclip[9]->accessibleName(), detailFieldName(9, true));
  QVERIFY(w().Txtclip[9]->toolTip().startsWith(u"事業所名（漢字）"_qs));
  QTest::keyClick(w().ListView1, Qt::Key_Up);  // a town row again
  QCOMPARE(w().Txtclip[9]->accessibleName(), detailFieldName(9, false));
}

QTEST_MAIN(CopyMenuTest)
#include "CopyMenuTest.moc"
