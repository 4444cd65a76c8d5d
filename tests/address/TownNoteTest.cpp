// Japan Post's notes read as conditions, and a town's records judged by them against what an
// address says after the town's name.
#include "address/TownJudge.h"
#include "address/TownNote.h"

#include <gtest/gtest.h>

#include <QString>

namespace telmaro::address {
namespace {

std::string text(std::u16string_view s) { return QString::fromStdU16String(std::u16string(s)).toStdString(); }

std::string ranges(const std::vector<NumberRange>& rs) {
  std::string out;
  for (const NumberRange& r : rs) {
    out += '[';
    for (int i = 0; i < r.depth; ++i) out += (i ? "-" : "") + std::to_string(r.lo[std::size_t(i)]);
    out += "..";
    for (int i = 0; i < r.depth; ++i) {
      const std::uint32_t hi = r.hi[std::size_t(i)];
      out += (i ? "-" : "") + (hi == NumberRange::kOpen ? std::string("*") : std::to_string(hi));
    }
    out += ']';
  }
  return out;
}

// A note as read, one item after the other: "chome[1..19]", "nums[2794-12..2794-12]",
// "name:新町", "other", "floor 30", "low", "banchi", "numbers-only", "direction", "?".
std::string described(const TownNote& note) {
  std::string out = note.exceptBuildings ? "except-buildings" : "";
  for (const NoteItem& item : note.items) {
    if (!out.empty()) out += ' ';
    switch (item.kind) {
      case NoteItem::Kind::Whole: out += "name:" + text(item.name); continue;
      case NoteItem::Kind::Other: out += "other"; continue;
      case NoteItem::Kind::AnyBanchi: out += "banchi"; continue;
      case NoteItem::Kind::NumbersOnly: out += "numbers-only"; continue;
      case NoteItem::Kind::Floor: out += "floor " + std::to_string(item.floor); continue;
      case NoteItem::Kind::LowOrNone: out += "low"; continue;
      case NoteItem::Kind::Direction: out += "direction:" + text(item.directions.front()); continue;
      case NoteItem::Kind::Unread: out += "?"; continue;
      case NoteItem::Kind::Numbers: break;
    }
    if (!item.name.empty()) out += text(item.name) + ":";
    if (item.anyChome) out += "chome";
    if (!item.chome.empty()) out += "chome" + ranges(item.chome);
    if (!item.numbers.empty()) out += "nums" + ranges(item.numbers);
  }
  return out;
}

TEST(TownNote, ReadsEachForm) {
  const struct {
    const char16_t* note;
    const char* read;
  } cases[] = {
      {u"", ""},
      {u"（次のビルを除く）", "except-buildings"},
      // chome
      {u"（１～１９丁目）", "chome[1..19]"},
      {u"（８丁目）", "chome[8..8]"},
      {u"（１、３丁目）", "chome[1..1] chome[3..3]"},
      {u"（１・３丁目）", "chome[1..1][3..3]"},
      {u"（丁目）", "chome"},
      {u"（１丁）", "chome[1..1]"},
      // block numbers: lists take the mark of the last item, ranges with sub-numbers
      {u"（１～１３１番地）", "nums[1..131]"},
      {u"（１、１７番地）", "nums[1..1] nums[17..17]"},
      {u"（２７９４－１２番地）", "nums[2794-12..2794-12]"},
      {u"（６７－４～１１３－７番地）", "nums[67-4..113-7]"},
      {u"（５３６３－７～８）", "nums[5363-7..5363-8]"},
      {u"（７９９の１～８６７番地）", "nums[799-1..867-*]"},
      {u"（４０の１番地、４１の２番地）", "nums[40-1..40-1] nums[41-2..41-2]"},
      {u"（１の２、３の２～６、４の２・４・６番地）", "nums[1-2..1-2] nums[3-2..3-6] nums[4-2..4-2][4-4..4-4][4-6..4-6]"},
      {u"（２００番以上）", "nums[200..*]"},
      {u"（４５０番地以下）", "nums[0..450]"},
      {u"（１７００番地～、内川内）", "nums[1700..*] name:内川内"},
      {u"（３）", "nums[3..3]"},
      {u"（番地）", "banchi"},
      {u"（大字）", "banchi"},
      {u"（番地のみ）", "numbers-only"},
      // a chome with its block and house numbers; lists under one chome
      {u"（４丁目５５～１１４番地）", "chome[4..4]nums[55..114]"},
      {u"（３丁目１８・２１番）", "chome[3..3]nums[18..18][21..21]"},
      {u"（２丁目１番１～２３号、２番）", "chome[2..2]nums[1-1..1-23] chome[2..2]nums[2..2]"},
      {u"（１、２丁目、３丁目１番～２８２番）", "chome[1..1] chome[2..2] chome[3..3]nums[1..282]"},
      {u"（２丁目６５１、６６２番地）", "chome[2..2]nums[651..651] chome[2..2]nums[662..662]"},
      {u"（３丁目２８３番以上）", "chome[3..3]nums[283..*]"},
      // sub-areas, with numbers, and names holding numbers
      {u"（新町）", "name:新町"},
      {u"（北原、その他）", "name:北原 other"},
      {u"（国見２３～２９８番地）", "国見:nums[23..298]"},
      {u"（新田１７－２、３７番地、東火行１番地）", "新田:nums[17-2..17-2] 新田:nums[37..37] 東火行:nums[1..1]"},
      {u"（八ツ松）", "name:8ツ松"},
      {u"（１区）", "name:1区"},
      {u"（その他）", "other"},
      // floors
      {u"（３０階）", "floor 30"},
      {u"（地階・階層不明）", "low"},
      {u"（高層棟）（１２階）", "floor 12"},
      // Kyoto
      {u"（寺町通御池上ル、御池通寺町東入ル）", "direction:寺町通御池上る direction:御池通寺町東入"},
      // not read: exceptions, 地割 and 線 ranges, a number below a sub-numbered one
      {u"（１丁目「６５１番地」以外）", "?"},
      {u"（３７６－１０を除く）", "?"},
      {u"（第４０地割～第４５地割）", "?"},
      {u"（西５～８線７９～１１０番地）", "?"},
      {u"（１３、１４番地、１０番地の２、５）", "nums[13..13] nums[14..14] nums[10-2..10-2] ?"},
      {u"（１－９７～１１６）", "nums[1-97..1-116]"},
      {u"（５－９～３）", "?"},
      {u"以下に掲載がない場合", "?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(described(parseTownNote(QStringView(c.note))), c.read) << QString::fromUtf16(c.note).toStdString();
  }
}

TEST(TownNote, NumberRangeFit) {
  const auto range = [](std::vector<std::uint32_t> lo, std::vector<std::uint32_t> hi) {
    NumberRange r;
    r.depth = std::uint8_t(lo.size());
    for (std::size_t k = 0; k < lo.size(); ++k) {
      r.lo[k] = lo[k];
      r.hi[k] = hi[k];
    }
    return r;
  };
  const NumberRange lots = range({67, 4}, {113, 7});
  const NumberRange one = range({2794, 12}, {2794, 12});
  const struct {
    const NumberRange& r;
    std::vector<std::uint32_t> numbers;
    Fit fit;
  } cases[] = {
      {lots, {100}, Fit::Yes},        {lots, {67, 5}, Fit::Yes},     {lots, {67, 3}, Fit::No},
      {lots, {67}, Fit::Maybe},       {lots, {113}, Fit::Maybe},     {lots, {113, 8}, Fit::No},
      {lots, {66, 9}, Fit::No},       {lots, {}, Fit::Maybe},        {one, {2794, 12, 3}, Fit::Yes},
      {one, {2794}, Fit::Maybe},      {one, {2794, 5}, Fit::No},     {one, {2795}, Fit::No},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.r.fit(c.numbers.data(), int(c.numbers.size())), c.fit)
        << ranges({c.r}) << " with " << c.numbers.size() << " numbers";
  }
}

// Verdicts as a string: Y, ? or - a record.
std::string shownFits(std::span<const Fit> fits) {
  std::string out;
  for (Fit f : fits) out += f == Fit::Yes ? 'Y' : f == Fit::Maybe ? '?' : '-';
  return out;
}

// The verdicts on the records of a town whose notes are given, for the normalised tail.
std::string verdicts(std::initializer_list<const char16_t*> notes, const char16_t* tail,
                     AddressLevel* level = nullptr) {
  std::vector<TownNote> parsed;
  for (const char16_t* n : notes) parsed.push_back(parseTownNote(QStringView(n)));
  const std::u16string normal = normalised(QStringView(tail));
  const TownVerdict v = judgeTown(parsed, TownTail{normal, {}});
  if (level) *level = v.level;
  return shownFits(v.fits);
}

TEST(TownJudge, ChomeRanges) {
  const auto oodori = [](const char16_t* tail) { return verdicts({u"（１～１９丁目）", u"（２０～２８丁目）"}, tail); };
  EXPECT_EQ(oodori(u"２５丁目３－１"), "-Y");
  EXPECT_EQ(oodori(u"25-3-1"), "-Y");     // the first of three numbers is the chome
  EXPECT_EQ(oodori(u"3-7"), "Y-");
  EXPECT_EQ(oodori(u"二十丁目"), "-Y");
  EXPECT_EQ(oodori(u""), "??");          // no chome: either
  EXPECT_EQ(oodori(u"30丁目"), "--");    // a chome the data does not list: neither
  EXPECT_EQ(oodori(u"25番地"), "--");    // a block number where the town has chome
  AddressLevel level = AddressLevel::None;
  verdicts({u"（１～１９丁目）", u"（２０～２８丁目）"}, u"25丁目", &level);
  EXPECT_EQ(level, AddressLevel::Chome);
}

TEST(TownJudge, OtherCoversWhatTheRestDoNot) {
  const auto tokiwa = [](const char16_t* tail) { return verdicts({u"（１～１３１番地）", u"（その他）"}, tail); };
  EXPECT_EQ(tokiwa(u"123"), "Y-");
  EXPECT_EQ(tokiwa(u"200-5"), "-Y");
  EXPECT_EQ(tokiwa(u""), "??");
  EXPECT_EQ(tokiwa(u"1丁目"), "-Y");
  // A record without a note beside noted ones covers the rest as （その他） does.
  EXPECT_EQ(verdicts({u"", u"（２－２）"}, u"123"), "Y-");
  EXPECT_EQ(verdicts({u"", u"（２－２）"}, u"2-2"), "-Y");
  EXPECT_EQ(verdicts({u"", u"（２－２）"}, u"2"), "??");
  // An unread note leaves （その他） undecided.
  EXPECT_EQ(verdicts({u"（３７６－１０を除く）", u"（その他）"}, u"5"), "??");
}

TEST(TownJudge, ChomeAndBlockNumbersOfOneTown) {
  const auto kamitoriya = [](const char16_t* tail) { return verdicts({u"（丁目）", u"（番地）"}, tail); };
  EXPECT_EQ(kamitoriya(u"2丁目5"), "Y-");
  EXPECT_EQ(kamitoriya(u"1234"), "-Y");   // no chome is that high
  EXPECT_EQ(kamitoriya(u"1-2-3"), "Y-");  // chome-block-house
  EXPECT_EQ(kamitoriya(u"5"), "YY");      // chome 5 or block 5
  EXPECT_EQ(kamitoriya(u"5番地"), "-Y");
}

TEST(TownJudge, BlocksWithinAChome) {
  const auto nishimizue = [](const char16_t* tail) {
    return verdicts({u"（３丁目、４丁目３～９番）", u"（４丁目１～２番・１０～２７番、５丁目）"}, tail);
  };
  EXPECT_EQ(nishimizue(u"4-5-1"), "Y-");
  EXPECT_EQ(nishimizue(u"4丁目12番"), "-Y");
  EXPECT_EQ(nishimizue(u"4丁目"), "??");
  EXPECT_EQ(nishimizue(u"3丁目"), "Y-");
  EXPECT_EQ(nishimizue(u"6丁目"), "--");
}

TEST(TownJudge, SubAreas) {
  const auto narumi = [](const char16_t* tail) { return verdicts({u"（赤塚）", u"（八ツ松）", u"（その他）"}, tail); };
  EXPECT_EQ(narumi(u"字赤塚５"), "Y--");
  EXPECT_EQ(narumi(u"八ツ松1"), "-Y-");
  EXPECT_EQ(narumi(u"字徳重18番地の44"), "--Y");
  // After the chome: 南郷通３丁目北.
  EXPECT_EQ(verdicts({u"（南）", u"（北）"}, u"3丁目北"), "-Y");
  // A sub-area with its own numbers.
  EXPECT_EQ(verdicts({u"（国見２３～２９８番地）", u"（国見その他）"}, u"国見100"), "Y?");
  EXPECT_EQ(verdicts({u"（番地のみ）", u"（阿山）"}, u"阿山5"), "-Y");
  EXPECT_EQ(verdicts({u"（番地のみ）", u"（阿山）"}, u"123"), "Y-");
}

TEST(TownJudge, Directions) {
  std::vector<TownNote> notes{parseTownNote(u"（烏丸通今出川上る、今出川通烏丸西入）"),
                              parseTownNote(u"（浄福寺通元誓願寺上る）")};
  const auto judged = [&](const char16_t* direction) {
    return shownFits(judgeTown(notes, TownTail{u"", directionForm(normalised(QStringView(direction)))}).fits);
  };
  EXPECT_EQ(judged(u"烏丸通今出川上ル"), "Y-");
  EXPECT_EQ(judged(u"浄福寺通元誓願寺上る"), "-Y");
  EXPECT_EQ(judged(u""), "??");
  EXPECT_EQ(judged(u"寺町通丸太町下る"), "--");
}

TEST(TownJudge, Floors) {
  std::vector<TownNote> notes{parseTownNote(u"（地階・階層不明）"), parseTownNote(u"（１階）"), parseTownNote(u"（３０階）")};
  const auto judged = [&](const char16_t* tail) {
    return shownFits(judgeFloors(notes, normalised(QStringView(tail))).fits);
  };
  EXPECT_EQ(judged(u"30階"), "--Y");
  EXPECT_EQ(judged(u"３０Ｆ"), "--Y");
  EXPECT_EQ(judged(u"1F"), "-Y-");
  EXPECT_EQ(judged(u""), "Y--");
  EXPECT_EQ(judged(u"B1"), "Y--");
  EXPECT_EQ(judged(u"地下2階"), "Y--");
  EXPECT_EQ(judged(u"B1F"), "Y--");
  EXPECT_EQ(judged(u"45階"), "---");  // a floor the building does not have
  EXPECT_EQ(judged(u"1、30階"), "???");
  EXPECT_EQ(judged(u"1～3F"), "???");
}

}  // namespace
}  // namespace telmaro::address
