// The batch window for everyone: Tab goes through every control and out of the preview (the
// arrow keys move within it), each control is named by its caption and the window reads as a
// window, the counts and the rows stand out under the system's light colours and a dark
// palette, and the row numbers are whole however long the list.
#include "BatchWindowSupport.h"
#include "ColourSupport.h"
#include "UiTestSupport.h"

#include "batch/ScriptedEngine.h"
#include "search/ScriptedBoxes.h"
#include "ui/BatchTableModel.h"
#include "ui/BatchWindow.h"
#include "ui/CandidateDialog.h"
#include "ui/OpenWindows.h"

#include <QAbstractItemDelegate>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

using namespace telmaro;
using test::answer;
using test::townRecord;

namespace {

const AddressCandidate kOdori = townRecord(1, "0640820", "北海道", "札幌市中央区", "大通西", "（２０～２８丁目）");
const AddressCandidate kOdori2 = townRecord(2, "0600042", "北海道", "札幌市中央区", "大通西", "（１～１９丁目）");

// A row of each kind: a header, decided, two candidates, nothing found, and a ragged row.
const QString kList = QStringLiteral(
    "氏名\t住所\r\n"
    "山田\t札幌市中央区大通西25丁目\r\n"
    "佐藤\t大通西\r\n"
    "鈴木\tどこか\r\n"
    "田中\r\n");

QString nameOf(QWidget* w) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
  return iface ? iface->text(QAccessible::Name) : QStringLiteral("(none)");
}

}  // namespace

class BatchWindowAccessTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void tabGoesThroughEveryControl_data();
  void tabGoesThroughEveryControl();
  void theArrowKeysMoveInThePreview();
  void theCandidatesLetTabOut();
  void everyControlIsNamedByItsCaption();
  void countsAndRowsStandOut_data();
  void countsAndRowsStandOut();
  void rowNumbersAreWhole_data();
  void rowNumbersAreWhole();

 private:
  BatchWindow& w() { return *window_; }
  void convert(const QString& list);
  // The widget with the focus after key (with modifiers) is pressed where the focus is.
  QWidget* after(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

  test::ScriptedEngine engine_;
  test::ScriptedBoxes boxes_;
  test::ScriptedFiles files_;
  test::RecordingClipboard clipboard_;
  OpenWindows windows_;
  QPointer<BatchWindow> window_;
  QPalette systemPalette_;
};

void BatchWindowAccessTest::initTestCase() {
  test::installJapaneseFonts();
  QApplication::setQuitOnLastWindowClosed(false);
  systemPalette_ = QApplication::palette();
  engine_.answers.insert(QStringLiteral("札幌市中央区大通西25丁目"), answer(AddressLevel::Chome, {kOdori}, true));
  engine_.answers.insert(QStringLiteral("大通西"), answer(AddressLevel::Town, {kOdori, kOdori2}, false));
}

void BatchWindowAccessTest::init() {
  const QHash<QString, AddressAnswer> answers = engine_.answers;
  auto source = [answers](const QString&) -> DbResult<AddressResolver> {
    return AddressResolver([answers](QStringView text, QStringView name) { return test::scriptedAnswer(answers, text, name); });
  };
  window_ = new BatchWindow(windows_, boxes_, files_, clipboard_, source, [] { return QStringLiteral("/nowhere/TELMARO.MDB"); });
  window_->show();
  QVERIFY(QTest::qWaitForWindowActive(window_.data()));
}

void BatchWindowAccessTest::cleanup() {
  delete window_.data();
  QApplication::setPalette(systemPalette_);
  QVERIFY(boxes_.oks.isEmpty());
}

void BatchWindowAccessTest::convert(const QString& list) {
  QSignalSpy ended(window_.data(), &BatchWindow::runEnded);
  w().pasteText(list);
  QVERIFY(ended.count() > 0 || ended.wait(20'000));
  QVERIFY(w().table().complete());
}

QWidget* BatchWindowAccessTest::after(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  return QApplication::focusWidget();
}

void BatchWindowAccessTest::tabGoesThroughEveryControl_data() {
  QTest::addColumn<bool>("backwards");
  QTest::newRow("Tab") << false;
  QTest::newRow("Shift+Tab") << true;
}

void BatchWindowAccessTest::tabGoesThroughEveryControl() {
  QFETCH(bool, backwards);
  convert(kList);
  // Every control a person can use, in the order the window reads.
  std::vector<QWidget*> controls = {w().BtnPaste, w().BtnOpen, w().cmbColumn, w().cmbNameColumn, w().chkHeader};
  controls.insert(controls.end(), w().chkField.begin(), w().chkField.end());
  for (QWidget* c : std::initializer_list<QWidget*>{w().ListBatch, w().chkNeedsLook, w().cmbReason, w().BtnCopy, w().cmbSaveForm,
                                                   w().BtnSave, w().BtnEND}) {
    controls.push_back(c);
  }
  if (backwards) std::reverse(controls.begin(), controls.end());
  w().ListBatch->setCurrentIndex(w().model()->index(1, BatchTableModel::kFirstCellColumn));
  controls.front()->setFocus(Qt::TabFocusReason);
  QStringList visited = {controls.front()->objectName()};
  for (std::size_t i = 1; i <= controls.size(); ++i) {
    QWidget* focus = after(Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QVERIFY2(focus, qPrintable(visited.join(u' ')));
    visited << focus->objectName();
    // Round the window and back to where it began.
    QVERIFY2(focus == controls[i % controls.size()], qPrintable(visited.join(u' ')));
  }
}

void BatchWindowAccessTest::theArrowKeysMoveInThePreview() {
  convert(kList);
  QTableView* list = w().ListBatch;
  list->setFocus(Qt::TabFocusReason);
  list->setCurrentIndex(w().model()->index(1, BatchTableModel::kStatusColumn));
  QCOMPARE(after(Qt::Key_Down), list);
  QCOMPARE(list->currentIndex().row(), 2);
  QCOMPARE(after(Qt::Key_Right), list);
  QCOMPARE(list->currentIndex().column(), BatchTableModel::kFirstCellColumn);
  // Enter on a row with candidates offers them; Tab leaves their list for the buttons.
  QTest::keyClick(list, Qt::Key_Return);
  CandidateDialog* dialog = w().candidateDialog();
  QVERIFY(dialog);
  dialog->close();
}

void BatchWindowAccessTest::theCandidatesLetTabOut() {
  convert(kList);
  w().chooseFor(2);
  CandidateDialog* dialog = w().candidateDialog();
  QVERIFY(dialog);
  dialog->ListCandidates->setFocus(Qt::TabFocusReason);
  // The dialog's own focus, whether or not the window system has made it active yet.
  auto next = [dialog](Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab, modifiers);
    return dialog->focusWidget();
  };
  QCOMPARE(next(Qt::NoModifier), dialog->BtnChoose);
  QCOMPARE(next(Qt::NoModifier), dialog->BtnCancel);
  QCOMPARE(next(Qt::ShiftModifier), dialog->BtnChoose);
  QCOMPARE(next(Qt::ShiftModifier), dialog->ListCandidates);
  dialog->close();
}

void BatchWindowAccessTest::everyControlIsNamedByItsCaption() {
  convert(kList);
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&w());
  QCOMPARE(root->role(), QAccessible::Window);
  QCOMPARE(root->text(QAccessible::Name), QStringLiteral("TELMARO 一括変換"));

  // Each control's name holds the caption a person sees on it or beside it.
  const std::vector<std::pair<QWidget*, QString>> captions = {
      {w().BtnPaste, w().BtnPaste->text()},       {w().BtnOpen, w().BtnOpen->text()},
      {w().cmbColumn, w().LblColumn->text()},     {w().cmbNameColumn, w().LblNameColumn->text()},
      {w().chkHeader, w().chkHeader->text()},
      {w().chkNeedsLook, w().chkNeedsLook->text()}, {w().BtnCancel, w().BtnCancel->text()},
      {w().BtnCopy, w().BtnCopy->text()},         {w().cmbSaveForm, w().LblSaveForm->text()},
      {w().BtnSave, w().BtnSave->text()},         {w().BtnEND, w().BtnEND->text()},
  };
  for (const auto& [control, caption] : captions) {
    QVERIFY2(!caption.isEmpty(), qPrintable(control->objectName()));
    QVERIFY2(nameOf(control).contains(caption),
             qPrintable(control->objectName() + QStringLiteral(": \"") + nameOf(control) + QStringLiteral("\" for \"") +
                        caption + u'"'));
  }
  for (QCheckBox* box : w().chkField) {
    QCOMPARE(nameOf(box), QStringLiteral("追加する項目: ") + box->text());
  }
  // The boxes' values are what they show, apart from their names.
  QAccessibleInterface* column = QAccessible::queryAccessibleInterface(w().cmbColumn);
  QCOMPARE(column->role(), QAccessible::ComboBox);
  QCOMPARE(column->text(QAccessible::Value), w().cmbColumn->currentText());
  QVERIFY(w().cmbColumn->currentText().startsWith(QStringLiteral("B列")));
  // Each box's label leads to it (Alt and the label's letter, a screen reader's labelled-by).
  QCOMPARE(w().LblColumn->buddy(), w().cmbColumn);
  QCOMPARE(w().LblNameColumn->buddy(), w().cmbNameColumn);
  QCOMPARE(QAccessible::queryAccessibleInterface(w().cmbNameColumn)->text(QAccessible::Value), QStringLiteral("（なし）"));
  QVERIFY(nameOf(w().LblCounts).startsWith(QStringLiteral("件数: 決定 1 行")));
}

void BatchWindowAccessTest::countsAndRowsStandOut_data() {
  QTest::addColumn<bool>("dark");
  QTest::newRow("system palette") << false;
  QTest::newRow("dark palette") << true;
}

void BatchWindowAccessTest::countsAndRowsStandOut() {
  QFETCH(bool, dark);
  if (dark) QApplication::setPalette(test::darkPalette());
  convert(kList);
  const qreal ratio = w().devicePixelRatioF();
  QStringList faint;
  // The pixels of a part of the window, by its place in the window.
  auto shotOf = [&](QWidget* on, const QRect& area) {
    const QImage shot = w().grab().toImage();
    const QRect in(on->mapTo(&w(), area.topLeft()), area.size());
    return shot.copy(QRect((QPointF(in.topLeft()) * ratio).toPoint(), (QSizeF(in.size()) * ratio).toSize()));
  };
  auto judge = [&](const QString& what, const QImage& image) {
    const test::Legibility l = test::legibility(image);
    if (l.best < 4.5 || l.inked < 10) {
      faint << what + QStringLiteral(": best contrast %1, %2 pixels inked on #%3")
                          .arg(l.best, 0, 'f', 2)
                          .arg(l.inked)
                          .arg(l.ground & 0xFFFFFF, 6, 16, QChar(u'0'));
    }
  };

  // Each count on its chip: the chip is where the label holds its colour.
  const QImage counts = shotOf(w().LblCounts, w().LblCounts->rect());
  const std::pair<const char*, BatchRow> chips[] = {
      {"決定", [] { BatchRow r; r.kind = BatchRowKind::Converted; r.verdict = BatchVerdict::Decided; return r; }()},
      {"選択", [] { BatchRow r; r.kind = BatchRowKind::Converted; r.verdict = BatchVerdict::Chosen; return r; }()},
      {"複数候補", [] { BatchRow r; r.kind = BatchRowKind::Converted; r.verdict = BatchVerdict::Several; return r; }()},
      {"該当なし", [] { BatchRow r; r.kind = BatchRowKind::Converted; r.verdict = BatchVerdict::NotFound; return r; }()},
      {"エラー", [] { BatchRow r; r.kind = BatchRowKind::Faulty; return r; }()},
  };
  for (const auto& [name, row] : chips) {
    const QRgb ground = BatchTableModel::background(row).rgb();
    QRect chip;
    for (int y = 0; y < counts.height(); ++y)
      for (int x = 0; x < counts.width(); ++x)
        if ((counts.pixel(x, y) | 0xFF000000u) == ground) chip |= QRect(x, y, 1, 1);
    QVERIFY2(chip.width() > 10, name);
    judge(QStringLiteral("LblCounts ") + QString::fromUtf8(name), counts.copy(chip));
  }
  // Each row's text on its colour: the status and the first cell.
  w().ListBatch->clearSelection();
  w().ListBatch->setCurrentIndex(QModelIndex());
  for (int r = 0; r < w().model()->rowCount(); ++r) {
    for (int c : {int(BatchTableModel::kStatusColumn), int(BatchTableModel::kFirstCellColumn)}) {
      const QRect cell = w().ListBatch->visualRect(w().model()->index(r, c)).adjusted(1, 1, -1, -1);
      judge(QStringLiteral("row %1, column %2").arg(r + 1).arg(c), shotOf(w().ListBatch->viewport(), cell));
    }
  }
  QVERIFY2(faint.isEmpty(), qPrintable(faint.join(u'\n')));
}

void BatchWindowAccessTest::rowNumbersAreWhole_data() {
  QTest::addColumn<int>("rows");
  QTest::newRow("5 rows") << 5;
  QTest::newRow("9,999 rows") << 9'999;
  QTest::newRow("200,000 rows") << 200'000;
}

void BatchWindowAccessTest::rowNumbersAreWhole() {
  QFETCH(int, rows);
  convert(QStringLiteral("大通西\n").repeated(rows));
  QCOMPARE(w().table().rowCount(), rows);
  // The widest number is the last: its cell holds it whole, as the delegate measures it.
  QTableView* list = w().ListBatch;
  QStyleOptionViewItem option;
  option.initFrom(list);
  option.font = list->font();
  option.features |= QStyleOptionViewItem::HasDisplay;
  const QModelIndex last = w().model()->index(rows - 1, BatchTableModel::kRowColumn);
  QCOMPARE(w().model()->data(last).toString(), QString::number(rows));
  const int needed = list->itemDelegate()->sizeHint(option, last).width();
  QVERIFY2(list->columnWidth(BatchTableModel::kRowColumn) >= needed,
           qPrintable(QStringLiteral("%1 px for %2 px").arg(list->columnWidth(BatchTableModel::kRowColumn)).arg(needed)));
}

QTEST_MAIN(BatchWindowAccessTest)
#include "BatchWindowAccessTest.moc"
