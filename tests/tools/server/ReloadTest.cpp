// A database replaced under a running server, as a data refresh replaces it: requests keep
// being answered all through (none fails, none waits for the build), each with the old data or
// the new, and once the new is read no connection gets the old again. A replacement that cannot
// be read leaves the old data serving until a good one comes.
#include "ServerFixtures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace telmaro::server::test {
namespace {

using namespace std::chrono_literals;

// The small database with 新宿 renamed to town, so that an answer tells the two apart.
QString renamed(const QString& town) {
  return telmaro::test::smallPostalData().replace(QStringLiteral("'新宿',13104"), QStringLiteral("'%1',13104").arg(town));
}

// Writes a database beside path and renames it over path, as the builder and the refresh do.
void replace(const QString& path, const QString& sql) {
  const QString next = path + QStringLiteral(".next");
  telmaro::test::makeDatabase(next, sql);
  ASSERT_EQ(std::rename(next.toLocal8Bit().constData(), path.toLocal8Bit().constData()), 0);
}

TEST(Reload, ReplacedUnderLoadWithoutAFailedRequest) {
  SmallDatabase db;
  telmaro::test::makeDatabase(db.path, renamed(QStringLiteral("旧町")));
  ServedSetup s(db.path);
  s.data->watch(20ms);

  std::atomic<bool> stop{false};
  std::atomic<int> failed{0}, answered{0}, sawNew{0}, oldAfterNew{0};
  std::vector<std::thread> clients;
  for (int t = 0; t < 8; ++t) {
    clients.emplace_back([&] {
      RawClient client(s.port);
      bool isNew = false;
      while (!stop) {
        if (!client.send("GET /api/search?zipcode=1600022 HTTP/1.1\r\nHost: x\r\n\r\n")) {
          ++failed;
          return;
        }
        const std::optional<Response> r = client.read(5s);
        if (!r || r->status != 200) {
          ++failed;
          return;
        }
        ++answered;
        const bool nowNew = r->body.find("新町") != std::string::npos;
        if (!nowNew && r->body.find("旧町") == std::string::npos) ++failed;
        if (isNew && !nowNew) ++oldAfterNew;
        if (nowNew && !isNew) ++sawNew;
        isNew = nowNew;
      }
    });
  }
  std::this_thread::sleep_for(200ms);
  const int before = answered.load();
  replace(db.path, renamed(QStringLiteral("新町")));
  for (int i = 0; i < 500 && sawNew < 8; ++i) std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(100ms);
  stop = true;
  for (std::thread& t : clients) t.join();
  EXPECT_GT(before, 0);
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(sawNew.load(), 8) << "every connection reads the new data";
  EXPECT_EQ(oldAfterNew.load(), 0);
  EXPECT_GT(answered.load(), before);
}

TEST(Reload, AFileThatCannotBeReadLeavesTheOldDataServing) {
  SmallDatabase db;
  ServedSetup s(db.path);
  const auto town = [&] { return request(s.port, "GET", "/api/search?zipcode=1600022").body; };
  const std::string first = town();
  ASSERT_NE(first.find("新宿"), std::string::npos) << first;

  struct Case {
    const char* what;
    std::function<void()> put;
  };
  const Case bad[] = {
      {"junk", [&] { telmaro::test::writeFile(db.path, QByteArray("this is not a database")); }},
      {"a database without ZIPDATA", [&] { replace(db.path, QStringLiteral("CREATE TABLE other (x);")); }},
      {"no file at all", [&] { QFile::remove(db.path); }},
  };
  for (const Case& c : bad) {
    c.put();
    EXPECT_EQ(s.data->look(), ServedDatabase::Look::Failed) << c.what;
    EXPECT_EQ(s.data->look(), ServedDatabase::Look::Failed) << c.what << ", looked at again";
    EXPECT_EQ(town(), first) << c.what;
  }
  replace(db.path, renamed(QStringLiteral("新町")));
  EXPECT_EQ(s.data->look(), ServedDatabase::Look::Reloaded);
  EXPECT_NE(town().find("新町"), std::string::npos);
  EXPECT_EQ(s.data->look(), ServedDatabase::Look::Same);
}

}  // namespace
}  // namespace telmaro::server::test
