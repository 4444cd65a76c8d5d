// The database layer: values and Null, field names, the missing-field number, failures that must
// neither crash nor create or change a file, and files in write-ahead-log mode wherever they lie.
#include "db/Database.h"
#include "db/Schema.h"
#include "search/TextPrint.h"
#include "support/Fixtures.h"
#include "support/Unprivileged.h"
#include "support/InterruptedWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <chrono>
#include <thread>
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

// A database in write-ahead-log mode, in a folder this program may write to and in one it may
// not: it opens, reads what was committed (the killed writer's first transaction, never the one
// it was in), and leaves the folder as it was, with no log or index of the program's making.
TEST(Database, WalDatabasesOpenAnywhereAndLeaveTheFolderAsItWas) {
  enum class Left { CleanClose, KilledWriter, KilledWriterIndexLost };
  const struct {
    const char* what;
    Left left;
    bool readOnlyFolder;
    const char* value;  // what row 5 reads; nullptr: the open fails, naming the missing index
  } cases[] = {
      {"closed cleanly", Left::CleanClose, false, "old"},
      {"closed cleanly, read-only folder", Left::CleanClose, true, "old"},
      {"killed writer", Left::KilledWriter, false, "committed"},
      {"killed writer, read-only folder", Left::KilledWriter, true, "committed"},
      {"killed writer, index lost", Left::KilledWriterIndexLost, false, "committed"},
      {"killed writer, index lost, read-only folder", Left::KilledWriterIndexLost, true, nullptr},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const QString path = dir.file("TELMARO.MDB");
    test::makeDatabase(path, "CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT);"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                             " INSERT INTO t SELECT i, CASE i WHEN 5 THEN 'old' ELSE 'row' || i END FROM n;");
    if (c.left == Left::CleanClose) {
      test::makeWalMode(path);
    } else {
      test::killWriterMidTransaction(path, "UPDATE t SET a = 'committed' WHERE id = 5",
                                     "UPDATE t SET a = hex(randomblob(300))");
      ASSERT_GT(QFileInfo(path + "-wal").size(), 0) << c.what;
      if (c.left == Left::KilledWriterIndexLost) {
        ASSERT_TRUE(QFile::remove(path + "-shm"));
      }
    }
    const auto listing = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); };
    const QStringList before = listing();
    ASSERT_EQ(test::readFile(path).mid(18, 2), QByteArray("\x02\x02", 2)) << c.what;

    // Read-only: the folder's mode, for an ordinary user where root would write all the same.
    std::optional<test::Unprivileged> user;
    if (c.readOnlyFolder) {
      ASSERT_EQ(::chmod(dir.path().toUtf8().constData(), 0555), 0);
      user.emplace();
      if (!user->ok()) {
        user.reset();
        ::chmod(dir.path().toUtf8().constData(), 0755);
        GTEST_SKIP() << "running as root, and the effective user id cannot be changed";
      }
    }
    {
      Connection first, second;
      const DbStatus opened = first.open(path);
      if (!c.value) {
        ASSERT_TRUE(opened) << c.what;
        EXPECT_TRUE(opened->description.contains("TELMARO.MDB-shm")) << c.what << ": " << opened->description.toStdString();
      } else {
        ASSERT_FALSE(opened) << c.what << ": " << opened->description.toStdString();
        ASSERT_FALSE(second.open(path)) << c.what;
        for (Connection* conn : {&first, &second}) {
          auto rs = conn->execute("SELECT a, (SELECT count(*) FROM t) FROM t WHERE id = 5");
          ASSERT_TRUE(rs) << c.what << ": " << rs.error().description.toStdString();
          EXPECT_EQ(rs->value(0), std::optional<QString>(c.value)) << c.what;
          EXPECT_EQ(rs->value(1), std::optional<QString>("2000")) << c.what;
        }
        // The second connection still uses whatever the first had.
        first.close();
        auto again = second.execute("SELECT a FROM t WHERE id = 5");
        ASSERT_TRUE(again) << c.what << ": " << again.error().description.toStdString();
        EXPECT_EQ(again->value(0), std::optional<QString>(c.value)) << c.what;
      }
    }
    user.reset();
    ::chmod(dir.path().toUtf8().constData(), 0755);
    EXPECT_EQ(listing(), before) << c.what;
  }
}

// A query of the program's own that would never end: each bound stops it, at execute() or at a
// later moveNext(), in bounded time and with its own number.
TEST(Database, StatementsStopAtTheirBounds) {
  using namespace std::chrono_literals;
  TempDir dir;
  const QString path = dir.file("a.mdb");
  test::makeDatabase(path, "CREATE TABLE t (a TEXT);");
  const QString endlessCount =
      "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT count(*) FROM r";
  const QString endlessRows = "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n FROM r";
  int polls = 0;
  const struct {
    const char* what;
    Connection::Bounds bounds;
    QString sql;
    int number;
  } cases[] = {
      {"work, at execute", {10s, nullptr, 50ms, 1000}, endlessCount, kErrWorkLimit},
      {"work, while reading rows", {10s, nullptr, 50ms, 1000}, endlessRows, kErrWorkLimit},
      {"time", {100ms, nullptr, 50ms}, endlessCount, kErrTimeLimit},
      {"time, while reading rows", {100ms, nullptr, 50ms}, endlessRows, kErrTimeLimit},
      {"the poll", {10s, [&] { return ++polls == 3; }, 0ms}, endlessCount, kErrCancelled},
      {"the poll, while reading rows", {10s, [&] { return ++polls == 3; }, 0ms}, endlessRows, kErrCancelled},
  };
  for (const auto& c : cases) {
    polls = 0;
    Connection conn;
    ASSERT_FALSE(conn.open(path));
    conn.setBounds(c.bounds);
    const auto began = std::chrono::steady_clock::now();
    DbError error;
    auto rs = conn.execute(c.sql);
    if (rs) {
      DbStatus failed;
      while (!rs->eof() && !(failed = rs->moveNext())) {
      }
      ASSERT_TRUE(failed) << c.what;
      EXPECT_TRUE(rs->eof()) << c.what;
      error = *failed;
    } else {
      error = rs.error();
    }
    EXPECT_EQ(error.number, c.number) << c.what << ": " << error.description.toStdString();
    EXPECT_TRUE(isEarlyStop(error.number)) << c.what;
    EXPECT_FALSE(error.description.isEmpty()) << c.what;
    EXPECT_EQ(conn.stoppedBy(), c.number) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - began, 20s) << c.what;
    if (c.number == kErrCancelled) {
      EXPECT_EQ(polls, 3) << c.what;
    }
    // The next statement starts a fresh count.
    auto next = conn.execute("SELECT count(*) FROM t");
    ASSERT_TRUE(next) << c.what << ": " << next.error().description.toStdString();
    EXPECT_EQ(conn.stoppedBy(), 0) << c.what;
  }
}

// The poll runs at the rate asked for, and time spent inside it (a modal box, say) is not
// counted against the statement.
TEST(Database, PollRunsAtItsRateAndItsTimeIsNotCounted) {
  using namespace std::chrono_literals;
  TempDir dir;
  const QString path = dir.file("a.mdb");
  test::makeDatabase(path, "CREATE TABLE t (a TEXT);");
  Connection conn;
  ASSERT_FALSE(conn.open(path));
  int polls = 0;
  conn.setBounds({300ms, [&] { return ++polls, false; }, 20ms});
  auto rs = conn.execute("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT count(*) FROM r");
  ASSERT_FALSE(rs);
  EXPECT_EQ(rs.error().number, kErrTimeLimit);
  EXPECT_GE(polls, 2);
  EXPECT_LE(polls, 300 / 20 + 1);

  polls = 0;
  conn.setBounds({100ms, [&] {
                    std::this_thread::sleep_for(30ms);
                    return ++polls == 8;
                  },
                  0ms});
  rs = conn.execute("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT count(*) FROM r");
  ASSERT_FALSE(rs);
  EXPECT_EQ(rs.error().number, kErrCancelled) << "240 ms in the poll, beyond the 100 ms limit, but not counted";
}

// Values are limited in length, whether stored in the file or made by a query.
TEST(Database, ValuesLongerThanTheLimitFailInsteadOfBeingRead) {
  TempDir dir;
  const QString path = dir.file("a.mdb");
  test::makeDatabase(path, QStringLiteral("CREATE TABLE t (id INTEGER, v BLOB);"
                                          "INSERT INTO t VALUES (1, zeroblob(%1)), (2, zeroblob(%2));")
                               .arg(kMaxValueBytes / 2)
                               .arg(kMaxValueBytes + 1));
  Connection conn;
  ASSERT_FALSE(conn.open(path));
  auto rs = conn.execute("SELECT v FROM t");  // in rowid order: the short value first
  ASSERT_TRUE(rs) << rs.error().description.toStdString();
  EXPECT_EQ(rs->cell(0).text.size(), kMaxValueBytes / 2);
  DbStatus failed = rs->moveNext();
  ASSERT_TRUE(failed);
  EXPECT_TRUE(failed->description.contains("too big")) << failed->description.toStdString();
  rs->close();
  for (const char* made : {"SELECT zeroblob(1000000000)", "SELECT randomblob(1000000000)"}) {
    auto big = conn.execute(made);
    ASSERT_FALSE(big) << made;
    EXPECT_TRUE(big.error().description.contains("too big")) << made << ": " << big.error().description.toStdString();
  }
}

// The file's views, triggers and virtual tables never run: requireOrdinaryTable names the view
// or virtual table, reading through a view fails, triggers stay unfired, the file unchanged.
TEST(Database, TheFilesOwnCodeNeverRuns) {
  TempDir dir;
  const QString path = dir.file("a.mdb");
  test::makeDatabase(path, "CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('x');"
                           "CREATE TABLE log (a TEXT);"
                           "CREATE TRIGGER t_log AFTER INSERT ON t BEGIN INSERT INTO log VALUES (new.a); END;"
                           "CREATE VIEW v AS SELECT a FROM t;"
                           "CREATE VIRTUAL TABLE f USING fts5(a);"
                           "CREATE TABLE g (a TEXT, b TEXT GENERATED ALWAYS AS (printf('%.*c', 1000000000, 'x')));"
                           "CREATE TABLE g2 (a TEXT COLLATE NOCASE, \"b\"as(upper(a)) STORED);"
                           "CREATE TABLE g3 (a TEXT, b INT/**/As(1) VIRTUAL);"
                           "CREATE TABLE n (a TEXT COLLATE NOCASE, basis TEXT, \"as\" TEXT, [as$] TEXT);");
  const QByteArray before = test::readFile(path);
  Connection conn;
  ASSERT_FALSE(conn.open(path));
  EXPECT_FALSE(conn.requireOrdinaryTable("t"));
  EXPECT_FALSE(conn.requireOrdinaryTable("T"));
  EXPECT_FALSE(conn.requireOrdinaryTable("missing"));  // the query will say so itself
  EXPECT_FALSE(conn.requireOrdinaryTable("n"));        // AS only inside names or as a name
  const struct {
    const char* name;
    const char* named;
  } refused[] = {{"v", "ビュー"}, {"V", "ビュー"}, {"f", "仮想表"}, {"g", "計算"}, {"g2", "計算"}, {"g3", "計算"}};
  for (const auto& r : refused) {
    DbStatus failed = conn.requireOrdinaryTable(r.name);
    ASSERT_TRUE(failed) << r.name;
    EXPECT_EQ(failed->number, kErrNotATable) << r.name;
    EXPECT_TRUE(failed->description.contains(r.named)) << r.name << ": " << failed->description.toStdString();
    EXPECT_TRUE(failed->description.contains(r.name)) << r.name;
  }
  EXPECT_FALSE(conn.execute("SELECT * FROM v")) << "views are off";
  EXPECT_FALSE(conn.execute("INSERT INTO t VALUES ('y')"));
  auto rs = conn.execute("SELECT count(*) FROM log");
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->value(0), std::optional<QString>("0"));
  rs->close();
  conn.close();
  EXPECT_EQ(test::readFile(path), before);
}

}  // namespace
}  // namespace telmaro
