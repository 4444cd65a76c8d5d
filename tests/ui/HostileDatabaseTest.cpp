// The real window over database files made to hurt it, and over searches that run long: views,
// a virtual table, generated columns and a 200 MB value are refused with a message naming the
// fault, in bounded time and leaving the file as it was; a file in write-ahead-log mode, left so by
// a clean close or by a killed writer, opens in a read-only folder as in a writable one and the
// window leaves no file beside it; a long search offers to be stopped and
// stops on Esc or on the label's button, or at its time limit with a message, leaving an empty
// list; after any failed search the focus is on the list before the box appears, so the key
// that closes the box cannot start the search again.
#include "UiTestSupport.h"
#include "support/Fixtures.h"
#include "support/HostileDatabases.h"
#include "support/Unprivileged.h"
#include "support/InterruptedWriter.h"

#include "search/SearchRun.h"
#include "startup/StartUp.h"
#include "ui/ResultListModel.h"
#include "ui/ResultListView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <functional>

using namespace telmaro;

namespace {

// OK boxes recorded with the widget that had the focus when each appeared.
class FocusRecordingBoxes : public MessageBoxes {
 public:
  QStringList shown;
  QList<QWidget*> focusAtBox;
  std::function<void()> whileShown;  // runs inside ok(), as the box's own loop would
  void ok(const QString& text) override {
    shown << text;
    focusAtBox << QApplication::focusWidget();
    if (whileShown) whileShown();
  }
  bool yesNo(const QString& text, const QString&) override {
    shown << text;
    return false;
  }
};

// 20,000 rows whose town-area kana begin with ｷﾀ: a search for kita that lets events run
// many times on its way.
QString longSearchData() {
  return test::smallPostalData() +
         QStringLiteral(
             "WITH RECURSIVE c(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM c WHERE i < 20099)"
             " INSERT INTO ZIPDATA SELECT i, '0600000', '北海道', '札幌市中央区', '北' || i, 1101,"
             " 'ﾎｯｶｲﾄﾞｳ', 'ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ', 'ｷﾀ' || i, NULL, NULL, NULL, NULL FROM c;");
}

enum class Stop { Esc, Button, Close };

// Records the Esc presses that reach a widget.
class EscRecorder : public QObject {
 public:
  int presses = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) ++presses;
    return false;
  }
};

}  // namespace

Q_DECLARE_METATYPE(Stop)

class HostileDatabaseTest : public QObject, test::MainWindowFixture<FocusRecordingBoxes> {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();

  void hostileFilesAreRefusedBySearch();
  void aHostilePrefectureTableIsRefusedByTheList();
  void aTwoHundredMegabyteValueIsRefusedNotShown();
  void triggersNeverRun();
  void aWalDatabaseServesInAnyFolderAndLeavesNothing_data();
  void aWalDatabaseServesInAnyFolderAndLeavesNothing();
  void aLongSearchStops_data();
  void aLongSearchStops();
  void aSearchPastItsTimeLimitStopsWithAMessage();
  void theKeyClosingAFailureBoxDoesNotSearchAgain();

 private:
  QString path() const { return dir_->file(QStringLiteral("TELMARO.MDB")); }
  void load(const QString& sql);
  int rowCount() const { return window_->ListView1->rows().rowCount(); }
  void expectEndedEmpty();

  // The 200 MB file, made before the program's first connection sets the engine's memory cap
  // for the whole process (writing it needs more than that cap, reading it must not).
  std::unique_ptr<test::TempDir> hugeDir_;
  std::unique_ptr<test::TempDir> dir_;
};

void HostileDatabaseTest::initTestCase() {
  test::installJapaneseFonts();
  QApplication::setQuitOnLastWindowClosed(false);
  F_setROMA(roma_, boxes_);
  hugeDir_ = std::make_unique<test::TempDir>();
  test::makeDatabase(hugeDir_->file(QStringLiteral("TELMARO.MDB")), test::hugeValueDatabase(200'000'000));
}

void HostileDatabaseTest::init() {
  boxes_.shown.clear();
  boxes_.focusAtBox.clear();
  boxes_.whileShown = nullptr;
  dir_ = std::make_unique<test::TempDir>();
  useDatabaseIn(dir_->path());
}

void HostileDatabaseTest::cleanup() {
  window_.reset();
  dir_.reset();
}

void HostileDatabaseTest::cleanupTestCase() { hugeDir_.reset(); }

// Makes the file and opens the window on it, shown and active.
void HostileDatabaseTest::load(const QString& sql) {
  window_.reset();
  test::makeDatabase(path(), sql);
  QVERIFY(loadWindow());
  window_->show();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void HostileDatabaseTest::expectEndedEmpty() {
  QCOMPARE(rowCount(), 0);
  QVERIFY(!w().LblWait->isVisible());
  QVERIFY(!w().BtnStop->isVisible());
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w().ListView1));
}

void HostileDatabaseTest::hostileFilesAreRefusedBySearch() {
  for (const test::HostileDatabase& hostile : test::hostileDatabases()) {
    if (hostile.searchable) continue;
    load(test::smallPostalData());  // a good start, then the file turns hostile
    test::makeDatabase(path(), hostile.sql);
    const QByteArray before = test::readFile(path());
    boxes_.shown.clear();
    boxes_.focusAtBox.clear();
    QElapsedTimer clock;
    clock.start();
    typeAndEnter(QStringLiteral("kita"));
    QVERIFY2(clock.elapsed() < 5000, hostile.what);
    QVERIFY2(boxes_.shown.size() == 1, hostile.what);
    QVERIFY2(boxes_.shown[0].contains(hostile.refusal), qPrintable(hostile.what + (": " + boxes_.shown[0])));
    QVERIFY2(boxes_.focusAtBox[0] == w().ListView1, hostile.what);
    expectEndedEmpty();
    QVERIFY2(test::readFile(path()) == before, hostile.what);
  }
}

void HostileDatabaseTest::aHostilePrefectureTableIsRefusedByTheList() {
  for (const test::HostileDatabase& hostile : test::hostileDatabases()) {
    if (!hostile.searchable) continue;
    boxes_.shown.clear();
    load(hostile.sql);  // the prefecture list is filled at load
    QVERIFY2(boxes_.shown.size() == 1 && boxes_.shown[0].contains(hostile.refusal), hostile.what);
    QCOMPARE(w().cmbKEN->count(), 1);  // "全県" alone
    boxes_.shown.clear();
    typeAndEnter(QStringLiteral("kita"));  // ZIPDATA itself is an ordinary table
    QVERIFY2(boxes_.shown.isEmpty(), hostile.what);
    QCOMPARE(rowCount(), 1);
  }
}

// One record whose town-area name is 200 MB of zero bytes: the engine refuses to read it, so the
// window never has to lay it out.
void HostileDatabaseTest::aTwoHundredMegabyteValueIsRefusedNotShown() {
  load(test::smallPostalData());
  settings_.gMDBpath = hugeDir_->path() + u'/';  // the file turns into the huge one
  const QFileInfo before(hugeDir_->file(QStringLiteral("TELMARO.MDB")));
  QElapsedTimer clock;
  clock.start();
  typeAndEnter(QStringLiteral("kita"));
  QVERIFY(clock.elapsed() < 10000);
  QCOMPARE(boxes_.shown.size(), 1);
  QVERIFY2(boxes_.shown[0].contains(QStringLiteral("too big")), qPrintable(boxes_.shown[0]));
  expectEndedEmpty();
  const QFileInfo after(hugeDir_->file(QStringLiteral("TELMARO.MDB")));
  QCOMPARE(after.size(), before.size());
  QCOMPARE(after.lastModified(), before.lastModified());
}

// A file with triggers and a view beside an ordinary ZIPDATA searches as any other, writes
// nothing and runs none of them.
void HostileDatabaseTest::triggersNeverRun() {
  load(test::smallPostalData() +
       "CREATE TABLE log (a TEXT);"
       "CREATE TRIGGER z AFTER UPDATE ON ZIPDATA BEGIN INSERT INTO log VALUES ('z'); END;"
       "CREATE VIEW other AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n FROM r;");
  const QByteArray before = test::readFile(path());
  typeAndEnter(QStringLiteral("shinjuku"));
  QVERIFY2(boxes_.shown.isEmpty(), qPrintable(boxes_.shown.value(0)));
  QCOMPARE(rowCount(), 1);
  QCOMPARE(test::readFile(path()), before);
}

void HostileDatabaseTest::aWalDatabaseServesInAnyFolderAndLeavesNothing_data() {
  QTest::addColumn<bool>("killedWriter");
  QTest::addColumn<bool>("readOnlyFolder");
  QTest::addColumn<QString>("town");  // 町域名 of 1600022 as the search shows it
  QTest::newRow("closed cleanly") << false << false << QStringLiteral("新宿");
  QTest::newRow("closed cleanly, read-only folder") << false << true << QStringLiteral("新宿");
  QTest::newRow("killed writer") << true << false << QStringLiteral("WALDATA");
  QTest::newRow("killed writer, read-only folder") << true << true << QStringLiteral("WALDATA");
}

// The start-up's probe, the prefecture list and a search, over the file as another program left
// it: the window reads what that program committed and never what it was still writing.
void HostileDatabaseTest::aWalDatabaseServesInAnyFolderAndLeavesNothing() {
  QFETCH(bool, killedWriter);
  QFETCH(bool, readOnlyFolder);
  QFETCH(QString, town);
  test::makeDatabase(path(), test::smallPostalData());
  if (killedWriter) {
    test::killWriterMidTransaction(path(), QStringLiteral("UPDATE ZIPDATA SET 町域名漢字 = 'WALDATA' WHERE id = 5"),
                                   QStringLiteral("UPDATE ZIPDATA SET 町域名カタカナ = hex(randomblob(400))"));
  } else {
    test::makeWalMode(path());
  }
  const auto listing = [&] { return QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden | QDir::System); };
  const QStringList before = listing();
  QVERIFY(test::openToOthers(dir_->path()));
  if (readOnlyFolder) QVERIFY(::chmod(dir_->path().toUtf8().constData(), 0555) == 0);
  {
    std::optional<test::Unprivileged> user;
    if (readOnlyFolder) user.emplace();
    if (user && !user->ok()) {
      user.reset();
      ::chmod(dir_->path().toUtf8().constData(), 0755);
      QSKIP("running as root, and the effective user id cannot be changed");
    }
    window_ = std::make_unique<frm_main>(boxes_, settings_, roma_, [this] { return F_ChkMDB(settings_); });
    QVERIFY(window_->Form_Load());
    window_->show();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QCOMPARE(w().cmbKEN->count(), 4);
    typeAndEnter(QStringLiteral("shinjuku"));
    QVERIFY2(boxes_.shown.isEmpty(), qPrintable(boxes_.shown.value(0)));
    QCOMPARE(rowCount(), 1);
    QCOMPARE(w().ListView1->rows().rowAt(0).sub[4], town);
    window_->close();
    window_.reset();
  }
  ::chmod(dir_->path().toUtf8().constData(), 0755);
  QCOMPARE(listing(), before);
}

void HostileDatabaseTest::aLongSearchStops_data() {
  QTest::addColumn<Stop>("stop");
  QTest::newRow("Esc") << Stop::Esc;
  QTest::newRow("the label's button") << Stop::Button;
  QTest::newRow("closing the window") << Stop::Close;
}

// Events run at every chance and the stop is offered at once; a timer that runs whenever the
// search lets events run waits for the offer, then stops the search as the user would.
void HostileDatabaseTest::aLongSearchStops() {
  QFETCH(Stop, stop);
  load(longSearchData());
  w().setSearchLimits({std::chrono::seconds(30), std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
  bool offered = false;
  int ticksAfterStop = 0;
  QTimer user;
  user.setInterval(0);
  connect(&user, &QTimer::timeout, this, [&] {
    if (offered) {
      ++ticksAfterStop;
      return;
    }
    if (!w().BtnStop->isVisible()) return;
    offered = w().LblWait->isVisible() && w().LblWait->geometry().contains(w().BtnStop->geometry().translated(w().LblWait->pos()));
    if (stop == Stop::Esc) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else if (stop == Stop::Button) {
      QTest::mouseClick(w().BtnStop, Qt::LeftButton);
    } else {
      w().close();
    }
  });
  user.start();
  typeAndEnter(QStringLiteral("kita"));
  user.stop();
  QVERIFY(offered);
  QVERIFY(ticksAfterStop <= 1);  // the search ended at its next chance
  QVERIFY2(boxes_.shown.isEmpty(), qPrintable(boxes_.shown.value(0)));
  if (stop == Stop::Close) {
    QVERIFY(!w().isVisible());
    QCOMPARE(rowCount(), 0);
    return;
  }
  expectEndedEmpty();
  QCOMPARE(w().LblWait->height(), 375 / 15);  // back to its own size

  // Esc with no search running is the window's as before, and the next search is whole.
  QTest::keyClick(w().ListView1, Qt::Key_Escape);
  typeAndEnter(QStringLiteral("kita"));
  QCOMPARE(rowCount(), 20000);
}

void HostileDatabaseTest::aSearchPastItsTimeLimitStopsWithAMessage() {
  load(longSearchData());
  w().setSearchLimits({std::chrono::milliseconds(1), std::chrono::hours(1), std::chrono::hours(1)});
  // Esc on the box after the search is the box's: the search no longer takes it.
  EscRecorder esc;
  w().ListView1->installEventFilter(&esc);
  boxes_.whileShown = [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); };
  typeAndEnter(QStringLiteral("kita"));
  QCOMPARE(esc.presses, 1);
  QCOMPARE(boxes_.shown, QStringList{kSearchTimeLimitText.arg(0.001)});
  QCOMPARE(boxes_.focusAtBox[0], static_cast<QWidget*>(w().ListView1));
  expectEndedEmpty();
}

// The box of a failed search is closed with Enter: its release must not reach the search box.
void HostileDatabaseTest::theKeyClosingAFailureBoxDoesNotSearchAgain() {
  load(test::smallPostalData());
  QFile::remove(path());
  boxes_.whileShown = [&] {
    // The box takes the press; the release goes to whatever has the focus once it is gone.
    boxes_.whileShown = nullptr;
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
  };
  typeAndEnter(QStringLiteral("shinjuku"));
  QCOMPARE(boxes_.shown.size(), 1);
  QCOMPARE(boxes_.focusAtBox[0], static_cast<QWidget*>(w().ListView1));
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w().ListView1));
}

QTEST_MAIN(HostileDatabaseTest)
#include "HostileDatabaseTest.moc"
