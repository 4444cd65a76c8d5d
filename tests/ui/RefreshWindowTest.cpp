// The refresh of the postal data from the main window: the real telmaro-mkdb beside this
// program, run by the window's own command against a small HTTP server on 127.0.0.1 that serves
// archives made here. A good pair replaces the database and the caption
// shows the new edition, also over a database that a writer left in the middle of its work; a
// failure (a server that trickles among them) and a cancel leave the old file byte for byte and
// leave no temporary file, and each end is told in one message.
#include "UiTestSupport.h"
#include "support/Fixtures.h"
#include "support/InterruptedWriter.h"
#include "tools/mkdb/MkdbFixtures.h"

#include "startup/AppLocations.h"
#include "startup/SettingsFile.h"
#include "ui/DataRefresh.h"
#include "ui/HelpWindow.h"
#include "ui/RefreshDialog.h"
#include "ui/ResultListModel.h"
#include "ui/ResultListView.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <zip.h>

#include <ctime>
#include <map>

using namespace telmaro;

namespace {

// Serves fixed replies by path; a path it does not know gets 404 with an HTML page, as a web
// server does. A stalling reply sends its headers and half its body, then nothing more; a
// trickling one sends its body a byte every 20 ms.
class FixtureServer : public QObject {
 public:
  struct Reply {
    int status = 200;
    QByteArray contentType = "application/zip";
    QByteArray body;
    bool stall = false;
    bool trickle = false;
  };
  std::map<QString, Reply> replies;
  QStringList requested;

  bool listen() { return server_.listen(QHostAddress::LocalHost, 0); }
  QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()); }

  FixtureServer() {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

 private:
  void serve(QTcpSocket* socket) {
    QByteArray& request = pending_[socket];
    request += socket->readAll();
    if (!request.contains("\r\n\r\n")) return;
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    pending_.erase(socket);
    const QString path = words.size() >= 2 ? QString::fromLatin1(words[1]) : QString();
    requested << path;
    Reply reply;
    if (auto it = replies.find(path); it != replies.end()) {
      reply = it->second;
    } else {
      reply = {404, "text/html", "<html><body><h1>404 Not Found</h1></body></html>", false};
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + (reply.status == 200 ? " OK" : " Not Found") +
                      "\r\nContent-Type: " + reply.contentType +
                      "\r\nContent-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    if (reply.stall) {
      socket->write(head + reply.body.left(reply.body.size() / 2));
      return;  // held open, silent
    }
    if (reply.trickle) {
      socket->write(head);
      auto* timer = new QTimer(socket);
      connect(timer, &QTimer::timeout, socket, [socket, body = reply.body, sent = qsizetype(0)]() mutable {
        if (sent < body.size()) socket->write(body.mid(sent++, 1));
      });
      timer->start(20);
      return;
    }
    socket->write(head + reply.body);
    socket->disconnectFromHost();
  }

  QTcpServer server_;
  std::map<QTcpSocket*, QByteArray> pending_;
};

// A zip archive holding one entry dated at noon of date (local time, as zip dates are).
QByteArray zipArchive(const QString& dir, const std::string& entry, const std::string& bytes, const QDate& date) {
  const QString path = dir + QStringLiteral("/fixture.zip");
  int err = 0;
  zip_t* z = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  zip_source_t* src = z ? zip_source_buffer(z, bytes.data(), bytes.size(), 0) : nullptr;
  const zip_int64_t index = src ? zip_file_add(z, entry.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
  std::tm noon{};
  noon.tm_year = date.year() - 1900;
  noon.tm_mon = date.month() - 1;
  noon.tm_mday = date.day();
  noon.tm_hour = 12;
  noon.tm_isdst = -1;
  if (index < 0 || zip_file_set_mtime(z, zip_uint64_t(index), std::mktime(&noon), 0) != 0 || zip_close(z) != 0) {
    qFatal("cannot write the fixture archive %s", qPrintable(path));
  }
  const QByteArray archive = test::readFile(path);
  QFile::remove(path);
  return archive;
}

const QDate kNewEdition(2026, 1, 31);
const QString kNewCaption = QStringLiteral("TELMARO  郵便番号データ 2026年1月31日版");
const QString kOldCaption = QStringLiteral("TELMARO  郵便番号データ 2025年9月30日版");
const QString kFailedHead = QStringLiteral("郵便番号データを更新できませんでした。データは以前のままです。\r");
const QString kCancelled = QStringLiteral("郵便番号データの更新を中止しました。データは以前のままです。");

QString infoTable(const char* edition) {
  return QStringLiteral("CREATE TABLE TELMARO_INFO(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
                        "INSERT INTO TELMARO_INFO VALUES ('edition','%1'), ('built','2025-10-01T09:00:00Z');")
      .arg(QLatin1String(edition));
}

}  // namespace

class RefreshWindowTest : public QObject, test::MainWindowFixture<> {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void refreshReplacesTheDatabaseAndShowsTheNewEdition();
  void installedTheRefreshWritesTheUsersOwnCopy();
  void failedRefreshLeavesTheDatabaseAsItWas_data();
  void failedRefreshLeavesTheDatabaseAsItWas();
  void cancelledRefreshLeavesTheDatabaseAsItWas_data();
  void cancelledRefreshLeavesTheDatabaseAsItWas();
  void aRefreshOverADatabaseLeftMidWriteLeavesTheNewDataAlone();
  void aTricklingServerStopsTheRefreshWithTheToolsMessage();

 private:
  QString mdb() const { return dir_->file(QStringLiteral("TELMARO.MDB")); }
  void openWindow();
  QStringList ids() const;
  // Waits until the refresh has ended and its dialog is gone.
  void waitForTheEnd();

  std::unique_ptr<test::TempDir> dir_;
  std::unique_ptr<FixtureServer> server_;
  QByteArray goodKenAll_;
  QByteArray goodJigyosyo_;
};

void RefreshWindowTest::initTestCase() {
  test::installJapaneseFonts();
  QApplication::setQuitOnLastWindowClosed(false);
  F_setROMA(roma_, boxes_);
  QVERIFY(boxes_.shown.isEmpty());

  using mkdb::test::kenRow;
  const std::string towns =
      kenRow("01101", "0600042", "ホッカイドウ", "サッポロシチュウオウク", "オオドオリニシ（１−１９チョウメ）", "北海道",
             "札幌市中央区", "大通西（１～１９丁目）") +
      kenRow("13101", "1000005", "トウキョウト", "チヨダク", "マルノウチ", "東京都", "千代田区", "丸の内") +
      kenRow("13104", "1600022", "トウキョウト", "シンジュクク", "シンジュク", "東京都", "新宿区", "新宿");
  const std::string offices = mkdb::test::cp932(
      mkdb::test::jigyosyoRow("13104", "ﾄｳｷﾖｳﾄﾁﾖｳ", "東京都庁", "東京都", "新宿区", "西新宿", "２丁目８－１", "1638001"));
  test::TempDir scratch;
  goodKenAll_ = zipArchive(scratch.path(), "utf_ken_all.csv", towns, kNewEdition);
  goodJigyosyo_ = zipArchive(scratch.path(), "JIGYOSYO.CSV", offices, kNewEdition);
}

void RefreshWindowTest::init() {
  boxes_.shown.clear();
  dir_ = std::make_unique<test::TempDir>();
  test::makeDatabase(mdb(), test::smallPostalData() + infoTable("2025-09-30"));
  settings_ = SettingsState{};
  useDatabaseIn(dir_->path());
  server_ = std::make_unique<FixtureServer>();
  QVERIFY(server_->listen());
}

void RefreshWindowTest::cleanup() {
  window_.reset();
  server_.reset();
  dir_.reset();
}

void RefreshWindowTest::openWindow() {
  window_ = std::make_unique<frm_main>(boxes_, settings_, roma_, [] { return false; });
  // A day when neither edition is more than three months old: the captions name them alone.
  window_->setToday(QDate(2025, 12, 1));
  QVERIFY(window_->Form_Load());
  window_->dataRefresh->setBaseUrl(server_->baseUrl());
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

QStringList RefreshWindowTest::ids() const {
  QStringList out;
  const ResultListModel& rows = window_->ListView1->rows();
  for (int r = 0; r < rows.rowCount(); ++r) out << rows.rowAt(r).text.trimmed();
  return out;
}

void RefreshWindowTest::waitForTheEnd() {
  QTRY_VERIFY_WITH_TIMEOUT(!w().dataRefresh->isRunning(), 60000);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(w().dataRefresh->dialog() == nullptr);
}

void RefreshWindowTest::refreshReplacesTheDatabaseAndShowsTheNewEdition() {
  server_->replies[u"/utf/zip/utf_ken_all.zip"_qs] = {200, "application/zip", goodKenAll_, false};
  server_->replies[u"/office/zip/jigyosyo.zip"_qs] = {200, "application/zip", goodJigyosyo_, false};
  openWindow();
  QCOMPARE(w().windowTitle(), kOldCaption);
  typeAndEnter(u"marunouchi"_qs);
  QVERIFY(ids().isEmpty());

  // The command on the title label's context menu; the tool is the one beside this program.
  QCOMPARE(w().Label1->contextMenuPolicy(), Qt::ActionsContextMenu);
  QVERIFY(w().Label1->actions().contains(w().ActRefresh));
  QCOMPARE(w().dataRefresh->tool(), QCoreApplication::applicationDirPath() + u"/telmaro-mkdb"_qs);
  w().ActRefresh->trigger();
  RefreshDialog* dialog = w().dataRefresh->dialog();
  QVERIFY(dialog);
  QVERIFY(dialog->isVisible());
  QVERIFY(!dialog->isModal());
  QCOMPARE(dialog->windowModality(), Qt::NonModal);
  waitForTheEnd();

  QCOMPARE(boxes_.shown, QStringList{u"郵便番号データを更新しました。\r郵便番号データ 2026年1月31日版"_qs});
  QCOMPARE(w().windowTitle(), kNewCaption);
  QVERIFY(server_->requested.contains(u"/utf/zip/utf_ken_all.zip"_qs));
  QVERIFY(server_->requested.contains(u"/office/zip/jigyosyo.zip"_qs));
  QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"TELMARO.MDB"_qs});
  // The next search reads the new file.
  typeAndEnter(u"marunouchi"_qs);
  QCOMPARE(ids().size(), 1);
  QCOMPARE(w().ListView1->rows().rowAt(0).sub[1], u"100-0005"_qs);

  // A second refresh in the same run starts afresh and ends the same way.
  boxes_.shown.clear();
  w().ActRefresh->trigger();
  QVERIFY(w().dataRefresh->dialog());
  waitForTheEnd();
  QCOMPARE(boxes_.shown, QStringList{u"郵便番号データを更新しました。\r郵便番号データ 2026年1月31日版"_qs});
  QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"TELMARO.MDB"_qs});
}

void RefreshWindowTest::installedTheRefreshWritesTheUsersOwnCopy() {
  server_->replies[u"/utf/zip/utf_ken_all.zip"_qs] = {200, "application/zip", goodKenAll_, false};
  server_->replies[u"/office/zip/jigyosyo.zip"_qs] = {200, "application/zip", goodJigyosyo_, false};
  // The database in use is the one shipped with the program; the per-user folders do not exist yet.
  AppLocations where;
  where.installed = true;
  where.programDir = dir_->file(u"usr/bin"_qs);
  where.sharedDataDir = dir_->file(u"usr/share/telmaro"_qs);
  where.configDir = dir_->file(u"home/.config/telmaro"_qs);
  where.userDataDir = dir_->file(u"home/.local/share/telmaro"_qs);
  QVERIFY(QDir().mkpath(where.sharedDataDir));
  const QString shipped = where.sharedDataDir + u"/TELMARO.MDB"_qs;
  QVERIFY(QFile::rename(mdb(), shipped));
  const QByteArray before = test::readFile(shipped);
  settings_.gAppName = u"TELMARO"_qs;
  settings_.gMDBpath = where.sharedDataDir + u'/';
  openWindow();
  w().dataRefresh->setLocations(where, settings_);

  w().ActRefresh->trigger();
  waitForTheEnd();

  QCOMPARE(boxes_.shown, QStringList{u"郵便番号データを更新しました。\r郵便番号データ 2026年1月31日版"_qs});
  QCOMPARE(w().windowTitle(), kNewCaption);
  QCOMPARE(test::readFile(shipped), before);
  QCOMPARE(settings_.databasePath(), where.userDataDir + u"/TELMARO.MDB"_qs);
  QCOMPARE(QDir(where.userDataDir).entryList(QDir::Files | QDir::Hidden), QStringList{u"TELMARO.MDB"_qs});
  SettingsState recorded;
  recorded.gAppName = u"TELMARO"_qs;
  QVERIFY(!F_ReadINI(recorded, where.configDir + u"/TELMARO.INI"_qs));
  QCOMPARE(recorded.gMDBpath, where.userDataDir + u'/');
  QCOMPARE(recorded.gMDBnme, u"TELMARO.MDB"_qs);
  typeAndEnter(u"marunouchi"_qs);
  QCOMPARE(ids().size(), 1);
}

void RefreshWindowTest::failedRefreshLeavesTheDatabaseAsItWas_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<bool>("fromHelpWindow");
  const QByteArray page = "<!DOCTYPE html><html><body>メンテナンス中です</body></html>";
  QTest::newRow("404 with an HTML page, from the label") << 404 << page << false;
  QTest::newRow("200 with an HTML page, from the help window") << 200 << page << true;
}

void RefreshWindowTest::failedRefreshLeavesTheDatabaseAsItWas() {
  QFETCH(int, status);
  QFETCH(QByteArray, body);
  QFETCH(bool, fromHelpWindow);
  for (const char* path : {"/utf/zip/utf_ken_all.zip", "/kogaki/zip/ken_all.zip"}) {
    server_->replies[QString::fromLatin1(path)] = {status, "text/html", body, false};
  }
  server_->replies[u"/office/zip/jigyosyo.zip"_qs] = {200, "application/zip", goodJigyosyo_, false};
  openWindow();
  const QByteArray before = test::readFile(mdb());

  if (fromHelpWindow) {
    w().Btn説明->click();
    frm_説明1* help = w().helpWindow();
    QVERIFY(help && help->BtnRefresh);
    QCOMPARE(help->BtnRefresh->text(), u"郵便番号データを更新"_qs);
    QVERIFY(!help->BtnRefresh->geometry().intersects(help->BtnEND->geometry()));
    QVERIFY(!help->BtnRefresh->geometry().intersects(help->List1->geometry()));
    QTest::mouseClick(help->BtnRefresh, Qt::LeftButton);
  } else {
    w().ActRefresh->trigger();
  }
  QVERIFY(w().dataRefresh->dialog());
  waitForTheEnd();

  QCOMPARE(boxes_.shown.size(), 1);
  const QString shown = boxes_.shown[0];
  QVERIFY2(shown.startsWith(kFailedHead + u"telmaro-mkdb: "_qs), qPrintable(shown));
  QVERIFY2(!shown.mid(kFailedHead.size()).contains(u'\r'), qPrintable(shown));  // one line from the tool
  QVERIFY2(shown.contains(u"utf_ken_all.zip"_qs) || shown.contains(u"ken_all.zip"_qs), qPrintable(shown));
  QCOMPARE(test::readFile(mdb()), before);
  QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"TELMARO.MDB"_qs});
  QCOMPARE(w().windowTitle(), kOldCaption);
}

void RefreshWindowTest::cancelledRefreshLeavesTheDatabaseAsItWas_data() {
  QTest::addColumn<bool>("byClosingTheDialog");
  QTest::newRow("cancel button") << false;
  QTest::newRow("dialog's close box") << true;
}

void RefreshWindowTest::cancelledRefreshLeavesTheDatabaseAsItWas() {
  QFETCH(bool, byClosingTheDialog);
  server_->replies[u"/utf/zip/utf_ken_all.zip"_qs] = {200, "application/zip", goodKenAll_ + QByteArray(512 * 1024, 'x'), true};
  openWindow();
  const QByteArray before = test::readFile(mdb());

  w().ActRefresh->trigger();
  const QPointer<RefreshDialog> dialog = w().dataRefresh->dialog();
  QVERIFY(dialog);
  // The download has begun and stands still.
  QTRY_VERIFY_WITH_TIMEOUT(
      !dialog || dialog->LblStage->text().startsWith(u"住所の郵便番号データをダウンロードしています"_qs), 20000);
  QVERIFY2(dialog, qPrintable(boxes_.shown.join(u'\n')));
  QVERIFY(w().dataRefresh->isRunning());

  // The window goes on searching the old file meanwhile, and the command only brings the
  // dialog forward.
  typeAndEnter(u"shinjuku"_qs);
  QCOMPARE(ids(), QStringList{u"5"_qs});
  w().ActRefresh->trigger();
  QCOMPARE(w().dataRefresh->dialog(), dialog.data());
  QVERIFY(boxes_.shown.isEmpty());

  if (byClosingTheDialog) {
    dialog->close();
    QVERIFY(dialog->isVisible());  // it stays until the tool has ended
  } else {
    QTest::mouseClick(dialog->BtnCancel, Qt::LeftButton);
  }
  QVERIFY(!dialog->BtnCancel->isEnabled());
  waitForTheEnd();

  QCOMPARE(boxes_.shown, QStringList{kCancelled});
  QCOMPARE(test::readFile(mdb()), before);
  QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"TELMARO.MDB"_qs});
  QCOMPARE(w().windowTitle(), kOldCaption);
}

// The window reads the committed change of a writer that was killed (through the file's log);
// the refresh replaces file, log and index by the new file alone, whose data the window then
// shows, with nothing of the old log in it.
void RefreshWindowTest::aRefreshOverADatabaseLeftMidWriteLeavesTheNewDataAlone() {
  server_->replies[u"/utf/zip/utf_ken_all.zip"_qs] = {200, "application/zip", goodKenAll_, false};
  server_->replies[u"/office/zip/jigyosyo.zip"_qs] = {200, "application/zip", goodJigyosyo_, false};
  test::killWriterMidTransaction(mdb(), u"UPDATE ZIPDATA SET 町域名漢字 = 'WALDATA' WHERE 新郵便番号 = '1600022'"_qs,
                                 u"UPDATE ZIPDATA SET 町域名カタカナ = hex(randomblob(400))"_qs);
  QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
  openWindow();
  typeAndEnter(u"shinjuku"_qs);
  QCOMPARE(ids().size(), 1);
  QCOMPARE(w().ListView1->rows().rowAt(0).sub[4], u"WALDATA"_qs);

  w().ActRefresh->trigger();
  waitForTheEnd();
  QCOMPARE(boxes_.shown, QStringList{u"郵便番号データを更新しました。\r郵便番号データ 2026年1月31日版"_qs});
  QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
           QStringList{u"TELMARO.MDB"_qs});
  QCOMPARE(test::readFile(mdb()).mid(18, 2), QByteArray("\x01\x01", 2));
  typeAndEnter(u"shinjuku"_qs);
  QCOMPARE(ids().size(), 1);
  QCOMPARE(w().ListView1->rows().rowAt(0).sub[1], u"160-0022"_qs);
  QCOMPARE(w().ListView1->rows().rowAt(0).sub[4], u"新宿"_qs);
  typeAndEnter(u"marunouchi"_qs);
  QCOMPARE(ids().size(), 1);
}

// A server that sends a byte at a time never stalls; the tool stops once the rate falls below
// what it must keep up (over a window shortened for the test), and the window shows its message.
void RefreshWindowTest::aTricklingServerStopsTheRefreshWithTheToolsMessage() {
  server_->replies[u"/utf/zip/utf_ken_all.zip"_qs] = {200, "application/zip", goodKenAll_, false, true};
  openWindow();
  const QByteArray before = test::readFile(mdb());
  // The real tool, with the shorter window that only tests give it.
  const QString wrapper = dir_->file(u"telmaro-mkdb-for-the-test"_qs);
  test::writeFile(wrapper, "#!/bin/sh\nexec '" + w().dataRefresh->tool().toUtf8() + "' --rate-window-ms=1000 \"$@\"\n");
  QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  w().dataRefresh->setTool(wrapper);

  w().ActRefresh->trigger();
  waitForTheEnd();
  QCOMPARE(boxes_.shown.size(), 1);
  const QString shown = boxes_.shown[0];
  const QString head = kFailedHead + u"telmaro-mkdb: "_qs + server_->baseUrl() + u"utf/zip/utf_ken_all.zip: too slow: "_qs;
  QVERIFY2(shown.startsWith(head), qPrintable(shown));
  QVERIFY2(shown.contains(u" bytes/s), less than the 1 KB/s a download must keep up; stopped after "_qs), qPrintable(shown));
  QCOMPARE(test::readFile(mdb()), before);
  QFile::remove(wrapper);
  QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
           QStringList{u"TELMARO.MDB"_qs});
  QCOMPARE(w().windowTitle(), kOldCaption);
}

QTEST_MAIN(RefreshWindowTest)
#include "RefreshWindowTest.moc"
