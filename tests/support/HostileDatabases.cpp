// The hostile database files.
#include "support/HostileDatabases.h"

#include "support/Fixtures.h"

namespace telmaro::test {
namespace {

// Composes SQL scripts that each define 県TBL and ZIPDATA, with the trouble placed in one of the
// two. The scripts share the constants here and the schema from Fixtures, and differ by swapping a
// column or the kind of table. No SQL runs here; the trouble comes to life once a script has been
// made into a file and that file is read. The constants are set up during static initialisation,
// so hostileDatabases must not be called from another file's static initialiser.
const QString kPrefTable = QStringLiteral(
    "CREATE TABLE 県TBL (県CD INTEGER PRIMARY KEY, 県名 TEXT NOT NULL); INSERT INTO 県TBL VALUES (1,'北海道');");

// The columns of ZIPDATA as a view selects them, over a row source named r with a column n.
const QString kViewColumns = QStringLiteral(
    "n AS id, '0600000' AS 新郵便番号, '北海道' AS 都道府県名漢字, '札幌市' AS 市区町村名漢字, NULL AS 町域名漢字,"
    " 1101 AS 地方自治体コード, NULL AS 都道府県名カタカナ, NULL AS 市区町村名カタカナ, 'ｷﾀ' AS 町域名カタカナ,"
    " NULL AS 会社名漢字, NULL AS 会社名カタカナ, NULL AS コメント漢字, NULL AS コメントカナ");

// The 13 values go by position, in the column order of zipdataSchema. The row also fits the tables
// with an extra generated column, because SQLite leaves such columns out of an INSERT without a
// column list.
const QString kOneRow = QStringLiteral(
    "INSERT INTO ZIPDATA VALUES (1,'0600000','北海道','札幌市',NULL,1101,NULL,NULL,'ｷﾀ',NULL,NULL,NULL,NULL);");

}  // namespace

// The self-join has 2000 rows on each side, so 2000 × 2000 × 2000 = 8,000,000,000 combinations,
// and ORDER BY random() makes SQLite go through them all before it returns the first row. The
// generated columns are virtual by default: their values are computed on reading and take no room
// in the file. section(';', 0, 0) keeps just the ZIPDATA statement of the schema, without its
// semicolon, so that 県TBL can be defined separately.
std::vector<HostileDatabase> hostileDatabases() {
  const QString view = QStringLiteral("ビュー");
  // Each replace works on a copy and must match the column text exactly. If the wording of
  // kViewColumns or zipdataSchema changes, the replace does nothing and the case silently loses
  // its trouble.
  return {
      {"ZIPDATA a view over an endless recursive query",
       kPrefTable + "CREATE VIEW ZIPDATA AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT " +
           kViewColumns + " FROM r;",
       view, false},
      {"ZIPDATA a view that joins a table with itself three times",
       kPrefTable + "CREATE TABLE t (n INTEGER);"
                    "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 2000) INSERT INTO t SELECT i FROM c;"
                    "CREATE VIEW ZIPDATA AS SELECT " +
           QString(kViewColumns).replace("n AS id", "a.n * b.n * c.n AS id") + " FROM t a, t b, t c ORDER BY random();",
       view, false},
      {"ZIPDATA a view of zeroblob(1e9)",
       kPrefTable + "CREATE VIEW ZIPDATA AS SELECT " +
           QString(kViewColumns).replace("NULL AS 町域名漢字", "zeroblob(1000000000) AS 町域名漢字") +
           " FROM (SELECT 1 AS n);",
       view, false},
      {"ZIPDATA a view named in another letter case",
       kPrefTable + "CREATE VIEW zipdata AS SELECT " + kViewColumns + " FROM (SELECT 1 AS n);", view, false},
      {"ZIPDATA a virtual table",
       kPrefTable + "CREATE VIRTUAL TABLE ZIPDATA USING fts5(id, 新郵便番号, 都道府県名漢字, 市区町村名漢字, 町域名漢字,"
                    " 地方自治体コード, 都道府県名カタカナ, 市区町村名カタカナ, 町域名カタカナ, 会社名漢字, 会社名カタカナ,"
                    " コメント漢字, コメントカナ);" +
           kOneRow,
       QStringLiteral("仮想表"), false},
      {"ZIPDATA with a generated column of zeroblob(1e9)",
       kPrefTable + QString(zipdataSchema()).section(';', 0, 0).replace(
                        "コメントカナ TEXT)", "コメントカナ TEXT, x BLOB GENERATED ALWAYS AS (zeroblob(1000000000)))") +
           ";" + kOneRow,
       QStringLiteral("計算"), false},
      {"ZIPDATA with a generated column of a megabyte per row",
       kPrefTable + QString(zipdataSchema()).section(';', 0, 0).replace(
                        "コメントカナ TEXT)", "コメントカナ TEXT, x TEXT GENERATED ALWAYS AS (printf('%.*c', 1000000, 'x')))") +
           ";" + kOneRow,
       QStringLiteral("計算"), false},
      {"a value longer than the engine reads", hugeValueDatabase(2'000'000), QStringLiteral("too big"), false},
      {"県TBL a view",
       zipdataSchema().section(';', 0, 0) + ";" + kOneRow +
           "CREATE VIEW 県TBL AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r)"
           " SELECT n AS 県CD, '北海道' AS 県名 FROM r;",
       view, true},
  };
}

// Unlike the zeroblob in a view, this one is stored, so the file grows by about the given number
// of bytes. TEXT affinity leaves a blob as it is.
QString hugeValueDatabase(qint64 bytes) {
  return zipdataSchema() +
         QStringLiteral("INSERT INTO 県TBL VALUES (1,'北海道');"
                        "INSERT INTO ZIPDATA VALUES (1,'0600000','北海道','札幌市',zeroblob(%1),1101,NULL,NULL,'ｷﾀ',"
                        "NULL,NULL,NULL,NULL);")
             .arg(bytes);
}

}  // namespace telmaro::test
