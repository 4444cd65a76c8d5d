// TELMARO_INFO read back from files of every kind, the edition's date check, and the digest
// that records each source.
#include "mkdb/MdbInfo.h"
#include "mkdb/Sha256.h"
#include "support/Fixtures.h"
#include "support/InterruptedWriter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace telmaro::mkdb {
namespace {

using telmaro::test::TempDir;

// Qt's digest is an independent implementation, so any size can be checked without a list of known
// results.
TEST(Sha256, MatchesQtsDigestAcrossBlockBoundaries) {
  // 55, 56 and 64 are where the padding needs a second block or fills the first exactly.
  for (size_t size : {0, 1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 1000, 1 << 20}) {
    std::string bytes(size, '\0');
    // The bytes vary with their position and with the size, so a block that is skipped, repeated
    // or taken out of order changes the digest. A run of equal bytes could hide that.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + size) & 0xff);
    const QByteArray expected =
        QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(sha256Hex(bytes), expected.toStdString()) << size << " bytes";
  }
  // The well-known test value for "abc", which checks the digest without relying on Qt.
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(MdbInfo, EditionDates) {
  struct Case {
    const char* text;
    bool valid;
  };
  // 2000 is a leap year because 400 divides it, while 1900 is not, being divisible by 100 only.
  // 1899-12-31 is a real date but too early to be accepted. "+025-09-30" has the right length and
  // its dashes in the right places, so the digits must be checked one by one, and full-width
  // digits do not count.
  const std::vector<Case> cases = {
      {"2025-09-30", true},  {"2024-02-29", true},  {"2000-02-29", true},   {"1900-02-28", true},
      {"2025-02-29", false}, {"1900-02-29", false}, {"2025-09-31", false},  {"2025-13-01", false},
      {"2025-00-10", false}, {"2025-01-00", false}, {"2025-9-30", false},   {"2025/09/30", false},
      {"20250930", false},   {"", false},           {"2025-09-30 ", false}, {"+025-09-30", false},
      {"1899-12-31", false}, {"２０２５-09-30", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isEditionDate(c.text), c.valid) << c.text;
}

// Files as the window and --info meet them: built by this builder, older or hand-made, or no
// database at all.
TEST(MdbInfo, ReadsTheTableOrSaysTheEditionIsUnknown) {
  TempDir dir;
  const QString zipdata = "CREATE TABLE ZIPDATA (id INTEGER PRIMARY KEY, 新郵便番号 TEXT);";
  // The table comes from the builder's own schema, so the cases follow if that changes.
  const QString table = QString::fromStdString(infoSchema());
  struct Case {
    const char* name;
    QString sql;
    bool hasTable;
    std::string edition;
    std::string described;
  };
  // Without a valid edition the description opens with "edition unknown", and the stored rows
  // still follow it. So 'September' is shown as a row but never returned as the edition. Values
  // line up after the longest key, which is why "built:" is padded next to "edition:" and not when
  // it stands alone. The escape character, char(27), is printed as "?".
  const std::vector<Case> cases = {
      {"complete", zipdata + table + "INSERT INTO TELMARO_INFO VALUES ('edition', '2025-09-30'), ('built', 'x');", true,
       "2025-09-30", "edition: 2025-09-30\nbuilt:   x\n"},
      {"older file, no table", zipdata, false, "", "edition unknown\n"},
      {"empty table", zipdata + table, true, "", "edition unknown\n"},
      {"no edition key", zipdata + table + "INSERT INTO TELMARO_INFO VALUES ('built', 'x');", true, "",
       "edition unknown\nbuilt: x\n"},
      {"edition not a date", zipdata + table + "INSERT INTO TELMARO_INFO VALUES ('edition', 'September');", true, "",
       "edition unknown\nedition: September\n"},
      {"control characters shown harmlessly", zipdata + table + "INSERT INTO TELMARO_INFO VALUES ('note', 'a' || char(27) || '[2Jb');",
       true, "", "edition unknown\nnote: a?[2Jb\n"},
  };
  for (const auto& c : cases) {
    // The position of the case in the vector serves as the file name. This works only because c is
    // a reference into cases; with a copy the subtraction would be meaningless.
    const QString path = dir.file(QString("%1.MDB").arg(&c - cases.data()));
    telmaro::test::makeDatabase(path, c.sql);
    std::string error;
    const auto info = readInfo(path.toStdString(), error);
    // Also fatal for the file without the table: a missing TELMARO_INFO is an answer, not an
    // error.
    ASSERT_TRUE(info) << c.name << ": " << error;
    EXPECT_EQ(info->hasTable, c.hasTable) << c.name;
    EXPECT_EQ(info->edition(), c.edition) << c.name;
    EXPECT_EQ(describeInfo(*info), c.described) << c.name;
  }

  // Large enough to hold a database header, but with none in it, so the content must be judged and
  // not only the size.
  const QString junk = dir.file("junk.MDB");
  telmaro::test::writeFile(junk, QByteArray(4096, 'x'));
  for (const QString& path : {junk, dir.file("missing.MDB")}) {
    std::string error;
    EXPECT_FALSE(readInfo(path.toStdString(), error)) << path.toStdString();
    EXPECT_FALSE(error.empty()) << path.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(dir.file("missing.MDB")));  // read-only: nothing created
}

// A file in write-ahead-log mode whose log holds committed changes is read with them, also
// through a link whose name has no log beside it.
TEST(MdbInfo, ReadsALogModeFileWithItsLogThroughALink) {
  TempDir dir;
  const QString path = dir.file("TELMARO.MDB"), link = dir.file("link.MDB");
  telmaro::test::makeDatabase(path, QString::fromStdString(infoSchema()) +
                                        "INSERT INTO TELMARO_INFO VALUES ('edition', '2025-09-30');");
  // Three values tell the outcomes apart. 2025-09-30 would mean that the log was not read,
  // 'pending' that a change never committed was taken for real, and 2026-05-26 is the committed
  // change that exists only with the log.
  telmaro::test::killWriterMidTransaction(path, "UPDATE TELMARO_INFO SET value = '2026-05-26'",
                                          "UPDATE TELMARO_INFO SET value = 'pending'");
  ASSERT_TRUE(QFile::link(path, link));
  // SQLite looks for the log under the database's name with "-wal" added. Opened as link.MDB the
  // file would seem to have none, so the link has to be resolved to the real name.
  for (const QString& name : {path, link}) {
    std::string error;
    const auto info = readInfo(name.toStdString(), error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->edition(), "2026-05-26") << name.toStdString();
  }
}

}  // namespace
}  // namespace telmaro::mkdb
