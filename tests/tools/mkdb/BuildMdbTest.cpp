// The whole build: the tables written, an output that only a complete build replaces, and one
// that a writer left in the middle of its work, whose unfinished changes never meet the new file.
#include "mkdb/BuildMdb.h"
#include "support/Fixtures.h"
#include "support/InterruptedWriter.h"
#include "tools/mkdb/MkdbFixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include <gtest/gtest.h>

namespace telmaro::mkdb {
namespace {

using telmaro::test::TempDir;
using test::cp932;
using test::query;
using Rows = std::vector<std::vector<std::string>>;

std::string townCsv() {
  return cp932(test::kenRow("01101", "0600000", "ﾎｯｶｲﾄﾞｳ", "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ", "北海道", "札幌市中央区",
                            "以下に掲載がない場合") +
               test::kenRow("01101", "0600042", "ﾎｯｶｲﾄﾞｳ", "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ｵｵﾄﾞｵﾘﾆｼ(1-19ﾁｮｳﾒ)", "北海道", "札幌市中央区",
                            "大通西（１～１９丁目）") +
               test::kenRow("13104", "1600022", "ﾄｳｷｮｳﾄ", "ｼﾝｼﾞｭｸｸ", "ｼﾝｼﾞｭｸ", "東京都", "新宿区", "新宿"));
}

std::string businessCsv() {
  return cp932(test::jigyosyoRow("13104", "ﾄｳｷﾖｳﾄﾁﾖｳ", "東京都庁", "東京都", "新宿区", "西新宿", "２丁目８－１", "1638001"));
}

// A folder with the two inputs, ken_all.zip and JIGYOSYO.CSV.
struct Inputs {
  TempDir dir;
  std::string ken = dir.file("ken_all.zip").toStdString();
  std::string jig = dir.file("JIGYOSYO.CSV").toStdString();
  std::string out = dir.file("TELMARO.MDB").toStdString();
  Inputs() {
    test::writeZip(ken, "KEN_ALL.CSV", townCsv());
    telmaro::test::writeFile(QString::fromStdString(jig), QByteArray::fromStdString(businessCsv()));
  }
  BuildOptions options() const {
    BuildOptions o;
    o.output = out;
    o.kenAll = ken;
    o.jigyosyo = jig;
    return o;
  }
  QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
};

Rows tableInfo(const std::string& path, const std::string& table) {
  return query(path, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('" + table + "')");
}

TEST(BuildMdb, WritesTheTablesTheProgramReads) {
  Inputs in;
  const auto result = buildMdb(in.options());
  ASSERT_EQ(result.error, std::nullopt);
  EXPECT_EQ(result.townRows, 3);
  EXPECT_EQ(result.businessRows, 1);

  TempDir ref;
  const QString refPath = ref.file("ref.MDB");
  telmaro::test::makeDatabase(refPath, telmaro::test::zipdataSchema());
  for (const std::string table : {"ZIPDATA", "県TBL"})
    EXPECT_EQ(tableInfo(in.out, table), tableInfo(refPath.toStdString(), table)) << table;

  EXPECT_EQ(query(in.out, "SELECT * FROM ZIPDATA ORDER BY id"),
            (Rows{{"1", "0600000", "北海道", "札幌市中央区", "NULL", "1101", "ﾎｯｶｲﾄﾞｳ", "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "NULL", "NULL",
                   "NULL", "以下に掲載がない場合", "ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ"},
                  {"2", "0600042", "北海道", "札幌市中央区", "大通西", "1101", "ﾎｯｶｲﾄﾞｳ", "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ｵｵﾄﾞｵﾘﾆｼ",
                   "NULL", "NULL", "（１～１９丁目）", "(1-19ﾁｮｳﾒ)"},
                  {"3", "1600022", "東京都", "新宿区", "新宿", "13104", "ﾄｳｷｮｳﾄ", "ｼﾝｼﾞｭｸｸ", "ｼﾝｼﾞｭｸ", "NULL", "NULL",
                   "NULL", "NULL"},
                  {"4", "1638001", "東京都", "新宿区", "西新宿２丁目８－１", "13104", "NULL", "NULL", "NULL", "東京都庁",
                   "ﾄｳｷﾖｳﾄﾁﾖｳ", "NULL", "NULL"}}));
  EXPECT_EQ(query(in.out, "SELECT typeof(id), typeof(新郵便番号), typeof(地方自治体コード) FROM ZIPDATA LIMIT 1"),
            (Rows{{"integer", "text", "integer"}}));

  const Rows prefs = query(in.out, "SELECT 県CD, 県名 FROM 県TBL ORDER BY 県CD");
  ASSERT_EQ(prefs.size(), 47u);
  for (int i = 0; i < 47; ++i) EXPECT_EQ(prefs[i][0], std::to_string(i + 1));
  EXPECT_EQ(prefs[0][1], "北海道");
  EXPECT_EQ(prefs[12][1], "東京都");
  EXPECT_EQ(prefs[25][1], "京都府");
  EXPECT_EQ(prefs[46][1], "沖縄県");

  EXPECT_EQ(query(in.out, "PRAGMA journal_mode"), (Rows{{"delete"}}));
  EXPECT_EQ(in.files(), QStringList({"JIGYOSYO.CSV", "TELMARO.MDB", "ken_all.zip"}));  // no temporary file left
}

TEST(BuildMdb, BuildsFromTheTownFileAlone) {
  Inputs in;
  auto options = in.options();
  options.jigyosyo.clear();
  long lastProgress = 0;
  options.progress = [&](long rows) { lastProgress = rows; };
  const auto result = buildMdb(options);
  ASSERT_EQ(result.error, std::nullopt);
  EXPECT_EQ(query(in.out, "SELECT count(*) FROM ZIPDATA"), (Rows{{"3"}}));
  EXPECT_EQ(lastProgress, 3);
}

TEST(BuildMdb, ReplacesAnExistingOutputOnlyWhenForced) {
  Inputs in;
  const std::string previous = test::writePreviousDatabase(in.out);
  auto result = buildMdb(in.options());
  EXPECT_EQ(result.error, in.out + ": exists already (--force replaces it)");
  EXPECT_EQ(telmaro::test::readFile(QString::fromStdString(in.out)).toStdString(), previous);

  auto options = in.options();
  options.force = true;
  result = buildMdb(options);
  ASSERT_EQ(result.error, std::nullopt);
  EXPECT_EQ(query(in.out, "SELECT count(*) FROM ZIPDATA"), (Rows{{"4"}}));
  EXPECT_EQ(in.files(), QStringList({"JIGYOSYO.CSV", "TELMARO.MDB", "ken_all.zip"}));
}

TEST(BuildMdb, AFailedBuildLeavesTheOutputAsItWas) {
  struct Bad {
    const char* name;
    std::string ken;  // written to ken_all.zip as it stands (not zipped) when not empty
    std::string jig;  // written to JIGYOSYO.CSV when not empty
    std::string error;  // with FOLDER for the input folder
  };
  const std::string ken = townCsv();
  const std::vector<Bad> cases = {
      {"bad town line", ken + cp932("01101,\"060  \",\"0600001\"\r\n"), "",
       "FOLDER/ken_all.zip line 4: expected 15 columns, found 3"},
      {"bad business line", "", businessCsv() + businessCsv() + "13104,\"\x80\"\r\n",
       "FOLDER/JIGYOSYO.CSV line 3: invalid Shift_JIS (code page 932) byte sequence"},
      {"empty town file", "\r\n", "", "FOLDER/ken_all.zip: holds no records"},
      {"truncated zip", "PK\x03\x04\x14\x00\x00\x00\x08\x00", "",
       "FOLDER/ken_all.zip: not a complete zip archive: Not a zip archive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool force : {false, true}) {
      Inputs in;
      const std::string previous = force ? test::writePreviousDatabase(in.out) : "";
      if (!c.ken.empty()) telmaro::test::writeFile(QString::fromStdString(in.ken), QByteArray::fromStdString(c.ken));
      if (!c.jig.empty()) telmaro::test::writeFile(QString::fromStdString(in.jig), QByteArray::fromStdString(c.jig));
      auto options = in.options();
      options.force = force;
      const auto result = buildMdb(options);
      std::string expected = c.error;
      expected.replace(0, 6, in.dir.path().toStdString());
      EXPECT_EQ(result.error, expected);
      if (force) {
        EXPECT_EQ(telmaro::test::readFile(QString::fromStdString(in.out)).toStdString(), previous);
        EXPECT_EQ(in.files(), QStringList({"JIGYOSYO.CSV", "TELMARO.MDB", "ken_all.zip"}));
      } else {
        EXPECT_EQ(in.files(), QStringList({"JIGYOSYO.CSV", "ken_all.zip"}));
      }
    }
  }
}

std::string sha256Of(const std::string& path) {
  return QCryptographicHash::hash(telmaro::test::readFile(QString::fromStdString(path)), QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

// What TELMARO_INFO records: the edition from the newest input or as named, and each source.
TEST(BuildMdb, RecordsWhatTheDatabaseWasBuiltFrom) {
  struct Case {
    const char* name;
    std::time_t kenDate, jigDate;  // of the zip entry, and of the bare business CSV
    bool withBusinesses;
    std::string named;  // --edition
    std::string edition, from;
  };
  const std::vector<Case> cases = {
      {"town archive newer", test::localTime(2025, 9, 30), test::localTime(2025, 8, 29), true, "", "2025-09-30",
       "date of KEN_ALL.CSV in ken_all.zip"},
      {"business file newer", test::localTime(2025, 8, 29), test::localTime(2025, 10, 1), true, "", "2025-10-01",
       "date of JIGYOSYO.CSV"},
      {"town archive alone", test::localTime(2024, 2, 29), test::localTime(2030, 1, 1), false, "", "2024-02-29",
       "date of KEN_ALL.CSV in ken_all.zip"},
      {"named edition wins", test::localTime(2025, 9, 30), test::localTime(2025, 10, 1), true, "2025-07-31", "2025-07-31",
       "--edition"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Inputs in;
    test::writeZip(in.ken, "KEN_ALL.CSV", townCsv(), c.kenDate);
    const timespec times[2] = {{c.jigDate, 0}, {c.jigDate, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, in.jig.c_str(), times, 0), 0);
    auto options = in.options();
    if (!c.withBusinesses) options.jigyosyo.clear();
    options.edition = c.named;
    options.extraInfo = {{"ken_all.url", "https://example.org/ken_all.zip"}};
    const std::time_t before = std::time(nullptr);
    const auto result = buildMdb(options);
    ASSERT_EQ(result.error, std::nullopt);
    EXPECT_EQ(result.edition, c.edition);

    Rows expected = {{"edition", c.edition},
                     {"edition.from", c.from},
                     {"builder", "telmaro-mkdb " TELMARO_VERSION},
                     {"records.town", "3"},
                     {"records.business", c.withBusinesses ? "1" : "0"},
                     {"ken_all.file", "ken_all.zip"},
                     {"ken_all.entry", "KEN_ALL.CSV"},
                     {"ken_all.size", std::to_string(QFileInfo(QString::fromStdString(in.ken)).size())},
                     {"ken_all.sha256", sha256Of(in.ken)}};
    if (c.withBusinesses) {
      expected.push_back({"jigyosyo.file", "JIGYOSYO.CSV"});
      expected.push_back({"jigyosyo.size", std::to_string(businessCsv().size())});
      expected.push_back({"jigyosyo.sha256", sha256Of(in.jig)});
    }
    expected.push_back({"ken_all.url", "https://example.org/ken_all.zip"});
    EXPECT_EQ(query(in.out, "SELECT key, value FROM TELMARO_INFO WHERE key <> 'built' ORDER BY rowid"), expected);

    // The build time, in UTC, between the start of the build and now.
    const std::string built = query(in.out, "SELECT value FROM TELMARO_INFO WHERE key = 'built'").at(0).at(0);
    std::tm tm{};
    ASSERT_NE(::strptime(built.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm), nullptr) << built;
    const std::time_t at = ::timegm(&tm);
    EXPECT_GE(at, before);
    EXPECT_LE(at, std::time(nullptr));
  }
}

// An old database that a writer was killed in the middle of changing: its unfinished changes are
// folded in (the log's committed pages kept, the hot journal played back) before the new file
// takes its place, so the callback reads the old records as they really were; the new file is
// alone, in rollback mode, and whole. Files left beside an output that is gone, or beside a
// damaged one, are removed first.
TEST(BuildMdb, TheNewFileNeverMeetsTheOldOnesJournals) {
  enum class Old { Wal, Rollback, LogOfAGoneFile, DamagedWithLog };
  const struct {
    const char* what;
    Old old;
    // The old row 5 as the callback reads it; nullptr: not called. The damaged file may or may
    // not be read, depending on what the stray log holds.
    const char* before;
  } cases[] = {
      {"a killed writer's log", Old::Wal, "committed"},
      {"a killed writer's hot journal", Old::Rollback, "committed"},
      {"the log and journal of a file that is gone", Old::LogOfAGoneFile, nullptr},
      {"a damaged file with a log", Old::DamagedWithLog, nullptr},
  };
  const QString fill = "CREATE TABLE previous (x TEXT);"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                       " INSERT INTO previous SELECT 'row' || i FROM n;";
  const QString committed = "UPDATE previous SET x = 'committed' WHERE rowid = 5";
  const QString pending = "UPDATE previous SET x = hex(randomblob(300))";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Inputs in;
    const QString out = QString::fromStdString(in.out);
    if (c.old == Old::LogOfAGoneFile || c.old == Old::DamagedWithLog) {
      // Another file's log, journal and index, under the output's names.
      TempDir other;
      const QString gone = other.file("gone.MDB");
      telmaro::test::makeDatabase(gone, fill);
      telmaro::test::killWriterMidTransaction(gone, committed, pending);
      telmaro::test::makeDatabase(other.file("hot.MDB"), fill);
      telmaro::test::killWriterMidTransaction(other.file("hot.MDB"), committed, pending,
                                              telmaro::test::WriterMode::Rollback);
      ASSERT_TRUE(QFile::copy(gone + "-wal", out + "-wal"));
      ASSERT_TRUE(QFile::copy(gone + "-shm", out + "-shm"));
      ASSERT_TRUE(QFile::copy(other.file("hot.MDB-journal"), out + "-journal"));
      if (c.old == Old::DamagedWithLog)
        telmaro::test::writeFile(out, QByteArray("SQLite format 3", 16) + QByteArray(8192, '\x5a'));
    } else {
      telmaro::test::makeDatabase(out, fill);
      telmaro::test::killWriterMidTransaction(
          out, committed, pending, c.old == Old::Wal ? telmaro::test::WriterMode::Wal : telmaro::test::WriterMode::Rollback);
      ASSERT_TRUE(QFileInfo::exists(out + (c.old == Old::Wal ? "-wal" : "-journal")));
    }

    auto options = in.options();
    options.force = c.old != Old::LogOfAGoneFile;
    std::optional<std::string> seen;
    std::string unreadable;
    options.replacing = [&](const std::string& why) {
      unreadable = why;
      if (why.empty()) seen = query(in.out, "SELECT x FROM previous WHERE rowid = 5").at(0).at(0);
    };
    const auto result = buildMdb(options);
    ASSERT_EQ(result.error, std::nullopt);
    if (c.old != Old::DamagedWithLog) {
      EXPECT_EQ(seen, c.before ? std::optional<std::string>(c.before) : std::nullopt);
      EXPECT_EQ(unreadable, "");
    }

    EXPECT_EQ(in.files(), QStringList({"JIGYOSYO.CSV", "TELMARO.MDB", "ken_all.zip"}));
    EXPECT_EQ(telmaro::test::readFile(out).mid(18, 2), QByteArray("\x01\x01", 2)) << "rollback mode";
    EXPECT_EQ(query(in.out, "PRAGMA integrity_check"), (Rows{{"ok"}}));
    EXPECT_EQ(query(in.out, "SELECT count(*), max(町域名漢字) FROM ZIPDATA"), (Rows{{"4", "西新宿２丁目８－１"}}));
  }
}

// A database that another program is writing to is not replaced: neither its file nor its log.
TEST(BuildMdb, LeavesADatabaseInUseAsItWas) {
  Inputs in;
  const QString out = QString::fromStdString(in.out);
  telmaro::test::makeDatabase(out, "CREATE TABLE previous (x TEXT); INSERT INTO previous VALUES ('old');");
  telmaro::test::InterruptedWriter writer(out, telmaro::test::WriterMode::Wal,
                                          "INSERT INTO previous VALUES ('committed')", "DELETE FROM previous");
  const QByteArray file = telmaro::test::readFile(out), log = telmaro::test::readFile(out + "-wal");
  auto options = in.options();
  options.force = true;
  const auto result = buildMdb(options);
  ASSERT_TRUE(result.error);
  EXPECT_TRUE(result.error->starts_with(in.out + ": in use by another program")) << *result.error;
  EXPECT_EQ(telmaro::test::readFile(out), file);
  EXPECT_EQ(telmaro::test::readFile(out + "-wal"), log);
  EXPECT_EQ(in.files(), QStringList({"JIGYOSYO.CSV", "TELMARO.MDB", "TELMARO.MDB-shm", "TELMARO.MDB-wal", "ken_all.zip"}));
}

TEST(BuildMdb, RefusesAFolderAsOutput) {
  Inputs in;
  QDir(in.dir.path()).mkdir("TELMARO.MDB");
  auto options = in.options();
  options.force = true;
  EXPECT_EQ(buildMdb(options).error, in.out + ": is a folder");
}

}  // namespace
}  // namespace telmaro::mkdb
