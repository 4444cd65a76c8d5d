// The history reader: tables absent or empty, every field of each table, the town rows gathered
// per former town, rows out of form left out, and files made to hurt the reader refused.
#include "db/Database.h"
#include "db/HistoryTables.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace telmaro {
namespace {

using test::TempDir;

// A database of the fixture's ZIPDATA and 県TBL, and sql after them.
DbResult<History> historyOf(const TempDir& dir, const QString& sql) {
  const QString path = dir.file("TELMARO.MDB");
  test::makeDatabase(path, test::smallPostalData() + sql);
  Connection conn;
  if (DbStatus e = conn.open(path)) return *e;
  return readHistory(conn);
}

const QString kEdition = QStringLiteral(
    "INSERT INTO HISTORY_EDITIONS VALUES ('2023-10-23', 'town', 'ken_all-2023-10.zip', 1692495,"
    " '38750025614ab6aff9982f7757926f9fa340931f7e1f0e8adeef89b7c9604859', 124665);");
const QString kMunicipality = QStringLiteral(
    "INSERT INTO HISTORY_MUNICIPALITIES VALUES ('静岡県', '浜松市中区', 'ﾊﾏﾏﾂｼﾅｶｸ', 22131, '浜松市中央区', 22138, 151,"
    " '2023-10-23');");
const QString kTown = QStringLiteral(
    "INSERT INTO HISTORY_TOWNS VALUES ('北海道', '石狩市', 1235, '石狩市', 1235, '厚田区厚田', 'ｱﾂﾀｸｱﾂﾀ', '0613601',"
    " '2025-11-26', '石狩市', '厚田', '0613601');");
const QString kCode = QStringLiteral(
    "INSERT INTO HISTORY_CODES VALUES ('9811246', 'town', '宮城県', '名取市', 4207, '相互台', NULL, 'ﾐﾔｷﾞｹﾝ', 'ﾅﾄﾘｼ',"
    " 'ｿｳｺﾞﾀﾞｲ', NULL, NULL, '2025-11-26', '9820046');");

TEST(HistoryTables, AbsentTablesGiveAnEmptyHistory) {
  TempDir dir;
  auto without = historyOf(dir, "");
  ASSERT_TRUE(without) << without.error().description.toStdString();
  EXPECT_TRUE(without->empty());
  auto emptyTables = historyOf(dir, historySchema());
  ASSERT_TRUE(emptyTables) << emptyTables.error().description.toStdString();
  EXPECT_TRUE(emptyTables->empty());
}

TEST(HistoryTables, ReadsEveryFieldOfEachTable) {
  TempDir dir;
  auto h = historyOf(dir, historySchema() + kEdition + kMunicipality + kTown + kCode);
  ASSERT_TRUE(h) << h.error().description.toStdString();

  ASSERT_EQ(h->editions.size(), 1u);
  const HistoryEdition& e = h->editions[0];
  EXPECT_EQ(e.edition, "2023-10-23");
  EXPECT_EQ(e.kind, HistoryKind::Town);
  EXPECT_EQ(e.file, "ken_all-2023-10.zip");
  EXPECT_EQ(e.size, 1692495);
  EXPECT_EQ(e.sha256, "38750025614ab6aff9982f7757926f9fa340931f7e1f0e8adeef89b7c9604859");
  EXPECT_EQ(e.records, 124665);

  ASSERT_EQ(h->municipalities.size(), 1u);
  const FormerMunicipality& m = h->municipalities[0];
  EXPECT_EQ(m.prefecture, "静岡県");
  EXPECT_EQ(m.oldName, "浜松市中区");
  EXPECT_EQ(m.oldKana, "ﾊﾏﾏﾂｼﾅｶｸ");
  EXPECT_EQ(m.oldCode, 22131);
  EXPECT_EQ(m.todayName, "浜松市中央区");
  EXPECT_EQ(m.todayCode, 22138);
  EXPECT_EQ(m.records, 151);
  EXPECT_EQ(m.lastEdition, "2023-10-23");

  ASSERT_EQ(h->towns.size(), 1u);
  const FormerTown& t = h->towns[0];
  EXPECT_EQ(t.prefecture, "北海道");
  EXPECT_EQ(t.municipality, "石狩市");
  EXPECT_EQ(t.municipalityCode, 1235);
  EXPECT_EQ(t.municipalityThen, "石狩市");
  EXPECT_EQ(t.municipalityCodeThen, 1235);
  EXPECT_EQ(t.town, "厚田区厚田");
  EXPECT_EQ(t.townKana, "ｱﾂﾀｸｱﾂﾀ");
  EXPECT_EQ(t.code, "0613601");
  EXPECT_EQ(t.lastEdition, "2025-11-26");
  ASSERT_EQ(t.today.size(), 1u);
  EXPECT_EQ(t.today[0].municipality, "石狩市");
  EXPECT_EQ(t.today[0].town, "厚田");
  EXPECT_EQ(t.today[0].code, "0613601");

  ASSERT_EQ(h->codes.size(), 1u);
  const RetiredCode& c = h->codes[0];
  EXPECT_EQ(c.code, "9811246");
  EXPECT_EQ(c.kind, HistoryKind::Town);
  EXPECT_EQ(c.prefecture, "宮城県");
  EXPECT_EQ(c.municipality, "名取市");
  EXPECT_EQ(c.municipalityCode, 4207);
  EXPECT_EQ(c.town, "相互台");
  EXPECT_EQ(c.note, "");
  EXPECT_EQ(c.prefectureKana, "ﾐﾔｷﾞｹﾝ");
  EXPECT_EQ(c.municipalityKana, "ﾅﾄﾘｼ");
  EXPECT_EQ(c.townKana, "ｿｳｺﾞﾀﾞｲ");
  EXPECT_EQ(c.business, "");
  EXPECT_EQ(c.lastEdition, "2025-11-26");
  EXPECT_EQ(c.todayCode, std::optional<QString>("9820046"));
}

TEST(HistoryTables, GathersTownRowsAndSortsEachList) {
  TempDir dir;
  const QString sql = historySchema() +
      // Editions out of order, a business one on the same day as a town one.
      "INSERT INTO HISTORY_EDITIONS VALUES ('2024-11-26', 'business', 'j.zip', 1, '', 10),"
      " ('2015-10-26', 'town', 'k15.zip', 1, '', 10), ('2024-11-26', 'town', 'k24.zip', 1, '', 10);"
      // A ward split over two new wards, the lesser first; a rename with no name today.
      "INSERT INTO HISTORY_MUNICIPALITIES VALUES"
      " ('静岡県', '浜松市北区', NULL, 22135, '浜松市中央区', 22138, 8, '2023-10-23'),"
      " ('静岡県', '浜松市北区', NULL, 22135, '浜松市浜名区', 22139, 55, '2023-10-23'),"
      " ('宮城県', '黒川郡富谷町', 'ｸﾛｶﾜｸﾞﾝﾄﾐﾔﾏﾁ', 4423, NULL, NULL, 0, '2015-10-26');"
      // One former town whose code two towns share today (listed twice, out of order), and a
      // former town whose code no town has today.
      "INSERT INTO HISTORY_TOWNS VALUES"
      " ('北海道', '深川市', 1228, '深川市', 1228, 'メム', 'ﾒﾑ', '0740015', '2015-10-26', '深川市', '深川町メム', '0740015'),"
      " ('北海道', '深川市', 1228, '深川市', 1228, 'メム', 'ﾒﾑ', '0740015', '2015-10-26', NULL, '一已町', '0740015'),"
      " ('北海道', '深川市', 1228, '深川市', 1228, 'メム', 'ﾒﾑ', '0740015', '2015-10-26', NULL, '一已町', '0740015'),"
      " ('北海道', '石狩市', 1235, '石狩市', 1235, '厚田区古潭', NULL, '0613521', '2025-11-26', NULL, NULL, NULL);"
      // A code of two town areas, and a business office's code before it.
      "INSERT INTO HISTORY_CODES VALUES"
      " ('3998251', 'town', '長野県', '松本市', 20202, '島内', '（９８２０番地）', NULL, NULL, NULL, NULL, NULL,"
      "  '2025-11-26', NULL),"
      " ('3998251', 'town', '長野県', '松本市', 20202, '島内', '（９８６４番地以上）', NULL, NULL, NULL, NULL, NULL,"
      "  '2025-11-26', NULL),"
      " ('0648518', 'business', '北海道', '札幌市中央区', 1101, '南二十二条西６丁目２－２２', NULL, NULL, NULL, NULL,"
      "  '農林水産省　北海道農政事務所', 'ﾉｳﾘﾝｽｲｻﾝｼｮｳ', '2025-11-26', '0640922');";
  auto h = historyOf(dir, sql);
  ASSERT_TRUE(h) << h.error().description.toStdString();

  ASSERT_EQ(h->editions.size(), 3u);
  EXPECT_EQ(h->editions[0].file, "k15.zip");
  EXPECT_EQ(h->editions[1].file, "k24.zip");  // town before business on one day
  EXPECT_EQ(h->editions[2].kind, HistoryKind::Business);

  ASSERT_EQ(h->municipalities.size(), 3u);
  EXPECT_EQ(h->municipalities[0].oldName, "黒川郡富谷町");
  EXPECT_EQ(h->municipalities[0].todayName, "");
  EXPECT_EQ(h->municipalities[0].todayCode, 0);
  EXPECT_EQ(h->municipalities[1].todayName, "浜松市浜名区");  // most records first
  EXPECT_EQ(h->municipalities[2].todayName, "浜松市中央区");

  ASSERT_EQ(h->towns.size(), 2u);
  EXPECT_EQ(h->towns[0].town, "メム");
  ASSERT_EQ(h->towns[0].today.size(), 2u);
  EXPECT_EQ(h->towns[0].today[0].town, "一已町");  // a Null municipality is the former town's
  EXPECT_EQ(h->towns[0].today[0].municipality, "深川市");
  EXPECT_EQ(h->towns[0].today[1].town, "深川町メム");
  EXPECT_EQ(h->towns[1].town, "厚田区古潭");
  EXPECT_TRUE(h->towns[1].today.empty());
  EXPECT_EQ(h->towns[1].townKana, "");

  ASSERT_EQ(h->codes.size(), 3u);
  EXPECT_EQ(h->codes[0].code, "0648518");
  EXPECT_EQ(h->codes[0].kind, HistoryKind::Business);
  EXPECT_EQ(h->codes[0].business, "農林水産省　北海道農政事務所");
  EXPECT_EQ(h->codes[1].note, "（９８２０番地）");  // the areas of one code in the order written
  EXPECT_EQ(h->codes[2].note, "（９８６４番地以上）");
  EXPECT_EQ(h->codes[1].todayCode, std::nullopt);
}

// Each row is written after a good one of its table; only the good one is read.
TEST(HistoryTables, LeavesOutRowsOutOfForm) {
  const QString longName = QString(kMaxHistoryText + 1, u'町');
  const struct {
    const char* what;
    QString row;
  } cases[] = {
      {"edition no date", "INSERT INTO HISTORY_EDITIONS VALUES ('2023-13-01', 'town', 'f', 1, '', 1);"},
      {"edition short", "INSERT INTO HISTORY_EDITIONS VALUES ('2023-1-1', 'town', 'f', 1, '', 1);"},
      {"edition kind", "INSERT INTO HISTORY_EDITIONS VALUES ('2023-10-23', 'village', 'f', 1, '', 1);"},
      {"edition digest", "INSERT INTO HISTORY_EDITIONS VALUES ('2023-10-23', 'town', 'f', 1, 'abc', 1);"},
      {"edition size negative", "INSERT INTO HISTORY_EDITIONS VALUES ('2023-10-23', 'town', 'f', -1, '', 1);"},
      {"edition file empty", "INSERT INTO HISTORY_EDITIONS VALUES ('2023-10-23', 'town', '', 1, '', 1);"},
      {"municipality no old name",
       "INSERT INTO HISTORY_MUNICIPALITIES VALUES ('静岡県', '', NULL, 22131, '浜松市中央区', 22138, 1, '2023-10-23');"},
      {"municipality code text",
       "INSERT INTO HISTORY_MUNICIPALITIES VALUES ('静岡県', '浜松市中区', NULL, 'x', '浜松市中央区', 22138, 1,"
       " '2023-10-23');"},
      {"municipality name too long",
       "INSERT INTO HISTORY_MUNICIPALITIES VALUES ('静岡県', '" + longName +
           "', NULL, 22131, '浜松市中央区', 22138, 1, '2023-10-23');"},
      {"town code six digits",
       "INSERT INTO HISTORY_TOWNS VALUES ('北海道', '石狩市', 1235, '石狩市', 1235, '厚田区厚田', NULL, '061360',"
       " '2025-11-26', NULL, NULL, NULL);"},
      {"town today code hyphen",
       "INSERT INTO HISTORY_TOWNS VALUES ('北海道', '石狩市', 1235, '石狩市', 1235, '厚田区厚田', NULL, '0613601',"
       " '2025-11-26', '石狩市', '厚田', '061-3601');"},
      {"code full-width digits",
       "INSERT INTO HISTORY_CODES VALUES ('９８１１２４６', 'town', '宮城県', '名取市', 4207, '相互台', NULL, NULL, NULL,"
       " NULL, NULL, NULL, '2025-11-26', NULL);"},
      {"code kind empty",
       "INSERT INTO HISTORY_CODES VALUES ('9811246', '', '宮城県', '名取市', 4207, '相互台', NULL, NULL, NULL,"
       " NULL, NULL, NULL, '2025-11-26', NULL);"},
      {"code no edition",
       "INSERT INTO HISTORY_CODES VALUES ('9811246', 'town', '宮城県', '名取市', 4207, '相互台', NULL, NULL, NULL,"
       " NULL, NULL, NULL, '', NULL);"},
      {"code municipality code too big",
       "INSERT INTO HISTORY_CODES VALUES ('9811246', 'town', '宮城県', '名取市', 100000, '相互台', NULL, NULL, NULL,"
       " NULL, NULL, NULL, '2025-11-26', NULL);"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    auto h = historyOf(dir, historySchema() + kEdition + kMunicipality + kTown + kCode + c.row);
    ASSERT_TRUE(h) << c.what << ": " << h.error().description.toStdString();
    EXPECT_EQ(h->editions.size(), 1u) << c.what;
    EXPECT_EQ(h->municipalities.size(), 1u) << c.what;
    EXPECT_EQ(h->towns.size(), 1u) << c.what;
    ASSERT_EQ(h->codes.size(), 1u) << c.what;
    EXPECT_EQ(h->codes[0].todayCode, std::optional<QString>("9820046")) << c.what;
  }
}

TEST(HistoryTables, RefusesTablesThatWouldRunTheFilesCodeOrLackAColumn) {
  const QString others = QStringLiteral(
      "CREATE TABLE HISTORY_EDITIONS (edition, kind, file, size, sha256, records);"
      "CREATE TABLE HISTORY_MUNICIPALITIES (prefecture, old_name, old_kana, old_code, today_name, today_code,"
      " records, last_edition);"
      "CREATE TABLE HISTORY_TOWNS (prefecture, municipality, municipality_code, municipality_then,"
      " municipality_code_then, town, town_kana, code, last_edition, today_municipality, today_town, today_code);");
  const struct {
    const char* what;
    QString sql;
    int number;  // 0: any error
  } cases[] = {
      {"a view of an endless query",
       others + "CREATE VIEW HISTORY_CODES AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n)"
                " SELECT i AS code FROM n;",
       kErrNotATable},
      {"a generated column",
       others + "CREATE TABLE history_codes (code, kind, prefecture, municipality, municipality_code, town, note,"
                " prefecture_kana, municipality_kana, town_kana, business, business_kana, last_edition,"
                " today_code AS (upper(code)));",
       kErrNotATable},
      {"a missing column",
       others + "CREATE TABLE HISTORY_CODES (code, kind, prefecture, municipality);", 0},
      {"more rows than a history holds",
       others + "CREATE TABLE HISTORY_CODES (code, kind, prefecture, municipality, municipality_code, town, note,"
                " prefecture_kana, municipality_kana, town_kana, business, business_kana, last_edition, today_code);"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT " +
           QString::number(kMaxHistoryRows + 1) +
           ") INSERT INTO HISTORY_CODES SELECT '0000000', 'town', 'p', 'm', 1, NULL, NULL, NULL, NULL, NULL,"
           " NULL, NULL, '2020-01-01', NULL FROM n;",
       kErrWorkLimit},
  };
  for (const auto& c : cases) {
    TempDir dir;
    auto h = historyOf(dir, c.sql);
    ASSERT_FALSE(h) << c.what;
    if (c.number) {
      EXPECT_EQ(h.error().number, c.number) << c.what;
    }
    EXPECT_FALSE(h.error().description.isEmpty()) << c.what;
  }
}

}  // namespace
}  // namespace telmaro
