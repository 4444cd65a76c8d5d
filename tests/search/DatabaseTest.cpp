// The database layer: values and Null, field names, the missing-field number, and failures that
// must neither crash nor create or change a file.
#include "search/Database.h"
#include "search/Schema.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telmaro {
namespace {

using test::TempDir;

TEST(Database, ReadsRowsForwardWithNullKeptApartFromEmpty) {
  TempDir dir;
  const QString path = dir.file("TELMARO.MDB");
  test::makeDatabase(path, "CREATE TABLE t (id INTEGER, a TEXT, b TEXT);"
                           "INSERT INTO t VALUES (1, '札幌', NULL), (2, '', 'x');");
  Connection conn;
  ASSERT_FALSE(conn.open(path));
  auto rs = conn.execute("SELECT * FROM t ORDER BY id");
  ASSERT_TRUE(rs) << rs.error().description.toStdString();
  ASSERT_FALSE(rs->eof());
  EXPECT_EQ(*rs->field(u"ID"), std::optional<QString>("1"));  // names match without regard to case
  EXPECT_EQ(*rs->field(u"a"), std::optional<QString>("札幌"));
  EXPECT_EQ(*rs->field(u"b"), std::nullopt);
  ASSERT_FALSE(rs->moveNext());
  ASSERT_FALSE(rs->eof());
  EXPECT_EQ(*rs->field(u"a"), std::optional<QString>(""));  // empty, not Null
  ASSERT_FALSE(rs->moveNext());
  EXPECT_TRUE(rs->eof());
  EXPECT_FALSE(rs->moveNext());  // moving past the end is harmless
  rs->close();
  conn.close();
}

TEST(Database, CellsKeepNullIntegerAndTextApart) {
  TempDir dir;
  const QString path = dir.file("a.mdb");
  test::makeDatabase(path, "CREATE TABLE t (a, b, c, d, e, f);"
                           "INSERT INTO t VALUES (NULL, 1101, '札幌', '', 2.5, x'4142');");
  Connection conn;
  ASSERT_FALSE(conn.open(path));
  auto rs = conn.execute("SELECT * FROM t");
  ASSERT_TRUE(rs);
  using Kind = Recordset::Cell::Kind;
  EXPECT_EQ(rs->cell(0).kind, Kind::Null);
  EXPECT_EQ(rs->cell(1).kind, Kind::Integer);
  EXPECT_EQ(rs->cell(1).number, 1101);
  EXPECT_EQ(rs->cell(2).kind, Kind::Text);
  EXPECT_EQ(QString::fromUtf8(rs->cell(2).text), "札幌");
  EXPECT_EQ(rs->cell(3).kind, Kind::Text);  // empty, not Null
  EXPECT_TRUE(rs->cell(3).text.isEmpty());
  EXPECT_EQ(rs->cell(4).text, "2.5");
  EXPECT_EQ(rs->cell(5).text, "AB");
  EXPECT_EQ(rs->cell(6).kind, Kind::Null);  // past the last column
  ASSERT_FALSE(rs->moveNext());
  EXPECT_EQ(rs->cell(1).kind, Kind::Null);  // at the end
}

TEST(Database, MissingFieldFailsWith3265) {
  TempDir dir;
  const QString path = dir.file("a.mdb");
  test::makeDatabase(path, "CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('x');");
  Connection conn;
  ASSERT_FALSE(conn.open(path));
  auto rs = conn.execute("SELECT * FROM t");
  ASSERT_TRUE(rs);
  auto f = rs->field(u"会社名漢字");
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().number, kErrFieldMissing);
  EXPECT_FALSE(f.error().description.isEmpty());
}

TEST(Database, BoundParametersAreValuesNeverSql) {
  TempDir dir;
  const QString path = dir.file("a.mdb");
  test::makeDatabase(path, "CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('x'), ('''; DROP TABLE t; --');");
  Connection conn;
  ASSERT_FALSE(conn.open(path));
  auto rs = conn.execute("SELECT a FROM t WHERE a = ?", {"'; DROP TABLE t; --"});
  ASSERT_TRUE(rs);
  ASSERT_FALSE(rs->eof());
  EXPECT_EQ(*rs->field(u"a"), std::optional<QString>("'; DROP TABLE t; --"));
}

TEST(Database, OpenRefusesWhatIsNoOrdinaryFileAndCreatesNothing) {
  TempDir dir;
  const QString missing = dir.file("TELMARO.MDB");
  const QString fifo = dir.file("fifo.mdb");
  ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
  for (const QString& path : {missing, dir.path(), fifo, QString()}) {
    Connection conn;
    const DbStatus status = conn.open(path);
    ASSERT_TRUE(status) << path.toStdString();
    EXPECT_NE(status->number, 0);
    EXPECT_FALSE(status->description.isEmpty());
  }
  EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(Database, BadFilesFailAtExecuteWithTheEnginesText) {
  TempDir dir;
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const QString good = dir.file("good.mdb");
  test::makeDatabase(good, test::smallPostalData());
  QByteArray truncated = test::readFile(good).left(700);
  const Case cases[] = {
      {"empty", QByteArray()},
      {"junk", QByteArray(5000, '\x7f')},
      {"truncated", truncated},
      {"text", QByteArray("[TELMARO Section]\r\n")},
  };
  for (const Case& c : cases) {
    const QString path = dir.file(QString::fromLatin1(c.name) + ".mdb");
    test::writeFile(path, c.bytes);
    Connection conn;
    DbStatus opened = conn.open(path);
    if (!opened) {
      auto rs = conn.execute(schema::kProbeQuery);
      // An empty file opens as an empty database: the table is missing. Every other case is no database.
      ASSERT_FALSE(rs && !rs->eof()) << c.name;
      if (!rs) {
        EXPECT_FALSE(rs.error().description.isEmpty()) << c.name;
      }
    }
    conn.close();
    EXPECT_EQ(test::readFile(path), c.bytes) << c.name << ": the file must be left as it was";
  }
}

TEST(Database, ProbeQueryFindsAFirstRow) {
  TempDir dir;
  const QString path = dir.file("TELMARO.MDB");
  test::makeDatabase(path, test::smallPostalData());
  Connection conn;
  ASSERT_FALSE(conn.open(path));
  auto rs = conn.execute(schema::kProbeQuery);
  ASSERT_TRUE(rs);
  EXPECT_FALSE(rs->eof());
  auto list = conn.execute(schema::kPrefListQuery);
  ASSERT_TRUE(list);
  EXPECT_EQ(*list->field(u"県名"), std::optional<QString>("北海道"));
}

TEST(Database, ExecuteIsRefusedOnAClosedConnectionAndOnBadSql) {
  Connection closed;
  auto rs = closed.execute("SELECT 1");
  ASSERT_FALSE(rs);
  TempDir dir;
  const QString path = dir.file("a.mdb");
  test::makeDatabase(path, "CREATE TABLE t (a TEXT);");
  Connection conn;
  ASSERT_FALSE(conn.open(path));
  auto bad = conn.execute("SELECT * FROM nowhere");
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().description.contains("no such table")) << bad.error().description.toStdString();
  // The file is read-only to this program.
  auto write = conn.execute("INSERT INTO t VALUES ('x')");
  ASSERT_FALSE(write);
}

TEST(Database, ARecordSetMayOutliveItsConnectionsClose) {
  TempDir dir;
  const QString path = dir.file("a.mdb");
  test::makeDatabase(path, "CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('x'), ('y');");
  Connection conn;
  ASSERT_FALSE(conn.open(path));
  auto rs = conn.execute("SELECT a FROM t");
  ASSERT_TRUE(rs);
  conn.close();
  EXPECT_EQ(*rs->field(u"a"), std::optional<QString>("x"));
  EXPECT_FALSE(rs->moveNext());
  rs->close();
}

}  // namespace
}  // namespace telmaro
