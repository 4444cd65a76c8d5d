// Business-office rows of JIGYOSYO.CSV.
#include "mkdb/JigyosyoReader.h"
#include "tools/mkdb/MkdbFixtures.h"

#include <gtest/gtest.h>

namespace telmaro::mkdb {
namespace {

using test::cp932;
using test::jigyosyoRow;
using test::readBusinesses;

TEST(JigyosyoReader, MakesBusinessRecords) {
  // The three rows cover a full record, one without kana, and one without kana, town area or
  // block.
  const auto records = readBusinesses(cp932(
      jigyosyoRow("13104", "ﾄｳｷﾖｳﾄﾁﾖｳ", "東京都庁", "東京都", "新宿区", "西新宿", "２丁目８－１", "1638001") +
      jigyosyoRow("01101", "", "北海道テレビ放送　株式会社", "北海道", "札幌市中央区", "北１条西", "１丁目６番地", "0608406") +
      jigyosyoRow("01101", "", "丸紅　（株）　北海道支社", "北海道", "札幌市中央区", "", "", "0608636")));
  ASSERT_EQ(records.size(), 3u);

  // Fields not set here keep their defaults, so comparing the whole record also shows that the
  // reader leaves them alone.
  PostalRecord tocho;
  tocho.zipCode = "1638001";
  tocho.prefKanji = "東京都";
  tocho.cityKanji = "新宿区";
  tocho.townKanji = "西新宿２丁目８－１";  // town area, then block and number
  tocho.cityCode = 13104;
  tocho.companyKanji = "東京都庁";
  tocho.companyKana = "ﾄｳｷﾖｳﾄﾁﾖｳ";  // as Japan Post writes it, full-size ﾖ included
  EXPECT_EQ(records[0], tocho);

  EXPECT_EQ(records[1].companyKana, std::nullopt);  // empty is Null
  // The code is stored as a number, so "01101" loses its leading zero.
  EXPECT_EQ(records[1].cityCode, 1101);
  EXPECT_EQ(records[1].townKanji, "北１条西１丁目６番地");
  // With town area and block both empty the joined town is Null, not an empty string.
  EXPECT_EQ(records[2].townKanji, std::nullopt);
  for (const auto& r : records) {
    EXPECT_EQ(r.prefKana, std::nullopt);  // how the result list tells business rows apart
    EXPECT_EQ(r.cityKana, std::nullopt);
    EXPECT_EQ(r.townKana, std::nullopt);
    EXPECT_EQ(r.commentKanji, std::nullopt);
    EXPECT_EQ(r.commentKana, std::nullopt);
  }
}

TEST(JigyosyoReader, RefusesMalformedFilesNamingTheLine) {
  const std::string good = jigyosyoRow("13104", "", "東京都庁", "東京都", "新宿区", "西新宿", "２丁目８－１", "1638001");
  struct Bad {
    const char* name;
    std::string bytes;
    std::string error;
  };
  // The broken tails of the last two cases are appended after cp932() has run. The byte \xFD has
  // to be added raw, since it stands for input that no conversion from valid text should yield.
  const std::vector<Bad> cases = {
      {"the town file given as the business file",
       cp932(test::kenRow("01101", "0640941", "ﾎｯｶｲﾄﾞｳ", "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ｱｻﾋｶﾞｵｶ", "北海道", "札幌市中央区", "旭ケ丘")),
       "TEST.CSV line 1: expected 13 columns, found 15"},
      {"postal code not digits",
       cp932(good + jigyosyoRow("13104", "", "東京都庁", "東京都", "新宿区", "西新宿", "", "163800X")),
       "TEST.CSV line 2: postal code \"163800X\" is not 7 digits"},
      {"municipality code short", cp932(jigyosyoRow("1310", "", "東京都庁", "東京都", "新宿区", "", "", "1638001")),
       "TEST.CSV line 1: municipality code \"1310\" is not 5 digits of prefecture 01 to 47"},
      {"stray quote", cp932(good + good) + "13104,ab\"c\r\n", "TEST.CSV line 3: quote inside an unquoted field in column 2"},
      {"invalid byte", cp932(good) + "\xFD\r\n", "TEST.CSV line 2: invalid Shift_JIS (code page 932) byte sequence"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // The records are ignored here; passing the second argument makes the helper hand back the
    // error text, which is then compared in full.
    readBusinesses(c.bytes, &error);
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace telmaro::mkdb
