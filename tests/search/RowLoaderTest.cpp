// Result rows from records: the field rules, Null and missing fields, the business-or-comment
// step, failures and the end of loading.
#include "search/RowLoader.h"

#include "db/Database.h"
#include "search/TextPrint.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace telmaro {
namespace {

using Sub = std::array<const char*, 10>;  // sub-items 1 .. 10

void expectRow(const ResultRow& row, const char* text, const Sub& sub, const std::string& label) {
  EXPECT_EQ(row.text, QString::fromUtf8(text)) << label << " item text";
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(row.sub[i], QString::fromUtf8(sub[i - 1])) << label << " sub-item " << i;
  }
}

struct Loaded {
  std::vector<ResultRow> rows;
  DbStatus failed;
  std::size_t nullRows = 0;
  QStringList nullFields;
};

Loaded load(const QString& sql, const QString& query = "SELECT * FROM ZIPDATA ORDER BY 2, 1",
            const RowLimits& limits = {}) {
  test::TempDir dir;
  const QString path = dir.file("TELMARO.MDB");
  test::makeDatabase(path, sql);
  Connection conn;
  EXPECT_FALSE(conn.open(path));
  DbResult<Recordset> rs = conn.execute(query);
  EXPECT_TRUE(rs) << rs.error().description.toStdString();
  Loaded out;
  if (!rs) return out;
  RowLoad got = loadRows(*rs, limits);
  for (std::size_t r = 0; r < got.rows.size(); ++r) out.rows.push_back(got.rows.row(r));
  out.failed = got.failed;
  out.nullRows = got.nullRows;
  out.nullFields = got.nullFields;
  return out;
}

struct RowCase {
  const char* name;
  const char* values;  // one VALUES tuple of the full ZIPDATA
  const char* text;
  Sub sub;
};

const RowCase kRows[] = {
    {"ordinary town row", "(2,'0640941','北海道','札幌市中央区','旭ケ丘',1101,'ﾎｯｶｲﾄﾞｳ','ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ','ｱｻﾋｶﾞｵｶ',NULL,NULL,NULL,NULL)",
     "      2", {"064-0941", "北海道", "札幌市中央区", "旭ケ丘", " ", "01101", "ﾎｯｶｲﾄﾞｳ", "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ｱｻﾋｶﾞｵｶ", " "}},
    {"id 123, code 1101, postal code 0600000, Null town and comment",
     "(123,'0600000','北海道','札幌市中央区',NULL,1101,'ﾎｯｶｲﾄﾞｳ','ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ',NULL,NULL,NULL,'以下に掲載がない場合','ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ')",
     "    123", {"060-0000", "北海道", "札幌市中央区", " ", "以下に掲載がない場合", "01101", "ﾎｯｶｲﾄﾞｳ", "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", " ", "ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ"}},
    {"business office", "(6,'1638001','東京都','新宿区','西新宿２丁目８－１',13104,NULL,NULL,NULL,'東京都庁','ﾄｳｷﾖｳﾄﾁﾖｳ',NULL,NULL)",
     "      6", {"163-8001", "東京都", "新宿区", "西新宿２丁目８－１", "東京都庁", "13104", " ", " ", " ", "ﾄｳｷﾖｳﾄﾁﾖｳ"}},
    {"business name with Null kana", "(7,'1638001','東京都','新宿区','西新宿',13104,NULL,NULL,NULL,'都庁',NULL,NULL,NULL)",
     "      7", {"163-8001", "東京都", "新宿区", "西新宿", "都庁", "13104", " ", " ", " ", ""}},
    {"business name wins over a comment", "(8,'1000001','東京都','千代田区','千代田',13101,'ﾄｳｷｮｳﾄ','ﾁﾖﾀﾞｸ','ﾁﾖﾀﾞ','会社','ｶｲｼｬ','注記','ﾁｭｳｷ')",
     "      8", {"100-0001", "東京都", "千代田区", "千代田", "会社", "13101", "ﾄｳｷｮｳﾄ", "ﾁﾖﾀﾞｸ", "ﾁﾖﾀﾞ", "ｶｲｼｬ"}},
    {"business kana without a business name is not read", "(9,'1000001','東京都','千代田区','千代田',13101,'ﾄｳｷｮｳﾄ','ﾁﾖﾀﾞｸ','ﾁﾖﾀﾞ',NULL,'ｶｲｼｬ','注記',NULL)",
     "      9", {"100-0001", "東京都", "千代田区", "千代田", "注記", "13101", "ﾄｳｷｮｳﾄ", "ﾁﾖﾀﾞｸ", "ﾁﾖﾀﾞ", " "}},
    {"empty texts stay empty", "(10,'1000001','東京都','千代田区','',13101,'','','','','','','')",
     "     10", {"100-0001", "東京都", "千代田区", "", "", "13101", "", "", "", ""}},
    {"five-character postal code, small code, long id", "(12345678,'12345','北海道','札幌市',NULL,5,NULL,'ｻｯﾎﾟﾛｼ',NULL,NULL,NULL,NULL,NULL)",
     "12345678", {"123-2345", "北海道", "札幌市", " ", " ", "00005", " ", "ｻｯﾎﾟﾛｼ", " ", " "}},
};

TEST(RowLoader, EachFieldRule) {
  for (const RowCase& c : kRows) {
    const Loaded got = load(test::zipdataSchema() + QStringLiteral("INSERT INTO ZIPDATA VALUES %1;").arg(QString::fromUtf8(c.values)));
    ASSERT_EQ(got.rows.size(), 1u) << c.name;
    expectRow(got.rows[0], c.text, c.sub, c.name);
    EXPECT_FALSE(got.failed) << c.name;
    EXPECT_EQ(got.nullRows, 0u) << c.name;
  }
}

TEST(RowLoader, RowsComeInRecordOrderAndNoRecordsGiveNone) {
  const Loaded all = load(test::smallPostalData(), "SELECT * FROM ZIPDATA ORDER BY id DESC");
  ASSERT_EQ(all.rows.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(all.rows[i].text, QString::number(6 - i).rightJustified(7));
  EXPECT_FALSE(all.failed);

  const Loaded none = load(test::smallPostalData(), "SELECT * FROM ZIPDATA WHERE id < 0");
  EXPECT_TRUE(none.rows.empty());
  EXPECT_FALSE(none.failed);
}

// Field positions come from the names, in any column order and letter case.
TEST(RowLoader, FieldsFoundByNameInAnyOrder) {
  const Loaded got = load(QStringLiteral(
      "CREATE TABLE ZIPDATA (コメントカナ, 町域名カタカナ, ID, 地方自治体コード, 市区町村名漢字, 都道府県名漢字, 新郵便番号,"
      " 会社名カタカナ, 都道府県名カタカナ, 町域名漢字, 会社名漢字, コメント漢字, 市区町村名カタカナ);"
      "INSERT INTO ZIPDATA VALUES ('ｺ','ﾁｮｳ',42,2201,'青森市','青森県','0300801',NULL,'ｱｵﾓﾘｹﾝ','新町',NULL,'注','ｱｵﾓﾘｼ');"));
  ASSERT_EQ(got.rows.size(), 1u);
  expectRow(got.rows[0], "     42", {"030-0801", "青森県", "青森市", "新町", "注", "02201", "ｱｵﾓﾘｹﾝ", "ｱｵﾓﾘｼ", "ﾁｮｳ", "ｺ"}, "reordered");
  EXPECT_FALSE(got.failed);
  EXPECT_EQ(got.nullRows, 0u);
}

struct MissingCase {
  const char* name;
  const char* create;
  const char* insert;
  const char* text;
  Sub sub;
};

// Fields the table lacks behave like Null ones, or leave their text empty, and never show a message.
const MissingCase kMissing[] = {
    {"no business and comment fields",
     "id, 新郵便番号, 都道府県名漢字, 市区町村名漢字, 町域名漢字, 地方自治体コード, 都道府県名カタカナ, 市区町村名カタカナ, 町域名カタカナ",
     "(5,'1600022','東京都','新宿区','新宿',13104,'ﾄｳｷｮｳﾄ','ｼﾝｼﾞｭｸｸ','ｼﾝｼﾞｭｸ')",
     "      5", {"160-0022", "東京都", "新宿区", "新宿", " ", "13104", "ﾄｳｷｮｳﾄ", "ｼﾝｼﾞｭｸｸ", "ｼﾝｼﾞｭｸ", " "}},
    {"no business kana field",
     "id, 新郵便番号, 都道府県名漢字, 市区町村名漢字, 町域名漢字, 地方自治体コード, 都道府県名カタカナ, 市区町村名カタカナ, 町域名カタカナ, 会社名漢字",
     "(6,'1638001','東京都','新宿区','西新宿',13104,NULL,NULL,NULL,'東京都庁')",
     "      6", {"163-8001", "東京都", "新宿区", "西新宿", "東京都庁", "13104", " ", " ", " ", ""}},
    {"no business name field: the comment shows",
     "id, 新郵便番号, 都道府県名漢字, 市区町村名漢字, 町域名漢字, 地方自治体コード, 都道府県名カタカナ, 市区町村名カタカナ, 町域名カタカナ, 会社名カタカナ, コメント漢字, コメントカナ",
     "(6,'1638001','東京都','新宿区','西新宿',13104,NULL,NULL,NULL,'ｶｲｼｬ','注記','ﾁｭｳｷ')",
     "      6", {"163-8001", "東京都", "新宿区", "西新宿", "注記", "13104", " ", " ", " ", "ﾁｭｳｷ"}},
    {"no town and kana fields", "id, 新郵便番号, 都道府県名漢字, 市区町村名漢字, 地方自治体コード",
     "(5,'1600022','東京都','新宿区',13104)",
     "      5", {"160-0022", "東京都", "新宿区", " ", " ", "13104", " ", " ", " ", " "}},
    {"no id, postal code, names or code", "町域名漢字, 町域名カタカナ", "('新宿','ｼﾝｼﾞｭｸ')",
     "", {"", "", "", "新宿", " ", "", " ", " ", "ｼﾝｼﾞｭｸ", " "}},
};

TEST(RowLoader, MissingFieldsAreSilent) {
  for (const MissingCase& c : kMissing) {
    const Loaded got = load(QStringLiteral("CREATE TABLE ZIPDATA (%1); INSERT INTO ZIPDATA VALUES %2;")
                                .arg(QString::fromUtf8(c.create), QString::fromUtf8(c.insert)),
                            "SELECT * FROM ZIPDATA");
    ASSERT_EQ(got.rows.size(), 1u) << c.name;
    expectRow(got.rows[0], c.text, c.sub, c.name);
    EXPECT_FALSE(got.failed) << c.name;
    EXPECT_EQ(got.nullRows, 0u) << c.name;
  }
}

// A record with a Null in a field shown unchanged is left out and counted, with the fields named
// once each; the records around it load as usual.
TEST(RowLoader, RecordsWithANullInARequiredFieldAreLeftOutAndCounted) {
  const Loaded got = load(QStringLiteral(
      "CREATE TABLE ZIPDATA (id, 新郵便番号, 都道府県名漢字, 市区町村名漢字, 町域名漢字, 地方自治体コード, 都道府県名カタカナ,"
      " 市区町村名カタカナ, 町域名カタカナ, 会社名漢字, 会社名カタカナ, コメント漢字, コメントカナ);"
      "INSERT INTO ZIPDATA VALUES (1,'0600000',NULL,'札幌市',NULL,1101,'ﾎｯｶｲﾄﾞｳ','ｻｯﾎﾟﾛｼ',NULL,NULL,NULL,NULL,NULL),"
      " (2,'0600001','北海道',NULL,'北一条',1101,'ﾎｯｶｲﾄﾞｳ','ｻｯﾎﾟﾛｼ','ｷﾀ1ｼﾞｮｳ',NULL,NULL,NULL,NULL),"
      " (3,'0600002','北海道','札幌市','北二条',1101,'ﾎｯｶｲﾄﾞｳ','ｻｯﾎﾟﾛｼ','ｷﾀ2ｼﾞｮｳ',NULL,NULL,NULL,NULL),"
      " (4,'0600003',NULL,NULL,'北三条',NULL,'ﾎｯｶｲﾄﾞｳ','ｻｯﾎﾟﾛｼ','ｷﾀ3ｼﾞｮｳ',NULL,NULL,NULL,NULL),"
      " (NULL,'0600004','北海道','札幌市','北四条',1101,'ﾎｯｶｲﾄﾞｳ','ｻｯﾎﾟﾛｼ','ｷﾀ4ｼﾞｮｳ',NULL,NULL,NULL,NULL);"),
                          "SELECT * FROM ZIPDATA ORDER BY id");
  ASSERT_EQ(got.rows.size(), 1u);
  expectRow(got.rows[0], "      3", {"060-0002", "北海道", "札幌市", "北二条", " ", "01101", "ﾎｯｶｲﾄﾞｳ", "ｻｯﾎﾟﾛｼ", "ｷﾀ2ｼﾞｮｳ", " "}, "kept");
  EXPECT_FALSE(got.failed);
  EXPECT_EQ(got.nullRows, 4u);
  EXPECT_EQ(got.nullFields, QStringList({"id", "都道府県名漢字", "市区町村名漢字", "地方自治体コード"}));
  RowLoad message;
  message.nullRows = 4;
  message.nullFields = got.nullFields;
  EXPECT_EQ(message.nullMessage(),
            "Invalid use of Null: id, 都道府県名漢字, 市区町村名漢字, 地方自治体コード\r4 件のレコードを表示していません。");
  EXPECT_TRUE(RowLoad{}.nullMessage().isEmpty());
}

// A failing step to the next record ends the loading with its failure and no rows at all, so the
// list is never left half filled.
TEST(RowLoader, AFailedMoveEndsTheLoadingWithNoRows) {
  const Loaded got = load(test::smallPostalData(),
                          "SELECT *, CASE WHEN id = 3 THEN abs(-9223372036854775807 - 1) END AS x FROM ZIPDATA ORDER BY id");
  EXPECT_TRUE(got.rows.empty());
  ASSERT_TRUE(got.failed);
  EXPECT_EQ(got.failed->number, SQLITE_ERROR);
  EXPECT_TRUE(got.failed->description.contains("overflow")) << got.failed->description.toStdString();
}

// A record set past the row or memory limit stops with kErrTooManyRows and no rows; one at the
// limit loads whole.
TEST(RowLoader, RecordSetsPastTheLimitsStopWithNoRows) {
  const QString data = test::smallPostalData();  // six records
  struct Case {
    const char* name;
    RowLimits limits;
    bool stops;
  };
  const Case cases[] = {
      {"six rows allowed", {6, std::size_t(1) << 30}, false},
      {"five rows allowed", {5, std::size_t(1) << 30}, true},
      {"no rows allowed", {0, std::size_t(1) << 30}, true},
      {"less memory than one block", {100, 1000}, true},
  };
  for (const Case& c : cases) {
    const Loaded got = load(data, "SELECT * FROM ZIPDATA ORDER BY id", c.limits);
    if (!c.stops) {
      EXPECT_FALSE(got.failed) << c.name;
      EXPECT_EQ(got.rows.size(), 6u) << c.name;
      continue;
    }
    EXPECT_TRUE(got.rows.empty()) << c.name;
    ASSERT_TRUE(got.failed) << c.name;
    EXPECT_EQ(got.failed->number, kErrTooManyRows) << c.name;
  }
}

TEST(RowLoader, CityCodeFormat) {
  const std::pair<const char*, const char*> cases[] = {
      {"1101", "01101"}, {"13104", "13104"}, {"0", "00000"}, {"123456", "123456"},
      {"-12", "-00012"}, {"1101.4", "01101"}, {"abc", "abc"}, {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(cityCodeText(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

}  // namespace
}  // namespace telmaro
