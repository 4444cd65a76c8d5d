// Business offices found by a name written with the address, over the whole country: a name
// after the address, before it or given apart decides the office whose name and address both
// fit; a name several offices share decides none of them; a name that is no office's changes
// nothing; offices stored with a coarser or finer form of the address are offered.
#include "CountryIndex.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace telmaro {
namespace {

using namespace test;

struct Named {
  const char16_t* text;
  const char16_t* name;  // given apart (a list's name column); may be empty
  AddressLevel level;
  const char* code;  // "-": no code
  const char* reasons = "";
  const char* offered = nullptr;
};

void expectNamed(std::initializer_list<Named> cases) {
  const AddressIndex& index = Country::index();
  for (const Named& c : cases) {
    const AddressAnswer a = index.resolve(QStringView(c.text), QStringView(c.name));
    const std::string input = QString::fromUtf16(c.text).toStdString() + " | " + QString::fromUtf16(c.name).toStdString();
    expectAnswer(a, input, c.level, c.code, c.reasons, c.offered);
  }
}

TEST(AddressOffices, ANameAfterBeforeOrBesideTheAddressDecidesItsOffice) {
  expectNamed({
      // after the address, with a blank, 、, brackets or a line break between
      {u"東京都新宿区西新宿2-8-1 東京都庁", u"", L::Business, "1638001", "name-matched"},
      {u"東京都新宿区西新宿2-8-1、東京都庁", u"", L::Business, "1638001", "name-matched"},
      {u"東京都新宿区西新宿2-8-1（東京都庁）", u"", L::Business, "1638001", "name-matched"},
      {u"東京都新宿区西新宿2-8-1\n東京都庁", u"", L::Business, "1638001", "name-matched"},
      // before it
      {u"東京都庁 東京都新宿区西新宿2-8-1", u"", L::Business, "1638001", "name-matched"},
      {u"東京都庁、東京都新宿区西新宿2-8-1", u"", L::Business, "1638001", "name-matched"},
      {u"東京都庁（東京都新宿区西新宿2-8-1）", u"", L::Business, "1638001", "name-matched"},
      // given apart
      {u"東京都新宿区西新宿2-8-1", u"東京都庁", L::Business, "1638001", "name-matched"},
      // a name that begins with a place of its own (北区滝野川): the address after it is read
      {u"北区滝野川会館 東京都北区西ケ原１丁目２３－３", u"", L::Business, "1148534", "name-matched"},
      // a name whose first character is a numeral (千葉, 千茶荘) and numbers in the name before
      {u"千葉県松戸市岩瀬無番地 千葉地方裁判所 松戸支部", u"", L::Business, "2718522", "name-matched"},
      {u"島根県松江市矢田町２５０－９８（松江中央郵便局私書箱第９５号） 千茶荘株式会社", u"", L::Business, "6908611",
       "name-matched"},
      {u"株式会社 広域高速ネット二九六 千葉県印旛郡酒々井町本佐倉４１５－２", u"", L::Business, "2858586", "name-matched"},
      // a building whose name begins with a numeral (四谷タワー) after the block number
      {u"なないろ生命保険株式会社 東京都新宿区四谷１－６－１四谷タワー１６階", u"", L::Business, "1608516", "name-matched"},
      // a town the data lacks written in full (名高山 of 横根町): the office stored so
      {u"愛知県大府市横根町名高山５５番地 至学館大学", u"", L::Business, "4748651", "name-matched"},
      // a department or person after the name
      {u"北海道札幌市中央区南1条西17丁目291 札幌医科大学 総務課 山田様", u"", L::Business, "0608556", "name-matched"},
      // the beginning of the only office of the name at the address
      {u"北海道北見市常呂町字常呂323番地 北見市役所", u"", L::Business, "0930292", "name-matched"},
      // the name's first words name the office at the address: the rest is taken for a department
      {u"北海道北見市大通西３丁目１番地１ 北見市役所 常呂総合支所", u"", L::Business, "0908501", "name-matched"},
  });
}

TEST(AddressOffices, KindWordsInEveryFormAndKana) {
  // 伊藤組土建　（株）, ｲﾄｳｸﾞﾐﾄﾞｹﾝ ｶﾌﾞｼｷｶﾞｲｼﾔ: the town's code 0600004 without the name
  expectNamed({
      {u"札幌市中央区北4条西4丁目1 伊藤組土建株式会社", u"", L::Business, "0608554", "name-matched"},
      {u"株式会社伊藤組土建 札幌市中央区北4条西4-1", u"", L::Business, "0608554", "name-matched"},
      {u"（株）伊藤組土建 札幌市中央区北4条西4-1", u"", L::Business, "0608554", "name-matched"},
      {u"㈱伊藤組土建 札幌市中央区北４条西４丁目１番地", u"", L::Business, "0608554", "name-matched"},
      {u"札幌市中央区北4条西4丁目1 伊藤組土建(株)", u"", L::Business, "0608554", "name-matched"},
      {u"札幌市中央区北4条西4丁目1 イトウグミドケン", u"", L::Business, "0608554", "name-matched"},
      {u"札幌市中央区北4条西4丁目1 ｲﾄｳｸﾞﾐﾄﾞｹﾝ(ｶﾌﾞ)", u"", L::Business, "0608554", "name-matched"},
      {u"札幌市中央区北4条西4丁目1", u"株式会社 伊藤組土建", L::Business, "0608554", "name-matched"},
  });
}

TEST(AddressOffices, WhereTheNameDoesNotDecide) {
  expectNamed({
      // one name, three codes at the address: the town's code, the offices offered
      {u"東京都世田谷区等々力６丁目３９－１５ 産業能率大学", u"", L::Town, "1580082", "several-offices", "1588630"},
      {u"東京都文京区本郷２丁目２－９センチュリータワー", u"加賀電子株式会社", L::Town, "1130033", "several-offices",
       "1138503"},
      // a name that is no office's: the answer without it, and the text after the address said
      {u"東京都新宿区西新宿2-8-1 セブンイレブン", u"", L::Town, "1600023", "text-after-address", "1638001"},
      {u"東京都新宿区西新宿2-8-1", u"東京駅", L::Town, "1600023", "", "1638001"},
      // a town the text goes on past (中川橋) is not the office's 字中川, without a name
      {u"北海道中川郡中川町中川橋1", u"", L::Town, "-", "near-town", "0982892"},
      // what a bracket after the numbers holds is a note, not a place to read from
      {u"大字高野町５６９（佐久穂町役場内）", u"", L::None, "-"},
  });
}

TEST(AddressOffices, StoredAddressesCoarserOrFinerAreOffered) {
  expectNamed({
      // stored with the town and chome only (南一条西１７丁目): offered for a block inside it
      {u"北海道札幌市中央区南1条西17丁目291", u"", L::Chome, "0600061", "", "0608556"},
      // stored 大字高屋敷字野尻１－２５: the block in other forms
      {u"札幌市中央区北四条西４丁目１番地", u"", L::Chome, "0600004", "", "0608554"},
      {u"札幌市中央区北4条西4-1", u"", L::Chome, "0600004", "", "0608554"},
      {u"札幌市中央区北4条西4丁目1番", u"", L::Chome, "0600004", "", "0608554"},
      // a PO box: the box's own code over the office at the address without it
      {u"高松市丸の内２－５（高松中央郵便局私書箱第６１号）", u"", L::Business, "7608573"},
      // the longest stored address that is the text's: 七尾税務署's, not the office's beside it
      {u"石川県七尾市小島町大開地３番地７（七尾西港合同庁舎）", u"", L::Business, "9268686"},
  });
  // offices keep their place after the town's record when no name decides them
  const AddressAnswer a = Country::index().resolve(u"札幌市中央区北4条西4-1");
  ASSERT_GE(a.candidates.size(), 2u);
  EXPECT_TRUE(a.candidates.front().business.isEmpty());
  EXPECT_EQ(a.candidates[1].business, u"伊藤組土建　（株）"_qs);
}

}  // namespace
}  // namespace telmaro
