// Test fixtures: temporary folders and SQLite files written from SQL text.
#include "support/Fixtures.h"

#include <QFile>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace telmaro::test {

// Prepares the files the tests work on and aborts the process when one cannot be made.
// zipdataSchema gives the table definitions, smallPostalData appends rows to them, and
// makeDatabase runs such a script into a new file. Reading is the exception: readFile reports a
// failure only through an empty result.
TempDir::TempDir() {
  if (!dir_.isValid()) {
    std::fprintf(stderr, "cannot create a temporary folder\n");
    std::abort();
  }
}

void makeDatabase(const QString& path, const QString& sql) {
  // Without this, CREATE TABLE would fail on a table left by an earlier call.
  QFile::remove(path);
  sqlite3* db = nullptr;
  // SQLite takes file names in UTF-8.
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "cannot create %s\n", qPrintable(path));
    std::abort();
  }
  char* message = nullptr;
  // Runs the statements in turn and stops at the first that fails.
  if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::fprintf(stderr, "fixture SQL failed: %s\n%s\n", message, qPrintable(sql));
    std::abort();
  }
  sqlite3_close(db);
}

QString zipdataSchema() {
  return QStringLiteral(
      "CREATE TABLE ZIPDATA (id INTEGER PRIMARY KEY, 新郵便番号 TEXT NOT NULL, 都道府県名漢字 TEXT NOT NULL,"
      " 市区町村名漢字 TEXT NOT NULL, 町域名漢字 TEXT, 地方自治体コード INTEGER NOT NULL,"
      " 都道府県名カタカナ TEXT, 市区町村名カタカナ TEXT, 町域名カタカナ TEXT,"
      " 会社名漢字 TEXT, 会社名カタカナ TEXT, コメント漢字 TEXT, コメントカナ TEXT);"
      "CREATE TABLE 県TBL (県CD INTEGER PRIMARY KEY, 県名 TEXT NOT NULL);");
}

// In these rows 地方自治体コード divided by 1000 gives the 県CD of the prefecture: 1101 gives 1, 2201 gives
// 2 and 13104 gives 13.
QString smallPostalData() {
  return zipdataSchema() + QStringLiteral(
      "INSERT INTO 県TBL VALUES (1,'北海道'),(2,'青森県'),(13,'東京都');"
      "INSERT INTO ZIPDATA VALUES"
      " (1,'0600000','北海道','札幌市中央区',NULL,1101,'ﾎｯｶｲﾄﾞｳ','ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ',NULL,NULL,NULL,'以下に掲載がない場合','ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ'),"
      " (2,'0640941','北海道','札幌市中央区','旭ケ丘',1101,'ﾎｯｶｲﾄﾞｳ','ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ','ｱｻﾋｶﾞｵｶ',NULL,NULL,NULL,NULL),"
      " (3,'0600042','北海道','札幌市中央区','大通西',1101,'ﾎｯｶｲﾄﾞｳ','ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ','ｵｵﾄﾞｵﾘﾆｼ',NULL,NULL,'（１～１９丁目）','(1-19ﾁｮｳﾒ)'),"
      " (4,'0300801','青森県','青森市','新町',2201,'ｱｵﾓﾘｹﾝ','ｱｵﾓﾘｼ','ｼﾝﾏﾁ',NULL,NULL,NULL,NULL),"
      " (5,'1600022','東京都','新宿区','新宿',13104,'ﾄｳｷｮｳﾄ','ｼﾝｼﾞｭｸｸ','ｼﾝｼﾞｭｸ',NULL,NULL,NULL,NULL),"
      " (6,'1638001','東京都','新宿区','西新宿２丁目８－１',13104,NULL,NULL,NULL,'東京都庁','ﾄｳｷﾖｳﾄﾁﾖｳ',NULL,NULL);");
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // A short write counts as a failure too.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::abort();
  }
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  // A file that cannot be opened therefore looks the same as an empty one.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

}  // namespace telmaro::test
