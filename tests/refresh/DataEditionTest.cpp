// The edition read from TELMARO_INFO, against databases made here with every shape of that
// table a file may carry, and the caption written from it.
#include "refresh/DataEdition.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace telmaro {
namespace {

using test::TempDir;

// Ends in a semicolon so that a case's INSERT can be appended to it. The primary key allows at
// most one row for each key spelling, so no case here can hold two 'edition' rows.
const QString kInfoTable = QStringLiteral("CREATE TABLE TELMARO_INFO(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);");

// One database to build and the edition to be read from it; std::nullopt stands for unknown. A row
// without the table must leave sql empty, since an INSERT would have nothing to go into.
struct EditionCase {
  const char* what;
  bool table;       // the file has TELMARO_INFO
  const char* sql;  // after the postal data and the table
  std::optional<QDate> expected;
};

TEST(DataEdition, ReadsTheEditionKeyAndOnlyAStrictDate) {
  const EditionCase cases[] = {
      {"no info table (older and hand-made files)", false, "", std::nullopt},
      {"edition", true, "INSERT INTO TELMARO_INFO VALUES ('edition','2025-09-30');", QDate(2025, 9, 30)},
      {"other keys beside it", true, "INSERT INTO TELMARO_INFO VALUES ('built','2026-01-02T03:04:05Z'),"
                               "('edition','2026-01-31'),('records','12');", QDate(2026, 1, 31)},
      {"no edition key", true, "INSERT INTO TELMARO_INFO VALUES ('built','2026-01-02');", std::nullopt},
      {"empty table", true, "", std::nullopt},
      {"key in another letter case", true, "INSERT INTO TELMARO_INFO VALUES ('Edition','2025-09-30');", std::nullopt},
      {"month without its zero", true, "INSERT INTO TELMARO_INFO VALUES ('edition','2025-9-30');", std::nullopt},
      {"no such day", true, "INSERT INTO TELMARO_INFO VALUES ('edition','2025-02-30');", std::nullopt},
      {"a time after the date", true, "INSERT INTO TELMARO_INFO VALUES ('edition','2025-09-30T00:00');", std::nullopt},
      {"a blank before", true, "INSERT INTO TELMARO_INFO VALUES ('edition',' 2025-09-30');", std::nullopt},
      {"full-width digits", true, "INSERT INTO TELMARO_INFO VALUES ('edition','２０２５-09-30');", std::nullopt},
      {"slashes", true, "INSERT INTO TELMARO_INFO VALUES ('edition','2025/09/30');", std::nullopt},
      {"empty value", true, "INSERT INTO TELMARO_INFO VALUES ('edition','');", std::nullopt},
  };
  TempDir dir;
  int n = 0;
  for (const EditionCase& c : cases) {
    // The counter gives each case a file of its own, case0.mdb, case1.mdb and so on, so no row
    // sees a table left by the one before.
    const QString path = dir.file(QStringLiteral("case%1.mdb").arg(n++));
    // The order matters: the table has to exist before the case's INSERT runs. fromUtf8 keeps the
    // full-width digits of one case intact.
    test::makeDatabase(path, test::smallPostalData() + (c.table ? kInfoTable : QString()) + QString::fromUtf8(c.sql));
    EXPECT_EQ(readEdition(path), c.expected) << c.what;
  }
}

TEST(DataEdition, UnknownWhenTheTableHasAnotherShapeOrTheFileIsNoDatabase) {
  TempDir dir;
  const QString otherColumns = dir.file("other.mdb");
  // The row holds the right words under other column names, so a reader that went by column
  // position would wrongly find 2025-09-30.
  test::makeDatabase(otherColumns, test::smallPostalData() +
                                       "CREATE TABLE TELMARO_INFO(name TEXT, text TEXT);"
                                       "INSERT INTO TELMARO_INFO VALUES ('edition','2025-09-30');");
  EXPECT_EQ(readEdition(otherColumns), std::nullopt);

  // Without constraints the value may be stored as a number or be Null.
  const QString loose = dir.file("loose.mdb");
  // A column without a declared type keeps the number as an integer, so the value reads 20250930,
  // without the hyphens a date needs.
  test::makeDatabase(loose, "CREATE TABLE TELMARO_INFO(key, value); INSERT INTO TELMARO_INFO VALUES ('edition', 20250930);");
  EXPECT_EQ(readEdition(loose), std::nullopt);
  // The same path is used again with the same CREATE TABLE, which relies on makeDatabase starting
  // from a fresh file.
  test::makeDatabase(loose, "CREATE TABLE TELMARO_INFO(key, value); INSERT INTO TELMARO_INFO VALUES ('edition', NULL);");
  EXPECT_EQ(readEdition(loose), std::nullopt);

  const QString junk = dir.file("junk.mdb");
  // The text has 38 characters; the length of 39 takes in its closing zero byte. Repeated 200
  // times it gives 7800 bytes, well beyond the 100 bytes of an SQLite header, so the content is
  // refused and not merely a short file.
  test::writeFile(junk, QByteArray("this is not a database file, only text", 39).repeated(200));
  EXPECT_EQ(readEdition(junk), std::nullopt);

  const QString missing = dir.file("missing.mdb");
  EXPECT_EQ(readEdition(missing), std::nullopt);
  EXPECT_FALSE(QFile::exists(missing));  // the read-only open creates nothing
  EXPECT_EQ(readEdition(dir.path()), std::nullopt);  // a folder
}

TEST(DataEdition, FileIsLeftAsItWas) {
  TempDir dir;
  const QString path = dir.file("TELMARO.MDB");
  test::makeDatabase(path, test::smallPostalData() + kInfoTable + "INSERT INTO TELMARO_INFO VALUES ('edition','2025-09-30');");
  const QByteArray before = test::readFile(path);
  // Stops the test on failure, because an unchanged file proves nothing if the edition was never
  // read from it.
  ASSERT_EQ(readEdition(path), QDate(2025, 9, 30));
  EXPECT_EQ(test::readFile(path), before);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"TELMARO.MDB"});  // no journal left
}

TEST(DataEdition, CaptionWritesTheDateTheJapaneseWay) {
  const struct {
    std::optional<QDate> edition;
    const char* caption;
  } cases[] = {
      {std::nullopt, "TELMARO"},
      {QDate(2025, 9, 30), "TELMARO  郵便番号データ 2025年9月30日版"},
      {QDate(2026, 1, 1), "TELMARO  郵便番号データ 2026年1月1日版"},
      {QDate(2026, 12, 31), "TELMARO  郵便番号データ 2026年12月31日版"},
  };
  for (const auto& c : cases) {
    // Called without today's date: no row expects the note about old data. Month and day carry no
    // leading zero, as in 1月1日.
    EXPECT_EQ(editionCaption(c.edition).toStdString(), c.caption);
  }
}

// Old from the day after the same day three months on; a month-end edition by the month's own end.
TEST(DataEdition, CaptionSaysWhenTheDataIsMoreThanThreeMonthsOld) {
  const struct {
    QDate edition;
    QDate today;
    bool old;
  } cases[] = {
      {QDate(2026, 5, 26), QDate(2026, 5, 26), false},
      {QDate(2026, 5, 26), QDate(2026, 8, 26), false},  // three months to the day
      {QDate(2026, 5, 26), QDate(2026, 8, 27), true},
      {QDate(2026, 5, 26), QDate(2027, 5, 26), true},
      {QDate(2026, 5, 31), QDate(2026, 8, 31), false},
      {QDate(2026, 5, 31), QDate(2026, 9, 1), true},
      {QDate(2026, 11, 30), QDate(2027, 2, 28), false},  // February has no 30th: its end stands for it
      {QDate(2026, 11, 30), QDate(2027, 3, 1), true},
      {QDate(2026, 5, 26), QDate(2026, 1, 1), false},   // an edition after today (a clock set back)
      {QDate(2026, 5, 26), QDate(), false},
  };
  for (const auto& c : cases) {
    // An invalid today prints as nothing, so that row's message ends after "on".
    const std::string what = (c.edition.toString(Qt::ISODate) + u" on "_qs + c.today.toString(Qt::ISODate)).toStdString();
    EXPECT_EQ(isOldEdition(c.edition, c.today), c.old) << what;
    const QString note = c.old ? u"（3か月以上前のデータです）"_qs : QString();
    // The expected date comes from editionText itself, so this checks the note and its place at
    // the end; the wording of the date is pinned by the literals in the test above.
    EXPECT_EQ(editionCaption(c.edition, c.today), u"TELMARO  郵便番号データ "_qs + editionText(c.edition) + note) << what;
  }
  // With no edition there is no age to judge, so even a date years ahead adds no note.
  EXPECT_EQ(editionCaption(std::nullopt, QDate(2030, 1, 1)), "TELMARO");
}

}  // namespace
}  // namespace telmaro
