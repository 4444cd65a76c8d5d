// The bundled data builds to the whole country, and the program's searches on it use indexes.
#include "mkdb/BuildMdb.h"
#include "db/Database.h"
#include "search/KanjiAddress.h"
#include "search/QueryText.h"
#include "support/Fixtures.h"
#include "tools/mkdb/MkdbFixtures.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace telmaro::mkdb {
namespace {

using telmaro::test::TempDir;
using Rows = std::vector<std::vector<std::string>>;

// Builds TELMARO.MDB in dir from data/<townArchive> and data/jigyosyo.zip.
std::string buildBundled(const TempDir& dir, BuildResult& result, const char* townArchive = "ken_all.zip") {
  const std::string out = dir.file(QString::fromLatin1(townArchive) + ".MDB").toStdString();
  result = test::buildBundled(out, townArchive);
  return out;
}

std::string one(const std::string& db, const std::string& sql) { return test::query(db, sql).at(0).at(0); }

TEST(BundledData, BuildsTheWholeCountry) {
  TempDir dir;
  BuildResult result;
  const std::string db = buildBundled(dir, result);
  ASSERT_EQ(result.error, std::nullopt);
  EXPECT_EQ(result.townRows, 124511);
  EXPECT_EQ(result.businessRows, 22416);
  EXPECT_EQ(one(db, "SELECT count(*) || ' ' || min(id) || ' ' || max(id) FROM ZIPDATA"), "146927 1 146927");
  EXPECT_EQ(one(db, "SELECT count(*) FROM 県TBL"), "47");
  // The archives date their CSV entries with the data's edition, and the database records
  // what it was built from.
  EXPECT_EQ(result.edition, "2026-05-26");
  EXPECT_EQ(test::query(db, "SELECT key, value FROM TELMARO_INFO WHERE key IN ('edition', 'ken_all.sha256',"
                            " 'jigyosyo.sha256') ORDER BY key"),
            (Rows{{"edition", "2026-05-26"},
                  {"jigyosyo.sha256", "be3a3e10caff39b7f572380e5349439fbd7acfd07df3398888f68b0e43962d19"},
                  {"ken_all.sha256", "636d223d5038d2333def34502352872368e3bbd88b19e8fe62ef2b0805f0192b"}}));
  // Business rows are the last ones and the only ones without prefecture kana; every one has
  // its name in kanji and in kana.
  EXPECT_EQ(one(db, "SELECT count(*) FROM ZIPDATA WHERE 都道府県名カタカナ IS NULL"), "22416");
  EXPECT_EQ(one(db, "SELECT count(*) FROM ZIPDATA WHERE 都道府県名カタカナ IS NULL AND id <= 124511"), "0");
  EXPECT_EQ(one(db, "SELECT count(*) FROM ZIPDATA WHERE 会社名漢字 IS NOT NULL AND 会社名カタカナ IS NOT NULL"), "22416");
  // Each record's prefecture is the 県TBL row its municipality code's thousands point at.
  EXPECT_EQ(one(db, "SELECT count(*) FROM ZIPDATA z LEFT JOIN 県TBL k ON k.県CD = z.地方自治体コード / 1000"
                    " WHERE k.県名 IS NOT z.都道府県名漢字"),
            "0");
  EXPECT_EQ(one(db, "SELECT count(*) FROM ZIPDATA WHERE length(新郵便番号) <> 7 OR 新郵便番号 GLOB '*[^0-9]*'"), "0");
  // The notes are in the comment fields, the town names without them.
  EXPECT_EQ(one(db, "SELECT count(*) FROM ZIPDATA WHERE 町域名漢字 IS NULL AND コメント漢字 = '以下に掲載がない場合'"), "1870");
  EXPECT_EQ(one(db, "SELECT count(*) FROM ZIPDATA WHERE 町域名漢字 IS NULL AND コメント漢字 LIKE '%一円'"), "22");
  EXPECT_EQ(one(db, "SELECT count(*) FROM ZIPDATA WHERE コメント漢字 LIKE '（%）'"), "6504");
  EXPECT_EQ(one(db, "SELECT count(*) FROM ZIPDATA WHERE 町域名漢字 LIKE '%（%' AND id <= 124511"), "0");
  EXPECT_EQ(test::query(db, "SELECT 新郵便番号, 市区町村名漢字, 町域名漢字, 町域名カタカナ, コメント漢字, コメントカナ"
                            " FROM ZIPDATA WHERE id = 1"),
            (Rows{{"0600000", "札幌市中央区", "NULL", "NULL", "以下に掲載がない場合", "ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ"}}));
  EXPECT_EQ(test::query(db, "SELECT 新郵便番号, 町域名漢字, コメント漢字, コメントカナ FROM ZIPDATA"
                            " WHERE 市区町村名漢字 = '札幌市中央区' AND 町域名漢字 = '大通西' ORDER BY id"),
            (Rows{{"0600042", "大通西", "（１～１９丁目）", "(1-19ﾁｮｳﾒ)"},
                  {"0640820", "大通西", "（２０～２８丁目）", "(20-28ﾁｮｳﾒ)"}}));
  EXPECT_LT(QFileInfo(QString::fromStdString(db)).size(), 40 * 1000 * 1000);
}

// KEN_ALL.CSV splits long town names over several rows; its UTF-8 edition has each record on
// one row. Both build to the same records: the same ids, codes, names, kana and notes, but for
// the wave dash and the minus, which the UTF-8 edition writes as 〜 and − in names and notes.
TEST(BundledData, BothEditionsOfTheTownFileBuildTheSameRecords) {
  TempDir dir;
  BuildResult kogaki;
  BuildResult utf;
  const std::string a = buildBundled(dir, kogaki);
  const std::string b = buildBundled(dir, utf, "utf_ken_all.zip");
  ASSERT_EQ(kogaki.error, std::nullopt);
  ASSERT_EQ(utf.error, std::nullopt);
  EXPECT_EQ(utf.townRows, kogaki.townRows);
  EXPECT_EQ(utf.edition, "2026-05-26");  // the business file's date is the newer one
  // The records of a whose fields differ from b's record of the same id.
  const auto dashes = [](const std::string& field) { return "replace(replace(" + field + ", '〜', '～'), '−', '－')"; };
  const std::string differing =
      "SELECT count(*) FROM main.ZIPDATA a JOIN b.ZIPDATA b USING (id) WHERE"
      " a.新郵便番号 IS NOT b.新郵便番号 OR a.地方自治体コード IS NOT b.地方自治体コード"
      " OR a.町域名漢字 IS NOT " + dashes("b.町域名漢字") + " OR a.コメント漢字 IS NOT " + dashes("b.コメント漢字") +
      " OR a.都道府県名カタカナ IS NOT b.都道府県名カタカナ OR a.市区町村名カタカナ IS NOT b.市区町村名カタカナ"
      " OR a.町域名カタカナ IS NOT b.町域名カタカナ OR a.コメントカナ IS NOT b.コメントカナ";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(a.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, ("ATTACH '" + b + "' AS b").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  std::string count;
  const auto first = [](void* out, int, char** values, char**) {
    *static_cast<std::string*>(out) = values[0] ? values[0] : "NULL";
    return 0;
  };
  EXPECT_EQ(sqlite3_exec(db, differing.c_str(), first, &count, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
  EXPECT_EQ(count, "0");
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
