// telmaro-server as a program: its help in English and Japanese, wrong arguments, a database
// it cannot use, and, over the whole country's database, the answers of GET and POST
// /api/v1/lookup against telmaro-lookup --json's for the same texts, the compatible search,
// and a clean stop on SIGTERM.
#include "ServerFixtures.h"

#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

#include <signal.h>

namespace telmaro::server::test {
namespace {

struct CommandRun {
  int exitCode = -1;
  QByteArray out;
  QString err;
};

CommandRun runProgram(const QString& program, const QStringList& args, const QByteArray& input = {},
                      const QStringList& env = {}) {
  QProcess p;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) e.remove(QString::fromLatin1(name));
  for (const QString& kv : env) e.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
  p.setProcessEnvironment(e);
  p.start(program, args);
  p.write(input);
  p.closeWriteChannel();
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
          QString::fromUtf8(p.readAllStandardError())};
}

TEST(ServerProgram, HelpVersionAndWrongArguments) {
  const CommandRun help = runProgram(TELMARO_SERVER_EXE, {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.startsWith("Usage: telmaro-server [--db FILE] [--listen ADDR:PORT] [--allow-origin ORIGIN]... "
                                  "[--threads N] [--max-connections N]\n"))
      << help.out.toStdString();
  for (const char* word : {"127.0.0.1:8080", "/api/v1/lookup", "/api/search", "/api/v1/info", "/healthz", "zipcloud",
                           "read-only", "413", "414", "431", "Exit status"}) {
    EXPECT_TRUE(help.out.contains(word)) << word;
  }
  for (const char* locale : {"LANG=ja_JP.UTF-8", "LC_ALL=ja_JP.UTF-8", "LC_MESSAGES=ja_JP.utf8"}) {
    const CommandRun ja = runProgram(TELMARO_SERVER_EXE, {"--help"}, {}, {QString::fromLatin1(locale)});
    EXPECT_TRUE(ja.out.startsWith("使い方: telmaro-server [--db FILE]")) << locale;
    EXPECT_TRUE(QString::fromUtf8(ja.out).contains(QStringLiteral("読み取り専用"))) << locale;
  }
  const CommandRun c = runProgram(TELMARO_SERVER_EXE, {"--help"}, {}, {"LC_ALL=C", "LANG=ja_JP.UTF-8"});
  EXPECT_TRUE(c.out.startsWith("Usage:")) << "LC_ALL wins over LANG";

  const CommandRun version = runProgram(TELMARO_SERVER_EXE, {"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "telmaro-server 1.0.0\n");

  const std::pair<QStringList, const char*> wrong[] = {
      {{"--bogus"}, "unknown option"},
      {{"extra"}, "unknown option or argument: extra"},
      {{"--listen", "8080"}, "ADDR:PORT"},
      {{"--listen", "127.0.0.1:99999"}, "1 to 65535"},
      {{"--listen=127.0.0.1:"}, "1 to 65535"},
      {{"--threads", "0"}, "--threads"},
      {{"--max-connections", "many"}, "--max-connections"},
      {{"--db"}, "--db needs a value"},
      {{"--allow-origin="}, "--allow-origin needs"},
  };
  for (const auto& [args, message] : wrong) {
    const CommandRun run = runProgram(TELMARO_SERVER_EXE, args);
    EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(message))) << run.err.toStdString();
  }
}

TEST(ServerProgram, ADatabaseItCannotUseOrAnAddressItCannotTake) {
  telmaro::test::TempDir dir;
  const CommandRun missing = runProgram(TELMARO_SERVER_EXE, {"--db", dir.file("none.MDB"), "--listen", "127.0.0.1:18999"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.contains(dir.file("none.MDB") + ": no such file")) << missing.err.toStdString();
  telmaro::test::writeFile(dir.file("junk.MDB"), "not a database");
  const CommandRun junk = runProgram(TELMARO_SERVER_EXE, {"--db", dir.file("junk.MDB")});
  EXPECT_EQ(junk.exitCode, 1);
  EXPECT_TRUE(junk.err.contains(dir.file("junk.MDB"))) << junk.err.toStdString();
  const CommandRun address = runProgram(TELMARO_SERVER_EXE, {"--db", TELMARO_SHARED_MDB, "--listen", "not-an-ip:18000"});
  EXPECT_EQ(address.exitCode, 1);
  EXPECT_TRUE(address.err.contains("cannot listen on not-an-ip:18000")) << address.err.toStdString();
}

// The server program over the whole country, stopped by SIGTERM at the end of the test.
class RunningProgram {
 public:
  RunningProgram() {
    port_ = freePort();
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(TELMARO_SERVER_EXE, {"--db", TELMARO_SHARED_MDB, "--listen", QStringLiteral("127.0.0.1:%1").arg(port_)});
    process_.setReadChannel(QProcess::StandardError);
    QByteArray said;
    while (process_.waitForReadyRead(60000)) {
      said += process_.readAllStandardError();
      if (said.contains("answering on")) return;  // the banner comes once serving
    }
  }
  ~RunningProgram() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished();
    }
  }
  unsigned short port() const { return port_; }
  int stop() {
    ::kill(pid_t(process_.processId()), SIGTERM);
    process_.waitForFinished(30000);
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }

 private:
  QProcess process_;
  unsigned short port_ = 0;
};

TEST(ServerProgram, AnswersAsTelmaroLookupDoesForTheSameTexts) {
  const QStringList texts = {
      QStringLiteral("北海道札幌市中央区大通西25丁目3-1"),
      QStringLiteral("札幌市中央区大通西２５－３－１"),
      QStringLiteral("新宿区西新宿2-8-1"),
      QStringLiteral("東京都新宿区西新宿2-6-1 新宿住友ビル30階"),
      QStringLiteral("〒064-0820 札幌市中央区大通西"),
      QStringLiteral("〒100-0001 札幌市中央区大通西25丁目"),
      QStringLiteral("府中市宮西町"),
      QStringLiteral("中央区"),
      QStringLiteral("京都市中京区寺町通御池上る上本能寺前町488"),
      QStringLiteral("霞が関1-3-1"),
      QStringLiteral("1600022"),
      QStringLiteral("１６０－００２２"),
      QStringLiteral("4520961"),
      QStringLiteral("1008799"),
      QStringLiteral("東京都千代多区"),
      QStringLiteral("しんじゅく"),
      QStringLiteral("nothing at all"),
      QStringLiteral("  "),
      QStringLiteral("\"quoted\\\" and\ttab"),
  };
  QByteArray stdinLines;
  for (const QString& t : texts) stdinLines += t.toUtf8() + '\n';
  const CommandRun expected = runProgram(TELMARO_LOOKUP_EXE, {"--json", "--db", TELMARO_SHARED_MDB}, stdinLines);
  ASSERT_EQ(expected.exitCode, 0) << expected.err.toStdString();
  const QList<QByteArray> expectedLines = expected.out.split('\n');
  ASSERT_EQ(expectedLines.size(), texts.size() + 1);

  RunningProgram server;
  for (qsizetype i = 0; i < texts.size(); ++i) {
    const Response r = request(server.port(), "GET", "/api/v1/lookup?q=" + QUrl::toPercentEncoding(texts[i]).toStdString());
    EXPECT_EQ(r.status, 200) << texts[i].toStdString();
    EXPECT_EQ(r.body, expectedLines[i].toStdString() + "\n") << texts[i].toStdString();
  }
  const Response all = request(server.port(), "POST", "/api/v1/lookup", "Content-Type: text/plain; charset=utf-8\r\n",
                               stdinLines.toStdString());
  EXPECT_EQ(all.status, 200);
  EXPECT_EQ(all.body, expected.out.toStdString());

  // The compatible search over the real data: 66 towns share 4520961; limit keeps the first.
  const Response many = request(server.port(), "GET", "/api/search?zipcode=452-0961&limit=3");
  EXPECT_EQ(many.status, 200);
  EXPECT_EQ(QByteArray::fromStdString(many.body).count("\"zipcode\":\"4520961\""), 3) << many.body;
  const Response twenty = request(server.port(), "GET", "/api/search?zipcode=4520961");
  EXPECT_EQ(QByteArray::fromStdString(twenty.body).count("\"zipcode\":\"4520961\""), 20) << "20 without a limit";
  const Response one = request(server.port(), "GET", "/api/search?zipcode=1000001");
  EXPECT_EQ(one.body,
            R"({"message":null,"results":[{"address1":"東京都","address2":"千代田区","address3":"千代田","kana1":"トウキョウト",)"
            R"("kana2":"チヨダク","kana3":"チヨダ","prefcode":"13","zipcode":"1000001"}],"status":200})");
  const Response info = request(server.port(), "GET", "/api/v1/info");
  EXPECT_NE(info.body.find("\"edition\":\"2026-05-26\""), std::string::npos) << info.body;
  EXPECT_NE(info.body.find("\"records\":146927"), std::string::npos) << info.body;
  EXPECT_NE(info.body.find("\"sha256\":\"636d223d5038d2333def34502352872368e3bbd88b19e8fe62ef2b0805f0192b\""),
            std::string::npos)
      << info.body;
  EXPECT_EQ(server.stop(), 0);
}

}  // namespace
}  // namespace telmaro::server::test
