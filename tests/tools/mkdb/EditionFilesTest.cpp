// The files of a history folder: which are taken, what kind each is and which edition, and the
// ones that cannot be read, each refused with its name.
#include "mkdb/EditionFiles.h"
#include "support/Fixtures.h"
#include "tools/mkdb/MkdbFixtures.h"

#include <QDir>

#include <functional>

#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

namespace telmaro::mkdb {
namespace {

using telmaro::test::TempDir;
using test::cp932;

const std::string kTownRow =
    test::kenRow("01101", "0600042", "ﾎｯｶｲﾄﾞｳ", "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ｵｵﾄﾞｵﾘﾆｼ", "北海道", "札幌市中央区", "大通西");
const std::string kOfficeRow =
    test::jigyosyoRow("13104", "ﾄｳｷﾖｳﾄﾁﾖｳ", "東京都庁", "東京都", "新宿区", "西新宿", "２丁目８－１", "1638001");

void setFileDate(const std::string& path, std::time_t when) {
  const utimbuf times{when, when};
  ASSERT_EQ(::utime(path.c_str(), &times), 0) << path;
}

TEST(EditionFiles, TellsTheKindAndTheEditionOfEachFile) {
  const struct {
    const char* file;
    const char* entry;  // inside the archive; nullptr for a bare CSV
    std::string bytes;
    const char* date;   // what the edition is
    HistoryKind kind;
  } cases[] = {
      {"ken_all-2019-03.zip", "KEN_ALL.CSV", cp932(kTownRow), "2019-03-25", HistoryKind::Town},
      {"old.zip", "data/utf_ken_all.csv", kTownRow, "2019-03-25", HistoryKind::Town},
      {"jigyosyo-2023-10.zip", "JIGYOSYO.CSV", cp932(kOfficeRow), "2019-03-25", HistoryKind::Business},
      // A bare CSV: its columns tell the kind, a date in its name the edition, else its own date.
      {"KEN_ALL-2015-10-26.CSV", nullptr, cp932(kTownRow), "2015-10-26", HistoryKind::Town},
      {"utf_ken_all-2019-03-22.csv", nullptr, "\xEF\xBB\xBF" + kTownRow, "2019-03-22", HistoryKind::Town},
      {"jigyosyo.csv", nullptr, cp932(kOfficeRow), "2020-06-25", HistoryKind::Business},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.file(c.file).toStdString();
    if (c.entry) {
      // The archive's own date is another: the entry's date tells the edition.
      test::writeZip(path, c.entry, c.bytes, test::localTime(2019, 3, 25));
      setFileDate(path, test::localTime(2024, 1, 1));
    } else {
      telmaro::test::writeFile(QString::fromStdString(path), QByteArray::fromStdString(c.bytes));
      setFileDate(path, test::localTime(2020, 6, 25));
    }
    EditionFile edition;
    const auto error = loadEdition(path, edition);
    ASSERT_EQ(error, std::nullopt) << c.file << ": " << error->text();
    EXPECT_EQ(edition.date, c.date) << c.file;
    EXPECT_EQ(edition.kind, c.kind) << c.file;
    EXPECT_EQ(edition.fileName, c.file);
    long records = 0;
    EXPECT_EQ(readEdition(edition, [&](const PostalRecord&) { ++records; }), std::nullopt) << c.file;
    EXPECT_EQ(records, 1) << c.file;
  }
}

TEST(EditionFiles, RefusesFilesItCannotReadNamingThem) {
  const struct {
    const char* file;
    std::function<void(const std::string&)> write;
    const char* says;
  } cases[] = {
      {"cut.zip",
       [](const std::string& path) {
         test::writeZip(path, "KEN_ALL.CSV", cp932(kTownRow));
         const QByteArray whole = telmaro::test::readFile(QString::fromStdString(path));
         telmaro::test::writeFile(QString::fromStdString(path), whole.left(whole.size() - 30));
       },
       "not a complete zip archive"},
      {"two.zip",
       [](const std::string& path) {
         test::writeZipEntries(path, {{"KEN_ALL.CSV", cp932(kTownRow)}, {"JIGYOSYO.CSV", cp932(kOfficeRow)}});
       },
       "several candidate CSV files"},
      {"other.zip", [](const std::string& path) { test::writeZip(path, "README.TXT", "text"); }, "holds no .csv file"},
      {"ten.csv",
       [](const std::string& path) { telmaro::test::writeFile(QString::fromStdString(path), "1,2,3,4,5,6,7,8,9,10\r\n"); },
       "neither a town-area file (15 columns) nor a business-office file (13 columns)"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.file(c.file).toStdString();
    c.write(path);
    EditionFile edition;
    const auto error = loadEdition(path, edition);
    ASSERT_TRUE(error) << c.file;
    EXPECT_NE(error->text().find(c.file), std::string::npos) << error->text();
    EXPECT_NE(error->text().find(c.says), std::string::npos) << c.file << ": " << error->text();
  }
}

TEST(EditionFiles, ListsTheArchivesAndCsvFilesOfTheFolderInOrder) {
  TempDir dir;
  for (const char* name : {"ken_all-2023-10.zip", "README.md", "jigyosyo-2023-10.ZIP", "KEN_ALL.CSV", "notes.txt"})
    telmaro::test::writeFile(dir.file(name), "x");
  QDir(dir.path()).mkdir("inner.zip");  // a folder is no file
  std::vector<std::string> paths;
  ASSERT_EQ(listEditionFiles(dir.path().toStdString(), paths), std::nullopt);
  const std::string base = dir.path().toStdString() + "/";
  EXPECT_EQ(paths, (std::vector<std::string>{base + "KEN_ALL.CSV", base + "jigyosyo-2023-10.ZIP",
                                             base + "ken_all-2023-10.zip"}));
  const auto missing = listEditionFiles(base + "none", paths);
  ASSERT_TRUE(missing);
  EXPECT_NE(missing->find("none: cannot read the history folder"), std::string::npos) << *missing;
}

}  // namespace
}  // namespace telmaro::mkdb
