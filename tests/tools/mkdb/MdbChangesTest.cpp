// The change summary's counting: records matched by postal code, repeated records, a record
// moving prefecture, and old files missing fields or tables.
#include "mkdb/MdbChanges.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace telmaro::mkdb {
namespace {

using telmaro::test::TempDir;

// A snapshot from "zip:fields:prefecture" strings.
RecordSnapshot snapshot(const std::vector<std::string>& rows) {
  // The edition stays at its default; these cases compare rows only.
  RecordSnapshot s;
  for (const std::string& row : rows) {
    // Splits at the first and the last colon, so the text between them could hold colons itself.
    // For "0600001:a:1" they are at 7 and 9, which gives the code "0600001", the fields "a" and
    // the prefecture 1.
    const size_t a = row.find(':'), b = row.rfind(':');
    s.rows.push_back({row.substr(0, a), row.substr(a + 1, b - a - 1), std::stoi(row.substr(b + 1))});
  }
  // Puts the rows in one fixed order, whatever order a case lists them in. The "identical" case
  // has its two rows the other way round in the second list and must still show no change.
  std::sort(s.rows.begin(), s.rows.end());
  return s;
}

// The three counts are added, removed and changed, in that order.
TEST(MdbChanges, CountsByPostalCode) {
  struct Case {
    const char* name;
    std::vector<std::string> before, after;
    ChangeCounts total;
    std::map<int, ChangeCounts> byPrefecture;
  };
  // Records that are equal on both sides cancel out one for one; of what is left under a postal
  // code, pairs count as changed and the surplus as added or removed. With a, b, c before and x, y
  // after, nothing cancels, two pairs are changed and one record is removed. With a twice before
  // and once after, one cancels and one is removed. A prefecture without changes has no entry in
  // the map.
  const std::vector<Case> cases = {
      {"identical", {"0600001:a:1", "1000001:b:13"}, {"1000001:b:13", "0600001:a:1"}, {}, {}},
      {"nothing before", {}, {"0600001:a:1", "0600002:b:1"}, {2, 0, 0}, {{1, {2, 0, 0}}}},
      {"nothing after", {"0600001:a:1"}, {}, {0, 1, 0}, {{1, {0, 1, 0}}}},
      {"renamed town", {"0600001:old:1"}, {"0600001:new:1"}, {0, 0, 1}, {{1, {0, 0, 1}}}},
      {"a code split in two", {"0600001:a:1"}, {"0600001:a:1", "0600001:b:1"}, {1, 0, 0}, {{1, {1, 0, 0}}}},
      {"one of two repeated records gone", {"0600001:a:1", "0600001:a:1"}, {"0600001:a:1"}, {0, 1, 0},
       {{1, {0, 1, 0}}}},
      {"two changed, one gone", {"0600001:a:1", "0600001:b:1", "0600001:c:1"}, {"0600001:x:1", "0600001:y:1"},
       {0, 1, 2}, {{1, {0, 1, 2}}}},
      {"moved prefecture counts for the new one", {"3890001:a:20"}, {"3890001:b:15"}, {0, 0, 1}, {{15, {0, 0, 1}}}},
      {"new code and old code", {"0600001:a:1"}, {"0600002:a:1"}, {1, 1, 0}, {{1, {1, 1, 0}}}},
  };
  for (const auto& c : cases) {
    const Changes changes = compareSnapshots(snapshot(c.before), snapshot(c.after));
    EXPECT_EQ(changes.total, c.total) << c.name;
    EXPECT_EQ(changes.byPrefecture, c.byPrefecture) << c.name;
  }
}

TEST(MdbChanges, ReadsOlderFilesAndSaysWhyOthersCannotBeCompared) {
  TempDir dir;
  // An older file: no business or comment fields, no TELMARO_INFO.
  const QString old = dir.file("OLD.MDB");
  // This table has no field for the business or comment data, and its key is spelled ID; SQLite
  // compares column names without regard to case.
  telmaro::test::makeDatabase(
      old,
      "CREATE TABLE ZIPDATA (ID INTEGER PRIMARY KEY, 新郵便番号 TEXT, 都道府県名漢字 TEXT, 市区町村名漢字 TEXT,"
      " 町域名漢字 TEXT, 地方自治体コード INTEGER, 都道府県名カタカナ TEXT, 市区町村名カタカナ TEXT, 町域名カタカナ TEXT);"
      "INSERT INTO ZIPDATA VALUES (1, '0600001', '北海道', '札幌市中央区', '北一条西', 1101, 'ﾎｯｶｲﾄﾞｳ', 'ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ',"
      " 'ｷﾀ1ｼﾞｮｳﾆｼ'), (2, '1600022', '東京都', '新宿区', '新宿', 13104, 'ﾄｳｷｮｳﾄ', 'ｼﾝｼﾞｭｸｸ', 'ｼﾝｼﾞｭｸ');");
  std::string error;
  const auto before = readSnapshot(old.toStdString(), error);
  ASSERT_TRUE(before) << error;
  // No TELMARO_INFO means an empty edition, which the summary prints as "unknown".
  EXPECT_EQ(before->edition, "");
  ASSERT_EQ(before->rows.size(), 2u);
  EXPECT_EQ(before->rows[0].zipCode, "0600001");
  // The prefecture is the municipality code without its last three digits: 1101 gives 1 and 13104
  // gives 13.
  EXPECT_EQ(before->rows[0].prefecture, 1);
  EXPECT_EQ(before->rows[1].prefecture, 13);

  // The same records with the full set of fields, Null in the new ones: unchanged.
  const QString now = dir.file("NEW.MDB");
  // Holds only the first of the two records, so the Tokyo one must count as removed.
  telmaro::test::makeDatabase(now, telmaro::test::zipdataSchema() +
                                       "INSERT INTO ZIPDATA (id, 新郵便番号, 都道府県名漢字, 市区町村名漢字, 町域名漢字,"
                                       " 地方自治体コード, 都道府県名カタカナ, 市区町村名カタカナ, 町域名カタカナ)"
                                       " VALUES (1, '0600001', '北海道', '札幌市中央区', '北一条西', 1101,"
                                       " 'ﾎｯｶｲﾄﾞｳ', 'ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ', 'ｷﾀ1ｼﾞｮｳﾆｼ');");
  const auto after = readSnapshot(now.toStdString(), error);
  ASSERT_TRUE(after) << error;
  // Hokkaido is not listed because nothing changed there. That needs a field the old table lacks
  // to compare equal to one that is Null; otherwise the record would count as changed. Tokyo's
  // name has to come out although the new file has no record of it.
  EXPECT_EQ(describeChanges(before, "", *after),
            "Edition: unknown -> unknown\nRecords: 2 -> 1 (0 added, 1 removed, 0 changed)\n  東京都: 0 added, 1 removed, "
            "0 changed\n");

  struct Bad {
    const char* name;
    QString sql;
  };
  // Both are valid SQLite files, so the refusal must come from the missing table or field and not
  // from opening the file.
  for (const Bad& b : std::vector<Bad>{{"no ZIPDATA", "CREATE TABLE other (x);"},
                                       {"no postal-code field", "CREATE TABLE ZIPDATA (id INTEGER, 町域名漢字 TEXT);"}}) {
    const QString path = dir.file(QString::fromUtf8(b.name) + ".MDB");
    telmaro::test::makeDatabase(path, b.sql);
    std::string why;
    EXPECT_FALSE(readSnapshot(path.toStdString(), why)) << b.name;
    EXPECT_FALSE(why.empty()) << b.name;
    // With no older snapshot the summary still gives the new record count, and it puts the reason
    // into the text word for word.
    EXPECT_EQ(describeChanges(std::nullopt, why, *after),
              "Edition: unknown\nRecords: 1 (the replaced database could not be compared: " + why + ")\n")
        << b.name;
  }
}

}  // namespace
}  // namespace telmaro::mkdb
