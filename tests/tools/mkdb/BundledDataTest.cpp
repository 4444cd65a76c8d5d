// The bundled data builds to the whole country, and the program's searches on it use indexes.
#include "mkdb/BuildMdb.h"
#include "search/Database.h"
#include "search/KanjiAddress.h"
#include "search/QueryText.h"
#include "support/Fixtures.h"
#include "tools/mkdb/MkdbFixtures.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace telmaro::mkdb {
namespace {

using telmaro::test::TempDir;
using Rows = std::vector<std::vector<std::string>>;

// Builds TELMARO.MDB in dir from data/ken_all.zip and data/jigyosyo.zip.
std::string buildBundled(const TempDir& dir, BuildResult& result) {
  const std::string out = dir.file("TELMARO.MDB").toStdString();
  BuildOptions options;
  options.output = out;
  options.kenAll = TELMARO_DATA_DIR "/ken_all.zip";
  options.jigyosyo = TELMARO_DATA_DIR "/jigyosyo.zip";
  result = buildMdb(options);
  return out;
}

std::string one(const std::string& db, const std::string& sql) { return test::query(db, sql).at(0).at(0); }

TEST(BundledData, BuildsTheWholeCountry) {
  TempDir dir;
  BuildResult result;
  const std::string db = buildBundled(dir, result);
  ASSERT_EQ(result.error, std::nullopt);
  EXPECT_EQ(result.townRows, 124495);
  EXPECT_EQ(result.businessRows, 22428);
  EXPECT_EQ(one(db, "SELECT count(*) || ' ' || min(id) || ' ' || max(id) FROM ZIPDATA"), "146923 1 146923");
  EXPECT_EQ(one(db, "SELECT count(*) FROM 県TBL"), "47");
  // The archives date their CSV entries with the data's edition.
  EXPECT_EQ(result.edition, "2025-09-30");
  EXPECT_EQ(one(db, "SELECT value FROM TELMARO_INFO WHERE key = 'edition'"), "2025-09-30");
  // Business rows are the last ones and the only ones without prefecture kana.
  EXPECT_EQ(one(db, "SELECT count(*) FROM ZIPDATA WHERE 都道府県名カタカナ IS NULL"), "22428");
  EXPECT_EQ(one(db, "SELECT count(*) FROM ZIPDATA WHERE 都道府県名カタカナ IS NULL AND id <= 124495"), "0");
  EXPECT_EQ(one(db, "SELECT count(*) FROM ZIPDATA WHERE 会社名漢字 IS NOT NULL"), "22428");
  // Each record's prefecture is the 県TBL row its municipality code's thousands point at.
  EXPECT_EQ(one(db, "SELECT count(*) FROM ZIPDATA z LEFT JOIN 県TBL k ON k.県CD = z.地方自治体コード / 1000"
                    " WHERE k.県名 IS NOT z.都道府県名漢字"),
            "0");
  EXPECT_EQ(one(db, "SELECT count(*) FROM ZIPDATA WHERE length(新郵便番号) <> 7 OR 新郵便番号 GLOB '*[^0-9]*'"), "0");
  EXPECT_EQ(one(db, "SELECT count(*) FROM ZIPDATA WHERE 町域名漢字 IS NULL AND コメント漢字 = '以下に掲載がない場合'"), "1934");
  EXPECT_EQ(test::query(db, "SELECT 新郵便番号, 市区町村名漢字, 町域名漢字, 町域名カタカナ, コメント漢字, コメントカナ"
                            " FROM ZIPDATA WHERE id = 1"),
            (Rows{{"0600000", "札幌市中央区", "NULL", "NULL", "以下に掲載がない場合", "ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ"}}));
  EXPECT_LT(QFileInfo(QString::fromStdString(db)).size(), 40 * 1000 * 1000);
}

TEST(BundledData, SearchesUseAnIndex) {
  TempDir dir;
  BuildResult result;
  const std::string db = buildBundled(dir, result);
  ASSERT_EQ(result.error, std::nullopt);

  struct Case {
    const char* name;
    QString sql;
    QStringList params;
    QString index;  // the index the plan must name
  };
  const QString select = "SELECT * FROM ZIPDATA where ";
  // The kanji searches as the program writes them.
  const auto kanji = [](const char* name, KanjiAddress address, MatchKind kind) {
    const QueryText q = buildKanjiQueryText(address, kind, 0, -1, QString());
    return Case{name, q.sql, q.values, "ZIPDATA_町域名漢字"};
  };
  const QString pref1 = "and ([地方自治体コード] >= 1000 and  [地方自治体コード] < 2000) ";
  const std::vector<Case> cases = {
      {"prefix postal code", select + "新郵便番号 like ?1  ", {"100%"}, "ZIPDATA_新郵便番号"},
      {"exact postal code", select + "新郵便番号 = ?1 ", {"1000001"}, "ZIPDATA_新郵便番号"},
      {"prefix kana", select + "([町域名カタカナ] like ?1 ) ", {"ｷﾀ%"}, "ZIPDATA_町域名カタカナ"},
      {"exact kana", select + "([町域名カタカナ] = ?1) ", {"ｷﾀ"}, "ZIPDATA_町域名カタカナ"},
      {"prefix kana in a prefecture", select + "([町域名カタカナ] like ?1 ) " + pref1, {"ｷﾀ%"}, "ZIPDATA_"},
      {"kana in a city",
       select + "([町域名カタカナ] like ?1  or [市区町村名カタカナ]  like ?2) " + pref1 + " and [市区町村名漢字] = ?3  ",
       {"ｷﾀ%", "ｷﾀ%", "札幌市中央区"}, "ZIPDATA_市区町村名漢字"},
      {"prefix city name", select + "市区町村名漢字 like ?1 " + pref1, {"札幌市%"}, "ZIPDATA_"},
      {"whole prefecture", select + " ([地方自治体コード] >= 1000 and  [地方自治体コード] < 2000)  ", {}, "ZIPDATA_地方自治体コード"},
      {"city list",
       "SELECT Min(ID) AS ID, 市区町村名漢字 From ZIPDATA Where [地方自治体コード] >= 1000 And [地方自治体コード] < 2000 "
       "GROUP BY [地方自治体コード],市区町村名漢字 ORDER BY [地方自治体コード],市区町村名漢字",
       {}, "COVERING INDEX ZIPDATA_地方自治体コード"},
      kanji("prefix kanji town", {"大通西", "", "", "大通西"}, MatchKind::Prefix),
      kanji("exact kanji town", {"大通西", "", "", "大通西"}, MatchKind::Exact),
      kanji("kanji address", {"北海道札幌市中央区大通西", "北海道", "札幌市中央区", "大通西"}, MatchKind::Prefix),
  };
  Connection conn;
  ASSERT_FALSE(conn.open(QString::fromStdString(db)));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto plan = conn.execute("EXPLAIN QUERY PLAN " + c.sql, c.params);
    ASSERT_TRUE(plan) << plan.error().description.toStdString();
    QStringList details;
    for (; !plan->eof(); plan->moveNext()) details << plan->field(u"detail")->value_or("");
    const QString text = details.join(" | ");
    EXPECT_TRUE(text.contains(c.index)) << text.toStdString();
    EXPECT_FALSE(text.contains("SCAN") || text.contains("TEMP B-TREE")) << text.toStdString();

    // The index gives what a full scan gives.
    QString scan = c.sql;
    scan.replace("From ZIPDATA", "FROM ZIPDATA").replace("FROM ZIPDATA", "FROM ZIPDATA NOT INDEXED");
    const auto count = [&](const QString& sql) {
      auto rs = conn.execute("SELECT count(*) AS n FROM (" + sql + ")", c.params);
      return rs ? rs->field(u"n")->value_or("") : rs.error().description;
    };
    EXPECT_EQ(count(c.sql), count(scan));
    EXPECT_NE(count(c.sql), "0");
  }
  conn.close();
}

}  // namespace
}  // namespace telmaro::mkdb
