// Loading inputs: zip archives as downloaded, plain CSV files, and damaged archives.
#include "mkdb/InputFile.h"
#include "support/Fixtures.h"
#include "tools/mkdb/MkdbFixtures.h"

#include <QCryptographicHash>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

namespace telmaro::mkdb {
namespace {

using telmaro::test::TempDir;

// Builds 200 town rows in code page 932. The result is the same on each call, so a test can write
// it to disk and call again for the expected bytes. The postal code stays at 7 digits because
// "06000" is followed by 10 + i % 90, which runs from 10 to 99: i = 89 gives 0600099 and i = 90
// starts again at 0600010. The town fields carry i itself, so the rows still differ.
std::string csvText() {
  std::string text;
  for (int i = 0; i < 200; ++i)
    text += test::cp932(test::kenRow("01101", "06000" + std::to_string(10 + i % 90), "ﾎｯｶｲﾄﾞｳ", "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ",
                                     "ｷﾀ" + std::to_string(i), "北海道", "札幌市中央区", "北" + std::to_string(i)));
  return text;
}

// Goes through QByteArray, which keeps its length, so the zero bytes of a zip archive survive the
// conversion to std::string.
std::string readAll(const std::string& path) { return telmaro::test::readFile(QString::fromStdString(path)).toStdString(); }

TEST(InputFile, UnpacksTheCsvOfAZipArchive) {
  TempDir dir;
  const std::string zip = dir.file("ken_all.zip").toStdString();
  test::writeZip(zip, "KEN_ALL.CSV", csvText());
  std::string bytes, name;
  // The returned error is empty on success, hence ASSERT_FALSE. The CSV bytes and the display name
  // come back through the last two arguments.
  ASSERT_FALSE(loadInput(zip, kTownEntryNames, bytes, name));
  EXPECT_EQ(bytes, csvText());
  EXPECT_EQ(name, zip + " (KEN_ALL.CSV)");
}

TEST(InputFile, TakesAPlainCsvAsItIs) {
  TempDir dir;
  const std::string csv = dir.file("KEN_ALL.CSV").toStdString();
  telmaro::test::writeFile(QString::fromStdString(csv), QByteArray::fromStdString(csvText()));
  std::string bytes, name;
  ASSERT_FALSE(loadInput(csv, kTownEntryNames, bytes, name));
  EXPECT_EQ(bytes, csvText());
  // With no archive around it, the name is the path alone, without an entry in parentheses.
  EXPECT_EQ(name, csv);
}

// Builds one good archive in memory, derives the damaged ones from it and hands the bytes straight
// to extractCsv. The label "x.zip" is passed in, so the expected messages do not depend on the
// temporary directory.
TEST(InputFile, RefusesDamagedArchivesNamingTheFile) {
  TempDir dir;
  const std::string zip = dir.file("good.zip").toStdString();
  test::writeZip(zip, "KEN_ALL.CSV", csvText());
  const std::string good = readAll(zip);
  std::string flipped = good;
  // XOR with a non-zero value is certain to change the byte. The directory at the archive's end
  // stays intact, so the entry is still found and the failure comes while unpacking it.
  flipped[good.size() / 3] ^= 0x55;  // inside the deflated data
  const std::string other = dir.file("other.zip").toStdString();
  test::writeZip(other, "README.TXT", "no data here");

  struct Bad {
    const char* name;
    std::string bytes;
    std::string error;  // the start of the message
  };
  // A zip archive ends with the record that locates its directory, so losing a single final byte
  // already makes it incomplete, just as losing half does.
  const std::vector<Bad> cases = {
      {"truncated", good.substr(0, good.size() / 2), "x.zip: not a complete zip archive"},
      {"cut before its last bytes", good.substr(0, good.size() - 1), "x.zip: not a complete zip archive"},
      {"damaged data", flipped, "x.zip: cannot unpack KEN_ALL.CSV"},
      {"no CSV inside", readAll(other), "x.zip: the zip archive holds no .csv file"},
  };
  for (const auto& c : cases) {
    std::string csv, entry;
    const auto e = extractCsv(c.bytes, "x.zip", kTownEntryNames, csv, entry);
    ASSERT_TRUE(e) << c.name;
    EXPECT_EQ(e->line, 0) << c.name;
    // Compares only the beginning, so the message may go on with further detail. substr shortens
    // its count to what is there, so a message that is too short fails the comparison and does not
    // throw.
    EXPECT_EQ(e->text().substr(0, c.error.size()), c.error) << c.name << ": " << e->text();
  }
}

// The facts recorded in the database: the file's own size and digest, the entry's name and
// its date inside an archive, the file's date for a bare CSV. Dates at the day's first and
// last hour show that no time-zone shift moves them to a neighbouring day.
TEST(InputFile, TellsWhatTheFileWas) {
  TempDir dir;
  struct Case {
    const char* name;
    std::time_t modified;
    bool zipped;
    const char* date;
  };
  // An hour's shift forward would turn 2024-02-29 23:00 into 1 March, and an hour's shift back
  // would turn 2026-01-01 00:00 into 2025-12-31, so either error changes the expected text.
  const std::vector<Case> cases = {
      {"archive, early in the day", test::localTime(2025, 9, 30, 0), true, "2025-09-30"},
      {"archive, late in the day", test::localTime(2024, 2, 29, 23), true, "2024-02-29"},
      {"bare CSV", test::localTime(2026, 1, 1, 0), false, "2026-01-01"},
      {"bare CSV, last day of a year", test::localTime(2025, 12, 31, 23), false, "2025-12-31"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.file(c.zipped ? "ken_all.zip" : "KEN_ALL.CSV").toStdString();
    if (c.zipped) {
      test::writeZip(path, "KEN_ALL.CSV", csvText(), c.modified);
      // The archive file's own date differs; only the entry's counts.
      const timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
      ::utimensat(AT_FDCWD, path.c_str(), now, 0);
    } else {
      telmaro::test::writeFile(QString::fromStdString(path), QByteArray::fromStdString(csvText()));
      // Sets access and modification time alike. This has to follow the write, which would itself
      // set the modification time to the present.
      const timespec times[2] = {{c.modified, 0}, {c.modified, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    // Size and digest are expected to match the file on disk. For an archive that means the zip's
    // own bytes, not the CSV unpacked from it.
    const QByteArray file = telmaro::test::readFile(QString::fromStdString(path));
    std::string bytes, name;
    InputFacts facts;
    ASSERT_FALSE(loadInput(path, kTownEntryNames, bytes, name, &facts)) << c.name;
    EXPECT_EQ(bytes, csvText()) << c.name;
    EXPECT_EQ(facts.date, c.date) << c.name;
    EXPECT_EQ(facts.entry, c.zipped ? "KEN_ALL.CSV" : "") << c.name;
    EXPECT_EQ(facts.size, file.size()) << c.name;
    EXPECT_EQ(facts.sha256, QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex().toStdString()) << c.name;
  }
}

// The last part of the entry's path decides, after "/" or "\" and regardless of case. Exactly one
// match is taken; several are refused even if their contents are equal, and none is refused with
// the other CSV names listed.
TEST(InputFile, TakesTheEntryByItsExpectedName) {
  const std::string data = csvText();
  // A single valid row that differs from csvText(), so taking the wrong entry shows up in the
  // comparison of the bytes.
  const std::string decoy = test::cp932(test::kenRow("01101", "0600000", "ﾎｯｶｲﾄﾞｳ", "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ﾃﾞｺｲ", "北海道",
                                                     "札幌市中央区", "囮"));
  using Entries = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* name;
    Entries entries;
    std::string taken;  // the entry whose bytes come out, or empty for a refusal
    std::string error;  // the refusal's text after "x.zip: "
  };
  const std::vector<Case> cases = {
      {"decoy CSV before the real one", {{"decoy.csv", decoy}, {"KEN_ALL.CSV", data}}, "KEN_ALL.CSV", ""},
      {"in a folder, lower case", {{"readme.txt", "x"}, {"2025/", ""}, {"2025/ken_all.csv", data}}, "2025/ken_all.csv", ""},
      {"the UTF-8 edition", {{"utf_ken_all.csv", data}}, "utf_ken_all.csv", ""},
      {"Windows folder separator", {{"old\\Ken_All.Csv", data}}, "old\\Ken_All.Csv", ""},
      {"two copies in different folders", {{"KEN_ALL.CSV", data}, {"old/KEN_ALL.CSV", decoy}}, "",
       "the zip archive holds several candidate CSV files (KEN_ALL.CSV, old/KEN_ALL.CSV); unpack the one to use and give "
       "it instead"},
      {"both editions", {{"KEN_ALL.CSV", data}, {"UTF_KEN_ALL.CSV", data}}, "",
       "the zip archive holds several candidate CSV files (KEN_ALL.CSV, UTF_KEN_ALL.CSV); unpack the one to use and "
       "give it instead"},
      {"only a CSV of another name", {{"decoy.csv", decoy}}, "",
       "the zip archive holds no KEN_ALL.CSV or UTF_KEN_ALL.CSV (only decoy.csv)"},
      {"the business archive", {{"JIGYOSYO.CSV", data}}, "",
       "the zip archive holds no KEN_ALL.CSV or UTF_KEN_ALL.CSV (only JIGYOSYO.CSV)"},
      {"names that only resemble it", {{"KEN_ALL.CSV/", ""}, {"KEN_ALL.CSV.bak", data}, {"XKEN_ALL.CSV.txt", data}}, "",
       "the zip archive holds no .csv file"},
  };
  TempDir dir;
  const std::string zip = dir.file("x.zip").toStdString();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::writeZipEntries(zip, c.entries);
    std::string csv, entry;
    const auto e = extractCsv(readAll(zip), "x.zip", kTownEntryNames, csv, entry);
    if (c.taken.empty()) {
      ASSERT_TRUE(e);
      EXPECT_EQ(e->text(), "x.zip: " + c.error);
      // A refusal has no entry or bytes to compare, so the checks below are for accepted archives.
      continue;
    }
    ASSERT_FALSE(e) << e->text();
    EXPECT_EQ(entry, c.taken);
    EXPECT_EQ(csv, data);
  }

  // Names come from the archive: a long one with a terminal escape is cut and escaped.
  const std::string hostile = "\x1b]2;" + std::string(5000, 'a') + ".csv";
  // The quoted part is cut at 100 printed characters: the escape \x1b counts as 4, "]2;" as 3,
  // which leaves room for 93 letters. A name that occurs twice is listed twice.
  EXPECT_EQ(chooseEntry({hostile, hostile}, kTownEntryNames).problem,
            "the zip archive holds no KEN_ALL.CSV or UTF_KEN_ALL.CSV (only \"\\x1b]2;" + std::string(93, 'a') + "…\", \"\\x1b]2;" +
                std::string(93, 'a') + "…\")");
  const std::vector<std::string> many(5, "a/ken_all.csv");
  // Of five candidates the first three are named and "…" stands for the rest, which keeps the
  // message short.
  EXPECT_EQ(chooseEntry(many, kTownEntryNames).problem,
            "the zip archive holds several candidate CSV files (a/ken_all.csv, a/ken_all.csv, a/ken_all.csv, …); unpack "
            "the one to use and give it instead");

  // The business file's archive is taken by its own name.
  test::writeZipEntries(zip, {{"KEN_ALL.CSV", decoy}, {"jigyosyo/JIGYOSYO.CSV", data}});
  std::string csv, entry;
  // The same archive also holds KEN_ALL.CSV with the decoy row, so the list of expected names
  // passed in must make the choice.
  EXPECT_FALSE(extractCsv(readAll(zip), "x.zip", kBusinessEntryNames, csv, entry));
  EXPECT_EQ(csv, data);
}

TEST(InputFile, ReportsAMissingFile) {
  TempDir dir;
  const std::string path = dir.file("nothing.zip").toStdString();
  std::string bytes, name;
  const auto e = loadInput(path, kTownEntryNames, bytes, name);
  ASSERT_TRUE(e);
  // The system's own reason follows the path; nothing was created under this name in the fresh
  // directory.
  EXPECT_EQ(e->text(), path + ": cannot open: No such file or directory");
}

}  // namespace
}  // namespace telmaro::mkdb
