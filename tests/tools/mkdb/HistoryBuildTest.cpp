// The history tables built from small earlier editions (a rename, a merger, a ward split, a
// former town name, retired town and business codes, a damaged archive), and carried from the
// database a build replaces into the new one, which keeps growing that way.
#include "mkdb/BuildMdb.h"
#include "mkdb/HistoryInfo.h"
#include "support/Fixtures.h"
#include "tools/mkdb/MkdbFixtures.h"

#include <QDir>

#include <gtest/gtest.h>

namespace telmaro::mkdb {
namespace {

using telmaro::test::TempDir;
using test::cp932;
using test::kenRow;

// Today's town areas: the renamed, merged and re-warded places under their names of today.
std::string todayTowns(const std::string& sogoCode = "9820046", const std::string& hamanaWard = "浜松市浜名区") {
  return kenRow("28221", "6692201", "ﾋｮｳｺﾞｹﾝ", "ﾀﾝﾊﾞｻｻﾔﾏｼ", "ｺﾝﾀﾞﾁｮｳｺﾝﾀﾞ", "兵庫県", "丹波篠山市", "今田町今田") +
         kenRow("22138", "4300936", "ｼｽﾞｵｶｹﾝ", "ﾊﾏﾏﾂｼﾁｭｳｵｳｸ", "ﾓﾄｼﾛﾁｮｳ", "静岡県", "浜松市中央区", "元城町") +
         kenRow("22138", "4330001", "ｼｽﾞｵｶｹﾝ", "ﾊﾏﾏﾂｼﾁｭｳｵｳｸ", "ﾔﾏﾁｮｳ", "静岡県", "浜松市中央区", "山町") +
         kenRow("22138", "4320000", "ｼｽﾞｵｶｹﾝ", "ﾊﾏﾏﾂｼﾁｭｳｵｳｸ", "ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ", "静岡県", "浜松市中央区",
                "以下に掲載がない場合") +
         kenRow("22139", "4340001", "ｼｽﾞｵｶｹﾝ", "ﾊﾏﾏﾂｼﾊﾏﾅｸ", "ｶﾜﾁｮｳ", "静岡県", hamanaWard, "川町") +
         kenRow("22139", "4320000", "ｼｽﾞｵｶｹﾝ", "ﾊﾏﾏﾂｼﾊﾏﾅｸ", "ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ", "静岡県", hamanaWard,
                "以下に掲載がない場合") +
         kenRow("40231", "8111201", "ﾌｸｵｶｹﾝ", "ﾅｶｶﾞﾜｼ", "ｶﾀﾅﾜ", "福岡県", "那珂川市", "片縄") +
         kenRow("04207", sogoCode, "ﾐﾔｷﾞｹﾝ", "ﾅﾄﾘｼ", "ｿｳｺﾞﾀﾞｲ", "宮城県", "名取市", "相互台") +
         kenRow("01235", "0613601", "ﾎｯｶｲﾄﾞｳ", "ｲｼｶﾘｼ", "ｱﾂﾀ", "北海道", "石狩市", "厚田") +
         kenRow("13101", "1000013", "ﾄｳｷｮｳﾄ", "ﾁﾖﾀﾞｸ", "ｶｽﾐｶﾞｾｷ", "東京都", "千代田区", "霞が関");
}

std::string todayOffices() {
  return test::jigyosyoRow("13101", "ｺｳｶﾌﾞｼｷｶﾞｲｼｬ", "甲株式会社", "東京都", "千代田区", "霞が関", "１丁目１－１", "1008001");
}

// An edition of 2019: 篠山市 before its rename, 那珂川町 before it became a city (with a code
// retired since), and a town of 石狩市 under its former name.
std::string towns2019() {
  return kenRow("28221", "6692201", "ﾋｮｳｺﾞｹﾝ", "ｻｻﾔﾏｼ", "ｺﾝﾀﾞﾁｮｳｺﾝﾀﾞ", "兵庫県", "篠山市", "今田町今田") +
         kenRow("40305", "8111201", "ﾌｸｵｶｹﾝ", "ﾁｸｼｸﾞﾝﾅｶｶﾞﾜﾏﾁ", "ｶﾀﾅﾜ", "福岡県", "筑紫郡那珂川町", "片縄") +
         kenRow("40305", "8111212", "ﾌｸｵｶｹﾝ", "ﾁｸｼｸﾞﾝﾅｶｶﾞﾜﾏﾁ", "ﾅｶﾊﾞﾙﾐﾊﾙｶﾞｵｶ", "福岡県", "筑紫郡那珂川町",
                "中原観晴が丘") +
         kenRow("01235", "0613601", "ﾎｯｶｲﾄﾞｳ", "ｲｼｶﾘｼ", "ｱﾂﾀｸｱﾂﾀ", "北海道", "石狩市", "厚田区厚田");
}

// An edition of 2023: 浜松市's wards before they were reorganised (北区 split over two new
// wards, its catch-all code shared by both), and a code of 名取市 retired since.
std::string towns2023() {
  return kenRow("22131", "4300936", "ｼｽﾞｵｶｹﾝ", "ﾊﾏﾏﾂｼﾅｶｸ", "ﾓﾄｼﾛﾁｮｳ", "静岡県", "浜松市中区", "元城町") +
         kenRow("22135", "4340001", "ｼｽﾞｵｶｹﾝ", "ﾊﾏﾏﾂｼｷﾀｸ", "ｶﾜﾁｮｳ", "静岡県", "浜松市北区", "川町") +
         kenRow("22135", "4330001", "ｼｽﾞｵｶｹﾝ", "ﾊﾏﾏﾂｼｷﾀｸ", "ﾔﾏﾁｮｳ", "静岡県", "浜松市北区", "山町") +
         kenRow("22135", "4320000", "ｼｽﾞｵｶｹﾝ", "ﾊﾏﾏﾂｼｷﾀｸ", "ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ", "静岡県", "浜松市北区",
                "以下に掲載がない場合") +
         kenRow("04207", "9811246", "ﾐﾔｷﾞｹﾝ", "ﾅﾄﾘｼ", "ｿｳｺﾞﾀﾞｲ", "宮城県", "名取市", "相互台") +
         kenRow("28221", "6692201", "ﾋｮｳｺﾞｹﾝ", "ﾀﾝﾊﾞｻｻﾔﾏｼ", "ｺﾝﾀﾞﾁｮｳｺﾝﾀﾞ", "兵庫県", "丹波篠山市", "今田町今田");
}

// Two offices whose codes are retired: one gone (its address now has the town's code), one that
// stands at the same address under a new code.
std::string offices2023() {
  return test::jigyosyoRow("13101", "ｼﾞﾝｼﾞｲﾝ", "人事院", "東京都", "千代田区", "霞が関", "１丁目２－３", "1008913") +
         test::jigyosyoRow("13101", "ｺｳｶﾌﾞｼｷｶﾞｲｼｬ", "甲株式会社", "東京都", "千代田区", "霞が関", "１丁目１－１", "1008999");
}

// A folder of today's files and a history folder of three editions, a damaged archive and a
// README.
struct Folders {
  TempDir dir;
  std::string history = dir.file("history").toStdString();
  std::string out = dir.file("TELMARO.MDB").toStdString();
  Folders() {
    QDir(dir.path()).mkdir("history");
    writeToday(todayTowns(), "2026-04-30");
    test::writeZip(history + "/ken_all-2019-03.zip", "KEN_ALL.CSV", cp932(towns2019()), test::localTime(2019, 3, 25));
    test::writeZip(history + "/ken_all-2023-10.zip", "KEN_ALL.CSV", cp932(towns2023()), test::localTime(2023, 10, 23));
    test::writeZip(history + "/jigyosyo-2023-10.zip", "JIGYOSYO.CSV", cp932(offices2023()),
                   test::localTime(2023, 10, 23));
    test::writeZip(history + "/ken_all-2020-06.zip", "KEN_ALL.CSV", cp932(towns2019()), test::localTime(2020, 6, 25));
    const QString damaged = QString::fromStdString(history + "/ken_all-2020-06.zip");
    const QByteArray whole = telmaro::test::readFile(damaged);
    telmaro::test::writeFile(damaged, whole.left(whole.size() / 2));
    telmaro::test::writeFile(QString::fromStdString(history + "/README.md"), "# earlier editions\n");
  }
  void writeToday(const std::string& towns, const std::string& edition) {
    const int y = std::stoi(edition.substr(0, 4)), m = std::stoi(edition.substr(5, 2)), d = std::stoi(edition.substr(8));
    test::writeZip(dir.file("ken_all.zip").toStdString(), "KEN_ALL.CSV", cp932(towns), test::localTime(y, m, d));
    test::writeZip(dir.file("jigyosyo.zip").toStdString(), "JIGYOSYO.CSV", cp932(todayOffices()),
                   test::localTime(y, m, d));
  }
  BuildOptions options(std::vector<std::string>* notes = nullptr) const {
    BuildOptions o;
    o.output = out;
    o.kenAll = dir.file("ken_all.zip").toStdString();
    o.jigyosyo = dir.file("jigyosyo.zip").toStdString();
    o.historyDir = history;
    if (notes) o.note = [notes](const std::string& text) { notes->push_back(text); };
    return o;
  }
};

History historyOf(const std::string& path) {
  std::string error;
  auto history = readHistoryOf(path, error);
  EXPECT_TRUE(history) << error;
  return history ? *history : History{};
}

std::string s(const QString& text) { return text.toStdString(); }
std::string n(qint64 number) { return std::to_string(number); }

// "静岡県 浜松市北区 22135 → 浜松市浜名区 22139 (1) 2023-10-23", one line per row.
std::vector<std::string> municipalityLines(const History& h) {
  std::vector<std::string> lines;
  for (const auto& m : h.municipalities) {
    lines.push_back(s(m.prefecture) + " " + s(m.oldName) + " " + n(m.oldCode) + " → " + s(m.todayName) + " " +
                    n(m.todayCode) + " (" + n(m.records) + ") " + s(m.lastEdition));
  }
  return lines;
}

// "9811246 town 宮城県 名取市 相互台 2023-10-23 → 9820046".
std::vector<std::string> codeLines(const History& h) {
  std::vector<std::string> lines;
  for (const auto& c : h.codes) {
    lines.push_back(s(c.code) + " " + s(historyKindName(c.kind)) + " " + s(c.prefecture) + " " + s(c.municipality) +
                    " " + s(c.town) + (c.business.isEmpty() ? "" : " " + s(c.business)) + " " + s(c.lastEdition) +
                    " → " + s(c.todayCode.value_or(QStringLiteral("none"))));
  }
  return lines;
}

// "北海道 石狩市 厚田区厚田 0613601 2019-03-25 (then 石狩市) today: 石狩市 厚田 0613601".
std::vector<std::string> townLines(const History& h) {
  std::vector<std::string> lines;
  for (const auto& t : h.towns) {
    std::string line = s(t.prefecture) + " " + s(t.municipality) + " " + s(t.town) + " " + s(t.code) + " " +
                       s(t.lastEdition) + " (then " + s(t.municipalityThen) + ") today:";
    for (const auto& today : t.today) line += " " + s(today.municipality) + " " + s(today.town) + " " + s(today.code);
    lines.push_back(line);
  }
  return lines;
}

// The former towns of the editions above, which stay as they are a month on.
const std::vector<std::string> kFormerTowns = {
    "北海道 石狩市 厚田区厚田 0613601 2019-03-25 (then 石狩市) today: 石狩市 厚田 0613601",
    "福岡県 那珂川市 中原観晴が丘 8111212 2019-03-25 (then 筑紫郡那珂川町) today:",
};

TEST(HistoryBuild, RecordsWhatEarlierEditionsHadThatTodaysDataLacks) {
  Folders f;
  std::vector<std::string> notes;
  const BuildResult result = buildMdb(f.options(&notes));
  ASSERT_EQ(result.error, std::nullopt);

  // The damaged archive is named and skipped; the README is no edition.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("ken_all-2020-06.zip"), std::string::npos) << notes[0];
  EXPECT_NE(notes[0].find("skipped"), std::string::npos) << notes[0];

  const History h = historyOf(f.out);
  ASSERT_EQ(h.editions.size(), 3u);
  EXPECT_EQ(h.editions[0].edition, "2019-03-25");
  EXPECT_EQ(h.editions[0].file, "ken_all-2019-03.zip");
  EXPECT_EQ(h.editions[0].records, 4);
  EXPECT_EQ(h.editions[0].sha256.size(), 64);
  EXPECT_EQ(h.editions[1].edition, "2023-10-23");
  EXPECT_EQ(h.editions[1].kind, HistoryKind::Town);
  EXPECT_EQ(h.editions[2].kind, HistoryKind::Business);
  EXPECT_EQ(h.editions[2].file, "jigyosyo-2023-10.zip");

  // A rename followed by its municipality code, a merger by its postal codes, a ward split over
  // two (the catch-all code the new wards share counts for neither).
  EXPECT_EQ(municipalityLines(h), (std::vector<std::string>{
                                      "静岡県 浜松市中区 22131 → 浜松市中央区 22138 (1) 2023-10-23",
                                      "静岡県 浜松市北区 22135 → 浜松市中央区 22138 (1) 2023-10-23",
                                      "静岡県 浜松市北区 22135 → 浜松市浜名区 22139 (1) 2023-10-23",
                                      "兵庫県 篠山市 28221 → 丹波篠山市 28221 (1) 2019-03-25",
                                      "福岡県 筑紫郡那珂川町 40305 → 那珂川市 40231 (1) 2019-03-25",
                                  }));
  // A town renamed under the same code, and one whose code is gone, listed under today's name
  // of its municipality.
  EXPECT_EQ(townLines(h), kFormerTowns);
  // Retired codes with their last address and today's code for it: an office of the same name
  // at the same address, else the town's; none where today's data decides nothing.
  EXPECT_EQ(codeLines(h), (std::vector<std::string>{
                              "1008913 business 東京都 千代田区 霞が関１丁目２－３ 人事院 2023-10-23 → 1000013",
                              "1008999 business 東京都 千代田区 霞が関１丁目１－１ 甲株式会社 2023-10-23 → 1008001",
                              "8111212 town 福岡県 筑紫郡那珂川町 中原観晴が丘 2019-03-25 → none",
                              "9811246 town 宮城県 名取市 相互台 2023-10-23 → 9820046",
                          }));
  EXPECT_EQ(result.history.editions, 3);
  EXPECT_EQ(result.history.municipalities, 4);
  EXPECT_EQ(result.history.towns, 2);
  EXPECT_EQ(result.history.codes, 4);
  EXPECT_EQ(result.history.decided, 3);
  EXPECT_EQ(result.history.carried, "");

  // The tables the program has always read are as a build without history makes them.
  const auto zipdata = test::query(f.out, "SELECT * FROM ZIPDATA ORDER BY id");
  BuildOptions plain = f.options();
  plain.historyDir.clear();
  plain.output = f.dir.file("plain.MDB").toStdString();
  ASSERT_EQ(buildMdb(plain).error, std::nullopt);
  EXPECT_EQ(zipdata, test::query(plain.output, "SELECT * FROM ZIPDATA ORDER BY id"));
  EXPECT_TRUE(historyOf(plain.output).empty());
}

TEST(HistoryBuild, SkipsEditionsNotEarlierThanTodaysAndFailsOnAFolderItCannotRead) {
  Folders f;
  test::writeZip(f.history + "/ken_all-2026-04.zip", "KEN_ALL.CSV", cp932(todayTowns()), test::localTime(2026, 4, 30));
  std::vector<std::string> notes;
  ASSERT_EQ(buildMdb(f.options(&notes)).error, std::nullopt);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_NE(notes[1].find("ken_all-2026-04.zip: edition 2026-04-30 is not earlier"), std::string::npos) << notes[1];
  EXPECT_EQ(historyOf(f.out).editions.size(), 3u);

  BuildOptions missing = f.options();
  missing.historyDir = f.dir.file("no such folder").toStdString();
  missing.force = true;
  const BuildResult failed = buildMdb(missing);
  ASSERT_TRUE(failed.error);
  EXPECT_NE(failed.error->find("no such folder: cannot read the history folder"), std::string::npos) << *failed.error;
  EXPECT_EQ(historyOf(f.out).editions.size(), 3u);  // the database there is as it was
}

TEST(HistoryBuild, ARebuildCarriesTheReplacedDatabasesRecordsAndHistoryForward) {
  Folders f;
  ASSERT_EQ(buildMdb(f.options()).error, std::nullopt);

  // A month on: 名取市's 相互台 has a new code, and 浜名区 (hypothetically) a new name under its code.
  f.writeToday(todayTowns("9820050", "浜松市北浜区"), "2026-05-26");
  BuildOptions next = f.options();
  next.historyDir.clear();
  next.force = true;
  next.carryHistory = true;
  const BuildResult result = buildMdb(next);
  ASSERT_EQ(result.error, std::nullopt);
  EXPECT_EQ(result.history.carried, "the replaced database's records kept as the edition 2026-04-30, with its history");

  const History h = historyOf(f.out);
  ASSERT_EQ(h.editions.size(), 5u);
  EXPECT_EQ(h.editions[3].edition, "2026-04-30");
  EXPECT_EQ(h.editions[3].kind, HistoryKind::Town);
  EXPECT_EQ(h.editions[3].file, "ken_all.zip");
  EXPECT_EQ(h.editions[3].records, 10);
  EXPECT_EQ(h.editions[4].kind, HistoryKind::Business);
  EXPECT_EQ(h.editions[4].records, 1);

  // The ward that has a new name is a former name now, and the names that went to it go on to
  // its new one.
  EXPECT_EQ(municipalityLines(h), (std::vector<std::string>{
                                      "静岡県 浜松市中区 22131 → 浜松市中央区 22138 (1) 2023-10-23",
                                      "静岡県 浜松市北区 22135 → 浜松市中央区 22138 (1) 2023-10-23",
                                      "静岡県 浜松市北区 22135 → 浜松市北浜区 22139 (1) 2023-10-23",
                                      "静岡県 浜松市浜名区 22139 → 浜松市北浜区 22139 (2) 2026-04-30",
                                      "兵庫県 篠山市 28221 → 丹波篠山市 28221 (1) 2019-03-25",
                                      "福岡県 筑紫郡那珂川町 40305 → 那珂川市 40231 (1) 2019-03-25",
                                  }));
  EXPECT_EQ(townLines(h), kFormerTowns);
  // The code the replaced data had is retired with its last month, and the older retired code
  // of the same address points at the code of today.
  EXPECT_EQ(codeLines(h), (std::vector<std::string>{
                              "1008913 business 東京都 千代田区 霞が関１丁目２－３ 人事院 2023-10-23 → 1000013",
                              "1008999 business 東京都 千代田区 霞が関１丁目１－１ 甲株式会社 2023-10-23 → 1008001",
                              "8111212 town 福岡県 筑紫郡那珂川町 中原観晴が丘 2019-03-25 → none",
                              "9811246 town 宮城県 名取市 相互台 2023-10-23 → 9820050",
                              "9820046 town 宮城県 名取市 相互台 2026-04-30 → 9820050",
                          }));

  // Once more with the same edition: nothing new to add, nothing lost.
  const BuildResult again = buildMdb(next);
  ASSERT_EQ(again.error, std::nullopt);
  EXPECT_EQ(again.history.carried, "the replaced database's records are of this edition, with its history");
  const History same = historyOf(f.out);
  EXPECT_EQ(municipalityLines(same), municipalityLines(h));
  EXPECT_EQ(townLines(same), townLines(h));
  EXPECT_EQ(codeLines(same), codeLines(h));
  EXPECT_EQ(same.editions.size(), 5u);
}

TEST(HistoryBuild, CarriesFromADatabaseWithoutHistoryAndSaysWhenTheOldFileCannotBeRead) {
  Folders f;
  BuildOptions first = f.options();
  first.historyDir.clear();
  ASSERT_EQ(buildMdb(first).error, std::nullopt);

  f.writeToday(todayTowns("9820050"), "2026-05-26");
  BuildOptions next = first;
  next.force = true;
  next.carryHistory = true;
  const BuildResult result = buildMdb(next);
  ASSERT_EQ(result.error, std::nullopt);
  EXPECT_EQ(result.history.carried, "the replaced database's records kept as the edition 2026-04-30; it held no history");
  EXPECT_EQ(codeLines(historyOf(f.out)),
            (std::vector<std::string>{"9820046 town 宮城県 名取市 相互台 2026-04-30 → 9820050"}));

  // An old file that is no database any more still gets replaced.
  telmaro::test::writeFile(QString::fromStdString(f.out), QByteArray("SQLite format 3\0", 16) + QByteArray(4080, 'x'));
  const BuildResult over = buildMdb(next);
  ASSERT_EQ(over.error, std::nullopt);
  EXPECT_NE(over.history.carried.find("the replaced database could not be read"), std::string::npos)
      << over.history.carried;
  EXPECT_NE(over.history.carried.find("its history is not carried"), std::string::npos) << over.history.carried;
  EXPECT_TRUE(historyOf(f.out).empty());
}

}  // namespace
}  // namespace telmaro::mkdb
