// Kanji keys on a small database: the leading prefecture and municipality names read from the
// key, the query's form, and the records each reading selects, with the pick lists' restrictions.
#include "search/KanjiAddress.h"

#include "db/Database.h"
#include "search/QueryText.h"
#include "search/TextPrint.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <set>

namespace telmaro {
namespace {

constexpr auto E = MatchKind::Exact;
constexpr auto P = MatchKind::Prefix;
constexpr auto A = MatchKind::Partial;

// Names that make the readings ambiguous: 大島町 is a municipality of 東京都 and a town area of
// 小樽市; 府中市 is in two prefectures; 山口県流通センター is a town area that begins with a
// prefecture's name.
QString kanjiData() {
  return test::zipdataSchema() + QStringLiteral(
      "INSERT INTO 県TBL VALUES (1,'北海道'),(13,'東京都'),(34,'広島県'),(35,'山口県');"
      "INSERT INTO ZIPDATA (id, 新郵便番号, 都道府県名漢字, 市区町村名漢字, 町域名漢字, 地方自治体コード,"
      " 会社名漢字) VALUES"
      " (1,'1600023','東京都','新宿区','西新宿',13104,NULL),"
      " (2,'1600022','東京都','新宿区','新宿',13104,NULL),"
      " (3,'1638001','東京都','新宿区','西新宿２丁目８－１',13104,'東京都庁'),"
      " (4,'1000101','東京都','大島町','元町',13361,NULL),"
      " (5,'0600042','北海道','札幌市中央区','大通西',1101,NULL),"
      " (6,'0640941','北海道','札幌市中央区','旭ケ丘',1101,NULL),"
      " (7,'0470000','北海道','小樽市','大島町',1203,NULL),"
      " (8,'7530000','山口県','山口市','山口県流通センター',35203,NULL),"
      " (9,'1830000','東京都','府中市','宮町',13206,NULL),"
      " (10,'7260000','広島県','府中市','元町',34208,NULL),"
      " (11,'0600000','北海道','札幌市中央区',NULL,1101,NULL);");
}

class KanjiSearch : public testing::Test {
 protected:
  void SetUp() override {
    test::makeDatabase(path, kanjiData());
    ASSERT_FALSE(conn.open(path));
  }

  std::set<int> idsOf(const QueryText& q) {
    std::set<int> ids;
    auto rs = conn.execute(q.sql, q.values);
    EXPECT_TRUE(rs) << rs.error().description.toStdString();
    if (!rs) return ids;
    for (; !rs->eof(); rs->moveNext()) ids.insert(rs->field(u"id")->value().toInt());
    return ids;
  }

  test::TempDir dir;
  const QString path = dir.file("TELMARO.MDB");
  Connection conn;
};

TEST_F(KanjiSearch, ReadsTheLeadingPrefectureAndMunicipality) {
  const struct {
    const char* key;
    const char* prefecture;
    const char* city;
    const char* town;
  } cases[] = {
      {"東京都新宿区西新宿", "東京都", "新宿区", "西新宿"},
      {"新宿区西新宿", "", "新宿区", "西新宿"},
      {"東京都西新宿", "東京都", "", "西新宿"},
      {"札幌市中央区大通西", "", "札幌市中央区", "大通西"},
      {"新宿", "", "", "新宿"},
      {"新宿区", "", "新宿区", ""},
      {"東京都", "東京都", "", ""},
      {"東京", "", "", "東京"},
      {"北海道新宿区西新宿", "北海道", "", "新宿区西新宿"},  // 新宿区 is no municipality of 北海道
      {"広島県府中市元町", "広島県", "府中市", "元町"},
      {"大島町", "", "大島町", ""},
      // More beginnings than a compound query may have terms, and a beginning longer than any name.
      {"東京都新宿区西新宿二丁目八番一号東京都庁第一本庁舎四十五階展望室南側", "東京都", "新宿区",
       "西新宿二丁目八番一号東京都庁第一本庁舎四十五階展望室南側"},
  };
  for (const auto& c : cases) {
    const KanjiAddress a = readKanjiAddress(conn, QString::fromUtf8(c.key));
    EXPECT_EQ(a.key, QString::fromUtf8(c.key));
    EXPECT_EQ(a.prefecture, QString::fromUtf8(c.prefecture)) << c.key;
    EXPECT_EQ(a.city, QString::fromUtf8(c.city)) << c.key;
    EXPECT_EQ(a.town, QString::fromUtf8(c.town)) << c.key;
  }
}

TEST_F(KanjiSearch, EachReadingIsAnAlternativeWithItsNamesBound) {
  const QueryText q = buildKanjiQueryText(readKanjiAddress(conn, "東京都新宿区西新宿"), P, 13, 1, "新宿区");
  EXPECT_EQ(q.sql,
            "SELECT * FROM ZIPDATA where ([町域名漢字] like ? or ([都道府県名漢字] = ? and [町域名漢字] like ?)"
            " or ([都道府県名漢字] = ? and [市区町村名漢字] = ? and [町域名漢字] like ?)) "
            " and ([地方自治体コード] >= 13000 and  [地方自治体コード] < 14000)  and [市区町村名漢字] = ?  ");
  EXPECT_EQ(q.values, QStringList({"東京都新宿区西新宿%", "東京都", "新宿区西新宿%", "東京都", "新宿区", "西新宿%",
                                   "新宿区"}));

  const QueryText exact = buildKanjiQueryText(readKanjiAddress(conn, "西新宿"), E, 0, -1, "");
  EXPECT_EQ(exact.sql, "SELECT * FROM ZIPDATA where ([町域名漢字] like ?)  ");
  EXPECT_EQ(exact.values, QStringList{"西新宿"});
}

TEST_F(KanjiSearch, SelectsTheRecordsOfEveryReading) {
  const struct {
    const char* key;
    MatchKind kind;
    int pref;
    int city;
    const char* cityText;
    std::set<int> ids;
  } cases[] = {
      {"西新宿", P, 0, -1, "", {1, 3}},
      {"東京都新宿区西新宿", P, 0, -1, "", {1, 3}},
      {"新宿区西新宿", P, 0, -1, "", {1, 3}},
      {"東京都西新宿", P, 0, -1, "", {1, 3}},
      {"北海道西新宿", P, 0, -1, "", {}},
      {"北海道新宿区西新宿", P, 0, -1, "", {}},
      {"札幌市中央区大通西", P, 0, -1, "", {5}},
      {"北海道札幌市中央区旭ケ丘", P, 0, -1, "", {6}},
      {"新宿区", P, 0, -1, "", {1, 2, 3}},                 // a municipality alone lists it
      {"東京都", P, 0, -1, "", {1, 2, 3, 4, 9}},           // so does a prefecture
      {"大島町", P, 0, -1, "", {4, 7}},                    // municipality and town area
      {"東京都大島町", P, 0, -1, "", {4}},
      {"山口県流通センター", P, 0, -1, "", {8}},
      {"府中市", P, 0, -1, "", {9, 10}},
      {"府中市元町", P, 0, -1, "", {10}},
      {"東京都府中市元町", P, 0, -1, "", {}},
      {"西新宿", E, 0, -1, "", {1}},
      {"新宿", E, 0, -1, "", {2}},
      {"新宿区西", E, 0, -1, "", {}},
      {"東京都新宿区", E, 0, -1, "", {1, 2, 3}},
      {"東京都新宿区西新宿", E, 0, -1, "", {1}},
      {"新宿", A, 0, -1, "", {1, 2, 3}},
      {"東京都丁目", A, 0, -1, "", {3}},
      {"札幌市中央区ケ", A, 0, -1, "", {6}},
      {"西％", P, 0, -1, "", {}},                          // full-width: no wildcard
      // the pick lists restrict as for kana
      {"大通西", P, 1, -1, "", {5}},
      {"大通西", P, 13, -1, "", {}},
      {"大島町", P, 13, -1, "", {4}},
      {"旭ケ丘", P, 1, 1, "札幌市中央区", {6}},
      {"旭ケ丘", P, 1, 1, "小樽市", {}},
      {"東京都", P, 13, 2, "府中市", {9}},
  };
  for (const auto& c : cases) {
    const QueryText q = buildKanjiQueryText(readKanjiAddress(conn, QString::fromUtf8(c.key)), c.kind, c.pref, c.city,
                                            QString::fromUtf8(c.cityText));
    EXPECT_EQ(idsOf(q), c.ids) << c.key << " kind " << int(c.kind) << " pref " << c.pref << " city " << c.cityText;
  }
}

// A database without 県TBL, or with a ZIPDATA lacking the names, still searches: the names that
// cannot be looked up are simply not read.
TEST_F(KanjiSearch, NamesThatCannotBeLookedUpAreNotRead) {
  test::makeDatabase(path, kanjiData() + QStringLiteral("DROP TABLE 県TBL;"));
  ASSERT_FALSE(conn.open(path));
  const KanjiAddress noPrefectures = readKanjiAddress(conn, "東京都新宿区西新宿");
  EXPECT_EQ(noPrefectures.prefecture, QString());
  EXPECT_EQ(noPrefectures.town, "東京都新宿区西新宿");
  EXPECT_EQ(idsOf(buildKanjiQueryText(readKanjiAddress(conn, "新宿区西新宿"), P, 0, -1, "")), (std::set<int>{1, 3}));

  test::makeDatabase(path, QStringLiteral("CREATE TABLE ZIPDATA (id INTEGER, 町域名漢字 TEXT);"
                                          "INSERT INTO ZIPDATA VALUES (1, '西新宿');"));
  ASSERT_FALSE(conn.open(path));
  const KanjiAddress noCities = readKanjiAddress(conn, "新宿区西新宿");
  EXPECT_EQ(noCities.city, QString());
  EXPECT_EQ(noCities.town, "新宿区西新宿");
}

}  // namespace
}  // namespace telmaro
