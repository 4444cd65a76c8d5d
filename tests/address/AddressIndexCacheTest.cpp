// The kept index follows the database file: the same file gives the index already built, a file
// replaced or changed gives one built from what the file now holds, and a file that is gone
// gives the engine's failure and keeps nothing. Answers from an index of the old file would name
// records by ids that the new file gives to others.
#include "address/AddressIndex.h"
#include "address/AddressIndexCache.h"
#include "support/Fixtures.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>

namespace telmaro {
namespace {

using test::TempDir;

// The one candidate's code and town for text, or "" when the answer has none or several.
std::string onlyCandidate(const AddressIndex& index, const QString& text) {
  const AddressAnswer answer = index.resolve(text);
  if (answer.candidates.size() != 1) return "";
  return (answer.candidates[0].code + u' ' + answer.candidates[0].town).toStdString();
}

QString oneTown(int id, const char* code, const char* town) {
  return test::zipdataSchema() +
         QStringLiteral("INSERT INTO 県TBL VALUES (13,'東京都');"
                        "INSERT INTO ZIPDATA VALUES (%1,'%2','東京都','新宿区','%3',13104,'ﾄｳｷｮｳﾄ','ｼﾝｼﾞｭｸｸ',NULL,"
                        "NULL,NULL,NULL,NULL);")
             .arg(id)
             .arg(QLatin1String(code), QString::fromUtf8(town));
}

TEST(AddressIndexCache, FollowsTheFile) {
  TempDir dir;
  const QString path = dir.file(u"TELMARO.MDB"_qs);
  test::makeDatabase(path, oneTown(1, "1600022", "新宿"));
  AddressIndexCache cache;

  auto first = cache.get(path);
  ASSERT_TRUE(first);
  EXPECT_EQ(onlyCandidate(**first, u"東京都新宿区新宿"_qs), "1600022 新宿");
  auto again = cache.get(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->get(), first->get());  // nothing changed: the index kept

  // Another file put in the path's place.
  test::makeDatabase(dir.file(u"new.MDB"_qs), oneTown(1, "1600023", "西新宿"));
  ASSERT_EQ(std::rename(dir.file(u"new.MDB"_qs).toUtf8().constData(), path.toUtf8().constData()), 0);
  auto replaced = cache.get(path);
  ASSERT_TRUE(replaced);
  EXPECT_NE(replaced->get(), first->get());
  EXPECT_EQ(onlyCandidate(**replaced, u"東京都新宿区西新宿"_qs), "1600023 西新宿");
  EXPECT_EQ(onlyCandidate(**replaced, u"東京都新宿区歌舞伎町"_qs), "");

  // The same file changed in place.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
  const int added = sqlite3_exec(db, "INSERT INTO ZIPDATA VALUES (2,'1600021','東京都','新宿区','歌舞伎町',13104,"
                                     "'ﾄｳｷｮｳﾄ','ｼﾝｼﾞｭｸｸ',NULL,NULL,NULL,NULL,NULL)",
                                 nullptr, nullptr, nullptr);
  sqlite3_close(db);
  ASSERT_EQ(added, SQLITE_OK);
  auto changed = cache.get(path);
  ASSERT_TRUE(changed);
  EXPECT_EQ(onlyCandidate(**changed, u"東京都新宿区歌舞伎町"_qs), "1600021 歌舞伎町");

  // Gone: the failure, and nothing kept for a file that comes back under the name.
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_FALSE(cache.get(path));
  test::makeDatabase(path, oneTown(1, "1600022", "新宿"));
  auto back = cache.get(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(onlyCandidate(**back, u"東京都新宿区新宿"_qs), "1600022 新宿");
}

}  // namespace
}  // namespace telmaro
