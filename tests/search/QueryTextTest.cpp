// The search query text: every form and restriction, checked character by character, with the
// key and the city text only among the bound values; and the texts run on a small database.
#include "search/QueryText.h"

#include "db/Database.h"
#include "support/Fixtures.h"
#include "search/TextPrint.h"

#include <gtest/gtest.h>

#include <set>

namespace telmaro {
namespace {

constexpr auto E = MatchKind::Exact;
constexpr auto P = MatchKind::Prefix;
constexpr auto A = MatchKind::Partial;

struct Case {
  const char* name;
  const char* mode;
  const char* key;
  MatchKind kind;
  int pref;
  int city;
  const char* cityText;
  const char* sql;
  QStringList values;
};

const QString kPlace = QStringLiteral("市町村を選択してください");

const Case kCases[] = {
    // The worked examples.
    {"kana prefix, all prefectures", "KANA", "ｷﾀ", P, 0, -1, "",
     "SELECT * FROM ZIPDATA where ([町域名カタカナ] like ? )  ", {"ｷﾀ%"}},
    {"kana prefix, prefecture and city", "KANA", "ｷﾀ", P, 1, 2, "札幌市中央区",
     "SELECT * FROM ZIPDATA where ([町域名カタカナ] like ?  or [市区町村名カタカナ]  like ?)"
     "  and ([地方自治体コード] >= 1000 and  [地方自治体コード] < 2000)  and [市区町村名漢字] = ?  ",
     {"ｷﾀ%", "ｷﾀ%", "札幌市中央区"}},
    {"zip of seven digits", "ZIP", "1000001", P, 0, -1, "", "SELECT * FROM ZIPDATA where 新郵便番号 = ? ", {"1000001"}},
    {"zip of seven digits, exact", "ZIP", "1000001", E, -1, -1, "", "SELECT * FROM ZIPDATA where 新郵便番号 = ? ", {"1000001"}},
    {"zip 100 partial", "ZIP", "100", A, 0, -1, "", "SELECT * FROM ZIPDATA where 新郵便番号 like ?  ", {"%100%"}},
    {"city search prefix, prefecture 1", "CIPYPULL", "札幌市中央区", P, 1, -1, "",
     "SELECT * FROM ZIPDATA where 市区町村名漢字 like ?  and ([地方自治体コード] >= 1000 and  [地方自治体コード] < 2000)  ",
     {"札幌市中央区%"}},
    {"city search with the placeholder key", "CIPYPULL", "市町村を選択してください", P, 1, 0, "市町村を選択してください",
     "SELECT * FROM ZIPDATA where  ([地方自治体コード] >= 1000 and  [地方自治体コード] < 2000)  ", {}},
    // ZIP: seven characters always equality; six or fewer always a pattern.
    {"zip of seven digits, partial", "ZIP", "1600022", A, 0, -1, "", "SELECT * FROM ZIPDATA where 新郵便番号 = ? ", {"1600022"}},
    {"zip of eight characters", "ZIP", "16000221", A, 0, -1, "", "SELECT * FROM ZIPDATA where 新郵便番号 = ? ", {"16000221"}},
    {"zip of six digits, exact", "ZIP", "160002", E, 0, -1, "", "SELECT * FROM ZIPDATA where 新郵便番号 like ?  ", {"160002"}},
    {"zip prefix", "ZIP", "160", P, 0, -1, "", "SELECT * FROM ZIPDATA where 新郵便番号 like ?  ", {"160%"}},
    {"zip with a city", "ZIP", "160", P, 13, 3, "新宿区",
     "SELECT * FROM ZIPDATA where 新郵便番号 like ?  and ([地方自治体コード] >= 13000 and  [地方自治体コード] < 14000)"
     "  and [市区町村名漢字] = ?  ",
     {"160%", "新宿区"}},
    // KANA.
    {"kana exact", "KANA", "ｼﾝｼﾞｭｸ", E, 0, -1, "", "SELECT * FROM ZIPDATA where ([町域名カタカナ] = ?)  ", {"ｼﾝｼﾞｭｸ"}},
    {"kana partial", "KANA", "ｼﾝ", A, -1, 0, "市町村を選択してください",
     "SELECT * FROM ZIPDATA where ([町域名カタカナ] like ? )  ", {"%ｼﾝ%"}},
    {"kana exact with a city", "KANA", "ｼﾝｼﾞｭｸ", E, 13, 1, "新宿区",
     "SELECT * FROM ZIPDATA where ([町域名カタカナ] = ? or [市区町村名カタカナ]  = ?)"
     "  and ([地方自治体コード] >= 13000 and  [地方自治体コード] < 14000)  and [市区町村名漢字] = ?  ",
     {"ｼﾝｼﾞｭｸ", "ｼﾝｼﾞｭｸ", "新宿区"}},
    {"kana partial with a city, no prefecture", "KANA", "ｼﾝ", A, 0, 1, "新宿区",
     "SELECT * FROM ZIPDATA where ([町域名カタカナ] like ?  or [市区町村名カタカナ]  like ?)  and [市区町村名漢字] = ?  ",
     {"%ｼﾝ%", "%ｼﾝ%", "新宿区"}},
    {"kana empty key, prefix", "KANA", "", P, 0, -1, "", "SELECT * FROM ZIPDATA where ([町域名カタカナ] like ? )  ", {"%"}},
    // CIPYPULL never gets the city restriction.
    {"city search exact with a city chosen", "CIPYPULL", "新宿区", E, 13, 2, "新宿区",
     "SELECT * FROM ZIPDATA where 市区町村名漢字 = ? and ([地方自治体コード] >= 13000 and  [地方自治体コード] < 14000)  ",
     {"新宿区"}},
    {"city search partial", "CIPYPULL", "中央区", A, 0, -1, "", "SELECT * FROM ZIPDATA where 市区町村名漢字 like ?  ", {"%中央区%"}},
    {"city search empty key, all prefectures", "CIPYPULL", "", P, 0, -1, "",
     "SELECT * FROM ZIPDATA where 市区町村名漢字 like ?  ", {"%"}},
    {"city search empty key, prefecture 47", "CIPYPULL", "", P, 47, -1, "",
     "SELECT * FROM ZIPDATA where 市区町村名漢字 like ?  and ([地方自治体コード] >= 47000 and  [地方自治体コード] < 48000)  ",
     {"%"}},
    // No field part.
    {"empty mode", "", "ｼﾝ", P, 0, -1, "", "SELECT * FROM ZIPDATA where  ", {}},
    {"empty mode with prefecture", "", "ｼﾝ", P, 2, -1, "",
     "SELECT * FROM ZIPDATA where  ([地方自治体コード] >= 2000 and  [地方自治体コード] < 3000)  ", {}},
    {"unknown mode with a city", "zip", "160", P, 0, 1, "新宿区",
     "SELECT * FROM ZIPDATA where  and [市区町村名漢字] = ?  ", {"新宿区"}},
};

TEST(QueryText, FormsAndRestrictions) {
  for (const Case& c : kCases) {
    const QueryText q = buildQueryText(QString::fromUtf8(c.mode), QString::fromUtf8(c.key), c.kind, c.pref, c.city,
                                       QString::fromUtf8(c.cityText));
    EXPECT_EQ(q.sql, QString::fromUtf8(c.sql)) << c.name;
    EXPECT_EQ(q.values, c.values) << c.name;
    EXPECT_EQ(q.sql.count(u'?'), q.values.size()) << c.name;
  }
}

TEST(QueryText, MatchKindFromTheOptionIndex) {
  EXPECT_EQ(matchKindOf(0), MatchKind::Exact);
  EXPECT_EQ(matchKindOf(1), MatchKind::Prefix);
  EXPECT_EQ(matchKindOf(2), MatchKind::Partial);
  EXPECT_EQ(matchKindOf(-1), MatchKind::Partial);  // nothing selected
}

// Keys and city texts that would break a query written out by hand stay values.
TEST(QueryText, HostileValuesNeverReachTheText) {
  const QStringList hostile = {"'", "\"", ";", "--", "[", "]", "x' OR '1'='1", "ｼﾝ'; DROP TABLE ZIPDATA; --",
                               "] or 1=1 or [", "?", "%", QString(10000, u'ｱ'), QString(10000, u'\'')};
  for (const char* mode : {"ZIP", "KANA", "CIPYPULL"}) {
    for (MatchKind kind : {E, P, A}) {
      const QueryText plain = buildQueryText(QString::fromUtf8(mode), "x", kind, 13, 1, "y");
      for (const QString& bad : hostile) {
        const QueryText asKey = buildQueryText(QString::fromUtf8(mode), bad, kind, 13, 1, "y");
        const QueryText asCity = buildQueryText(QString::fromUtf8(mode), "x", kind, 13, 1, bad);
        // A ZIP key of more than six characters takes the equality form; compare like with like.
        const QueryText sameLength = buildQueryText(QString::fromUtf8(mode), QString(bad.size(), u'x'), kind, 13, 1, "y");
        EXPECT_EQ(asKey.sql, sameLength.sql) << mode << " key " << bad.left(20).toStdString();
        EXPECT_EQ(asCity.sql, plain.sql) << mode << " city " << bad.left(20).toStdString();
        EXPECT_TRUE(asKey.values.join(QString()).contains(bad)) << mode << " key " << bad.left(20).toStdString();
      }
    }
  }
}

// The texts are valid SQL for the engine and select the records they describe.
TEST(QueryText, SelectsTheRecordsOnADatabase) {
  test::TempDir dir;
  const QString path = dir.file("TELMARO.MDB");
  test::makeDatabase(path, test::smallPostalData());
  struct Run {
    const char* mode;
    const char* key;
    MatchKind kind;
    int pref;
    int city;
    const char* cityText;
    std::set<int> ids;
  };
  const Run runs[] = {
      {"KANA", "ｼﾝ", P, 0, -1, "", {4, 5}},
      {"KANA", "ｼﾝ", A, 0, -1, "", {4, 5}},
      {"KANA", "ｼﾝ", E, 0, -1, "", {}},
      {"KANA", "ｼﾝｼﾞｭｸ", E, 0, -1, "", {5}},
      {"KANA", "ｻｯﾎﾟﾛ", P, 1, 1, "札幌市中央区", {1, 2, 3}},  // the municipality kana matches too
      {"KANA", "ｼﾝ", P, 2, -1, "", {4}},
      {"KANA", "", P, 0, -1, "", {2, 3, 4, 5}},               // every record with a town kana
      {"ZIP", "1600022", A, 0, -1, "", {5}},
      {"ZIP", "060", P, 0, -1, "", {1, 3}},
      {"ZIP", "0941", A, 0, -1, "", {2}},
      {"ZIP", "160", P, 13, 1, "新宿区", {5}},
      {"CIPYPULL", "新宿区", E, 0, -1, "", {5, 6}},
      {"CIPYPULL", "", P, 0, -1, "", {1, 2, 3, 4, 5, 6}},
      {"CIPYPULL", "市町村を選択してください", P, 13, 0, "", {5, 6}},
      {"CIPYPULL", "'; DROP TABLE ZIPDATA; --", A, 0, -1, "", {}},
      {"KANA", "] or 1=1 or [", A, 1, 1, "' or ''='", {}},
  };
  for (const Run& r : runs) {
    const QueryText q = buildQueryText(QString::fromUtf8(r.mode), QString::fromUtf8(r.key), r.kind, r.pref, r.city,
                                       QString::fromUtf8(r.cityText));
    Connection conn;
    ASSERT_FALSE(conn.open(path));
    auto rs = conn.execute(q.sql, q.values);
    ASSERT_TRUE(rs) << r.mode << " " << r.key << ": " << rs.error().description.toStdString();
    std::set<int> ids;
    for (; !rs->eof(); rs->moveNext()) ids.insert(rs->field(u"id")->value().toInt());
    EXPECT_EQ(ids, r.ids) << r.mode << " " << r.key << " kind " << int(r.kind) << " pref " << r.pref;
  }
}

// The records an address search offers are listed in the engine's order, each field read whole
// up to the longest value read (kMaxValueBytes), also when a row's fields together pass it; a
// field one byte longer is refused.
TEST(QueryText, ListsOfferedRecordsInTheirOrderWithFieldsUpToTheLimit) {
  test::TempDir dir;
  const QString path = dir.file("TELMARO.MDB");
  const auto row = [](int id, const char* code, const QString& town, const QString& note) {
    return QStringLiteral("(%1,'%2','東京都','新宿区',%3,13104,'ﾄｳｷｮｳﾄ','ｼﾝｼﾞｭｸｸ','ｼﾝｼﾞｭｸ',NULL,NULL,%4,NULL)")
        .arg(id)
        .arg(QString::fromLatin1(code), town, note);
  };
  const QString full = QStringLiteral("printf('%.*c', %1, 'x')").arg(kMaxValueBytes);
  const QString over = QStringLiteral("printf('%.*c', %1, 'x')").arg(kMaxValueBytes + 1);
  test::makeDatabase(path, test::zipdataSchema() + "INSERT INTO 県TBL VALUES (13,'東京都');" +
                               "INSERT INTO ZIPDATA VALUES " + row(1, "1600022", "'新宿'", "NULL") + "," +
                               row(2, "1600023", full, full) + "," + row(3, "1600021", "'歌舞伎町'", "NULL") + "," +
                               row(4, "1600024", "'百人町'", over) + ";");
  struct Case {
    const char* list;
    int pref;
    int city;
    std::vector<int> ids;  // in the order read
    bool refused;          // a value past the limit stops the reading
  };
  const std::vector<Case> cases = {
      {"[3,1,2]", 0, -1, {3, 1, 2}, false},
      {"[2,9,3,1]", 13, 1, {2, 3, 1}, false},
      {"[1,4,3]", 0, -1, {1}, true},
  };
  for (const Case& c : cases) {
    const QueryText q = buildRecordListQueryText(QString::fromLatin1(c.list), c.pref, c.city, QStringLiteral("新宿区"));
    Connection conn;
    ASSERT_FALSE(conn.open(path));
    auto rs = conn.execute(q.sql, q.values);
    ASSERT_TRUE(rs) << c.list << ": " << rs.error().description.toStdString();
    std::vector<int> ids;
    DbStatus failed;
    for (; !rs->eof() && !failed; failed = rs->moveNext()) {
      ids.push_back(rs->field(u"id")->value().toInt());
      if (ids.back() == 2) {
        EXPECT_EQ(rs->field(u"町域名漢字")->value().size(), kMaxValueBytes) << c.list;
        EXPECT_EQ(rs->field(u"コメント漢字")->value().size(), kMaxValueBytes) << c.list;
      }
    }
    EXPECT_EQ(ids, c.ids) << c.list;
    EXPECT_EQ(failed.has_value(), c.refused) << c.list;
    if (failed) {
      EXPECT_TRUE(failed->description.contains("too big")) << failed->description.toStdString();
    }
  }
}

}  // namespace
}  // namespace telmaro
