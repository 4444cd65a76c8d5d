// telmaro-mkdb --download against a server on 127.0.0.1 that the test runs: a good pair of
// archives and the change summary, the old addresses' fallback, every way an answer can be
// wrong, a stalled server and one that trickles, a redirect to plain http, a cancel and a kill,
// a full disk, and an old database that a writer left in the middle of its work. Whatever
// fails, the old database stays byte for byte, no temporary file is left, and the message names
// the address and never a temporary path or SQL.
#include "mkdb/BuildMdb.h"
#include "support/Fixtures.h"
#include "support/InterruptedWriter.h"
#include "support/LoopbackHttpServer.h"
#include "tools/mkdb/MkdbFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

namespace telmaro::mkdb {
namespace {

using telmaro::test::LoopbackHttpServer;
using telmaro::test::TempDir;
using Response = LoopbackHttpServer::Response;

// Ten 札幌市中央区 rows 0600010.. and 東京都 rows; `next` drops 0600019, adds 0600020, gives
// 0600015 a new kana, and adds 1600023.
std::string towns(bool next) {
  std::string csv;
  for (int i = 0; i < 10; ++i) {
    const int n = next && i == 9 ? 20 : 10 + i;
    const std::string kana = next && i == 5 ? "ｷﾀｺﾞｼﾞｮｳ" : "ｷﾀ" + std::to_string(n);
    csv += test::kenRow("01101", "06000" + std::to_string(n), "ﾎｯｶｲﾄﾞｳ", "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", kana, "北海道", "札幌市中央区",
                        "北" + std::to_string(n));
  }
  csv += test::kenRow("13104", "1600022", "ﾄｳｷｮｳﾄ", "ｼﾝｼﾞｭｸｸ", "ｼﾝｼﾞｭｸ", "東京都", "新宿区", "新宿");
  if (next) csv += test::kenRow("13104", "1600023", "ﾄｳｷｮｳﾄ", "ｼﾝｼﾞｭｸｸ", "ﾆｼｼﾝｼﾞｭｸ", "東京都", "新宿区", "西新宿");
  return csv;
}

// One business office; `next` changes its kana.
std::string offices(bool next) {
  return test::jigyosyoRow("13104", next ? "ﾄｳｷｮｳﾄﾁｮｳ" : "ﾄｳｷﾖｳﾄﾁﾖｳ", "東京都庁", "東京都", "新宿区", "西新宿",
                           "２丁目８－１", "1638001");
}

QByteArray zipOf(const std::string& entry, const std::string& bytes, std::time_t modified = telmaro::mkdb::test::localTime(2025, 9, 30)) {
  TempDir dir;
  const QString path = dir.file("a.zip");
  test::writeZip(path.toStdString(), entry, bytes, modified);
  return telmaro::test::readFile(path);
}

struct CommandRun {
  int exitCode = -1;  // -1: ended by a signal
  QString out, err;
  QString lastErrLine() const { return err.trimmed().section('\n', -1); }
};

// A mirror: a folder holding TELMARO.MDB built from the earlier data (edition 2025-08-29), a private
// temporary folder for the command, and the server with the newer pair.
struct Mirror {
  TempDir dir, tmp;
  QString out = dir.file("TELMARO.MDB");
  QByteArray oldBytes;
  LoopbackHttpServer server;

  // history: a folder of earlier editions the old database was built with, or empty.
  explicit Mirror(const std::string& history = {}) {
    const std::string ken = dir.file("old_ken.csv").toStdString(), jig = dir.file("old_jig.csv").toStdString();
    telmaro::test::writeFile(QString::fromStdString(ken), QByteArray::fromStdString(test::cp932(towns(false))));
    telmaro::test::writeFile(QString::fromStdString(jig), QByteArray::fromStdString(test::cp932(offices(false))));
    BuildOptions options;
    options.output = out.toStdString();
    options.kenAll = ken;
    options.jigyosyo = jig;
    options.edition = "2025-08-29";
    options.historyDir = history;
    if (auto e = buildMdb(options).error) ADD_FAILURE() << *e;
    QFile::remove(QString::fromStdString(ken));
    QFile::remove(QString::fromStdString(jig));
    oldBytes = telmaro::test::readFile(out);

    server.serve("/utf/zip/utf_ken_all.zip", LoopbackHttpServer::zip(zipOf("UTF_KEN_ALL.CSV", towns(true))));
    server.serve("/kogaki/zip/ken_all.zip", LoopbackHttpServer::zip(zipOf("KEN_ALL.CSV", test::cp932(towns(true)))));
    server.serve("/office/zip/jigyosyo.zip", LoopbackHttpServer::zip(zipOf("JIGYOSYO.CSV", test::cp932(offices(true)))));
  }

  QProcess* start(QProcess& p, const QStringList& more) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp.path());
    p.setProcessEnvironment(env);
    p.start(TELMARO_MKDB_EXE, QStringList{"--download", out, "--base-url", server.baseUrl()} + more);
    p.closeWriteChannel();
    return &p;
  }

  CommandRun run(const QStringList& more = {}) const {
    QProcess p;
    start(p, more);
    if (!p.waitForFinished(60000)) {
      p.kill();
      p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }

  // Everything beside the database, the download's folder included.
  QStringList files() const {
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  QStringList temporaries() const {
    return QDir(tmp.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  QString base() const { return server.baseUrl(); }
};

// Nothing changed and nothing left behind: the check after every failing case.
void expectUntouched(const Mirror& s, const std::string& what) {
  EXPECT_TRUE(telmaro::test::readFile(s.out) == s.oldBytes) << what << ": the old database changed";
  EXPECT_EQ(s.files(), QStringList{"TELMARO.MDB"}) << what;
  EXPECT_EQ(s.temporaries(), QStringList{}) << what;
}

// A message names what the user knows: no temporary file or folder, and no SQL.
void expectPlainWords(const Mirror& s, const QString& message, const std::string& what) {
  for (const QString& hidden : {s.tmp.path(), QString(".tmp-"), QString("telmaro-mkdb-"), QString("PRAGMA"),
                                QString("COMMIT"), QString("INSERT"), QString("SELECT")})
    EXPECT_FALSE(message.contains(hidden)) << what << ": " << message.toStdString();
}

TEST(DownloadCommand, ReplacesTheDatabaseAndSaysWhatChanged) {
  Mirror s;
  const CommandRun r = s.run();
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "Edition: 2025-08-29 -> 2025-09-30\n"
            "Records: 12 -> 13 (2 added, 1 removed, 2 changed)\n"
            "  北海道: 1 added, 1 removed, 1 changed\n"
            "  東京都: 1 added, 0 removed, 1 changed\n"
            "History: 2 editions (2025-08-29), 0 former municipality names, 1 former town name, 1 retired code"
            " (0 with today's code) (the replaced database's records kept as the edition 2025-08-29; it held no"
            " history)\n");
  EXPECT_EQ(s.server.requested(), QStringList({"/utf/zip/utf_ken_all.zip", "/office/zip/jigyosyo.zip"}));
  EXPECT_EQ(test::query(s.out.toStdString(),
                        "SELECT key, value FROM TELMARO_INFO WHERE key IN ('edition', 'ken_all.file', 'ken_all.url',"
                        " 'jigyosyo.url', 'records.town') ORDER BY key"),
            (std::vector<std::vector<std::string>>{{"edition", "2025-09-30"},
                                                   {"jigyosyo.url", (s.base() + "office/zip/jigyosyo.zip").toStdString()},
                                                   {"ken_all.file", "utf_ken_all.zip"},
                                                   {"ken_all.url", (s.base() + "utf/zip/utf_ken_all.zip").toStdString()},
                                                   {"records.town", "12"}}));
  EXPECT_EQ(test::query(s.out.toStdString(), "SELECT 町域名カタカナ FROM ZIPDATA WHERE 新郵便番号 = '0600015'"),
            (std::vector<std::vector<std::string>>{{"ｷﾀｺﾞｼﾞｮｳ"}}));
  EXPECT_EQ(s.files(), QStringList{"TELMARO.MDB"});
  EXPECT_EQ(s.temporaries(), QStringList{});

  // CommandRun again: the same data, nothing changed; and into a place with no database yet.
  const CommandRun again = s.run();
  EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
  EXPECT_EQ(again.out,
            "Edition: 2025-09-30 -> 2025-09-30\nRecords: 13 -> 13 (0 added, 0 removed, 0 changed)\n"
            "History: 2 editions (2025-08-29), 0 former municipality names, 1 former town name, 1 retired code"
            " (0 with today's code) (the replaced database's records are of this edition, with its history)\n");
  ASSERT_TRUE(QFile::remove(s.out));
  const CommandRun fresh = s.run();
  EXPECT_EQ(fresh.exitCode, 0) << fresh.err.toStdString();
  EXPECT_EQ(fresh.out, "Edition: 2025-09-30 (new database)\nRecords: 13\nHistory: no earlier editions\n");
}

// Every refresh adds the month it replaces to the history: the old database's records as an
// edition, with the history it held itself, so that nothing an earlier month had is lost.
TEST(DownloadCommand, KeepsTheHistoryGrowing) {
  TempDir history;
  // An edition before the old database's, with a code that neither has.
  const std::string earlier = towns(false) + test::kenRow("01101", "0600099", "ﾎｯｶｲﾄﾞｳ", "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ｷﾀ99",
                                                            "北海道", "札幌市中央区", "北10");
  test::writeZip(history.file("ken_all-2025-07.zip").toStdString(), "KEN_ALL.CSV", test::cp932(earlier),
                 test::localTime(2025, 7, 31));
  Mirror s(history.path().toStdString());
  const CommandRun r = s.run();
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.endsWith("History: 3 editions (2025-07-31 to 2025-08-29), 0 former municipality names, 1 former"
                             " town name, 2 retired codes (1 with today's code) (the replaced database's records"
                             " kept as the edition 2025-08-29, with its history)\n"))
      << r.out.toStdString();
  // The code of the earlier edition has today's code of its address; the one the old database
  // had last is retired with its month.
  EXPECT_EQ(test::query(s.out.toStdString(), "SELECT code, town, last_edition, today_code FROM HISTORY_CODES ORDER BY code"),
            (std::vector<std::vector<std::string>>{{"0600019", "北19", "2025-08-29", "NULL"},
                                                   {"0600099", "北10", "2025-07-31", "0600010"}}));
  EXPECT_EQ(test::query(s.out.toStdString(), "SELECT edition, kind, file FROM HISTORY_EDITIONS ORDER BY edition, kind"),
            (std::vector<std::vector<std::string>>{{"2025-07-31", "town", "ken_all-2025-07.zip"},
                                                   {"2025-08-29", "business", "old_jig.csv"},
                                                   {"2025-08-29", "town", "old_ken.csv"}}));
  EXPECT_EQ(s.temporaries(), QStringList{});

  // The next month keeps all of it.
  s.server.serve("/utf/zip/utf_ken_all.zip",
                 LoopbackHttpServer::zip(zipOf("UTF_KEN_ALL.CSV", towns(true), test::localTime(2025, 10, 31))));
  const CommandRun next = s.run();
  ASSERT_EQ(next.exitCode, 0) << next.err.toStdString();
  EXPECT_EQ(test::query(s.out.toStdString(), "SELECT count(*) FROM HISTORY_EDITIONS"),
            (std::vector<std::vector<std::string>>{{"5"}}));
  EXPECT_EQ(test::query(s.out.toStdString(), "SELECT code, last_edition FROM HISTORY_CODES ORDER BY code"),
            (std::vector<std::vector<std::string>>{{"0600019", "2025-08-29"}, {"0600099", "2025-07-31"}}));
}

// Where the UTF-8 edition is not served (an error page, or an HTML page with status 200, as a
// moved address gives), the small-kana edition at its own address serves instead.
TEST(DownloadCommand, FallsBackToTheOtherTownArchive) {
  const std::vector<std::pair<const char*, Response>> cases = {
      {"404", LoopbackHttpServer::html(404, "Not Found", "<html><body>moved</body></html>")},
      {"200 with a page", LoopbackHttpServer::html(200, "OK", "<!DOCTYPE html><html><body>moved</body></html>")},
      {"archive without the CSV", LoopbackHttpServer::zip(zipOf("README.TXT", "nothing"))},
  };
  for (const auto& [name, utf] : cases) {
    Mirror s;
    s.server.serve("/utf/zip/utf_ken_all.zip", utf);
    const CommandRun r = s.run();
    EXPECT_EQ(r.exitCode, 0) << name << ": " << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith("telmaro-mkdb: " + s.base() + "utf/zip/utf_ken_all.zip: ")) << r.err.toStdString();
    EXPECT_TRUE(r.err.endsWith("; trying " + s.base() + "kogaki/zip/ken_all.zip\n")) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Edition: 2025-08-29 -> 2025-09-30\nRecords: 12 -> 13 (2 added, 1 removed, 2 changed)"))
        << name << ": " << r.out.toStdString();
    EXPECT_EQ(test::query(s.out.toStdString(), "SELECT value FROM TELMARO_INFO WHERE key = 'ken_all.url'").at(0).at(0),
              (s.base() + "kogaki/zip/ken_all.zip").toStdString());
    EXPECT_EQ(s.temporaries(), QStringList{}) << name;
  }
}

TEST(DownloadCommand, RefusesWrongAnswersAndKeepsTheOldDatabase) {
  const QByteArray goodJig = zipOf("JIGYOSYO.CSV", test::cp932(offices(true)));
  const QByteArray page = "<!DOCTYPE html>\n<html lang=\"ja\"><head><title>ページが見つかりません</title></head>"
                          "<body>お探しのページは移動しました。" + QByteArray(300, ' ') + "</body></html>";
  struct Case {
    const char* name;
    std::vector<std::pair<QString, Response>> routes;
    QStringList args;
    QString message;  // the last line on stderr after "telmaro-mkdb: "; BASE for the server
    bool prefixOnly = false;
  };
  Response cutShort = LoopbackHttpServer::zip(goodJig);
  cutShort.sendBytes = goodJig.size() / 2;
  Response stalled = cutShort;
  stalled.hang = true;
  const QByteArray goodKen = zipOf("UTF_KEN_ALL.CSV", towns(true));
  Response unannounced = LoopbackHttpServer::zip(goodKen);
  unannounced.announceLength = false;
  Response toHttp = LoopbackHttpServer::html(302, "Found", "");
  toHttp.headers = {{"Location", "http://127.0.0.1:9/utf_ken_all.zip"}};
  const Response html404 = LoopbackHttpServer::html(404, "Not Found", page);
  const std::vector<Case> cases = {
      {"404 with a page at both addresses",
       {{"/utf/zip/utf_ken_all.zip", html404}, {"/kogaki/zip/ken_all.zip", html404}},
       {},
       "BASEkogaki/zip/ken_all.zip: not the file: got HTTP 404 Not Found, text/html; charset=utf-8, beginning "
       "\"<!DOCTYPE html> <html lang=\"ja\"><head><title>ページが見つかりません</title></head><body>お探し...\""},
      {"200 with a page",
       {{"/office/zip/jigyosyo.zip", LoopbackHttpServer::html(200, "OK", page)}},
       {},
       "BASEoffice/zip/jigyosyo.zip: not a zip archive: got HTTP 200 OK, text/html; charset=utf-8, beginning "
       "\"<!DOCTYPE html> <html lang=\"ja\"><head><title>ページが見つかりません</title></head><body>お探し...\""},
      {"empty answer",
       {{"/office/zip/jigyosyo.zip", LoopbackHttpServer::zip("")}},
       {},
       "BASEoffice/zip/jigyosyo.zip: not a zip archive: got HTTP 200 OK, application/zip, empty"},
      {"truncated zip, length as sent",
       {{"/office/zip/jigyosyo.zip", LoopbackHttpServer::zip(goodJig.left(goodJig.size() / 2))}},
       {},
       "BASEoffice/zip/jigyosyo.zip: not a complete zip archive: ",
       true},
      {"body cut short of its length",
       {{"/office/zip/jigyosyo.zip", cutShort}},
       {},
       QString("BASEoffice/zip/jigyosyo.zip: the transfer broke off after %1 bytes: ").arg(goodJig.size() / 2),
       true},
      {"zip without the expected CSV",
       {{"/office/zip/jigyosyo.zip", LoopbackHttpServer::zip(zipOf("KEN_ALL.CSV", test::cp932(towns(true))))}},
       {},
       "BASEoffice/zip/jigyosyo.zip: the zip archive holds no JIGYOSYO.CSV (only KEN_ALL.CSV)"},
      {"zip with two candidate CSVs",
       {{"/office/zip/jigyosyo.zip", LoopbackHttpServer::zip([&] {
           TempDir d;
           const std::string csv = test::cp932(offices(true));
           test::writeZipEntries(d.file("two.zip").toStdString(), {{"a/JIGYOSYO.CSV", csv}, {"b/jigyosyo.csv", csv}});
           return telmaro::test::readFile(d.file("two.zip"));
         }())}},
       {},
       "BASEoffice/zip/jigyosyo.zip: the zip archive holds several candidate CSV files (",
       true},
      {"server stops sending",
       {{"/office/zip/jigyosyo.zip", stalled}},
       {"--stall-timeout-ms=300"},
       QString("BASEoffice/zip/jigyosyo.zip: the server sent nothing for 0.3 s (after %1 bytes)").arg(goodJig.size() / 2)},
      {"redirect to plain http",
       {{"/utf/zip/utf_ken_all.zip", toHttp}},
       {},
       "BASEutf/zip/utf_ken_all.zip: redirected to http://127.0.0.1:9/utf_ken_all.zip, which is not https: not followed"},
      {"larger than the limit, announced",
       {},
       {QString("--max-bytes=%1").arg(goodKen.size() - 1)},
       QString("BASEutf/zip/utf_ken_all.zip: the server announces %1 bytes, more than the limit of %2 bytes")
           .arg(goodKen.size())
           .arg(goodKen.size() - 1)},
      {"larger than the limit, unannounced",
       {{"/utf/zip/utf_ken_all.zip", unannounced}},
       {QString("--max-bytes=%1").arg(goodKen.size() - 1)},
       QString("BASEutf/zip/utf_ken_all.zip: the answer exceeds the limit of %1 bytes").arg(goodKen.size() - 1)},
  };
  for (const auto& c : cases) {
    Mirror s;
    for (const auto& [path, response] : c.routes) s.server.serve(path, response);
    const CommandRun r = s.run(c.args);
    const QString expected = "telmaro-mkdb: " + QString(c.message).replace("BASE", s.base());
    EXPECT_EQ(r.exitCode, 1) << c.name;
    if (c.prefixOnly) {
      EXPECT_TRUE(r.lastErrLine().startsWith(expected)) << c.name << ":\n" << r.err.toStdString();
    } else {
      EXPECT_EQ(r.lastErrLine(), expected) << c.name << ":\n" << r.err.toStdString();
    }
    EXPECT_EQ(r.out, "") << c.name;
    expectUntouched(s, c.name);
  }
}

TEST(DownloadCommand, RefusesWhatItMustNotTouchOrReach) {
  struct Case {
    const char* name;
    QStringList args;  // after --download OUTPUT
    int exitCode;
    QString message;  // the last line on stderr starts with it; OUTPUT for the database
  };
  const std::vector<Case> cases = {
      {"plain http to another machine", {"--base-url", "http://192.0.2.1/"}, 2,
       "telmaro-mkdb: http://192.0.2.1/: plain http is taken only from this machine (127.0.0.1); use https"},
      {"not a web address", {"--base-url", "ftp://127.0.0.1/"}, 2, "telmaro-mkdb: ftp://127.0.0.1/: not an http or https address"},
      {"relative address", {"--base-url", "mirror/"}, 2, "telmaro-mkdb: mirror/: not an absolute http or https address"},
      {"no server there", {"--base-url", "http://127.0.0.1:9/"}, 1,
       "telmaro-mkdb: http://127.0.0.1:9/utf/zip/utf_ken_all.zip: Connection refused"},
      {"files besides", {"--base-url", "http://127.0.0.1:9/", "ken_all.zip"}, 2,
       "telmaro-mkdb: --download takes one OUTPUT and neither files nor --force"},
      {"a zero limit", {"--stall-timeout-ms=0"}, 2, "telmaro-mkdb: a limit must be a whole number above 0"},
  };
  for (const auto& c : cases) {
    Mirror s;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", s.tmp.path());
    p.setProcessEnvironment(env);
    p.start(TELMARO_MKDB_EXE, QStringList{"--download", s.out} + c.args);
    ASSERT_TRUE(p.waitForFinished(30000)) << c.name;
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), c.exitCode) << c.name << ": " << err.toStdString();
    EXPECT_TRUE(err.startsWith(c.message)) << c.name << ":\n" << err.toStdString();
    expectUntouched(s, c.name);
  }

  // A file that is no database is not replaced, whatever the server has.
  Mirror s;
  telmaro::test::writeFile(s.out, "my notes, not a database\n");
  s.oldBytes = telmaro::test::readFile(s.out);
  const CommandRun r = s.run();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.lastErrLine(), "telmaro-mkdb: " + s.out +
                                 ": not an SQLite database, so it is not replaced (give another file, or remove it first)");
  EXPECT_EQ(s.server.requested(), QStringList{});
  expectUntouched(s, "not a database");

  // A folder that does not exist is found out before anything is downloaded.
  QProcess p;
  p.start(TELMARO_MKDB_EXE, {"--download", s.dir.file("gone/TELMARO.MDB"), "--base-url", s.base()});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()),
            "telmaro-mkdb: " + s.dir.file("gone") + ": cannot write the new database there: No such file or directory\n");
  EXPECT_EQ(s.server.requested(), QStringList{});
}

// A server whose certificate nobody vouches for (self-signed, made here with openssl) is not
// talked to, and a server that never completes the TLS handshake runs into the connect time-out.
TEST(DownloadCommand, VerifiesTheServersCertificate) {
  TempDir keys;
  QProcess openssl;
  openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                            "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", keys.file("key.pem"), "-out",
                            keys.file("cert.pem")});
  if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
    GTEST_SKIP() << "no openssl command to make a certificate with (scripts/deps.sh installs it)";

  Mirror plain;  // its server answers plain http, so a TLS client hears nothing back
  const LoopbackHttpServer::Tls tls{telmaro::test::readFile(keys.file("cert.pem")),
                                    telmaro::test::readFile(keys.file("key.pem"))};
  LoopbackHttpServer secure(tls);
  for (const QString path : {"/utf/zip/utf_ken_all.zip", "/kogaki/zip/ken_all.zip", "/office/zip/jigyosyo.zip"})
    secure.serve(path, *plain.server.responseFor(path));
  struct Case {
    const char* name;
    QString base;
    QStringList args;
    QString message;  // the start of the last line on stderr
  };
  const std::vector<Case> cases = {
      {"self-signed", secure.baseUrl(), {},
       "telmaro-mkdb: " + secure.baseUrl() + "utf/zip/utf_ken_all.zip: SSL handshake failed: The certificate is self-signed, and untrusted"},
      {"no handshake", QString(plain.base()).replace("http:", "https:"), {"--connect-timeout-ms=300"},
       "telmaro-mkdb: " + QString(plain.base()).replace("http:", "https:") +
           "utf/zip/utf_ken_all.zip: no connection within 0.3 s"},
  };
  for (const auto& c : cases) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", plain.tmp.path());
    p.setProcessEnvironment(env);
    p.start(TELMARO_MKDB_EXE, QStringList{"--download", plain.out, "--base-url", c.base} + c.args);
    ASSERT_TRUE(p.waitForFinished(60000)) << c.name;
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed().section('\n', -1);
    EXPECT_EQ(p.exitCode(), 1) << c.name;
    EXPECT_TRUE(err.startsWith(c.message)) << c.name << ": " << err.toStdString();
    expectUntouched(plain, c.name);
  }
  EXPECT_EQ(secure.requested(), QStringList{}) << "no request reached the untrusted server";
}

TEST(DownloadCommand, ReportsProgressForAProgram) {
  Mirror s;
  const CommandRun r = s.run({"--machine-progress"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  QStringList lines = r.out.split('\n');
  const QRegularExpression form("^PROGRESS (ken_all|jigyosyo|build) \\d+ \\d+$");
  QStringList stages;
  QMap<QString, QString> last;
  while (!lines.isEmpty() && lines.first().startsWith("PROGRESS ")) {
    const QString line = lines.takeFirst();
    EXPECT_TRUE(form.match(line).hasMatch()) << line.toStdString();
    const QString stage = line.section(' ', 1, 1);
    if (!stages.contains(stage)) stages << stage;
    last[stage] = line;
  }
  EXPECT_EQ(stages, QStringList({"ken_all", "jigyosyo", "build"}));
  const QString ken = last["ken_all"];
  EXPECT_EQ(ken.section(' ', 2, 2), ken.section(' ', 3, 3)) << "the whole archive: " << ken.toStdString();
  EXPECT_EQ(last["build"], "PROGRESS build 13 0");
  EXPECT_TRUE(lines.join('\n').startsWith("Edition: 2025-08-29 -> 2025-09-30\n")) << r.out.toStdString();
}

TEST(DownloadCommand, ShowsABarOnATerminal) {
  Mirror s;
  const auto run = telmaro::mkdb::test::runOnTerminal(
      TELMARO_MKDB_EXE, {"--download", s.out.toStdString(), "--base-url", s.base().toStdString()},
      s.tmp.path().toStdString());
  if (!run.ran) GTEST_SKIP() << "no pseudo-terminal to run on";
  const std::string& seen = run.seen;
  const int status = run.status;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
  EXPECT_NE(seen.find("telmaro-mkdb: ken_all    [##############################] 0.0 of 0.0 MB"), std::string::npos)
      << seen;
  EXPECT_NE(seen.find("telmaro-mkdb: building   13 rows read"), std::string::npos) << seen;
  EXPECT_NE(seen.find("Records: 12 -> 13"), std::string::npos) << seen;
}

// The window's cancel: SIGTERM (or SIGINT) while the business archive is still coming, and a
// SIGKILL, after which the next run removes what the killed one left.
TEST(DownloadCommand, ACancelOrAKillLeavesNothingBehind) {
  for (int sig : {SIGTERM, SIGINT, SIGKILL}) {
    Mirror s;
    const QByteArray jig = zipOf("JIGYOSYO.CSV", test::cp932(offices(true)));
    Response stalled = LoopbackHttpServer::zip(jig);
    stalled.sendBytes = jig.size() / 2;
    stalled.hang = true;
    s.server.serve("/office/zip/jigyosyo.zip", stalled);
    QProcess p;
    s.start(p, {"--machine-progress"});
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (!out.contains("PROGRESS jigyosyo ") && timer.elapsed() < 30000 && p.state() != QProcess::NotRunning) {
      p.waitForReadyRead(100);
      out += p.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("PROGRESS jigyosyo ")) << out.toStdString() << p.readAllStandardError().toStdString();
    // The download folder, beside the database under a temporary name of its own.
    const QStringList during = s.files();
    ASSERT_EQ(during.size(), 2) << during.join(' ').toStdString();
    EXPECT_TRUE(during[1].startsWith("TELMARO.MDB.tmp-")) << during[1].toStdString();
    ::kill(static_cast<pid_t>(p.processId()), sig);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << "signal " << sig;
    if (sig == SIGKILL) {
      EXPECT_EQ(s.files(), during) << "no handler of its own ran";
      s.server.serve("/office/zip/jigyosyo.zip", LoopbackHttpServer::zip(jig));
      const CommandRun next = s.run();
      EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
      EXPECT_EQ(s.files(), QStringList{"TELMARO.MDB"});
      continue;
    }
    expectUntouched(s, "signal " + std::to_string(sig));
  }
}

// A server that sends a trickle never stalls, but the download stops once its rate over the
// window (shortened here from 60 s) falls below 1 KB/s; and all the downloads together stop at
// their overall limit (shortened from 15 minutes), however fast each goes.
TEST(DownloadCommand, DownloadsThatTrickleStopNamingTheAddressAndTheRate) {
  const QByteArray jig = zipOf("JIGYOSYO.CSV", test::cp932(offices(true)));
  Response trickle = LoopbackHttpServer::zip(zipOf("UTF_KEN_ALL.CSV", towns(true)));
  trickle.trickleMs = 20;  // 50 bytes a second
  Response steady = LoopbackHttpServer::zip(jig + QByteArray(1 << 20, 'x'));
  steady.trickleMs = 10;
  steady.trickleBytes = 64;  // 6.4 KB a second, for 160 s
  struct Case {
    const char* name;
    QString path;
    Response response;
    QStringList args;
    QString message;  // the start of the last line; BASE for the server
  };
  const std::vector<Case> cases = {
      {"below 1 KB/s", "/utf/zip/utf_ken_all.zip", trickle, {"--rate-window-ms=1000"},
       "telmaro-mkdb: BASEutf/zip/utf_ken_all.zip: too slow: "},
      {"past the overall limit", "/office/zip/jigyosyo.zip", steady, {"--rate-window-ms=1000", "--total-timeout-ms=1500"},
       "telmaro-mkdb: BASEoffice/zip/jigyosyo.zip: the downloads took longer than their limit of 1.5 s in all; "
       "stopped after "},
  };
  for (const auto& c : cases) {
    Mirror s;
    s.server.serve(c.path, c.response);
    QElapsedTimer clock;
    clock.start();
    const CommandRun r = s.run(c.args);
    EXPECT_LT(clock.elapsed(), 20000) << c.name;
    EXPECT_EQ(r.exitCode, 1) << c.name;
    const QString expected = QString(c.message).replace("BASE", s.base());
    EXPECT_TRUE(r.lastErrLine().startsWith(expected)) << c.name << ":\n" << r.err.toStdString();
    if (QString(c.name) == "below 1 KB/s") {
      static const QRegularExpression rate(
          " bytes? in the last 1(\\.\\d+)? s \\(\\d+ bytes?/s\\), less than the 1 KB/s a download must keep up; "
          "stopped after \\d+ bytes?$");
      EXPECT_TRUE(rate.match(r.lastErrLine()).hasMatch()) << r.lastErrLine().toStdString();
    }
    expectUntouched(s, c.name);
  }
}

// An archive whose CSV is malformed is named by the address it came from and its entry, as the
// user knows them, never by the temporary file it was stored in.
TEST(DownloadCommand, ARefusedArchiveIsNamedByItsAddressAndEntry) {
  struct Case {
    const char* name;
    std::vector<std::pair<QString, Response>> routes;
    QString message;  // the start of the last line after "telmaro-mkdb: "; BASE for the server
  };
  const std::vector<Case> cases = {
      {"small-kana edition, bad Shift_JIS",
       {{"/utf/zip/utf_ken_all.zip", LoopbackHttpServer::html(404, "Not Found", "<html>moved</html>")},
        {"/kogaki/zip/ken_all.zip", LoopbackHttpServer::zip(zipOf("KEN_ALL.CSV", "01101,\"\x81\x20\"\r\n"))}},
       "BASEkogaki/zip/ken_all.zip (KEN_ALL.CSV) line 1: invalid Shift_JIS"},
      {"business file with a short line",
       {{"/office/zip/jigyosyo.zip", LoopbackHttpServer::zip(zipOf("JIGYOSYO.CSV", test::cp932(offices(true)) + "13104,x\r\n"))}},
       "BASEoffice/zip/jigyosyo.zip (JIGYOSYO.CSV) line 2: "},
  };
  for (const auto& c : cases) {
    Mirror s;
    for (const auto& [path, response] : c.routes) s.server.serve(path, response);
    const CommandRun r = s.run();
    EXPECT_EQ(r.exitCode, 1) << c.name;
    const QString expected = "telmaro-mkdb: " + QString(c.message).replace("BASE", s.base());
    EXPECT_TRUE(r.lastErrLine().startsWith(expected)) << c.name << ":\n" << r.err.toStdString();
    expectPlainWords(s, r.err, c.name);
    expectUntouched(s, c.name);
  }
}

// The database a writer was killed in the middle of changing, in WAL mode (its log holding a
// committed change and part of an unfinished one) or in rollback mode (a hot journal): the
// change summary counts the old records as they really were, and the new file stands alone, in
// rollback mode, with its own records only.
TEST(DownloadCommand, ReplacesADatabaseLeftInTheMiddleOfAWrite) {
  for (const auto mode : {telmaro::test::WriterMode::Wal, telmaro::test::WriterMode::Rollback}) {
    const std::string what = mode == telmaro::test::WriterMode::Wal ? "log" : "hot journal";
    Mirror s;
    telmaro::test::killWriterMidTransaction(
        s.out,
        "UPDATE ZIPDATA SET 町域名漢字 = 'WALDATA' WHERE 新郵便番号 = '1600022';"
        " DELETE FROM ZIPDATA WHERE 新郵便番号 = '0600010';",
        "UPDATE ZIPDATA SET 町域名カタカナ = hex(randomblob(2000)); INSERT INTO ZIPDATA SELECT id + 100, 新郵便番号,"
        " 都道府県名漢字, 市区町村名漢字, hex(randomblob(3000)), 地方自治体コード, NULL, NULL, NULL, NULL, NULL, NULL, NULL"
        " FROM ZIPDATA;",
        mode);
    ASSERT_EQ(s.files().size(), mode == telmaro::test::WriterMode::Wal ? 3 : 2) << what;
    const CommandRun r = s.run();
    ASSERT_EQ(r.exitCode, 0) << what << ": " << r.err.toStdString();
    // The old file held 11 records once the committed change is counted: 0600010 was gone (so
    // it comes back as added), and 1600022 had another town name (so it counts as changed).
    EXPECT_EQ(r.out.toStdString(),
              "Edition: 2025-08-29 -> 2025-09-30\n"
              "Records: 11 -> 13 (3 added, 1 removed, 3 changed)\n"
              "  北海道: 2 added, 1 removed, 1 changed\n"
              "  東京都: 1 added, 0 removed, 2 changed\n"
              "History: 2 editions (2025-08-29), 0 former municipality names, 2 former town names, 1 retired code"
              " (0 with today's code) (the replaced database's records kept as the edition 2025-08-29; it held no"
              " history)\n")
        << what;
    // The history, too, holds the old records as they were: the committed town name, not the
    // unfinished change.
    EXPECT_EQ(test::query(s.out.toStdString(), "SELECT town, code FROM HISTORY_TOWNS ORDER BY code"),
              (std::vector<std::vector<std::string>>{{"北19", "0600019"}, {"WALDATA", "1600022"}}))
        << what;
    EXPECT_EQ(s.files(), QStringList{"TELMARO.MDB"}) << what;
    EXPECT_EQ(telmaro::test::readFile(s.out).mid(18, 2), QByteArray("\x01\x01", 2)) << what;
    EXPECT_EQ(test::query(s.out.toStdString(), "PRAGMA integrity_check"), (std::vector<std::vector<std::string>>{{"ok"}}));
    EXPECT_EQ(test::query(s.out.toStdString(),
                          "SELECT count(*), sum(町域名漢字 = 'WALDATA'), sum(length(町域名カタカナ) > 100) FROM ZIPDATA"),
              (std::vector<std::vector<std::string>>{{"13", "0", "0"}}))
        << what;
  }
}

// A file system too small for the new database: a small tmpfs in a mount namespace of the
// command's own where the sandbox allows it; otherwise a file-size limit on the command, the
// same failure of a write for the builder.
TEST(DownloadCommand, AFullDiskKeepsTheOldDatabase) {
  Mirror s;
  // Enough town rows that the new database cannot fit where the old one does.
  std::string many = towns(true);
  for (int i = 0; i < 3000; ++i)
    many += test::kenRow("01102", std::to_string(10000000 + i * 7).substr(1), "ﾎｯｶｲﾄﾞｳ", "ｻｯﾎﾟﾛｼｷﾀｸ",
                         "ｷﾀ" + std::to_string(i), "北海道", "札幌市北区", "北" + std::to_string(i) + "条");
  s.server.serve("/utf/zip/utf_ken_all.zip", LoopbackHttpServer::zip(zipOf("UTF_KEN_ALL.CSV", many)));
  const qint64 limit = s.oldBytes.size() + 64 * 1024;

  const QString script = QString(
      "set -u\n"
      "mount -t tmpfs -o size=%1 tmpfs \"$D\" 2>/dev/null || exit 99\n"
      "cp \"$OLD\" \"$D/TELMARO.MDB\" || exit 98\n"
      "\"$EXE\" --download \"$D/TELMARO.MDB\" --base-url \"$BASE\"; rc=$?\n"
      "if cmp -s \"$OLD\" \"$D/TELMARO.MDB\"; then echo SAME; fi\n"
      "ls -A \"$D\"\n"
      "exit $rc\n").arg(limit);
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TMPDIR", s.tmp.path());
  env.insert("D", s.dir.file("mnt"));
  env.insert("OLD", s.out);
  env.insert("EXE", TELMARO_MKDB_EXE);
  env.insert("BASE", s.base());
  p.setProcessEnvironment(env);
  ASSERT_TRUE(QDir(s.dir.path()).mkdir("mnt"));
  p.start("unshare", {"-m", "sh", "-c", script});
  const bool started = p.waitForStarted(10000);
  if (started) p.waitForFinished(60000);
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  const QString err = QString::fromUtf8(p.readAllStandardError());
  if (started && p.exitStatus() == QProcess::NormalExit && p.exitCode() != 99) {
    EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
    EXPECT_EQ(out, "SAME\nTELMARO.MDB\n") << "old database and the only file left on the small file system";
    EXPECT_EQ(err.trimmed().section('\n', -1),
              "telmaro-mkdb: " + s.dir.file("mnt") + ": the disk is full (no room for the new database)")
        << err.toStdString();
    expectPlainWords(s, err, "full disk");
  } else {
    // No mount namespace here: the file-size limit makes the builder's writes fail the same way.
    QProcess q;
    q.setProcessEnvironment(env);
    q.setChildProcessModifier([limit] {
      const rlimit r{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
      ::setrlimit(RLIMIT_FSIZE, &r);
    });
    s.start(q, {});
    ASSERT_TRUE(q.waitForFinished(60000));
    EXPECT_EQ(q.exitStatus(), QProcess::NormalExit) << "not killed by SIGXFSZ";
    EXPECT_EQ(q.exitCode(), 1) << q.readAllStandardError().toStdString();
  }
  QDir(s.dir.path()).rmdir("mnt");
  expectUntouched(s, "full disk");
}

}  // namespace
}  // namespace telmaro::mkdb

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
