// The batch window through its real widgets, offscreen: a list pasted, opened or dropped, the
// column proposed, the preview's rows, colours and counts, the filter, a candidate chosen, the
// result copied and saved (the input file replaced only after a Yes), a long run stopped, and
// the ways in from the main window. Message boxes, file dialogs and the engine are scripted,
// so that nothing blocks.
#include "BatchWindowSupport.h"
#include "UiTestSupport.h"

#include "batch/ScriptedEngine.h"
#include "csv/TextCodec.h"
#include "search/ScriptedBoxes.h"
#include "support/Fixtures.h"
#include "ui/BatchTableModel.h"
#include "ui/BatchWindow.h"
#include "ui/CandidateDialog.h"
#include "ui/HelpWindow.h"
#include "ui/OpenWindows.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QUrl>
#include <QtTest>

#include <thread>

using namespace telmaro;
using test::answer;
using test::RecordingClipboard;
using test::ScriptedFiles;
using test::townRecord;

namespace {

const AddressCandidate kOdori = townRecord(1, "0640820", "北海道", "札幌市中央区", "大通西", "（２０～２８丁目）");
const AddressCandidate kOdori2 = townRecord(2, "0600042", "北海道", "札幌市中央区", "大通西", "（１～１９丁目）");
const AddressCandidate kShinjuku = townRecord(3, "1600023", "東京都", "新宿区", "西新宿");
const AddressCandidate kOffice = [] {
  AddressCandidate office = townRecord(4, "1638001", "東京都", "新宿区", "西新宿２丁目８－１");
  office.business = QStringLiteral("東京都庁");
  return office;
}();

// The expected bytes of a Shift_JIS file: the text passes through UTF-8 into the program's own
// encoder.
QByteArray cp932(const QString& text) {
  std::string out;
  codec::appendCp932(out, text.toStdString());
  return QByteArray::fromStdString(out);
}

// A block as a spreadsheet copies it: a header, names with a tab and a line break in quotes.
const QString kBlock = QStringLiteral(
    "氏名\t住所\r\n"
    "\"山田\t太郎\"\t札幌市中央区大通西25丁目\r\n"
    "\"佐藤\n花子\"\t大通西\r\n"
    "鈴木\tどこか\r\n"
    "田中\t新宿区西新宿2-8-1\r\n");

}  // namespace

class BatchWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { test::installJapaneseFonts(); }
  void init();
  void cleanup();

  void pastedBlockIsConvertedAndCopiedBack();
  void fieldsChangeTheColumnsAndTheCopy();
  void filterShowsRowsToLookAtAndAChoiceIsKept();
  void rowsReadByFormerNamesAreAmongThoseToLookAt();
  void openedFileIsSavedInItsOwnFormOrForSpreadsheets();
  void theInputFileIsReplacedOnlyAfterAYes();
  void droppedFileOpens();
  void longRunIsStoppedAndTheWindowAnswers();
  void whatCannotBeReadIsSaid();
  void aNewListAsksBeforeChoicesGoAndShowsNothingOfTheOld_data();
  void aNewListAsksBeforeChoicesGoAndShowsNothingOfTheOld();
  void theNameColumnIsProposedChangedAndItsRowsMarked();
  void mainWindowReachesItInOneStep();

 private:
  BatchWindow& w() { return *window_; }
  void runWith(const std::function<void()>& start);
  // A new list of one row by way: 0 pasted (貼り付け), 1 opened (ファイルを開く...), 2 dropped.
  void newListBy(int way);

  test::ScriptedEngine engine_;
  test::ScriptedBoxes boxes_;
  ScriptedFiles files_;
  RecordingClipboard clipboard_;
  OpenWindows windows_;
  std::unique_ptr<test::TempDir> dir_;
  // Counts resolver calls only while slow_ is set, because the && in the resolver stops before the
  // increment otherwise.
  std::atomic<int> calls_{0};
  std::atomic<bool> slow_{false};
  bool engineFails_ = false;
  // Turns null by itself if the window is deleted elsewhere, so the delete in cleanup() never
  // meets a dangling pointer.
  QPointer<BatchWindow> window_;
};

void BatchWindowTest::init() {
  engine_ = test::ScriptedEngine();
  engine_.answers.insert(QStringLiteral("札幌市中央区大通西25丁目"), answer(AddressLevel::Chome, {kOdori}, true));
  engine_.answers.insert(QStringLiteral("大通西"), answer(AddressLevel::Town, {kOdori, kOdori2}, false));
  engine_.answers.insert(QStringLiteral("新宿区西新宿2-8-1"), answer(AddressLevel::Town, {kShinjuku}, true));
  // Named beside its address, the office there is decided.
  AddressAnswer byName = answer(AddressLevel::Business, {kOffice, kShinjuku}, true);
  byName.reasons.add(AddressReason::NameMatched);
  engine_.answers.insert(test::named(u"新宿区西新宿2-8-1", u"東京都庁"), byName);
  // Under a former name, decided.
  AddressAnswer oldName = answer(AddressLevel::Town, {kShinjuku}, true);
  oldName.reasons.add(AddressReason::OldName);
  engine_.answers.insert(QStringLiteral("淀橋区西新宿2-8-1"), oldName);
  boxes_ = test::ScriptedBoxes();
  files_ = ScriptedFiles();
  clipboard_.texts.clear();
  dir_ = std::make_unique<test::TempDir>();
  calls_ = 0;
  slow_ = false;
  engineFails_ = false;
  // The scripted answers, read on the worker thread: the table is not changed while a run goes.
  const QHash<QString, AddressAnswer> answers = engine_.answers;
  auto source = [this, answers](const QString&) -> DbResult<AddressResolver> {
    if (engineFails_) return DbError{14, QStringLiteral("unable to open database file")};
    return AddressResolver([this, answers](QStringView text, QStringView name) {
      // A slow engine, so that a long run can be caught while it goes.
      if (slow_ && ++calls_ > 3000) std::this_thread::sleep_for(std::chrono::microseconds(200));
      return test::scriptedAnswer(answers, text, name);
    });
  };
  window_ = new BatchWindow(windows_, boxes_, files_, clipboard_, source, [] { return QStringLiteral("/nowhere/TELMARO.MDB"); });
  window_->show();
}

void BatchWindowTest::cleanup() { delete window_.data(); }

// Connects the spy before starting, so a run that ends at once is not missed. It does not ask for
// a complete table, because runs that fail go through here too and must also emit runEnded.
void BatchWindowTest::runWith(const std::function<void()>& start) {
  QSignalSpy ended(window_.data(), &BatchWindow::runEnded);
  start();
  QVERIFY(ended.count() > 0 || ended.wait(10'000));
}

void BatchWindowTest::pastedBlockIsConvertedAndCopiedBack() {
  // The list is put on the application's clipboard, while the copy is read from clipboard_, so the
  // two cannot be confused.
  QApplication::clipboard()->setText(kBlock);
  runWith([&] { QTest::mouseClick(w().BtnPaste, Qt::LeftButton); });

  // The address column and the header were told from the list.
  QCOMPARE(w().cmbColumn->currentIndex(), 1);
  QVERIFY(w().cmbColumn->currentText().startsWith(QStringLiteral("B列")));
  QVERIFY(w().chkHeader->isChecked());
  QVERIFY(w().PrgBatch->isHidden());

  BatchTableModel& m = *w().model();
  // Five rows, header included: the line break inside the quotes does not start a new one.
  QCOMPARE(m.rowCount(), 5);
  auto at = [&](int row, int column) { return m.data(m.index(row, column)).toString(); };
  const int cells = BatchTableModel::kFirstCellColumn;
  QCOMPARE(at(0, BatchTableModel::kStatusColumn), QStringLiteral("見出し"));
  QCOMPARE(at(1, BatchTableModel::kStatusColumn), QStringLiteral("決定"));
  QCOMPARE(at(2, BatchTableModel::kStatusColumn), QStringLiteral("候補 2"));
  QCOMPARE(at(3, BatchTableModel::kStatusColumn), QStringLiteral("該当なし"));
  QCOMPARE(at(2, cells), QStringLiteral("佐藤↵花子"));  // one line per row
  // From kFirstCellColumn on come the list's own two columns, then the added ones, so cells + 2 is
  // the postal code.
  QCOMPARE(at(1, cells + 2), QStringLiteral("064-0820"));
  QCOMPARE(m.headerData(cells + 1, Qt::Horizontal).toString(), QStringLiteral("B 住所"));
  // Each row coloured by what it needs.
  auto colour = [&](int row) { return m.data(m.index(row, cells), Qt::BackgroundRole).value<QColor>(); };
  QVERIFY(colour(1) != colour(2));
  QVERIFY(colour(2) != colour(3));
  // Row 1 was decided at chome level and row 4 at town level: the colour follows whether a row is
  // settled, not how finely it was read.
  QCOMPARE(colour(1), colour(4));
  // The header is not counted: 2 decided, 1 with candidates and 1 with none make 4 of the 5 rows.
  QVERIFY(w().LblCounts->text().contains(QStringLiteral("決定 2 行")));
  QVERIFY(w().LblCounts->text().contains(QStringLiteral("複数候補 1 行")));
  QVERIFY(w().LblCounts->text().contains(QStringLiteral("該当なし 1 行")));

  // Pasted back into a spreadsheet: the same rows in the same order, the cells added.
  QVERIFY(w().BtnCopy->isEnabled());
  QTest::mouseClick(w().BtnCopy, Qt::LeftButton);
  // Comparing the whole list also proves that one click copied one text. The line break returns as
  // itself inside quotes, not as the ↵ of the preview, and the undecided row gets its level but no
  // code or address.
  QCOMPARE(clipboard_.texts, QStringList({QStringLiteral(
      "氏名\t住所\t郵便番号\t住所\t判定\r\n"
      "\"山田\t太郎\"\t札幌市中央区大通西25丁目\t064-0820\t北海道札幌市中央区大通西\tchome\r\n"
      "\"佐藤\n花子\"\t大通西\t\t\ttown\r\n"
      "鈴木\tどこか\t\t\tnone\r\n"
      "田中\t新宿区西新宿2-8-1\t160-0023\t東京都新宿区西新宿\ttown\r\n")}));
  QVERIFY(boxes_.oks.isEmpty());
}

void BatchWindowTest::fieldsChangeTheColumnsAndTheCopy() {
  runWith([&] { w().pasteText(QStringLiteral("新宿区西新宿2-8-1\n")); });
  QCOMPARE(w().chkHeader->isChecked(), false);
  // 判定 and 住所 are on at the start, so these clicks take them off; the next two add the plain code
  // and the number of candidates. 郵便番号 stays on.
  w().findChild<QCheckBox*>(QStringLiteral("chkField_level"))->click();
  w().findChild<QCheckBox*>(QStringLiteral("chkField_address"))->click();
  w().findChild<QCheckBox*>(QStringLiteral("chkField_code"))->click();
  w().findChild<QCheckBox*>(QStringLiteral("chkField_candidates"))->click();
  QCOMPARE(w().model()->columnCount(), BatchTableModel::kFirstCellColumn + 1 + 3);
  QTest::mouseClick(w().BtnCopy, Qt::LeftButton);
  // The plain code stands before 郵便番号 although it was ticked later, so the order of columns is
  // fixed and not that of the clicks. With no header in the list no titles are added, and the
  // list's bare line feed is kept.
  QCOMPARE(clipboard_.texts.last(), QStringLiteral("新宿区西新宿2-8-1\t1600023\t160-0023\t1\n"));
}

void BatchWindowTest::filterShowsRowsToLookAtAndAChoiceIsKept() {
  runWith([&] { w().pasteText(kBlock); });
  w().chkNeedsLook->click();
  BatchTableModel& m = *w().model();
  QCOMPARE(m.rowCount(), 2);  // the row with candidates and the one with none
  // The filter hides the header and settled rows, so model rows and table rows differ: 0 and 1
  // here are 2 and 3 in the table.
  QCOMPARE(m.tableRow(0), 2);
  QCOMPARE(m.tableRow(1), 3);

  // A double-click on the row shows its candidates; the second is chosen.
  const QRect cell = w().ListBatch->visualRect(m.index(0, BatchTableModel::kFirstCellColumn));
  // A widget's double-click in QtTest is the second click only: the first comes before it.
  QTest::mouseClick(w().ListBatch->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(w().ListBatch->viewport(), Qt::LeftButton, {}, cell.center());
  CandidateDialog* dialog = w().candidateDialog();
  QVERIFY(dialog);
  QCOMPARE(dialog->ListCandidates->rowCount(), 2);
  QCOMPARE(dialog->ListCandidates->item(1, 0)->text(), QStringLiteral("060-0042"));
  dialog->ListCandidates->selectRow(1);
  QTest::mouseClick(dialog->BtnChoose, Qt::LeftButton);
  // The dialog goes away only once the event loop runs, so this is polled.
  QTRY_VERIFY(!w().candidateDialog());

  // Settled, it leaves the filtered list and counts as chosen.
  QCOMPARE(m.rowCount(), 1);
  QCOMPARE(m.tableRow(0), 3);
  QVERIFY(w().LblCounts->text().contains(QStringLiteral("選択 1 行")));
  // With the filter off, model row 2 is table row 2 again.
  w().chkNeedsLook->click();
  QCOMPARE(m.data(m.index(2, BatchTableModel::kStatusColumn)).toString(), QStringLiteral("選択"));
  QTest::mouseClick(w().BtnCopy, Qt::LeftButton);
  QVERIFY(clipboard_.texts.last().contains(QStringLiteral("大通西\t060-0042\t北海道札幌市中央区大通西\tchosen\r\n")));

  // A row with no candidates says so.
  w().chooseFor(3);
  // 鈴木's row has nothing to choose from, and a message box says so.
  QCOMPARE(boxes_.oks.size(), 1);
  QVERIFY(boxes_.oks[0].contains(QStringLiteral("候補がありません")));
}

// A row read by a former name keeps its decided code and colour, but is among the rows to look
// at, and its reason is one to filter by.
void BatchWindowTest::rowsReadByFormerNamesAreAmongThoseToLookAt() {
  runWith([&] { w().pasteText(QStringLiteral("新宿区西新宿2-8-1\n淀橋区西新宿2-8-1\n大通西\n")); });
  BatchTableModel& m = *w().model();
  QCOMPARE(m.data(m.index(1, BatchTableModel::kStatusColumn)).toString(), QStringLiteral("決定"));
  w().chkNeedsLook->click();
  QCOMPARE(m.rowCount(), 2);
  QCOMPARE(m.tableRow(0), 1);
  QCOMPARE(m.tableRow(1), 2);
  w().chkNeedsLook->click();
  QCOMPARE(w().cmbReason->count(), 2);
  QCOMPARE(w().cmbReason->itemText(1), QStringLiteral("旧名称で読みました（1 行）"));
  w().cmbReason->setCurrentIndex(1);
  emit w().cmbReason->activated(1);
  QCOMPARE(m.rowCount(), 1);
  QCOMPARE(m.tableRow(0), 1);
}

void BatchWindowTest::openedFileIsSavedInItsOwnFormOrForSpreadsheets() {
  const QString in = dir_->file(QStringLiteral("顧客.csv"));
  // The comma inside the quoted name must neither split the cell nor lose its quotes on saving.
  test::writeFile(in, cp932(QStringLiteral("氏名,住所\r\n\"山田, 太郎\",札幌市中央区大通西25丁目\r\n佐藤,大通西\r\n")));
  files_.opens = {in};
  runWith([&] { QTest::mouseClick(w().BtnOpen, Qt::LeftButton); });
  QCOMPARE(w().LblSource->text(), QStringLiteral("顧客.csv（Shift_JIS、カンマ区切り、3 行）"));

  const QString same = dir_->file(QStringLiteral("same.csv"));
  const QString spreadsheet = dir_->file(QStringLiteral("spreadsheet.csv"));
  // Two saves follow and each takes one name, in this order.
  files_.saves = {same, spreadsheet};
  QCOMPARE(w().cmbSaveForm->currentIndex(), 0);
  QTest::mouseClick(w().BtnSave, Qt::LeftButton);
  // The name offered is the input's, in its own folder, with a suffix, so that accepting it does
  // not replace the input.
  QCOMPARE(files_.suggested.first(), dir_->file(QStringLiteral("顧客_郵便番号.csv")));
  QCOMPARE(test::readFile(same),
           cp932(QStringLiteral("氏名,住所,郵便番号,住所,判定\r\n\"山田, 太郎\",札幌市中央区大通西25丁目,064-0820,"
                                "北海道札幌市中央区大通西,chome\r\n佐藤,大通西,,,town\r\n")));
  w().cmbSaveForm->setCurrentIndex(1);
  QTest::mouseClick(w().BtnSave, Qt::LeftButton);
  // The spreadsheet form has the same cells in UTF-8 with a byte order mark in front, whatever the
  // encoding of the input.
  QCOMPARE(test::readFile(spreadsheet),
           QStringLiteral("\uFEFF氏名,住所,郵便番号,住所,判定\r\n\"山田, 太郎\",札幌市中央区大通西25丁目,064-0820,"
                          "北海道札幌市中央区大通西,chome\r\n佐藤,大通西,,,town\r\n").toUtf8());
  // Neither output existed before, so no question about replacing was due.
  QVERIFY(boxes_.questions.isEmpty());
  // Nothing but the three files: the temporary one was renamed.
  QCOMPARE(QDir(dir_->path()).entryList(QDir::Files).size(), 3);
}

void BatchWindowTest::theInputFileIsReplacedOnlyAfterAYes() {
  const QString in = dir_->file(QStringLiteral("list.csv"));
  const QByteArray original = "住所\n新宿区西新宿2-8-1\n";
  test::writeFile(in, original);
  runWith([&] { QVERIFY(w().openFile(in)); });
  const QString other = dir_->file(QStringLiteral("other.csv"));
  test::writeFile(other, "old");

  // The first save aims at the input itself and the second at another existing file. Both are
  // answered No, and each has its own wording, checked below.
  files_.saves = {in, other};
  boxes_.answers = {false, false};
  QTest::mouseClick(w().BtnSave, Qt::LeftButton);
  QTest::mouseClick(w().BtnSave, Qt::LeftButton);
  QCOMPARE(boxes_.questions.size(), 2);
  QVERIFY(boxes_.questions[0].contains(QStringLiteral("読み込んだ元の一覧")));
  QVERIFY(boxes_.questions[1].contains(QStringLiteral("既にあります")));
  // After a No both files must still hold their old bytes.
  QCOMPARE(test::readFile(in), original);
  QCOMPARE(test::readFile(other), QByteArray("old"));

  files_.saves = {in};
  boxes_.answers = {true};
  QTest::mouseClick(w().BtnSave, Qt::LeftButton);
  // Saved in the input's own form: UTF-8 and bare line feeds, with titles added because 住所 was
  // taken as a header.
  QCOMPARE(test::readFile(in), QByteArray("住所,郵便番号,住所,判定\n新宿区西新宿2-8-1,160-0023,東京都新宿区西新宿,town\n"));
}

void BatchWindowTest::droppedFileOpens() {
  const QString in = dir_->file(QStringLiteral("dropped.tsv"));
  test::writeFile(in, "大通西\tx\n");
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(in)});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // A window that does not accept the enter event would get no drop from the desktop, so this is
  // checked before the drop is sent.
  QApplication::sendEvent(&w(), &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  runWith([&] { QApplication::sendEvent(&w(), &drop); });
  // One row and no header: the first line is already an address, and the x beside it does not
  // become a title.
  QCOMPARE(w().LblSource->text(), QStringLiteral("dropped.tsv（UTF-8、タブ区切り、1 行）"));
  QCOMPARE(w().table().rowCount(), 1);
  QCOMPARE(w().model()->data(w().model()->index(0, BatchTableModel::kStatusColumn)).toString(), QStringLiteral("候補 2"));
}

void BatchWindowTest::longRunIsStoppedAndTheWindowAnswers() {
  // Set before the paste, since the resolver reads it from its first call. The first 3000 calls
  // are fast, and later ones sleep 200 µs each.
  slow_ = true;
  QString list;
  for (int i = 0; i < 20'000; ++i) list += QStringLiteral("大通西\n");
  // runWith() would wait for the end, and this test has to act while the run goes, so it keeps its
  // own spy.
  QSignalSpy ended(window_.data(), &BatchWindow::runEnded);
  w().pasteText(list);
  QVERIFY(w().isRunning());
  QVERIFY(w().BtnCancel->isVisible());
  QVERIFY(!w().BtnCopy->isEnabled());
  // The first rows arrive while the rest is still being converted.
  QTRY_VERIFY_WITH_TIMEOUT(w().PrgBatch->value() >= 2000, 10'000);
  // 2000 rows come before the slow part at 3000. The 17,000 calls after it sleep for at least 3.4
  // s in all, which leaves time to stop the run.
  QVERIFY(w().isRunning());
  QTest::mouseClick(w().BtnCancel, Qt::LeftButton);
  QVERIFY(ended.wait(10'000));
  QVERIFY(!w().isRunning());
  QVERIFY(w().LblStatus->text().startsWith(QStringLiteral("中止しました")));
  QVERIFY(w().BtnCancel->isHidden());
  // A stopped run keeps the rows it converted, but the table is not complete and copying stays
  // off, so a half-done list cannot be taken for a result.
  QCOMPARE(w().table().complete(), false);
  QVERIFY(!w().BtnCopy->isEnabled());
  // The last of the 20,000 rows was never reached.
  QCOMPARE(w().model()->data(w().model()->index(19'999, BatchTableModel::kStatusColumn)).toString(),
           QStringLiteral("未変換"));

  // Another list replaces it.
  slow_ = false;
  runWith([&] { w().pasteText(QStringLiteral("大通西\n")); });
  QVERIFY(w().table().complete());
}

void BatchWindowTest::whatCannotBeReadIsSaid() {
  const QString book = dir_->file(QStringLiteral("book.xlsx"));
  // The length is given because the text contains zero bytes, which would end it early.
  test::writeFile(book, QByteArray("PK\x03\x04\x14\x00\x06\x00", 8) + "[Content_Types].xml");
  // The file exists, so openFile() starts a run and the failure is told when it ends. The missing
  // file below is refused at once, with false and no run.
  runWith([&] { w().openFile(book); });
  QCOMPARE(boxes_.oks.size(), 1);
  QVERIFY(boxes_.oks[0].contains(QStringLiteral("テキストではありません")));

  QVERIFY(!w().openFile(dir_->file(QStringLiteral("missing.csv"))));
  QCOMPARE(boxes_.oks.size(), 2);

  w().pasteText(QString());
  QCOMPARE(boxes_.oks.size(), 3);
  QVERIFY(boxes_.oks[2].contains(QStringLiteral("クリップボードにありません")));

  engineFails_ = true;
  runWith([&] { w().pasteText(QStringLiteral("大通西\n")); });
  // boxes_ is not cleared within the test, so the sizes go up by one with each failure: exactly
  // one box for each.
  QCOMPARE(boxes_.oks.size(), 4);
  QVERIFY(boxes_.oks[3].contains(QStringLiteral("郵便番号データを読めない")));
  // The box carries the engine's own error text after the general sentence.
  QVERIFY(boxes_.oks[3].contains(QStringLiteral("unable to open database file")));
  QVERIFY(!w().BtnCopy->isEnabled());
}

void BatchWindowTest::newListBy(int way) {
  const QString file = dir_->file(QStringLiteral("new.csv"));
  test::writeFile(file, "新宿区西新宿2-8-1\n");
  if (way == 0) {
    QApplication::clipboard()->setText(QStringLiteral("新宿区西新宿2-8-1\n"));
    QTest::mouseClick(w().BtnPaste, Qt::LeftButton);
  } else if (way == 1) {
    files_.opens = {file};
    QTest::mouseClick(w().BtnOpen, Qt::LeftButton);
  } else {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w(), &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w(), &drop);
  }
}

void BatchWindowTest::aNewListAsksBeforeChoicesGoAndShowsNothingOfTheOld_data() {
  QTest::addColumn<int>("way");
  QTest::addColumn<bool>("chosen");  // a candidate was chosen in the list before
  QTest::addColumn<bool>("yes");     // the answer to the question, if one is asked
  const char* ways[] = {"pasted", "opened", "dropped"};
  for (int way = 0; way < 3; ++way) {
    QTest::addRow("%s, nothing chosen", ways[way]) << way << false << false;
    QTest::addRow("%s, a choice, Yes", ways[way]) << way << true << true;
    QTest::addRow("%s, a choice, No", ways[way]) << way << true << false;
  }
}

void BatchWindowTest::aNewListAsksBeforeChoicesGoAndShowsNothingOfTheOld() {
  QFETCH(int, way);
  QFETCH(bool, chosen);
  QFETCH(bool, yes);
  runWith([&] { w().pasteText(kBlock); });
  if (chosen) {
    w().chooseFor(2);
    QVERIFY(w().candidateDialog());
    QTest::mouseClick(w().candidateDialog()->BtnChoose, Qt::LeftButton);
    QCOMPARE(w().table().chosenCount(), 1);
  }
  const QString counts = w().LblCounts->text();
  QVERIFY(counts.contains(QStringLiteral("決定 2 行")));
  boxes_.answers = {yes};

  QSignalSpy ended(window_.data(), &BatchWindow::runEnded);
  newListBy(way);
  QCOMPARE(boxes_.questions.size(), chosen ? 1 : 0);
  if (chosen) QVERIFY(boxes_.questions[0].contains(QStringLiteral("選んだ候補 1 件は取り消されます")));
  if (chosen && !yes) {
    // Nothing changes: the list, its choice and its counts stay.
    QVERIFY(!w().isRunning());
    QCOMPARE(w().table().chosenCount(), 1);
    QCOMPARE(w().table().rowCount(), 5);
    QCOMPARE(w().LblCounts->text(), counts);
    return;
  }
  // The old list's rows and counts are gone at once, before the new one has been read.
  QVERIFY(w().isRunning());
  QCOMPARE(w().model()->rowCount(), 0);
  QCOMPARE(w().LblCounts->text(), QString());
  QVERIFY(ended.wait(10'000));
  QCOMPARE(w().table().rowCount(), 1);
  QVERIFY(w().LblCounts->text().contains(QStringLiteral("決定 1 行")));
  QVERIFY(boxes_.oks.isEmpty());
}

// The column of the places' names is proposed from the header and goes to the engine with the
// addresses; a row decided by its name says so in the decided colour; another name column (or
// none) converts the list again, asking first when a choice would go.
void BatchWindowTest::theNameColumnIsProposedChangedAndItsRowsMarked() {
  runWith([&] {
    w().pasteText(QStringLiteral("施設名\t住所\t担当\r\n東京都庁\t新宿区西新宿2-8-1\t東京都庁\r\n新宿駅\t新宿区西新宿2-8-1\t\r\n"
                                 "\t大通西\t\r\n"));
  });
  QCOMPARE(w().cmbColumn->currentIndex(), 1);
  QCOMPARE(w().cmbNameColumn->count(), 4);
  QCOMPARE(w().cmbNameColumn->itemText(0), QStringLiteral("（なし）"));
  QCOMPARE(w().cmbNameColumn->currentText(), QStringLiteral("A列（施設名）"));
  QVERIFY(w().cmbNameColumn->isEnabled());

  BatchTableModel& m = *w().model();
  auto status = [&](int row) { return m.data(m.index(row, BatchTableModel::kStatusColumn)).toString(); };
  auto colour = [&](int row) { return m.data(m.index(row, BatchTableModel::kStatusColumn), Qt::BackgroundRole); };
  QCOMPARE(status(1), QStringLiteral("決定（名称）"));
  QCOMPARE(status(2), QStringLiteral("決定"));
  QCOMPARE(colour(1), colour(2));
  QVERIFY(m.data(m.index(1, BatchTableModel::kStatusColumn), Qt::ToolTipRole).toString().contains(QStringLiteral("名称")));
  // The office's name as an added field, and the reason among the filter's.
  w().findChild<QCheckBox*>(QStringLiteral("chkField_business"))->click();
  QTest::mouseClick(w().BtnCopy, Qt::LeftButton);
  QCOMPARE(clipboard_.texts.last(),
           QStringLiteral("施設名\t住所\t担当\t郵便番号\t住所\t事業所名\t判定\r\n"
                          "東京都庁\t新宿区西新宿2-8-1\t東京都庁\t163-8001\t東京都新宿区西新宿２丁目８－１\t東京都庁\tbusiness\r\n"
                          "新宿駅\t新宿区西新宿2-8-1\t\t160-0023\t東京都新宿区西新宿\t\ttown\r\n"
                          "\t大通西\t\t\t\t\ttown\r\n"));
  const int named = w().cmbReason->findData(int(AddressReason::NameMatched));
  QVERIFY(named > 0);
  QVERIFY(w().cmbReason->itemText(named).endsWith(QStringLiteral("（1 行）")));

  // A choice in the list: another name column asks first; No keeps the list and the box as they were.
  w().chooseFor(3);
  QVERIFY(w().candidateDialog());
  QTest::mouseClick(w().candidateDialog()->BtnChoose, Qt::LeftButton);
  boxes_.answers = {false};
  w().cmbNameColumn->setCurrentIndex(0);
  emit w().cmbNameColumn->activated(0);
  QCOMPARE(boxes_.questions.size(), 1);
  QVERIFY(!w().isRunning());
  QCOMPARE(w().cmbNameColumn->currentIndex(), 1);
  QCOMPARE(w().table().chosenCount(), 1);

  // Yes: converted again with no names, or with those of column C.
  for (const int entry : {0, 3}) {
    boxes_.answers = {true};
    runWith([&] {
      w().cmbNameColumn->setCurrentIndex(entry);
      emit w().cmbNameColumn->activated(entry);
    });
    QCOMPARE(w().table().columns().name, entry - 1);
    QCOMPARE(w().table().chosenCount(), 0);
    QCOMPARE(status(1), entry == 3 ? QStringLiteral("決定（名称）") : QStringLiteral("決定"));
    QCOMPARE(w().table().fieldText(1, BatchField::CodeHyphen), entry == 3 ? QStringLiteral("163-8001") : QStringLiteral("160-0023"));
  }
  // The header changed alone keeps the name column.
  runWith([&] { w().chkHeader->click(); });
  QCOMPARE(w().table().columns(), (BatchColumns{1, 2, false}));
  QCOMPARE(w().cmbNameColumn->currentIndex(), 3);

  // A list without a header of names proposes none.
  runWith([&] { w().pasteText(kBlock); });
  QCOMPARE(w().cmbNameColumn->currentIndex(), 0);
  QCOMPARE(w().table().columns().name, -1);
}

void BatchWindowTest::mainWindowReachesItInOneStep() {
  test::LoadedMain main;
  frm_main& m = *main.window;
  m.show();
  ScriptedFiles files;
  m.setFileDialogs(files);

  // Label1's menu: the data refresh, then the batch window.
  const QList<QAction*> titleActions = m.Label1->actions();
  QCOMPARE(titleActions.size(), 2);
  QCOMPARE(titleActions[0], m.ActRefresh);
  QCOMPARE(titleActions[1], m.ActBatch);

  // The search box's menu keeps its standard entries and adds the batch window.
  const QRect before = m.TxtSRCH->geometry();
  emit m.TxtSRCH->customContextMenuRequested(QPoint(5, 5));
  QMenu* menu = m.searchBoxMenu();
  QVERIFY(menu);
  QVERIFY(menu->actions().size() > 3);
  QVERIFY(menu->actions().contains(m.ActBatch));
  QCOMPARE(menu->actions().last(), m.ActBatch);
  menu->close();
  QCOMPARE(m.TxtSRCH->geometry(), before);

  m.ActBatch->trigger();
  QPointer<BatchWindow> batch = m.batchWindow();
  QVERIFY(batch);
  QVERIFY(batch->isVisible());
  QCOMPARE(batch->objectName(), QStringLiteral("frm_一括変換"));
  m.ActBatch->trigger();
  QCOMPARE(m.batchWindow(), batch.data());  // one at a time

  // The help window's button opens the same window; 終了 closes it with the rest.
  m.Btn説明_Click();
  QVERIFY(m.helpWindow()->BtnBatch);
  batch->close();
  QTRY_VERIFY(batch.isNull());
  QTest::mouseClick(m.helpWindow()->BtnBatch, Qt::LeftButton);
  batch = m.batchWindow();
  QVERIFY(batch && batch->isVisible());
  QCOMPARE(QAccessible::queryAccessibleInterface(batch->BtnPaste)->text(QAccessible::Name), batch->BtnPaste->text());
  m.BtnEND_Click();
  QTRY_VERIFY(batch.isNull());
}

QTEST_MAIN(BatchWindowTest)
#include "BatchWindowTest.moc"
