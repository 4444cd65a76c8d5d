// Town rows of KEN_ALL.CSV: Japan Post's split names, notes and its UTF-8 edition, and the
// malformed files that must stop the build.
#include "mkdb/KenAllReader.h"
#include "tools/mkdb/MkdbFixtures.h"

#include <gtest/gtest.h>

namespace telmaro::mkdb {
namespace {

using test::cp932;
using test::kenRow;
using test::readTowns;

// Stands for a Null field in the expected values. It is distinct from an empty string: an Opt
// holding "" compares unequal to N, so a reader that stored "" for a missing field would fail
// here.
constexpr auto N = std::nullopt;
using Opt = std::optional<std::string>;

// The town and comment fields expected of one record.
struct Town {
  std::string zip;
  // The cases fill these by position, each name before its kana and the town before its comment.
  // All four have the same type, so a swapped pair compiles and shows up only as a failed
  // comparison.
  Opt town, townKana, comment, commentKana;
};

// One small file and the records it must give, in file order. There may be fewer records than
// rows, since the rows of a split name become one record.
struct Case {
  const char* name;
  std::string rows;  // UTF-8, written to the file as CP932
  std::vector<Town> expected;
};

// Half-width kana, as the classic file has it. The UTF-8 test writes the same name in full width
// and expects this form back.
const std::string kHokkaido = "ﾎｯｶｲﾄﾞｳ";

// Each case is read as a file of its own. Cases with several rows check two things at once: that
// continuation rows are joined, and that the neighbouring rows are left alone. For example, the
// row for 0660006 follows the three rows of 0660005 and has the same town name, yet it must stay a
// separate record.
std::vector<Case> townCases() {
  // A join puts the pieces together with nothing between them: the first row of 0660005 ends in
  // "４２７－" and the next starts with "３、", which gives "４２７－３、". The bracketed part then moves to
  // the comment. Kana follows the decision made on the kanji, so "ｴｯﾁｭｳﾊﾀ(64ﾁﾜﾘ)" and ")ｶﾜｼﾞﾘ"
  // become the town "ｴｯﾁｭｳﾊﾀ" and the comment "(64ﾁﾜﾘ))ｶﾜｼﾞﾘ", stray bracket included. Kana that
  // is the same on every joined row, such as "ｲｯﾁｮｳﾒ" three times, is taken once and leaves the
  // kana comment Null.
  return {
      {"plain row",
       kenRow("01101", "0640941", kHokkaido, "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ｱｻﾋｶﾞｵｶ", "北海道", "札幌市中央区", "旭ケ丘"),
       {{"0640941", "旭ケ丘", "ｱｻﾋｶﾞｵｶ", N, N}}},
      {"name split over three rows, kana split too",
       kenRow("01224", "0660005", kHokkaido, "ﾁﾄｾｼ", "ｷｮｳﾜ(88-2､271-10､343-2､404-1､427-", "北海道", "千歳市",
              "協和（８８－２、２７１－１０、３４３－２、４０４－１、４２７－") +
           kenRow("01224", "0660005", kHokkaido, "ﾁﾄｾｼ", "3､431-12､443-6､608-2､641-8､814､842-", "北海道", "千歳市",
                  "３、４３１－１２、４４３－６、６０８－２、６４１－８、８１４、８４２－") +
           kenRow("01224", "0660005", kHokkaido, "ﾁﾄｾｼ", "5､1137-3､1392､1657､1752ﾊﾞﾝﾁ)", "北海道", "千歳市",
                  "５、１１３７－３、１３９２、１６５７、１７５２番地）") +
           kenRow("01224", "0660006", kHokkaido, "ﾁﾄｾｼ", "ｷｮｳﾜ", "北海道", "千歳市", "協和"),
       {{"0660005", "協和", "ｷｮｳﾜ",
         "（８８－２、２７１－１０、３４３－２、４０４－１、４２７－３、４３１－１２、４４３－６、６０８－２、６４１－８、８１４、"
         "８４２－５、１１３７－３、１３９２、１６５７、１７５２番地）",
         "(88-2､271-10､343-2､404-1､427-3､431-12､443-6､608-2､641-8､814､842-5､1137-3､1392､1657､1752ﾊﾞﾝﾁ)"},
        {"0660006", "協和", "ｷｮｳﾜ", N, N}}},
      {"join decided on the kanji: the kana closes on the first row, breaks its brackets on the second",
       kenRow("03366", "0295503", "ｲﾜﾃｹﾝ", "ﾜｶﾞｸﾞﾝﾆｼﾜｶﾞﾏﾁ", "ｴｯﾁｭｳﾊﾀ(64ﾁﾜﾘ)", "岩手県", "和賀郡西和賀町",
              "越中畑（６４地割、") +
           kenRow("03366", "0295503", "ｲﾜﾃｹﾝ", "ﾜｶﾞｸﾞﾝﾆｼﾜｶﾞﾏﾁ", ")ｶﾜｼﾞﾘ", "岩手県", "和賀郡西和賀町", "川尻）"),
       {{"0295503", "越中畑", "ｴｯﾁｭｳﾊﾀ", "（６４地割、川尻）", "(64ﾁﾜﾘ))ｶﾜｼﾞﾘ"}}},
      {"kana repeated whole on each continuation row is kept once",
       kenRow("26104", "6048024", "ｷｮｳﾄﾌ", "ｷｮｳﾄｼﾅｶｷﾞｮｳｸ", "ｲｯﾁｮｳﾒ", "京都府", "京都市中京区",
              "一丁目（河原町通三条下る、河原町通三条上る東入、") +
           kenRow("26104", "6048024", "ｷｮｳﾄﾌ", "ｷｮｳﾄｼﾅｶｷﾞｮｳｸ", "ｲｯﾁｮｳﾒ", "京都府", "京都市中京区",
                  "寺町通三条上る、寺町通六角下る西入、") +
           kenRow("26104", "6048024", "ｷｮｳﾄﾌ", "ｷｮｳﾄｼﾅｶｷﾞｮｳｸ", "ｲｯﾁｮｳﾒ", "京都府", "京都市中京区", "六角通寺町西入）"),
       {{"6048024", "一丁目", "ｲｯﾁｮｳﾒ",
         "（河原町通三条下る、河原町通三条上る東入、寺町通三条上る、寺町通六角下る西入、六角通寺町西入）", N}}},
      {"rows sharing a postal code that are not continuations stay apart",
       kenRow("01202", "0411104", kHokkaido, "ﾊｺﾀﾞﾃｼ", "ｼﾝｶﾜﾁｮｳ", "北海道", "函館市", "新川町") +
           kenRow("01202", "0411104", kHokkaido, "ﾊｺﾀﾞﾃｼ", "ｼﾝｶﾜﾁｮｳ(1ﾊﾞﾝﾁ)", "北海道", "函館市", "新川町（１番地）"),
       {{"0411104", "新川町", "ｼﾝｶﾜﾁｮｳ", N, N}, {"0411104", "新川町", "ｼﾝｶﾜﾁｮｳ", "（１番地）", "(1ﾊﾞﾝﾁ)"}}},
      {"parenthesised notes move to the comment fields",
       kenRow("01101", "0600042", kHokkaido, "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ｵｵﾄﾞｵﾘﾆｼ(1-19ﾁｮｳﾒ)", "北海道", "札幌市中央区",
              "大通西（１～１９丁目）") +
           kenRow("13113", "1500013", "ﾄｳｷｮｳﾄ", "ｼﾌﾞﾔｸ", "ｴﾋﾞｽ(ﾂｷﾞﾉﾋﾞﾙｦﾉｿﾞｸ)", "東京都", "渋谷区",
                  "恵比寿（次のビルを除く）") +
           kenRow("23105", "4500002", "ｱｲﾁｹﾝ", "ﾅｺﾞﾔｼﾅｶﾑﾗｸ", "ﾒｲｴｷ(ｿﾉﾀ)", "愛知県", "名古屋市中村区", "名駅（その他）") +
           kenRow("13113", "1506001", "ﾄｳｷｮｳﾄ", "ｼﾌﾞﾔｸ", "ｴﾋﾞｽｴﾋﾞｽｶﾞｰﾃﾞﾝﾌﾟﾚｲｽ(1ｶｲ)", "東京都", "渋谷区",
                  "恵比寿恵比寿ガーデンプレイス（１階）"),
       {{"0600042", "大通西", "ｵｵﾄﾞｵﾘﾆｼ", "（１～１９丁目）", "(1-19ﾁｮｳﾒ)"},
        {"1500013", "恵比寿", "ｴﾋﾞｽ", "（次のビルを除く）", "(ﾂｷﾞﾉﾋﾞﾙｦﾉｿﾞｸ)"},
        {"4500002", "名駅", "ﾒｲｴｷ", "（その他）", "(ｿﾉﾀ)"},
        {"1506001", "恵比寿恵比寿ガーデンプレイス", "ｴﾋﾞｽｴﾋﾞｽｶﾞｰﾃﾞﾝﾌﾟﾚｲｽ", "（１階）", "(1ｶｲ)"}}},
      {"以下に掲載がない場合 is a note",
       kenRow("01101", "0600000", kHokkaido, "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ", "北海道", "札幌市中央区",
              "以下に掲載がない場合"),
       {{"0600000", N, N, "以下に掲載がない場合", "ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ"}}},
      {"the municipality's own name with 一円 is a note; 一円 alone is a place",
       kenRow("13363", "1000301", "ﾄｳｷｮｳﾄ", "ﾄｼﾏﾑﾗ", "ﾄｼﾏﾑﾗｲﾁｴﾝ", "東京都", "利島村", "利島村一円") +
           kenRow("20429", "3970201", "ﾅｶﾞﾉｹﾝ", "ｷｿｸﾞﾝｵｳﾀｷﾑﾗ", "ｵｳﾀｷﾑﾗｲﾁｴﾝ", "長野県", "木曽郡王滝村", "王滝村一円") +
           kenRow("25443", "5220317", "ｼｶﾞｹﾝ", "ｲﾇｶﾐｸﾞﾝﾀｶﾞﾁｮｳ", "ｲﾁｴﾝ", "滋賀県", "犬上郡多賀町", "一円") +
           kenRow("13363", "1000302", "ﾄｳｷｮｳﾄ", "ﾄｼﾏﾑﾗ", "ﾆｲｼﾞﾏｲﾁｴﾝ", "東京都", "利島村", "新島一円"),
       {{"1000301", N, N, "利島村一円", "ﾄｼﾏﾑﾗｲﾁｴﾝ"},
        {"3970201", N, N, "王滝村一円", "ｵｳﾀｷﾑﾗｲﾁｴﾝ"},
        {"5220317", "一円", "ｲﾁｴﾝ", N, N},
        {"1000302", "新島一円", "ﾆｲｼﾞﾏｲﾁｴﾝ", N, N}}},
      {"Xの次に番地がくる場合 is a note; X stays the town area unless it is the municipality",
       kenRow("21207", "5013700", "ｷﾞﾌｹﾝ", "ﾐﾉｼ", "ﾐﾉｼﾉﾂｷﾞﾆﾊﾞﾝﾁｶﾞｸﾙﾊﾞｱｲ", "岐阜県", "美濃市",
              "美濃市の次に番地がくる場合") +
           kenRow("42212", "8570000", "ﾅｶﾞｻｷｹﾝ", "ｻｲｶｲｼ", "ｵｵｼﾏﾁｮｳﾉﾂｷﾞﾆﾊﾞﾝﾁｶﾞｸﾙﾊﾞｱｲ", "長崎県", "西海市",
                  "大島町の次に番地がくる場合"),
       {{"5013700", N, N, "美濃市の次に番地がくる場合", "ﾐﾉｼﾉﾂｷﾞﾆﾊﾞﾝﾁｶﾞｸﾙﾊﾞｱｲ"},
        {"8570000", "大島町", "ｵｵｼﾏﾁｮｳ", "大島町の次に番地がくる場合", "ｵｵｼﾏﾁｮｳﾉﾂｷﾞﾆﾊﾞﾝﾁｶﾞｸﾙﾊﾞｱｲ"}}},
      {"empty kana is Null",
       kenRow("28224", "6560461", "ﾋｮｳｺﾞｹﾝ", "ﾐﾅﾐｱﾜｼﾞｼ", "", "兵庫県", "南あわじ市", "市円行寺"),
       {{"6560461", "市円行寺", N, N, N}}},
  };
}

// Compares field by field rather than whole records, so that a failure names the field that is
// wrong.
TEST(KenAllReader, ShapesTownRows) {
  for (const auto& c : townCases()) {
    SCOPED_TRACE(c.name);
    std::string error;
    // The reader gets the bytes of a classic file; the rows are UTF-8 only in this source.
    const auto records = readTowns(cp932(c.rows), &error);
    EXPECT_EQ(error, "");
    // Has to be fatal, because the loop below indexes the expected records by the position of the
    // records read. It leaves the whole test, so the cases after a wrong count do not run.
    ASSERT_EQ(records.size(), c.expected.size());
    for (size_t i = 0; i < records.size(); ++i) {
      SCOPED_TRACE("record " + std::to_string(i + 1));
      const auto& r = records[i];
      const auto& e = c.expected[i];
      EXPECT_EQ(r.zipCode, e.zip);
      EXPECT_EQ(r.townKanji, e.town);
      EXPECT_EQ(r.townKana, e.townKana);
      EXPECT_EQ(r.commentKanji, e.comment);
      EXPECT_EQ(r.commentKana, e.commentKana);
      // Town rows have no company, so both company fields must be Null in each case, whatever the
      // town name looks like.
      EXPECT_EQ(r.companyKanji, N);
      EXPECT_EQ(r.companyKana, N);
    }
  }
}

// Checks the prefecture, municipality and code fields, which the table of cases above does not
// look at.
TEST(KenAllReader, FillsTheNameAndCodeFields) {
  const auto records = readTowns(cp932(kenRow("01101", "0600042", kHokkaido, "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ｵｵﾄﾞｵﾘﾆｼ",
                                              "北海道", "札幌市中央区", "大通西") +
                                       kenRow("47382", "9071801", "ｵｷﾅﾜｹﾝ", "ﾔｴﾔﾏｸﾞﾝﾖﾅｸﾞﾆﾁｮｳ", "ﾖﾅｸﾞﾆ",
                                              "沖縄県", "八重山郡与那国町", "与那国")));
  ASSERT_EQ(records.size(), 2u);
  // The fields not set below keep their defaults, so comparing the whole record also demands that
  // the comment and company fields were left untouched.
  PostalRecord expected;
  expected.zipCode = "0600042";
  expected.prefKanji = "北海道";
  expected.cityKanji = "札幌市中央区";
  expected.townKanji = "大通西";
  expected.cityCode = 1101;  // 01101 as a number
  expected.prefKana = kHokkaido;
  expected.cityKana = "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ";
  expected.townKana = "ｵｵﾄﾞｵﾘﾆｼ";
  EXPECT_EQ(records[0], expected);
  // A code without a leading zero keeps all five digits, where 01101 above becomes 1101.
  EXPECT_EQ(records[1].cityCode, 47382);
}

// The row is spelled out in bytes and goes to the reader directly, without the cp932 helper. An
// error shared by the helper's encoding and the reader's decoding therefore cannot hide here.
TEST(KenAllReader, DecodesCodePage932Characters) {
  // 髙 (FB FC), － (81 7C) and ～ (81 60) exist only in the Microsoft form of Shift_JIS.
  const std::string row = std::string("13101,\"100  \",\"1000001\",\"\xC4\xB3\xB7\xAE\xB3\xC4\",\"\xC1\xD6\xC0\xDE\xB8\","
                                      "\"\xC0\xB6\xC0\",\"\x93\x8C\x8B\x9E\x93\x73\",\"\x90\xE7\x91\xE3\x93\x63\x8B\xE6\","
                                      "\"\xFB\xFC\x93\x63\x82\x50\x81\x7C\x82\x51\x81\x60\x82\x52\",0,0,0,0,0,0\r\n");
  const auto records = readTowns(row);
  ASSERT_EQ(records.size(), 1u);
  // Each half-width kana is a single byte in the file: the six bytes C4 B3 B7 AE B3 C4 are the six
  // characters of this name.
  EXPECT_EQ(records[0].prefKana, "ﾄｳｷｮｳﾄ");
  EXPECT_EQ(records[0].cityKana, "ﾁﾖﾀﾞｸ");
  EXPECT_EQ(records[0].townKana, "ﾀｶﾀ");
  EXPECT_EQ(records[0].prefKanji, "東京都");
  EXPECT_EQ(records[0].cityKanji, "千代田区");
  // 81 7C must become the full-width hyphen-minus and 81 60 the full-width tilde. Other Shift_JIS
  // tables give the minus sign and the wave dash, which look much the same but compare unequal.
  EXPECT_EQ(records[0].townKanji, "髙田１－２～３");
}

// Both editions are read through the same call, which is told nothing about the encoding; the
// reader has to find it from the bytes.
TEST(KenAllReader, Utf8EditionBuildsTheSameRecordsAsTheClassicFile) {
  const std::string classic =
      kenRow("01101", "0600042", kHokkaido, "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ｵｵﾄﾞｵﾘﾆｼ(1-19ﾁｮｳﾒ)", "北海道", "札幌市中央区",
             "大通西（１～１９丁目）") +
      kenRow("13113", "1506001", "ﾄｳｷｮｳﾄ", "ｼﾌﾞﾔｸ", "ｴﾋﾞｽｴﾋﾞｽｶﾞｰﾃﾞﾝﾌﾟﾚｲｽ(1ｶｲ)", "東京都", "渋谷区",
             "恵比寿恵比寿ガーデンプレイス（１階）") +
      kenRow("01224", "0660005", kHokkaido, "ﾁﾄｾｼ", "ｷｮｳﾜ(88-2､271-10､1752ﾊﾞﾝﾁ)", "北海道", "千歳市",
             "協和（８８－２、２７１－１０、１７５２番地）") +
      kenRow("01101", "0600000", kHokkaido, "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ", "北海道", "札幌市中央区",
             "以下に掲載がない場合") +
      kenRow("42212", "8570000", "ﾅｶﾞｻｷｹﾝ", "ｻｲｶｲｼ", "ｵｵｼﾏﾁｮｳﾉﾂｷﾞﾆﾊﾞﾝﾁｶﾞｸﾙﾊﾞｱｲ", "長崎県", "西海市",
             "大島町の次に番地がくる場合");
  // The kanji columns equal those of the classic rows; only the kana differs. It is full width
  // here and must come out half width, brackets and digits included. Both "−" and "〜" between
  // numbers must become "-": "８８−２、２７１〜１０" has to match "88-2､271-10".
  const std::string utf8 =
      kenRow("01101", "0600042", "ホッカイドウ", "サッポロシチュウオウク", "オオドオリニシ（１−１９チョウメ）", "北海道",
             "札幌市中央区", "大通西（１～１９丁目）") +
      kenRow("13113", "1506001", "トウキョウト", "シブヤク", "エビスエビスガーデンプレイス（１カイ）", "東京都", "渋谷区",
             "恵比寿恵比寿ガーデンプレイス（１階）") +
      kenRow("01224", "0660005", "ホッカイドウ", "チトセシ", "キョウワ（８８−２、２７１〜１０、１７５２バンチ）", "北海道",
             "千歳市", "協和（８８－２、２７１－１０、１７５２番地）") +
      kenRow("01101", "0600000", "ホッカイドウ", "サッポロシチュウオウク", "イカニケイサイガナイバアイ", "北海道",
             "札幌市中央区", "以下に掲載がない場合") +
      kenRow("42212", "8570000", "ナガサキケン", "サイカイシ", "オオシマチョウノツギニバンチガクルバアイ", "長崎県", "西海市",
             "大島町の次に番地がくる場合");
  std::string error;
  const auto fromClassic = readTowns(cp932(classic), &error);
  // Without this check, two readings that both failed at the start could compare equal as empty
  // lists.
  ASSERT_EQ(error, "");
  const auto fromUtf8 = readTowns(utf8, &error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(fromUtf8, fromClassic);
  // The same text after a UTF-8 byte order mark. If the mark were kept it would become part of the
  // first column, the municipality code of the first row.
  const auto withBom = readTowns("\xEF\xBB\xBF" + utf8, &error);
  EXPECT_EQ(withBom, fromClassic);
}

TEST(KenAllReader, RefusesMalformedFilesNamingTheLine) {
  // A valid row placed before the faulty one, so that the expected line numbers show real counting
  // and not a constant 1.
  const std::string good = kenRow("01101", "0640941", kHokkaido, "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ｱｻﾋｶﾞｵｶ", "北海道", "札幌市中央区", "旭ケ丘");
  const std::string open = kenRow("01224", "0660005", kHokkaido, "ﾁﾄｾｼ", "ｷｮｳﾜ(88-2､", "北海道", "千歳市", "協和（８８－２、");
  struct Bad {
    const char* name;
    // Bytes rather than UTF-8 text, because some cases append sequences that are no valid
    // characters and could not come out of the cp932 helper.
    std::string bytes;
    std::string error;
  };
  const std::vector<Bad> cases = {
      {"too few columns", cp932(good + "01101,\"060  \",\"0600001\"\r\n"), "TEST.CSV line 2: expected 15 columns, found 3"},
      {"too many columns", cp932(good + good + good.substr(0, good.size() - 2) + ",0\r\n"),
       "TEST.CSV line 3: expected 15 columns, found 16"},
      {"the business file given as the town file",
       cp932(test::jigyosyoRow("01101", "", "北海道庁", "北海道", "札幌市中央区", "北三条西", "６丁目", "0608588")),
       "TEST.CSV line 1: expected 15 columns, found 13"},
      {"postal code not 7 digits", cp932(good + kenRow("01101", "060001", kHokkaido, "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ｷﾀ", "北海道", "札幌市中央区", "北")),
       "TEST.CSV line 2: postal code \"060001\" is not 7 digits"},
      {"municipality code outside the prefectures",
       cp932(kenRow("48101", "0600001", kHokkaido, "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ｷﾀ", "北海道", "札幌市中央区", "北")),
       "TEST.CSV line 1: municipality code \"48101\" is not 5 digits of prefecture 01 to 47"},
      {"invalid Shift_JIS byte", cp932(good + good) + "01101,\"060  \",\"0600001\",\"\x80\"\r\n",
       "TEST.CSV line 3: invalid Shift_JIS (code page 932) byte sequence"},
      {"truncated in the middle of a double-byte character", cp932(good) + "01101,\"060  \",\"\x96",
       "TEST.CSV line 2: invalid Shift_JIS (code page 932) byte sequence"},
      {"quote not closed", cp932(good) + "01101,\"060  ,0\r\n", "TEST.CSV line 2: quoted field not closed before the end of the line"},
      {"bracket never closed at the end of the file", cp932(good + open),
       "TEST.CSV line 2: town name opens \"（\" but no following row with postal code 0660005 closes it"},
      {"bracket never closed before another postal code", cp932(open + good),
       "TEST.CSV line 1: town name opens \"（\" but no following row with postal code 0660005 closes it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // The records are ignored; only the message matters here.
    readTowns(c.bytes, &error);
    EXPECT_EQ(error, c.error);
  }
}

// A town name of zip opened on its first row, continued over rows - 2 more and closed on the
// last, as Japan Post splits its longest names.
std::string splitTown(const std::string& zip, int rows) {
  std::string text = kenRow("26104", zip, "ｷｮｳﾄﾌ", "ｷｮｳﾄｼﾅｶｷﾞｮｳｸ", "ｲｯﾁｮｳﾒ", "京都府", "京都市中京区", "一丁目（");
  // Starts at 2 because the first row is written already, and stops before rows because the
  // closing row is added last. With rows = 100 that makes 98 middle rows, with rows = 2 none.
  for (int i = 2; i < rows; ++i)
    text += kenRow("26104", zip, "ｷｮｳﾄﾌ", "ｷｮｳﾄｼﾅｶｷﾞｮｳｸ", "ｲｯﾁｮｳﾒ", "京都府", "京都市中京区", "寺町通、");
  return text + kenRow("26104", zip, "ｷｮｳﾄﾌ", "ｷｮｳﾄｼﾅｶｷﾞｮｳｸ", "ｲｯﾁｮｳﾒ", "京都府", "京都市中京区", "六角通）");
}

TEST(KenAllReader, JoinsUpToAHundredRowsPerTownName) {
  // 300 names of 100 rows each: every one is joined, each in work proportional to its rows.
  std::string rows;
  // Each name gets its own postal code, 6040000 to 6040299, so the 30,000 rows must fall apart
  // into 300 names of exactly the greatest length allowed.
  for (int i = 0; i < 300; ++i) rows += splitTown(std::to_string(6040000 + i), kMaxRowsPerTown);
  std::string error;
  const auto towns = readTowns(cp932(rows), &error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(towns.size(), 300u);
  // Looks at the last name, which comes out right only if the 299 joins before it ended at the
  // right rows.
  EXPECT_EQ(towns[299].zipCode, "6040299");
  EXPECT_EQ(towns[299].townKanji, "一丁目");
  EXPECT_EQ(towns[299].townKana, "ｲｯﾁｮｳﾒ");
  // Built up as splitTown builds the rows: the opening bracket, 98 middle pieces and the closing
  // one. The kana is the same on all 100 rows and so appears once.
  std::string comment = "（";
  for (int i = 2; i < kMaxRowsPerTown; ++i) comment += "寺町通、";
  EXPECT_EQ(towns[299].commentKanji, comment + "六角通）");
}

// The counterpart of the test above: one row beyond the cap must be refused, whether or not the
// bracket is closed there.
TEST(KenAllReader, StopsANameThatRunsOnPastTheCap) {
  struct Case {
    const char* name;
    std::string rows;
  };
  // A name that never closes over tens of thousands of rows stops at its 101st row, long
  // before the end of the file; one closing on row 101 is refused as well.
  std::string endless = splitTown("6040001", 2) + kenRow("26104", "6040002", "ｷｮｳﾄﾌ", "ｷｮｳﾄｼﾅｶｷﾞｮｳｸ", "ｲｯﾁｮｳﾒ", "京都府",
                                                         "京都市中京区", "一丁目（");
  // Converted once and then appended as bytes, which spares converting the same row 60,000 times.
  // The row opens yet another bracket and closes none.
  const std::string more = cp932(kenRow("26104", "6040002", "ｷｮｳﾄﾌ", "ｷｮｳﾄｼﾅｶｷﾞｮｳｸ", "ｲｯﾁｮｳﾒ", "京都府", "京都市中京区", "（寺町通、"));
  std::string endlessBytes = cp932(endless);
  for (int i = 0; i < 60000; ++i) endlessBytes += more;
  const std::vector<Case> cases = {
      {"never closed, 60,000 rows", endlessBytes},
      {"closed on row 101", cp932(splitTown("6040001", 2) + splitTown("6040002", kMaxRowsPerTown + 1))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const auto towns = readTowns(c.rows, &error);
    // The complete name before the fault is still delivered: records are handed over before the
    // rest of the file has been checked.
    EXPECT_EQ(towns.size(), 1u);
    EXPECT_EQ(error, "TEST.CSV line 3: town name opens \"（\" and runs on over more than 100 rows without closing it");
  }
}

TEST(KenAllReader, RefusesAnOverlongFieldQuotingItsStart) {
  const std::string good = kenRow("01101", "0640941", kHokkaido, "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ｱｻﾋｶﾞｵｶ", "北海道", "札幌市中央区", "旭ケ丘");
  std::string town;
  // A million characters of three bytes each in UTF-8 and two in the file, far beyond the limit.
  for (int i = 0; i < 1000000; ++i) town += "町";
  std::string error;
  const auto towns = readTowns(cp932(good + kenRow("01101", "0640942", kHokkaido, "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ｱ", "北海道",
                                                   "札幌市中央区", town)),
                               &error);
  EXPECT_EQ(towns.size(), 1u);
  // Columns count from 1, and the town name in kanji is the ninth. The message quotes only its
  // start, cut between whole characters and marked with an ellipsis, so that an overlong field
  // cannot make an overlong message.
  EXPECT_EQ(error, "TEST.CSV line 2: column 9 is longer than 1000 characters: \"町町町町町町町町町町町町町町町町町町町町…\"");
}

TEST(KenAllReader, AcceptsLineFeedsAndEmptyLines) {
  std::string rows = kenRow("01101", "0640941", kHokkaido, "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", "ｱｻﾋｶﾞｵｶ", "北海道", "札幌市中央区", "旭ケ丘");
  // Gives a row ended by a bare line feed, an empty line, the same row ended by CR LF, and an
  // empty line ended by CR LF. Both rows must be read although they are identical: repeated
  // records are not merged.
  rows = rows.substr(0, rows.size() - 2) + "\n\n" + rows + "\r\n";
  std::string error;
  EXPECT_EQ(readTowns(cp932(rows), &error).size(), 2u);
  EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace telmaro::mkdb
