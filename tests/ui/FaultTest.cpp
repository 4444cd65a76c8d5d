// The real window when its database file goes bad after a good start: deleted, emptied, cut in
// half, damaged in the middle, overwritten with junk, replaced by a folder or a FIFO, made
// unreadable, or locked by another process. Every search entry point and the city-list fill show the engine's text in
// an OK box, the lists stay as the failure leaves them, the window goes on working, and the
// same action works again once the file is back. Also the clipboard refusing while a field is
// still highlighted, and a search box typed into all day.
#include "UiTestSupport.h"
#include "support/Fixtures.h"
#include "support/Unprivileged.h"

#include "platform/Clipboard.h"
#include "search/DetailFields.h"
#include "ui/ClipField.h"
#include "ui/ResultListModel.h"
#include "ui/ResultListView.h"
#include "ui/WrapButton.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using namespace telmaro;

namespace {

enum class Fault { Deleted, Emptied, CutInHalf, DamagedPage, Junk, Folder, Fifo, Unreadable, Locked };
enum class Entry { SearchButton, Enter, CitySearch, PrefecturePick };

const QString kPlaceholder = QStringLiteral("市町村を選択してください");

// A clipboard that refuses while `refuse` is set and keeps the last text otherwise.
class BusyClipboard : public Clipboard {
 public:
  bool refuse = false;
  QString text;
  std::optional<QString> clear() override {
    if (refuse) return QStringLiteral("Can't open Clipboard");
    text.clear();
    return std::nullopt;
  }
  std::optional<QString> setText(const QString& t) override {
    if (refuse) return QStringLiteral("Can't open Clipboard");
    text = t;
    return std::nullopt;
  }
};

QColor textColour(const ClipField* field) { return field->palette().color(QPalette::Text); }
const QColor kYellow(0xFF, 0xFF, 0x00);
const QColor kBlack(0x00, 0x00, 0x00);

// The fixture: the small postal data, and enough 札幌市中央区 rows that the table spans many
// pages and a search reads across them. 北海道 and 青森県 are the first two prefectures, so their
// list positions are their codes.
QString faultData() {
  return test::smallPostalData() +
         QStringLiteral(
             "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 699)"
             " INSERT INTO ZIPDATA SELECT i, '060' || (1000 + i), '北海道', '札幌市中央区', '大通西' || i, 1101,"
             " 'ﾎｯｶｲﾄﾞｳ', 'ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ', 'ｵｵﾄﾞｵﾘﾆｼ' || i, NULL, NULL, NULL, NULL FROM n;");
}

}  // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Entry)

class FaultTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void badDatabaseAfterStartUp_data();
  void badDatabaseAfterStartUp();
  void refusedCopyWhileAFieldIsHighlighted_data();
  void refusedCopyWhileAFieldIsHighlighted();
  void aSearchEndsTheEditsTheSearchBoxCanUndo();

 private:
  frm_main& w() { return *window_; }
  QString path() const { return dir_->file(QStringLiteral("TELMARO.MDB")); }
  QStringList ids() const;
  QStringList cities() const;
  void typeInSearchBox(const QString& text);
  void pickPrefecture(int index);
  void clickCell(int row, int column);
  void act(Entry entry);
  // Puts the fault in place; a false result has given the reason to skip through skipReason_.
  bool applyFault(Fault fault);
  void removeFault(Fault fault);
  QString expectedText(Fault fault) const;

  test::RecordingBoxes boxes_;
  std::unique_ptr<test::TempDir> dir_;
  SettingsState settings_;
  RomaTable roma_;
  std::unique_ptr<frm_main> window_;
  QByteArray good_;
  QProcess locker_;
  QString skipReason_;
};

void FaultTest::initTestCase() {
  test::installJapaneseFonts();
  QApplication::setQuitOnLastWindowClosed(false);
  F_setROMA(roma_, boxes_);
}

void FaultTest::init() {
  boxes_.shown.clear();
  dir_ = std::make_unique<test::TempDir>();
  test::makeDatabase(path(), faultData());
  good_ = test::readFile(path());
  settings_.gMDBpath = dir_->path() + u'/';
  settings_.gMDBnme = QStringLiteral("TELMARO.MDB");
  window_ = std::make_unique<frm_main>(boxes_, settings_, roma_, [] { return false; });
  QVERIFY(window_->Form_Load());
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  QVERIFY(boxes_.shown.isEmpty());
}

void FaultTest::cleanup() {
  window_.reset();
  if (locker_.state() != QProcess::NotRunning) {
    locker_.closeWriteChannel();
    if (!locker_.waitForFinished(5000)) locker_.kill();
  }
  ::chmod(dir_->path().toUtf8().constData(), 0700);
  dir_.reset();
}

QStringList FaultTest::ids() const {
  QStringList out;
  const ResultListModel& rows = window_->ListView1->rows();
  for (int r = 0; r < rows.rowCount(); ++r) out << rows.rowAt(r).text.trimmed();
  return out;
}

QStringList FaultTest::cities() const {
  QStringList out;
  for (int i = 0; i < window_->cmbCITY->count(); ++i) out << window_->cmbCITY->itemText(i);
  return out;
}

void FaultTest::typeInSearchBox(const QString& text) {
  w().TxtSRCH->setFocus();
  w().TxtSRCH->clear();
  QTest::keyClicks(w().TxtSRCH, text);
}

void FaultTest::pickPrefecture(int index) {
  w().cmbKEN->setFocus();
  while (w().cmbKEN->currentIndex() < index) QTest::keyClick(w().cmbKEN, Qt::Key_Down);
  while (w().cmbKEN->currentIndex() > index) QTest::keyClick(w().cmbKEN, Qt::Key_Up);
}

void FaultTest::clickCell(int row, int column) {
  ResultListView& list = *w().ListView1;
  const QRect cell = list.visualRect(list.model()->index(row, column));
  QVERIFY(cell.isValid());
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
}

void FaultTest::act(Entry entry) {
  switch (entry) {
    case Entry::SearchButton:
      QTest::mouseClick(w().BtnSERCH, Qt::LeftButton);
      break;
    case Entry::Enter:
      w().TxtSRCH->setFocus();
      QTest::keyClick(w().TxtSRCH, Qt::Key_Return);
      break;
    case Entry::CitySearch:
      QTest::mouseClick(w().BtnCITY, Qt::LeftButton);
      break;
    case Entry::PrefecturePick:
      // One step down the list from 北海道: one fill of the city list, for 青森県.
      pickPrefecture(2);
      break;
  }
}

bool FaultTest::applyFault(Fault fault) {
  const QByteArray native = path().toUtf8();
  switch (fault) {
    case Fault::Deleted:
      return QFile::remove(path());
    case Fault::Emptied:
      test::writeFile(path(), {});
      return true;
    case Fault::CutInHalf:
      return QFile::resize(path(), good_.size() / 2);
    case Fault::DamagedPage: {
      // The page in the middle of the file overwritten, the rest intact: a search reads the
      // rows before it and then meets the damage.
      const int pageSize = (uchar(good_[16]) << 8) | uchar(good_[17]);
      const qsizetype pages = good_.size() / pageSize;
      QByteArray damaged = good_;
      damaged.replace(pages / 2 * pageSize, pageSize, QByteArray(pageSize, '\xa5'));
      test::writeFile(path(), damaged);
      return pages > 8;
    }
    case Fault::Junk:
      test::writeFile(path(), QByteArray(good_.size(), 'j'));
      return true;
    case Fault::Folder:
      return QFile::remove(path()) && QDir().mkdir(path());
    case Fault::Fifo:
      return QFile::remove(path()) && ::mkfifo(native.constData(), 0644) == 0;
    case Fault::Unreadable: {
      // Root reads whatever the mode says; the checks below run as an ordinary user then. The
      // folder is opened to that user so that only the file's own mode stands in the way.
      if (!test::openToOthers(dir_->path())) return false;
      {
        test::Unprivileged user;
        if (!user.ok()) {
          skipReason_ = QStringLiteral("running as root, and the effective user id cannot be changed");
          return false;
        }
        if (::access(native.constData(), R_OK) != 0) {
          skipReason_ = QStringLiteral("the database folder cannot be reached by user id 65534: %1").arg(dir_->path());
          return false;
        }
      }
      return ::chmod(native.constData(), 0) == 0;
    }
    case Fault::Locked: {
      locker_.start(QStringLiteral(TELMARO_DB_LOCK_HOLDER), {path()});
      if (!locker_.waitForReadyRead(10000)) return false;
      const QByteArray said = locker_.readLine();
      if (said != "locked\n") {
        qWarning("lock holder: %s", said.constData());
        return false;
      }
      return true;
    }
  }
  return false;
}

void FaultTest::removeFault(Fault fault) {
  switch (fault) {
    case Fault::Folder:
      QDir().rmdir(path());
      break;
    case Fault::Fifo:
      QFile::remove(path());
      break;
    case Fault::Unreadable:
      ::chmod(path().toUtf8().constData(), 0644);
      return;  // the file itself never changed
    case Fault::Locked:
      locker_.closeWriteChannel();
      QVERIFY(locker_.waitForFinished(10000));
      QCOMPARE(locker_.exitCode(), 0);
      return;
    default:
      break;
  }
  test::writeFile(path(), good_);
}

QString FaultTest::expectedText(Fault fault) const {
  switch (fault) {
    case Fault::Deleted:
    case Fault::Folder:
    case Fault::Fifo:
      return QStringLiteral("unable to open database file: ") + path();
    case Fault::Emptied:
      return QStringLiteral("no such table: ZIPDATA");
    case Fault::CutInHalf:
    case Fault::DamagedPage:
      return QStringLiteral("database disk image is malformed");
    case Fault::Junk:
      return QStringLiteral("file is not a database");
    case Fault::Unreadable:
      return QStringLiteral("unable to open database file");
    case Fault::Locked:
      return QStringLiteral("database is locked");
  }
  return {};
}

void FaultTest::badDatabaseAfterStartUp_data() {
  QTest::addColumn<Fault>("fault");
  QTest::addColumn<Entry>("entry");
  const std::pair<Fault, const char*> faults[] = {
      {Fault::Deleted, "deleted"}, {Fault::Emptied, "emptied"}, {Fault::CutInHalf, "cut in half"},
      {Fault::DamagedPage, "damaged page"}, {Fault::Junk, "junk"},       {Fault::Folder, "folder"},   {Fault::Fifo, "fifo"},
      {Fault::Unreadable, "unreadable"}, {Fault::Locked, "locked by another process"}};
  const std::pair<Entry, const char*> entries[] = {{Entry::SearchButton, "search button"},
                                                   {Entry::Enter, "Enter"},
                                                   {Entry::CitySearch, "city search"},
                                                   {Entry::PrefecturePick, "prefecture pick"}};
  for (const auto& [fault, faultName] : faults) {
    for (const auto& [entry, entryName] : entries) {
      QTest::addRow("%s, %s", faultName, entryName) << fault << entry;
    }
  }
}

void FaultTest::badDatabaseAfterStartUp() {
  QFETCH(Fault, fault);
  QFETCH(Entry, entry);

  // A good start: 北海道 and 札幌市中央区 picked for the city search, a search run, a row picked.
  if (entry == Entry::CitySearch || entry == Entry::PrefecturePick) {
    pickPrefecture(1);
    QCOMPARE(cities(), (QStringList{kPlaceholder, QStringLiteral("札幌市中央区")}));
  }
  if (entry == Entry::CitySearch) {
    w().cmbCITY->setFocus();
    QTest::keyClick(w().cmbCITY, Qt::Key_Down);
    QCOMPARE(w().cmbCITY->currentText(), QStringLiteral("札幌市中央区"));
  }
  typeInSearchBox(QStringLiteral("oodoori"));
  act(entry == Entry::PrefecturePick ? Entry::Enter : entry);
  const QStringList good = ids();
  QVERIFY(good.size() > 600);
  clickCell(0, 0);
  QVERIFY(!w().Txtclip[1]->text().isEmpty());
  QVERIFY(boxes_.shown.isEmpty());
  // The city-list fill leaves the focus where it is.
  if (entry == Entry::PrefecturePick) w().cmbKEN->setFocus();

  if (!applyFault(fault)) {
    if (!skipReason_.isEmpty()) QSKIP(qPrintable(skipReason_));
    QFAIL("the fault could not be put in place");
  }
  {
    std::optional<test::Unprivileged> user;
    if (fault == Fault::Unreadable) user.emplace();
    act(entry);
  }

  QCOMPARE(boxes_.shown, QStringList{expectedText(fault)});
  if (entry == Entry::PrefecturePick) {
    QCOMPARE(cities(), QStringList{kPlaceholder});
    QCOMPARE(w().cmbCITY->currentText(), kPlaceholder);
    QVERIFY(w().cmbKEN->hasFocus());
    QCOMPARE(ids(), good);  // the list is not the fill's to touch
  } else {
    // A damaged page met part way ends the loading too: the rows read before it are not shown,
    // so the list is never left half filled.
    QVERIFY(ids().isEmpty());
    for (ClipField* field : w().Txtclip) QVERIFY(field->text().isEmpty());
    QVERIFY(w().LblWait->isHidden());
    QVERIFY(w().ListView1->hasFocus());
  }

  // The window still works while the file is bad: the search box converts as it is typed.
  typeInSearchBox(QStringLiteral("aomori"));
  QCOMPARE(w().LblKN->text(), QStringLiteral("ｱｵﾓﾘ"));
  typeInSearchBox(QStringLiteral("oodoori"));
  QCOMPARE(w().LblKN->text(), QStringLiteral("ｵｵﾄﾞｵﾘ"));

  // The file back: the same action works and shows nothing.
  removeFault(fault);
  boxes_.shown.clear();
  if (entry == Entry::PrefecturePick) pickPrefecture(1);
  act(entry);
  QCOMPARE(boxes_.shown, QStringList{});
  if (entry == Entry::PrefecturePick) {
    QCOMPARE(cities(), (QStringList{kPlaceholder, QStringLiteral("青森市")}));
    QVERIFY(w().cmbCITY->hasFocus());
  } else {
    QCOMPARE(ids(), good);
  }
}

void FaultTest::refusedCopyWhileAFieldIsHighlighted_data() {
  QTest::addColumn<int>("refusedField");
  QTest::newRow("another field") << 5;
  QTest::newRow("the highlighted field itself") << 1;
}

// A copy refused by the clipboard skips its remaining steps: the refused field keeps the colour
// it had, the highlight already running still ends on time, and nothing stays yellow.
void FaultTest::refusedCopyWhileAFieldIsHighlighted() {
  QFETCH(int, refusedField);
  BusyClipboard clipboard;
  w().setClipboard(clipboard);
  typeInSearchBox(QStringLiteral("shinjuku"));
  act(Entry::Enter);
  clickCell(0, 0);

  QTest::mouseClick(w().Txtclip[1], Qt::LeftButton);
  QCOMPARE(clipboard.text, QStringLiteral("160-0022"));
  QCOMPARE(textColour(w().Txtclip[1]), kYellow);

  clipboard.refuse = true;
  const QColor before = textColour(w().Txtclip[std::size_t(refusedField)]);
  QTest::mouseClick(w().Txtclip[std::size_t(refusedField)], Qt::LeftButton);
  QCOMPARE(boxes_.shown, QStringList{QStringLiteral("Can't open Clipboard")});
  QCOMPARE(textColour(w().Txtclip[std::size_t(refusedField)]), before);
  QCOMPARE(w().copyMarker().gClipIdx(), 1);
  QCOMPARE(clipboard.text, QStringLiteral("160-0022"));

  QTRY_COMPARE_WITH_TIMEOUT(textColour(w().Txtclip[1]), kBlack, 2000);
  for (ClipField* field : w().Txtclip) QCOMPARE(textColour(field), kBlack);
  QVERIFY(!w().Timer1->isActive());

  // The clipboard free again: the next copy goes through as usual.
  clipboard.refuse = false;
  QTest::mouseClick(w().Txtclip[std::size_t(refusedField)], Qt::LeftButton);
  QCOMPARE(clipboard.text, w().Txtclip[std::size_t(refusedField)]->text());
  QCOMPARE(textColour(w().Txtclip[std::size_t(refusedField)]), kYellow);
  QTRY_COMPARE_WITH_TIMEOUT(textColour(w().Txtclip[std::size_t(refusedField)]), kBlack, 2000);
  QCOMPARE(boxes_.shown.size(), 1);
}

// Every edit of the search box is an undo step kept for as long as the box lives; a search ends
// them, so a day of typing does not pile up. The text and the cursor stay.
void FaultTest::aSearchEndsTheEditsTheSearchBoxCanUndo() {
  typeInSearchBox(QStringLiteral("oodoori"));
  w().TxtSRCH->setSelection(5, -3);  // "doo", the cursor at its start
  QVERIFY(w().TxtSRCH->isUndoAvailable());
  act(Entry::SearchButton);
  QVERIFY(ids().size() > 600);
  QVERIFY(!w().TxtSRCH->isUndoAvailable());
  QCOMPARE(w().TxtSRCH->text(), QStringLiteral("oodoori"));
  QCOMPARE(w().TxtSRCH->cursorPosition(), 2);

  // Typing after the search can be undone back to the text the search left, no further.
  w().TxtSRCH->setFocus();
  w().TxtSRCH->setCursorPosition(7);
  QTest::keyClicks(w().TxtSRCH, QStringLiteral("nishi"));
  act(Entry::Enter);
  QTest::keyClicks(w().TxtSRCH, QStringLiteral("xx"));
  w().TxtSRCH->undo();
  QCOMPARE(w().TxtSRCH->text(), QStringLiteral("oodoorinishi"));
  QVERIFY(!w().TxtSRCH->isUndoAvailable());
  QVERIFY(boxes_.shown.isEmpty());
}

QTEST_MAIN(FaultTest)
#include "FaultTest.moc"
