// The main window's caption after the load: "TELMARO" and the edition of the database the
// start-up settled on, read from its TELMARO_INFO table; "TELMARO" alone for files without one;
// and the caption following the file once a search finds it replaced or changed outside.
#include "UiTestSupport.h"
#include "support/Fixtures.h"

#include "romaji/KeyRelease.h"
#include "ui/Twips.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <sqlite3.h>

using namespace telmaro;

namespace {

// Builds SQL that a test appends to the postal data's script, so one makeDatabase call creates
// both. The edition goes between the quotes as it stands, without escaping, so it must not contain
// a quote itself. It is not checked as a date either, which lets a row store an impossible one.
QString infoTable(const char* edition) {
  return QStringLiteral("CREATE TABLE TELMARO_INFO(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
                        "INSERT INTO TELMARO_INFO VALUES ('edition','%1'), ('built','2025-10-01T09:00:00Z');")
      .arg(QLatin1String(edition));
}

}  // namespace

// Each test builds its own window, settings and temporary folder, so no database or caption
// carries over from one row to the next. Qt Test pairs a slot with the _data slot of the same name
// and runs it once for each row.
class EditionCaptionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    test::installJapaneseFonts();
    QApplication::setQuitOnLastWindowClosed(false);
  }

  void captionShowsTheEditionOfTheDatabaseInUse_data();
  void captionShowsTheEditionOfTheDatabaseInUse();
  void failedStartUpReadsNothing();
  void theCaptionFollowsTheFileAtTheNextSearch_data();
  void theCaptionFollowsTheFileAtTheNextSearch();
};

void EditionCaptionTest::captionShowsTheEditionOfTheDatabaseInUse_data() {
  QTest::addColumn<QString>("sql");
  QTest::addColumn<QDate>("today");
  QTest::addColumn<QString>("caption");
  const QDate october(2025, 10, 15);
  // The empty script leaves the database without TELMARO_INFO, so the caption stays bare.
  QTest::newRow("no info table") << QString() << october << u"TELMARO"_qs;
  QTest::newRow("edition") << infoTable("2025-09-30") << october << u"TELMARO  郵便番号データ 2025年9月30日版"_qs;
  QTest::newRow("first of the month") << infoTable("2026-03-01") << QDate(2026, 3, 1)
                                      << u"TELMARO  郵便番号データ 2026年3月1日版"_qs;
  // This row and the next pin the boundary: 2025-09-30 plus three months is 2025-12-30, which
  // still counts as current, and the note appears one day later.
  QTest::newRow("three months to the day") << infoTable("2025-09-30") << QDate(2025, 12, 30)
                                           << u"TELMARO  郵便番号データ 2025年9月30日版"_qs;
  QTest::newRow("more than three months old") << infoTable("2025-09-30") << QDate(2025, 12, 31)
                                              << u"TELMARO  郵便番号データ 2025年9月30日版（3か月以上前のデータです）"_qs;
  // Month 13 makes the stored text unusable as a date, and the caption falls back to the bare name
  // instead of showing the raw value.
  QTest::newRow("not a date") << infoTable("2025-13-01") << october << u"TELMARO"_qs;
}

void EditionCaptionTest::captionShowsTheEditionOfTheDatabaseInUse() {
  QFETCH(QString, sql);
  QFETCH(QDate, today);
  QFETCH(QString, caption);
  test::RecordingBoxes boxes;
  RomaTable roma;
  test::TempDir dir;
  // The file beside the program has an edition of its own; the start-up settles on another one
  // (as when the user picks it), and the caption is that file's.
  test::makeDatabase(dir.file(u"TELMARO.MDB"_qs), test::smallPostalData() + infoTable("2024-01-31"));
  const QString other = dir.file(u"other"_qs);
  QVERIFY(QDir().mkpath(other));
  test::makeDatabase(other + u"/TELMARO.MDB"_qs, test::smallPostalData() + sql);
  SettingsState settings;
  settings.gMDBpath = dir.path() + u'/';
  settings.gMDBnme = u"TELMARO.MDB"_qs;

  // The callback runs inside Form_Load and moves the folder to the other database; returning false
  // lets the load go on. An edition read before the callback would be 2024-01-31, which no row
  // expects.
  frm_main window(boxes, settings, roma, [&] {
    settings.gMDBpath = other + u'/';
    return false;
  });
  // Has to come before Form_Load, which composes the caption and its age note; the rows would
  // otherwise depend on the real date.
  window.setToday(today);
  QCOMPARE(window.windowTitle(), u"TELMARO"_qs);  // before the load
  QVERIFY(window.Form_Load());
  QCOMPARE(window.windowTitle(), caption);
  // The title label keeps its version caption and its place.
  QCOMPARE(window.Label1->text(), frm_main::versionCaption());
  QCOMPARE(window.Label1->geometry(), twipRect(7620, 90, 3885, 315));
  QVERIFY(boxes.shown.isEmpty());
}

void EditionCaptionTest::failedStartUpReadsNothing() {
  test::RecordingBoxes boxes;
  RomaTable roma;
  test::TempDir dir;
  test::makeDatabase(dir.file(u"TELMARO.MDB"_qs), test::smallPostalData() + infoTable("2025-09-30"));
  SettingsState settings;
  settings.gMDBpath = dir.path() + u'/';
  settings.gMDBnme = u"TELMARO.MDB"_qs;
  // Returning true makes Form_Load fail. The database holds a valid edition, so a bare caption
  // shows that it was not read.
  frm_main window(boxes, settings, roma, [] { return true; });
  QVERIFY(!window.Form_Load());
  QCOMPARE(window.windowTitle(), u"TELMARO"_qs);
}

enum class Change { Replaced, ChangedInPlace, Removed };
// QTest::addColumn and QFETCH carry the enum through QVariant, which needs it declared as a
// metatype.
Q_DECLARE_METATYPE(Change)

void EditionCaptionTest::theCaptionFollowsTheFileAtTheNextSearch_data() {
  QTest::addColumn<Change>("change");
  QTest::addColumn<bool>("byButton");
  QTest::addColumn<QString>("caption");
  const QString newer = u"TELMARO  郵便番号データ 2026年1月31日版"_qs;
  QTest::newRow("replaced, Enter") << Change::Replaced << false << newer;
  QTest::newRow("replaced, the search button") << Change::Replaced << true << newer;
  QTest::newRow("changed in place") << Change::ChangedInPlace << false << newer;
  QTest::newRow("removed") << Change::Removed << false << u"TELMARO"_qs;
}

// Checks the caption at four points: after the load, after a search on the unchanged file, after
// the outside change, and after the next search, where alone it may differ.
void EditionCaptionTest::theCaptionFollowsTheFileAtTheNextSearch() {
  QFETCH(Change, change);
  QFETCH(bool, byButton);
  QFETCH(QString, caption);
  test::RecordingBoxes boxes;
  RomaTable roma;
  F_setROMA(roma, boxes);
  test::TempDir dir;
  const QString path = dir.file(u"TELMARO.MDB"_qs);
  test::makeDatabase(path, test::smallPostalData() + infoTable("2025-09-30"));
  SettingsState settings;
  settings.gMDBpath = dir.path() + u'/';
  settings.gMDBnme = u"TELMARO.MDB"_qs;
  frm_main window(boxes, settings, roma, [] { return false; });
  window.setToday(QDate(2026, 2, 1));  // the older data more than three months old, the newer not
  QVERIFY(window.Form_Load());
  const QString older = u"TELMARO  郵便番号データ 2025年9月30日版（3か月以上前のデータです）"_qs;
  QCOMPARE(window.windowTitle(), older);
  // setText sends no key release, so the handler is called by hand to run the conversion pass
  // before the search starts by either route.
  const auto search = [&] {
    window.TxtSRCH->setText(u"shinjuku"_qs);
    window.TxtSRCH_KeyUp(Qt::Key_U);
    if (byButton) {
      window.BtnSERCH_Click();
    } else {
      window.TxtSRCH_KeyUp(kKeyEnter);
    }
  };
  search();
  QCOMPARE(window.windowTitle(), older);

  switch (change) {
    case Change::Replaced:
      // The new database is finished under another name and then renamed over the old one, so the
      // path leads to a different file. QFile::rename would refuse an existing target; the POSIX
      // call replaces it.
      test::makeDatabase(dir.file(u"new.MDB"_qs), test::smallPostalData() + infoTable("2026-01-31"));
      QVERIFY(::rename(dir.file(u"new.MDB"_qs).toUtf8().constData(), path.toUtf8().constData()) == 0);
      break;
    case Change::ChangedInPlace: {
      sqlite3* db = nullptr;
      // A second connection updates the row in the same file, so the path and the file stay and
      // only the content differs. With no explicit transaction, the update is committed when
      // sqlite3_exec returns.
      QVERIFY(sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK);
      QVERIFY(sqlite3_exec(db, "UPDATE TELMARO_INFO SET value = '2026-01-31' WHERE key = 'edition'", nullptr, nullptr,
                           nullptr) == SQLITE_OK);
      sqlite3_close(db);
      break;
    }
    case Change::Removed:
      QVERIFY(QFile::remove(path));
      break;
  }
  QCOMPARE(window.windowTitle(), older);  // nothing reads the file until the next search
  search();
  QCOMPARE(window.windowTitle(), caption);
}

QTEST_MAIN(EditionCaptionTest)
#include "EditionCaptionTest.moc"
