// telmaro-mkdb as a command: its arguments, messages and exit status, quiet output off a
// terminal, progress on one, and builds stopped by a signal.
#include "support/Fixtures.h"
#include "tools/mkdb/MkdbFixtures.h"
#include "mkdb/InputFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>
#include <map>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

namespace telmaro::mkdb {
namespace {

using telmaro::test::TempDir;

struct CommandRun {
  int exitCode = -1;
  QString out, err;
};

CommandRun mkdb(const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::SeparateChannels);
  p.start(TELMARO_MKDB_EXE, args);
  p.closeWriteChannel();
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

// A folder with small inputs: ken_all.zip and JIGYOSYO.CSV.
struct Inputs {
  TempDir dir;
  QString ken = dir.file("ken_all.zip");
  QString jig = dir.file("JIGYOSYO.CSV");
  QString out = dir.file("TELMARO.MDB");
  Inputs() {
    std::string towns;
    for (int i = 0; i < 50; ++i)
      towns += test::kenRow("01101", "06000" + std::to_string(10 + i), "ﾎｯｶｲﾄﾞｳ", "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ｷﾀ" + std::to_string(i),
                            "北海道", "札幌市中央区", "北" + std::to_string(i));
    test::writeZip(ken.toStdString(), "KEN_ALL.CSV", test::cp932(towns));
    telmaro::test::writeFile(jig, QByteArray::fromStdString(test::cp932(test::jigyosyoRow(
                                      "13104", "", "東京都庁", "東京都", "新宿区", "西新宿", "２丁目８－１", "1638001"))));
  }
  QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::System, QDir::Name); }
};

TEST(MkdbCommand, HelpDescribesTheCommand) {
  const CommandRun r = mkdb({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.out.startsWith(
      "Usage: telmaro-mkdb [--force] [--edition YYYY-MM-DD] [--history DIR] OUTPUT KEN_ALL [JIGYOSYO]\n"))
      << r.out.toStdString();
  for (const char* word : {"--force", "ken_all.zip", "jigyosyo.zip", "utf_ken_all", "temporary file", "--edition",
                           "--history DIR", "earlier editions", "retired postal", "former municipality",
                           "--info FILE", "SHA-256", "edition unknown", "--download", "--base-url URL", "before, between or after",
                           "--machine-progress", "PROGRESS <stage> <done> <total>", "utf/zip/utf_ken_all.zip",
                           "kogaki/zip/ken_all.zip", "office/zip/jigyosyo.zip",
                           "https://www.post.japanpost.jp/service/search/zipcode/download/"})
    EXPECT_TRUE(r.out.contains(word)) << word;
  EXPECT_EQ(r.err, "");
}

TEST(MkdbCommand, WrongArgumentsExitWithTwo) {
  struct Case {
    QStringList args;
    QString message;
  };
  const std::vector<Case> cases = {
      {{}, "telmaro-mkdb: OUTPUT and KEN_ALL are needed\n"},
      {{"OUT"}, "telmaro-mkdb: OUTPUT and KEN_ALL are needed\n"},
      {{"--forse", "OUT", "KEN"}, "telmaro-mkdb: unknown option --forse\n"},
      {{"OUT", "KEN", "JIG", "MORE"}, "telmaro-mkdb: too many files\n"},
      {{"--edition", "2025-02-30", "OUT", "KEN"}, "telmaro-mkdb: --edition needs a date YYYY-MM-DD, not \"2025-02-30\"\n"},
      {{"--edition=2025/09/30", "OUT", "KEN"}, "telmaro-mkdb: --edition needs a date YYYY-MM-DD, not \"2025/09/30\"\n"},
      {{"OUT", "KEN", "--edition"}, "telmaro-mkdb: --edition needs a date YYYY-MM-DD, not \"\"\n"},
      {{"--info"}, "telmaro-mkdb: --info needs a database file\n"},
      {{"--info", "A.MDB", "B.MDB"}, "telmaro-mkdb: --info takes one database file and no other option\n"},
      {{"--force", "--info", "A.MDB"}, "telmaro-mkdb: --info takes one database file and no other option\n"},
  };
  for (const auto& c : cases) {
    const CommandRun r = mkdb(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.startsWith(c.message)) << r.err.toStdString();
  }
}

TEST(MkdbCommand, BuildsQuietlyOffATerminal) {
  Inputs in;
  const CommandRun r = mkdb({in.out, in.ken, in.jig});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(test::query(in.out.toStdString(), "SELECT count(*) FROM ZIPDATA"), (std::vector<std::vector<std::string>>{{"51"}}));
}

TEST(MkdbCommand, MalformedInputNamesFileAndLineAndKeepsTheOutput) {
  Inputs in;
  const QByteArray previous = QByteArray::fromStdString(test::writePreviousDatabase(in.out.toStdString()));
  telmaro::test::writeFile(in.jig, QByteArray::fromStdString(test::cp932(test::jigyosyoRow(
                                       "13104", "", "東京都庁", "東京都", "新宿区", "西新宿", "", "1638001"))) +
                                       "13104,\"x\"\r\n");
  const CommandRun r = mkdb({"--force", in.out, in.ken, in.jig});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "telmaro-mkdb: " + in.jig + " line 2: expected 13 columns, found 2\n");
  EXPECT_EQ(telmaro::test::readFile(in.out), previous);
  EXPECT_EQ(in.files(), QStringList({"JIGYOSYO.CSV", "TELMARO.MDB", "ken_all.zip"}));

  const CommandRun again = mkdb({in.out, in.ken});  // without --force
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_EQ(again.err, "telmaro-mkdb: " + in.out + ": exists already (--force replaces it)\n");
  EXPECT_EQ(telmaro::test::readFile(in.out), previous);
}

TEST(MkdbCommand, InfoShowsWhatTheDatabaseWasBuiltFrom) {
  Inputs in;
  // A history folder of one earlier edition, with a code today's data lacks, and a damaged one.
  QDir(in.dir.path()).mkdir("history");
  const std::string earlier = test::kenRow("01101", "0600099", "ﾎｯｶｲﾄﾞｳ", "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ｷﾀ", "北海道",
                                           "札幌市中央区", "北0");
  test::writeZip(in.dir.file("history/ken_all-2025-07.zip").toStdString(), "KEN_ALL.CSV", test::cp932(earlier),
                 test::localTime(2025, 7, 31));
  telmaro::test::writeFile(in.dir.file("history/ken_all-2025-08.zip"), "PK\x03\x04 cut short");
  const CommandRun built =
      mkdb({"--edition", "2025-09-30", "--history", in.dir.file("history"), in.out, in.ken, in.jig});
  ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();
  EXPECT_TRUE(built.err.startsWith("telmaro-mkdb: history: " + in.dir.file("history/ken_all-2025-08.zip") + ": "))
      << built.err.toStdString();
  EXPECT_TRUE(built.err.endsWith("; skipped\n")) << built.err.toStdString();
  const CommandRun r = mkdb({"--info", in.out});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.err, "");
  const QStringList lines = r.out.split('\n');
  ASSERT_GE(lines.size(), 4) << r.out.toStdString();
  EXPECT_EQ(lines[0], "edition:          2025-09-30");
  EXPECT_EQ(lines[1], "edition.from:     --edition");
  EXPECT_TRUE(lines[2].startsWith("built:            20")) << lines[2].toStdString();
  for (const char* line : {"records.town:     50", "records.business: 1", "ken_all.file:     ken_all.zip",
                              "ken_all.entry:    KEN_ALL.CSV", "jigyosyo.file:    JIGYOSYO.CSV",
                              "history: 1 edition (2025-07-31), 0 former municipality names, 0 former town names, 1"
                              " retired code (1 with today's code)"})
    EXPECT_TRUE(lines.contains(line)) << line << "\n" << r.out.toStdString();
  const QString sha = QString::fromStdString(
      QCryptographicHash::hash(telmaro::test::readFile(in.dir.file("history/ken_all-2025-07.zip")),
                               QCryptographicHash::Sha256)
          .toHex()
          .toStdString());
  const qint64 size = QFileInfo(in.dir.file("history/ken_all-2025-07.zip")).size();
  EXPECT_TRUE(lines.contains(QString("  2025-07-31  town      ken_all-2025-07.zip  %1 bytes  1 records  %2")
                                 .arg(QString::number(size), sha)))
      << r.out.toStdString();

  // A database made before the tables existed, and a file that is no database.
  const QString old = in.dir.file("OLD.MDB");
  telmaro::test::makeDatabase(old, telmaro::test::zipdataSchema());
  const CommandRun unknown = mkdb({"--info", old});
  EXPECT_EQ(unknown.exitCode, 0);
  EXPECT_EQ(unknown.out, "edition unknown\nhistory: no earlier editions\n");
  const CommandRun junk = mkdb({"--info", in.ken});
  EXPECT_EQ(junk.exitCode, 1);
  EXPECT_EQ(junk.out, "");
  EXPECT_EQ(junk.err, "telmaro-mkdb: " + in.ken + ": not a database\n");
}

// A build (--force OUTPUT KEN_ALL PIPE) caught in the middle: its business file is a pipe that
// never delivers, so once its temporary database exists the town rows go into it and the build
// waits on the pipe. Killed on destruction if still running.
struct BlockedBuild {
  QProcess process;
  int writer = -1;
  QString temp;  // the temporary file's name; empty when none appeared

  // Starts the build with the pipe pipeName in in's folder and waits for its temporary file.
  void start(const Inputs& in, const QString& pipeName) {
    const QString fifo = in.dir.file(pipeName);
    if (::mkfifo(fifo.toUtf8().constData(), 0600) != 0) return;
    // Held open for writing (read-write never blocks) so that the builder's read waits.
    writer = ::open(fifo.toUtf8().constData(), O_RDWR | O_CLOEXEC);
    if (writer < 0) return;
    const QStringList before = in.files();
    process.start(TELMARO_MKDB_EXE, {"--force", in.out, in.ken, fifo});
    if (!process.waitForStarted()) return;
    QElapsedTimer timer;
    timer.start();
    while (temp.isEmpty() && timer.elapsed() < 30000) {
      for (const QString& f : in.files())
        if (f.startsWith("TELMARO.MDB.tmp-") && !before.contains(f)) temp = f;
      QThread::msleep(10);
    }
    QThread::msleep(100);  // well inside the blocked read of the pipe
  }
  ~BlockedBuild() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished();
    }
    if (writer >= 0) ::close(writer);
  }
};

// Stops a blocked build with sig; the previous output must stay as it was.
void stopMidBuild(int sig, bool& tempLeft) {
  Inputs in;
  const QByteArray previous = QByteArray::fromStdString(test::writePreviousDatabase(in.out.toStdString()));
  BlockedBuild build;
  build.start(in, "jigyosyo.pipe");
  ASSERT_FALSE(build.temp.isEmpty()) << "no temporary database appeared";
  ::kill(static_cast<pid_t>(build.process.processId()), sig);
  ASSERT_TRUE(build.process.waitForFinished(30000));
  EXPECT_EQ(build.process.exitStatus(), QProcess::CrashExit);
  EXPECT_EQ(telmaro::test::readFile(in.out), previous);
  tempLeft = in.files().contains(build.temp);
}

TEST(MkdbCommand, AKilledBuildLeavesThePreviousOutput) {
  bool tempLeft = false;
  stopMidBuild(SIGKILL, tempLeft);
  EXPECT_TRUE(tempLeft);  // nothing can remove it, and nothing uses it
}

TEST(MkdbCommand, AnInterruptedBuildRemovesItsTemporaryFile) {
  for (int sig : {SIGINT, SIGTERM}) {
    bool tempLeft = true;
    stopMidBuild(sig, tempLeft);
    EXPECT_FALSE(tempLeft) << "signal " << sig;
  }
}

// Every entry of folder with the bytes of the regular files (links not followed), to show that a
// refused build changed nothing.
std::map<QString, QByteArray> snapshot(const QString& folder) {
  std::map<QString, QByteArray> entries;
  for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    entries[f.fileName()] = f.isFile() && !f.isSymLink() ? telmaro::test::readFile(f.filePath()) : QByteArray("(not a file)");
  }
  return entries;
}

TEST(MkdbCommand, RefusesAnOutputThatIsAnInput) {
  struct Case {
    const char* name;
    QStringList args;  // FOLDER stands for the inputs' folder
    QString output;    // as named in the message
    QString input;
  };
  const std::vector<Case> cases = {
      {"the town archive itself", {"--force", "FOLDER/ken_all.zip", "FOLDER/ken_all.zip"}, "FOLDER/ken_all.zip",
       "FOLDER/ken_all.zip"},
      {"without --force too", {"FOLDER/ken_all.zip", "FOLDER/ken_all.zip"}, "FOLDER/ken_all.zip", "FOLDER/ken_all.zip"},
      {"the business file", {"--force", "FOLDER/JIGYOSYO.CSV", "FOLDER/ken_all.zip", "FOLDER/JIGYOSYO.CSV"},
       "FOLDER/JIGYOSYO.CSV", "FOLDER/JIGYOSYO.CSV"},
      {"another spelling of the path", {"--force", "FOLDER/./sub/../ken_all.zip", "FOLDER/ken_all.zip"},
       "FOLDER/./sub/../ken_all.zip", "FOLDER/ken_all.zip"},
      {"a link to it", {"--force", "FOLDER/link.zip", "FOLDER/ken_all.zip"}, "FOLDER/link.zip", "FOLDER/ken_all.zip"},
      {"a hard link to it", {"--force", "FOLDER/hard.zip", "FOLDER/ken_all.zip"}, "FOLDER/hard.zip", "FOLDER/ken_all.zip"},
      {"through a linked folder", {"--force", "FOLDER/linked/ken_all.zip", "FOLDER/ken_all.zip"},
       "FOLDER/linked/ken_all.zip", "FOLDER/ken_all.zip"},
      {"neither exists yet, one path", {"FOLDER/sub/../new.csv", "FOLDER/new.csv"}, "FOLDER/sub/../new.csv",
       "FOLDER/new.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Inputs in;
    const QString folder = in.dir.path();
    QDir(folder).mkdir("sub");
    ASSERT_EQ(::symlink(in.ken.toUtf8().constData(), (folder + "/link.zip").toUtf8().constData()), 0);
    ASSERT_EQ(::link(in.ken.toUtf8().constData(), (folder + "/hard.zip").toUtf8().constData()), 0);
    ASSERT_EQ(::symlink(folder.toUtf8().constData(), (folder + "/linked").toUtf8().constData()), 0);
    const auto before = snapshot(folder);
    QStringList args = c.args;
    args.replaceInStrings("FOLDER", folder);
    const CommandRun r = mkdb(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QString("telmaro-mkdb: %1: is the same file as the input %2; choose another output\n")
                         .arg(QString(c.output).replace("FOLDER", folder), QString(c.input).replace("FOLDER", folder)));
    EXPECT_EQ(snapshot(folder), before);
  }
}

TEST(MkdbCommand, ForceReplacesOnlyAnSqliteDatabase) {
  struct Case {
    const char* name;
    QByteArray bytes;  // the file at OUTPUT
  };
  const std::vector<Case> cases = {
      {"a text file", "my notes\n"},
      {"an empty file", ""},
      {"SQLite's header without its closing NUL", "SQLite format 3!and more than sixteen bytes"},
      {"a zip archive", "PK\x03\x04 rest of an archive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Inputs in;
    telmaro::test::writeFile(in.out, c.bytes);
    const auto before = snapshot(in.dir.path());
    const CommandRun r = mkdb({"--force", in.out, in.ken, in.jig});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "telmaro-mkdb: " + in.out + ": is not an SQLite database; --force replaces only a database\n");
    EXPECT_EQ(snapshot(in.dir.path()), before);
  }

  // A pipe at OUTPUT is not read (the check would wait for ever) and not replaced.
  Inputs in;
  ASSERT_EQ(::mkfifo(in.out.toUtf8().constData(), 0600), 0);
  const CommandRun r = mkdb({"--force", in.out, in.ken});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.endsWith("is not an SQLite database; --force replaces only a database\n")) << r.err.toStdString();
  EXPECT_EQ(in.files(), QStringList({"JIGYOSYO.CSV", "TELMARO.MDB", "ken_all.zip"}));
}

TEST(MkdbCommand, AnArchiveOfSeveralCsvFilesNeverReplacesAGoodDatabase) {
  Inputs in;
  ASSERT_EQ(mkdb({in.out, in.ken, in.jig}).exitCode, 0);
  const std::string decoy = test::cp932(test::kenRow("01101", "0600000", "ﾎｯｶｲﾄﾞｳ", "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ﾃﾞｺｲ", "北海道",
                                                     "札幌市中央区", "囮"));
  const std::string real = telmaro::test::readFile(in.ken).toStdString();
  std::string towns;
  {
    std::string csv, entry;
    ASSERT_FALSE(extractCsv(real, "ken_all.zip", kTownEntryNames, csv, entry));
    towns = csv;
  }
  const QString zip = in.dir.file("two.zip");
  test::writeZipEntries(zip.toStdString(), {{"KEN_ALL.CSV", decoy}, {"new/KEN_ALL.CSV", towns}});
  const auto before = snapshot(in.dir.path());
  CommandRun r = mkdb({"--force", in.out, zip});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "telmaro-mkdb: " + zip +
                       ": the zip archive holds several candidate CSV files (KEN_ALL.CSV, new/KEN_ALL.CSV); unpack the "
                       "one to use and give it instead\n");
  EXPECT_EQ(snapshot(in.dir.path()), before);

  // A decoy of another name before the real file does not count.
  test::writeZipEntries(zip.toStdString(), {{"decoy.csv", decoy}, {"KEN_ALL.CSV", towns}});
  r = mkdb({"--force", in.out, zip});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(test::query(in.out.toStdString(), "SELECT count(*) FROM ZIPDATA"), (std::vector<std::vector<std::string>>{{"50"}}));
}

TEST(MkdbCommand, OverlongInputStopsTheBuildWithAShortMessage) {
  const std::string good = test::kenRow("01101", "0600010", "ﾎｯｶｲﾄﾞｳ", "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ｷﾀ", "北海道", "札幌市中央区", "北");
  std::string endless = good;
  for (int i = 0; i < 20000; ++i)
    endless += test::kenRow("01101", "0600011", "ﾎｯｶｲﾄﾞｳ", "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ｷﾀ", "北海道", "札幌市中央区", "北（");
  struct Case {
    const char* name;
    std::string csv;  // UTF-8, written as CP932 into ken_all.zip
    std::string error;
  };
  const std::vector<Case> cases = {
      {"a 10 MB town name", good + test::kenRow("01101", "0600011", "ﾎｯｶｲﾄﾞｳ", "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ｷﾀ", "北海道",
                                                 "札幌市中央区", std::string(10 << 20, 'X')),
       " line 2: column 9 is longer than 1000 characters: \"XXXXXXXXXXXXXXXXXXXX…\""},
      {"a town name open over 20,000 rows", endless,
       " line 2: town name opens \"（\" and runs on over more than 100 rows without closing it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Inputs in;
    const QByteArray previous = QByteArray::fromStdString(test::writePreviousDatabase(in.out.toStdString()));
    test::writeZip(in.ken.toStdString(), "KEN_ALL.CSV", test::cp932(c.csv));
    const CommandRun r = mkdb({"--force", in.out, in.ken});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.toStdString(), "telmaro-mkdb: " + in.ken.toStdString() + " (KEN_ALL.CSV)" + c.error + "\n");
    EXPECT_EQ(telmaro::test::readFile(in.out), previous);
    EXPECT_EQ(in.files(), QStringList({"JIGYOSYO.CSV", "TELMARO.MDB", "ken_all.zip"}));
  }
}

TEST(MkdbCommand, ALaterBuildRemovesTheTemporaryFilesOfKilledBuildsOnly) {
  Inputs in;
  test::writePreviousDatabase(in.out.toStdString());
  // The second build starts while the first one runs, and is killed.
  BlockedBuild running, killed;
  running.start(in, "running.pipe");
  ASSERT_FALSE(running.temp.isEmpty()) << "no temporary database appeared";
  killed.start(in, "killed.pipe");
  ASSERT_FALSE(killed.temp.isEmpty()) << "no temporary database appeared";
  ::kill(static_cast<pid_t>(killed.process.processId()), SIGKILL);
  ASSERT_TRUE(killed.process.waitForFinished(30000));
  // Files that only resemble a temporary one stay too.
  telmaro::test::writeFile(in.dir.file("TELMARO.MDB.tmp-notes.txt"), "mine");
  telmaro::test::writeFile(in.dir.file("TELMARO.MDB.tmp-ABC123"), "not a database");
  ASSERT_TRUE(in.files().contains(killed.temp));

  const CommandRun r = mkdb({"--force", in.out, in.ken, in.jig});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  QStringList left = in.files();
  EXPECT_FALSE(left.contains(killed.temp));
  EXPECT_TRUE(left.contains(running.temp));  // its build is still at work
  EXPECT_TRUE(left.contains("TELMARO.MDB.tmp-notes.txt"));
  EXPECT_TRUE(left.contains("TELMARO.MDB.tmp-ABC123"));

  // The running build, given its business rows, goes on to put its database in place.
  const QByteArray business = telmaro::test::readFile(in.jig);
  ASSERT_EQ(::write(running.writer, business.constData(), static_cast<size_t>(business.size())), business.size());
  ::close(running.writer);
  running.writer = -1;
  ASSERT_TRUE(running.process.waitForFinished(30000));
  EXPECT_EQ(running.process.exitCode(), 0) << running.process.readAllStandardError().toStdString();
  EXPECT_FALSE(in.files().contains(running.temp));
  EXPECT_EQ(test::query(in.out.toStdString(), "SELECT count(*) FROM ZIPDATA"), (std::vector<std::vector<std::string>>{{"51"}}));
}

TEST(MkdbCommand, ShowsProgressOnATerminal) {
  Inputs in;
  const auto run = test::runOnTerminal(TELMARO_MKDB_EXE,
                                       {in.out.toStdString(), in.ken.toStdString(), in.jig.toStdString()});
  if (!run.ran) GTEST_SKIP() << "no pseudo-terminal to run on";
  const std::string& seen = run.seen;
  const int status = run.status;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
  EXPECT_NE(seen.find("telmaro-mkdb: 51 rows read"), std::string::npos) << seen;
  EXPECT_NE(seen.find("50 town and 1 business records"), std::string::npos) << seen;
}

}  // namespace
}  // namespace telmaro::mkdb
