// The main window's caption after the load: "TELMARO" and the edition of the database the
// start-up settled on, read from its TELMARO_INFO table; "TELMARO" alone for files without one.
#include "UiTestSupport.h"
#include "support/Fixtures.h"

#include "ui/Twips.h"

#include <QDir>
#include <QLabel>
#include <QtTest>

using namespace telmaro;

namespace {

QString infoTable(const char* edition) {
  return QStringLiteral("CREATE TABLE TELMARO_INFO(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
                        "INSERT INTO TELMARO_INFO VALUES ('edition','%1'), ('built','2025-10-01T09:00:00Z');")
      .arg(QLatin1String(edition));
}

}  // namespace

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
};

void EditionCaptionTest::captionShowsTheEditionOfTheDatabaseInUse_data() {
  QTest::addColumn<QString>("sql");
  QTest::addColumn<QString>("caption");
  QTest::newRow("no info table") << QString() << u"TELMARO"_qs;
  QTest::newRow("edition") << infoTable("2025-09-30") << u"TELMARO  郵便番号データ 2025年9月30日版"_qs;
  QTest::newRow("first of the month") << infoTable("2026-03-01") << u"TELMARO  郵便番号データ 2026年3月1日版"_qs;
  QTest::newRow("not a date") << infoTable("2025-13-01") << u"TELMARO"_qs;
}

void EditionCaptionTest::captionShowsTheEditionOfTheDatabaseInUse() {
  QFETCH(QString, sql);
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

  frm_main window(boxes, settings, roma, [&] {
    settings.gMDBpath = other + u'/';
    return false;
  });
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
  frm_main window(boxes, settings, roma, [] { return true; });
  QVERIFY(!window.Form_Load());
  QCOMPARE(window.windowTitle(), u"TELMARO"_qs);
}

QTEST_MAIN(EditionCaptionTest)
#include "EditionCaptionTest.moc"
