// The history of the bundled data: Japan Post's earlier editions in data/history against the
// edition of data/, with facts known of them (篠山市's rename in 2019, the reorganisation of
// 浜松市's wards in 2024, codes retired since).
#include "mkdb/BuildMdb.h"
#include "mkdb/HistoryInfo.h"
#include "support/Fixtures.h"
#include "tools/mkdb/MkdbFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace telmaro::mkdb {
namespace {

using telmaro::test::TempDir;

// The editions of data/history, and how much of them the tables hold.
void expectEveryEarlierEdition(const History& h, const BuildResult& result) {
  if (h.editions.size() != 12u) {
    ADD_FAILURE() << h.editions.size() << " editions";
    return;
  }
  EXPECT_EQ(h.editions.front().edition, "2015-10-26");
  EXPECT_EQ(h.editions.front().file, "ken_all-2015-10.zip");
  EXPECT_EQ(h.editions.front().sha256, "6a0c64539290378ca2cda57869c30a1c50c26b53ef81a1a286495ae42d215b05");
  EXPECT_EQ(h.editions.front().size, 1683532);
  EXPECT_EQ(h.editions.back().edition, "2025-11-26");
  EXPECT_EQ(h.editions.back().kind, HistoryKind::Business);
  EXPECT_EQ(std::count_if(h.editions.begin(), h.editions.end(),
                          [](const HistoryEdition& e) { return e.kind == HistoryKind::Town; }),
            8);
  EXPECT_EQ(result.history.municipalities, 9);
  EXPECT_GT(result.history.codes, 500);
  // Nearly every retired code's address has a code today.
  EXPECT_GT(result.history.decided * 100, result.history.codes * 90);
}

// 篠山市's rename, 那珂川町's and 富谷町's new cities, 浜松市's wards of 2023 in those of 2024.
void expectFormerMunicipalityNamesFollowedToTodays(const History& h) {
  // Each former name's rows: today's name and how many of its records went there, most first.
  const auto targets = [&](const char* prefecture, const char* oldName) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& m : h.municipalities) {
      if (m.prefecture == QString::fromUtf8(prefecture) && m.oldName == QString::fromUtf8(oldName))
        out.emplace_back(m.todayName.toStdString(), m.lastEdition.toStdString());
    }
    return out;
  };
  using Targets = std::vector<std::pair<std::string, std::string>>;
  const struct {
    const char* prefecture;
    const char* oldName;
    Targets today;
  } cases[] = {
      {"兵庫県", "篠山市", {{"丹波篠山市", "2019-03-25"}}},
      {"静岡県", "浜松市中区", {{"浜松市中央区", "2023-10-23"}}},
      {"静岡県", "浜松市北区", {{"浜松市浜名区", "2023-10-23"}, {"浜松市中央区", "2023-10-23"}}},
      {"静岡県", "浜松市浜北区", {{"浜松市浜名区", "2023-10-23"}}},
      {"福岡県", "筑紫郡那珂川町", {{"那珂川市", "2015-10-26"}}},
      {"宮城県", "黒川郡富谷町", {{"富谷市", "2015-10-26"}}},
      {"兵庫県", "丹波篠山市", {}},  // today's name is no former one
  };
  for (const auto& c : cases) EXPECT_EQ(targets(c.prefecture, c.oldName), c.today) << c.oldName;
  for (const auto& m : h.municipalities) {
    if (m.oldName == u"篠山市") {
      EXPECT_EQ(m.oldCode, 28221);
      EXPECT_EQ(m.todayCode, 28221);  // renamed under its code
      EXPECT_EQ(m.oldKana, "ｻｻﾔﾏｼ");
    }
  }
}

// Codes retired since the editions (a town's, a catch-all's, a building floor's, an office's)
// with today's code for their address, and a town under its former name.
void expectRetiredCodesAndFormerTowns(const History& h) {
  const auto code = [&](const char* wanted) -> const RetiredCode* {
    const auto it = std::find_if(h.codes.begin(), h.codes.end(), [&](const RetiredCode& c) { return c.code == wanted; });
    return it == h.codes.end() ? nullptr : &*it;
  };
  const struct {
    const char* code;
    HistoryKind kind;
    const char* address;  // municipality, town and business as the last edition wrote them
    const char* lastEdition;
    const char* today;    // empty: today's data decides none
  } cases[] = {
      {"9811246", HistoryKind::Town, "名取市 相互台 ", "2025-11-26", "9820046"},
      // 浜北区's catch-all, now the one the new wards share.
      {"4340000", HistoryKind::Town, "浜松市浜北区  ", "2023-10-23", "4320000"},
      // A building's floor: the building is no longer listed, so the town's code answers.
      {"1056101", HistoryKind::Town, "港区 浜松町世界貿易センタービル ", "2020-06-25", "1050013"},
      // 南王子町 is no town today, and 大分市南 is not it.
      {"8700814", HistoryKind::Town, "大分市 南王子町 ", "2020-06-25", ""},
      {"0648518", HistoryKind::Business,
       "札幌市中央区 南二十二条西６丁目２－２２エムズ南２２条ビル 農林水産省　北海道農政事務所", "2025-11-26", "0640922"},
  };
  for (const auto& c : cases) {
    const RetiredCode* r = code(c.code);
    if (!r) {
      ADD_FAILURE() << c.code << " is no retired code";
      continue;
    }
    EXPECT_EQ(r->kind, c.kind) << c.code;
    EXPECT_EQ((r->municipality + u' ' + r->town + u' ' + r->business).toStdString(), c.address) << c.code;
    EXPECT_EQ(r->lastEdition, c.lastEdition) << c.code;
    EXPECT_EQ(r->todayCode.value_or(QString()), c.today) << c.code;
  }
  // A code today's data has is no retired one.
  EXPECT_EQ(code("9820046"), nullptr);

  const auto town = std::find_if(h.towns.begin(), h.towns.end(), [](const FormerTown& t) { return t.town == u"厚田区厚田"; });
  if (town == h.towns.end()) {
    ADD_FAILURE() << "厚田区厚田 is no former town";
  } else {
    EXPECT_EQ(town->municipality, "石狩市");
    EXPECT_EQ(town->code, "0613601");
    EXPECT_EQ(town->today.size(), 1u);
    if (!town->today.empty()) {
      EXPECT_EQ(town->today[0].town, "厚田");
    }
  }
  // The towns of 浜松市's old wards live on under the new ones: none is a former town.
  EXPECT_TRUE(std::none_of(h.towns.begin(), h.towns.end(),
                           [](const FormerTown& t) { return t.municipalityThen == u"浜松市中区"; }));
}

// One build of the whole country with its history (it takes some hundreds of megabytes and most
// of a second, more under the sanitizers), for every check of this file.
TEST(BundledHistory, HoldsTheEarlierEditionsWithWhatIsKnownOfThem) {
  TempDir dir;
  const std::string out = dir.file("TELMARO.MDB").toStdString();
  const BuildResult result = test::buildBundled(out, "ken_all.zip", true);
  ASSERT_EQ(result.error, std::nullopt);
  std::string error;
  const auto history = readHistoryOf(out, error);
  ASSERT_TRUE(history) << error;
  {
    SCOPED_TRACE("editions");
    expectEveryEarlierEdition(*history, result);
  }
  {
    SCOPED_TRACE("former municipality names");
    expectFormerMunicipalityNamesFollowedToTodays(*history);
  }
  {
    SCOPED_TRACE("retired codes and former towns");
    expectRetiredCodesAndFormerTowns(*history);
  }
}

}  // namespace
}  // namespace telmaro::mkdb
