// The identity of a database file: the same while nothing changes, another once the file is
// replaced, rewritten or gains a log with content, and none for what is no ordinary file.
#include "db/FileIdentity.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace telmaro {
namespace {

using test::TempDir;
using test::writeFile;

// Sets the file's modification time to a fixed second, as a copy that keeps times would.
void setModified(const QString& path, time_t seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.toUtf8().constData(), times, 0), 0);
}

TEST(FileIdentity, NothingButAnOrdinaryFileHasOne) {
  TempDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  ASSERT_EQ(::mkfifo(dir.file("fifo").toUtf8().constData(), 0600), 0);
  for (const QString& path : {dir.file("missing"), dir.file("folder"), dir.file("fifo"), QString()}) {
    EXPECT_EQ(fileIdentity(path), std::nullopt) << path.toStdString();
  }
}

TEST(FileIdentity, StaysWhileNothingChangesAndMovesWithEveryChangeOfTheData) {
  TempDir dir;
  const QString db = dir.file("TELMARO.MDB");
  writeFile(db, "first content");
  setModified(db, 1'700'000'000);
  const std::optional<FileIdentity> first = fileIdentity(db);
  ASSERT_TRUE(first);
  EXPECT_EQ(fileIdentity(db), first);
  EXPECT_EQ(first->size, 13);
  EXPECT_EQ(first->logSize, 0);

  // An empty log holds nothing of the data.
  writeFile(db + "-wal", "");
  EXPECT_EQ(fileIdentity(db), first);

  struct Step {
    const char* what;
    void (*change)(const QString& db);
  };
  const Step steps[] = {
      {"a log with content", [](const QString& db) { writeFile(db + "-wal", "frames"); }},
      {"the log grows", [](const QString& db) { writeFile(db + "-wal", "more frames"); }},
      {"the log goes", [](const QString& db) { QFile::remove(db + "-wal"); }},
      {"rewritten in place, same size, another date",
       [](const QString& db) {
         writeFile(db, "other content");
         setModified(db, 1'700'000'100);
       }},
      {"replaced by a copy of the same bytes and date",
       [](const QString& db) {
         const QByteArray bytes = test::readFile(db);
         writeFile(db + ".new", bytes);
         setModified(db + ".new", 1'700'000'100);
         ASSERT_EQ(::rename((db + ".new").toUtf8().constData(), db.toUtf8().constData()), 0);
       }},
  };
  std::optional<FileIdentity> before = fileIdentity(db);
  for (const Step& step : steps) {
    step.change(db);
    const std::optional<FileIdentity> after = fileIdentity(db);
    ASSERT_TRUE(after) << step.what;
    EXPECT_NE(after, before) << step.what;
    before = after;
  }
}

TEST(FileIdentity, TheLogIsTheOneBesideTheFileALinkLeadsTo) {
  TempDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("data"));
  const QString real = dir.file("data/TELMARO.MDB");
  writeFile(real, "content");
  ASSERT_TRUE(QFile::link(real, dir.file("TELMARO.MDB")));
  const std::optional<FileIdentity> plain = fileIdentity(dir.file("TELMARO.MDB"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain, fileIdentity(real));

  writeFile(dir.file("TELMARO.MDB-wal"), "not this one's");
  EXPECT_EQ(fileIdentity(dir.file("TELMARO.MDB")), plain);
  writeFile(real + "-wal", "frames");
  EXPECT_EQ(fileIdentity(dir.file("TELMARO.MDB"))->logSize, 6);
}

}  // namespace
}  // namespace telmaro
