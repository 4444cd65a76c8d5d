// Loading inputs: zip archives as downloaded, plain CSV files, and damaged archives.
#include "mkdb/InputFile.h"
#include "support/Fixtures.h"
#include "tools/mkdb/MkdbFixtures.h"

#include <gtest/gtest.h>

namespace telmaro::mkdb {
namespace {

using telmaro::test::TempDir;

std::string csvText() {
  std::string text;
  for (int i = 0; i < 200; ++i)
    text += test::cp932(test::kenRow("01101", "06000" + std::to_string(10 + i % 90), "ﾎｯｶｲﾄﾞｳ", "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ",
                                     "ｷﾀ" + std::to_string(i), "北海道", "札幌市中央区", "北" + std::to_string(i)));
  return text;
}

std::string readAll(const std::string& path) { return telmaro::test::readFile(QString::fromStdString(path)).toStdString(); }

TEST(InputFile, UnpacksTheCsvOfAZipArchive) {
  TempDir dir;
  const std::string zip = dir.file("ken_all.zip").toStdString();
  test::writeZip(zip, "KEN_ALL.CSV", csvText());
  std::string bytes, name;
  ASSERT_FALSE(loadInput(zip, bytes, name));
  EXPECT_EQ(bytes, csvText());
  EXPECT_EQ(name, zip + " (KEN_ALL.CSV)");
}

TEST(InputFile, TakesAPlainCsvAsItIs) {
  TempDir dir;
  const std::string csv = dir.file("KEN_ALL.CSV").toStdString();
  telmaro::test::writeFile(QString::fromStdString(csv), QByteArray::fromStdString(csvText()));
  std::string bytes, name;
  ASSERT_FALSE(loadInput(csv, bytes, name));
  EXPECT_EQ(bytes, csvText());
  EXPECT_EQ(name, csv);
}

TEST(InputFile, RefusesDamagedArchivesNamingTheFile) {
  TempDir dir;
  const std::string zip = dir.file("good.zip").toStdString();
  test::writeZip(zip, "KEN_ALL.CSV", csvText());
  const std::string good = readAll(zip);
  std::string flipped = good;
  flipped[good.size() / 3] ^= 0x55;  // inside the deflated data
  const std::string other = dir.file("other.zip").toStdString();
  test::writeZip(other, "README.TXT", "no data here");

  struct Bad {
    const char* name;
    std::string bytes;
    std::string error;  // the start of the message
  };
  const std::vector<Bad> cases = {
      {"truncated", good.substr(0, good.size() / 2), "x.zip: not a complete zip archive"},
      {"cut before its last bytes", good.substr(0, good.size() - 1), "x.zip: not a complete zip archive"},
      {"damaged data", flipped, "x.zip: cannot unpack KEN_ALL.CSV"},
      {"no CSV inside", readAll(other), "x.zip: the zip archive holds no .csv file"},
  };
  for (const auto& c : cases) {
    std::string csv, entry;
    const auto e = extractCsv(c.bytes, "x.zip", csv, entry);
    ASSERT_TRUE(e) << c.name;
    EXPECT_EQ(e->line, 0) << c.name;
    EXPECT_EQ(e->text().substr(0, c.error.size()), c.error) << c.name << ": " << e->text();
  }
}

TEST(InputFile, ReportsAMissingFile) {
  TempDir dir;
  const std::string path = dir.file("nothing.zip").toStdString();
  std::string bytes, name;
  const auto e = loadInput(path, bytes, name);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->text(), path + ": cannot open: No such file or directory");
}

}  // namespace
}  // namespace telmaro::mkdb
