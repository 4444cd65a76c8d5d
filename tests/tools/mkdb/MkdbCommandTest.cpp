// telmaro-mkdb as a command: its arguments, messages and exit status, quiet output off a
// terminal, progress on one, and builds stopped by a signal.
#include "support/Fixtures.h"
#include "tools/mkdb/MkdbFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>
#include <pty.h>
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
  EXPECT_TRUE(r.out.startsWith("Usage: telmaro-mkdb [--force] [--edition YYYY-MM-DD] OUTPUT KEN_ALL [JIGYOSYO]\n"))
      << r.out.toStdString();
  for (const char* word : {"--force", "ken_all.zip", "jigyosyo.zip", "utf_ken_all", "temporary file", "--edition",
                           "--info FILE", "SHA-256", "edition unknown", "--download OUTPUT", "--base-url URL",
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
  telmaro::test::writeFile(in.out, "previous database");
  telmaro::test::writeFile(in.jig, QByteArray::fromStdString(test::cp932(test::jigyosyoRow(
                                       "13104", "", "東京都庁", "東京都", "新宿区", "西新宿", "", "1638001"))) +
                                       "13104,\"x\"\r\n");
  const CommandRun r = mkdb({"--force", in.out, in.ken, in.jig});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "telmaro-mkdb: " + in.jig + " line 2: expected 13 columns, found 2\n");
  EXPECT_EQ(telmaro::test::readFile(in.out), "previous database");
  EXPECT_EQ(in.files(), QStringList({"JIGYOSYO.CSV", "TELMARO.MDB", "ken_all.zip"}));

  const CommandRun again = mkdb({in.out, in.ken});  // without --force
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_EQ(again.err, "telmaro-mkdb: " + in.out + ": exists already (--force replaces it)\n");
  EXPECT_EQ(telmaro::test::readFile(in.out), "previous database");
}

TEST(MkdbCommand, InfoShowsWhatTheDatabaseWasBuiltFrom) {
  Inputs in;
  const CommandRun built = mkdb({"--edition", "2025-09-30", in.out, in.ken, in.jig});
  ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();
  const CommandRun r = mkdb({"--info", in.out});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.err, "");
  const QStringList lines = r.out.split('\n');
  ASSERT_GE(lines.size(), 4) << r.out.toStdString();
  EXPECT_EQ(lines[0], "edition:          2025-09-30");
  EXPECT_EQ(lines[1], "edition.from:     --edition");
  EXPECT_TRUE(lines[2].startsWith("built:            20")) << lines[2].toStdString();
  for (const char* line : {"records.town:     50", "records.business: 1", "ken_all.file:     ken_all.zip",
                              "ken_all.entry:    KEN_ALL.CSV", "jigyosyo.file:    JIGYOSYO.CSV"})
    EXPECT_TRUE(lines.contains(line)) << line << "\n" << r.out.toStdString();

  // A database made before the table existed, and a file that is no database.
  const QString old = in.dir.file("OLD.MDB");
  telmaro::test::makeDatabase(old, telmaro::test::zipdataSchema());
  const CommandRun unknown = mkdb({"--info", old});
  EXPECT_EQ(unknown.exitCode, 0);
  EXPECT_EQ(unknown.out, "edition unknown\n");
  const CommandRun junk = mkdb({"--info", in.ken});
  EXPECT_EQ(junk.exitCode, 1);
  EXPECT_EQ(junk.out, "");
  EXPECT_EQ(junk.err, "telmaro-mkdb: " + in.ken + ": not a database\n");
}

// Starts a build whose business file is a pipe that never delivers, waits until the
// temporary database exists (the town rows then go into it and the build waits on the pipe),
// and stops the build with sig.
void stopMidBuild(int sig, bool& tempLeft) {
  Inputs in;
  telmaro::test::writeFile(in.out, "previous database");
  const QString fifo = in.dir.file("jigyosyo.pipe");
  ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
  // Held open for writing (read-write never blocks) so that the builder's read waits.
  const int writer = ::open(fifo.toUtf8().constData(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);

  QProcess p;
  p.start(TELMARO_MKDB_EXE, {"--force", in.out, in.ken, fifo});
  ASSERT_TRUE(p.waitForStarted());
  QString temp;
  QElapsedTimer timer;
  timer.start();
  while (temp.isEmpty() && timer.elapsed() < 30000) {
    for (const QString& f : in.files())
      if (f.startsWith("TELMARO.MDB.tmp-")) temp = f;
    QThread::msleep(10);
  }
  if (temp.isEmpty()) {
    p.kill();
    p.waitForFinished();
    FAIL() << "no temporary database appeared";
  }
  QThread::msleep(100);  // well inside the blocked read of the pipe
  ::kill(static_cast<pid_t>(p.processId()), sig);
  ASSERT_TRUE(p.waitForFinished(30000));
  ::close(writer);
  EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
  EXPECT_EQ(telmaro::test::readFile(in.out), "previous database");
  tempLeft = in.files().contains(temp);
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

TEST(MkdbCommand, ShowsProgressOnATerminal) {
  Inputs in;
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) GTEST_SKIP() << "no pseudo-terminal to run on";
  if (pid == 0) {
    const QByteArray out = in.out.toUtf8(), ken = in.ken.toUtf8(), jig = in.jig.toUtf8();
    ::execl(TELMARO_MKDB_EXE, "telmaro-mkdb", out.constData(), ken.constData(), jig.constData(), nullptr);
    ::_exit(127);
  }
  std::string seen;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(master, buffer, sizeof buffer)) > 0) seen.append(buffer, static_cast<size_t>(n));
  ::close(master);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
  EXPECT_NE(seen.find("telmaro-mkdb: 51 rows read"), std::string::npos) << seen;
  EXPECT_NE(seen.find("50 town and 1 business records"), std::string::npos) << seen;
}

}  // namespace
}  // namespace telmaro::mkdb
