// The thirteen detail strings of a row, character by character, and the copy highlight.
#include "search/DetailFields.h"

#include "search/TextPrint.h"

#include <gtest/gtest.h>

namespace telmaro {
namespace {

ResultRow rowOf(std::array<const char*, 10> sub) {
  ResultRow row;
  row.text = "      5";
  for (int i = 1; i <= 10; ++i) row.sub[i] = QString::fromUtf8(sub[i - 1]);
  return row;
}

void expectFields(const ResultRow& row, const std::array<const char*, 13>& want, const char* label) {
  const auto got = detailFieldsOf(row);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(got[i], QString::fromUtf8(want[i])) << label << " Txtclip(" << i << ")";
}

TEST(DetailFields, OrdinaryRow) {
  expectFields(rowOf({"123-4567", "東京都", "新宿区", "新宿", " ", "13104", "ﾄｳｷｮｳﾄ", "ｼﾝｼﾞｭｸｸ", "ｼﾝｼﾞｭｸ", " "}),
               {"1234567", "123-4567", "１２３４５６７", "１２３－４５６７", "東京都", "新宿区新宿", "新宿区\u3000新宿", "13104",
                "ﾄｳｷｮｳﾄ", "ｼﾝｼﾞｭｸｸｼﾝｼﾞｭｸ", "ｼﾝｼﾞｭｸｸ ｼﾝｼﾞｭｸ", "東京都\u3000新宿区\u3000新宿", "ﾄｳｷｮｳﾄ ｼﾝｼﾞｭｸｸ ｼﾝｼﾞｭｸ"},
               "ordinary");
}

// A town kana of " " is still an ordinary row: field 10 ends in two blanks.
TEST(DetailFields, OrdinaryRowWithBlankTownKana) {
  expectFields(rowOf({"060-0000", "北海道", "札幌市中央区", " ", "以下に掲載がない場合", "01101", "ﾎｯｶｲﾄﾞｳ", "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", " ",
                      "ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ"}),
               {"0600000", "060-0000", "０６０００００", "０６０－００００", "北海道", "札幌市中央区 ", "札幌市中央区\u3000 ", "01101",
                "ﾎｯｶｲﾄﾞｳ", "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ ", "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ  ", "北海道\u3000札幌市中央区\u3000 ", "ﾎｯｶｲﾄﾞｳ ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ  "},
               "blank town kana");
}

TEST(DetailFields, BusinessOfficeRow) {
  expectFields(rowOf({"163-8001", "東京都", "新宿区", "西新宿２丁目８－１", "東京都庁", "13104", " ", " ", " ", "ﾄｳｷﾖｳﾄﾁﾖｳ"}),
               {"1638001", "163-8001", "１６３８００１", "１６３－８００１", "東京都", "新宿区西新宿２丁目８－１",
                "新宿区\u3000西新宿２丁目８－１", "13104", " <事業所>", "東京都庁", "ﾄｳｷﾖｳﾄﾁﾖｳ",
                "東京都\u3000新宿区\u3000西新宿２丁目８－１", "     "},
               "business");
  // Business kana empty: field 10 empty.
  expectFields(rowOf({"163-8001", "東京都", "新宿区", "西新宿", "都庁", "13104", " ", " ", " ", ""}),
               {"1638001", "163-8001", "１６３８００１", "１６３－８００１", "東京都", "新宿区西新宿", "新宿区\u3000西新宿", "13104",
                " <事業所>", "都庁", "", "東京都\u3000新宿区\u3000西新宿", "     "},
               "business without kana");
}

// Only a sub-item 7 of exactly one U+0020 marks a business row.
TEST(DetailFields, BusinessMarkNeedsExactlyOneBlank) {
  for (const char* seven : {"", "  ", "\u3000", " ﾄ"}) {
    const auto f = detailFieldsOf(rowOf({"163-8001", "東京都", "新宿区", "西新宿", "都庁", "13104", seven, "ｼﾝｼﾞｭｸｸ", "ﾆｼｼﾝｼﾞｭｸ", "ﾄﾁｮｳ"}));
    EXPECT_EQ(f[8], QString::fromUtf8(seven)) << "[" << seven << "]";
    EXPECT_EQ(f[9], "ｼﾝｼﾞｭｸｸﾆｼｼﾝｼﾞｭｸ") << "[" << seven << "]";
  }
}

TEST(DetailFields, EmptyRowGivesEmptyJoinings) {
  const auto f = detailFieldsOf(ResultRow{});
  EXPECT_EQ(f[0], "");
  EXPECT_EQ(f[8], "");
  EXPECT_EQ(f[10], " ");
  EXPECT_EQ(f[11], "\u3000\u3000");
  EXPECT_EQ(f[12], "  ");
}

// Each field has a name of its own, so that a screen reader's user can tell the three address
// forms and the four postal codes apart; a business row renames only the fields it refills.
TEST(DetailFields, NamesTellTheFieldsApart) {
  for (bool business : {false, true}) {
    QStringList names;
    for (int i = 0; i < kDetailFieldCount; ++i) names << detailFieldName(i, business);
    EXPECT_EQ(names.removeDuplicates(), 0) << names.join(u',').toStdString();
    EXPECT_FALSE(names.contains(QString())) << business;
  }
  for (int i = 0; i < kDetailFieldCount; ++i) {
    EXPECT_EQ(detailFieldName(i, true) != detailFieldName(i, false), i >= 8 && i <= 10) << i;
  }
  EXPECT_EQ(detailFieldName(3), "郵便番号（ハイフン付き全角）");
  EXPECT_EQ(detailFieldName(11), "住所（漢字、全角空白区切り）");
  EXPECT_EQ(detailFieldName(13), "");
}

TEST(DetailFields, Wide) {
  const std::pair<const char*, const char*> cases[] = {
      {"0123456789", "０１２３４５６７８９"}, {"-", "－"}, {"a Z~!", "ａ\u3000Ｚ～！"}, {"ｼﾝ新", "ｼﾝ新"}, {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(wide(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// The clipboard gets a field's text without control characters; every other character,
// the blanks of both widths and the characters either side of the control ranges included,
// comes through exactly.
TEST(DetailFields, ClipboardTextDropsControlCharacters) {
  const struct {
    QString text;
    QString copied;
  } cases[] = {
      {u"東京都\u3000新宿区\u3000新宿"_qs, u"東京都\u3000新宿区\u3000新宿"_qs},
      {u"ﾄｳｷｮｳﾄ ｼﾝｼﾞｭｸｸ ｼﾝｼﾞｭｸ"_qs, u"ﾄｳｷｮｳﾄ ｼﾝｼﾞｭｸｸ ｼﾝｼﾞｭｸ"_qs},
      {u"（１～１９丁目）(1-19ﾁｮｳﾒ)"_qs, u"（１～１９丁目）(1-19ﾁｮｳﾒ)"_qs},
      {QString(u"大\0通"_qs), u"大通"_qs},
      {u"\u0001\u0009\u000A\u000D\u001B\u001F"_qs, u""_qs},
      {u" ~\u007F\u0080\u0085\u009F\u00A0\u00FF"_qs, u" ~\u00A0\u00FF"_qs},
      {u"\U0001F600\u200B\uFEFF"_qs, u"\U0001F600\u200B\uFEFF"_qs},  // not control characters
      {QString(), QString()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clipboardText(c.text), c.copied) << c.text.toStdString();
  }
}

TEST(CopyHighlight, TickReturnsEveryHighlightedField) {
  CopyHighlight h;
  EXPECT_TRUE(h.gClipTag().isEmpty());
  EXPECT_EQ(h.gClipIdx(), 0);
  h.copied(3);
  h.copied(11);
  EXPECT_TRUE(h.isHighlighted(3));
  EXPECT_TRUE(h.isHighlighted(11));
  EXPECT_EQ(h.gClipTag(), "Txtclip");
  EXPECT_EQ(h.gClipIdx(), 11);
  EXPECT_EQ(h.tick(), std::vector<int>({3, 11}));
  EXPECT_FALSE(h.isHighlighted(3));
  EXPECT_TRUE(h.tick().empty());
  EXPECT_EQ(h.gClipIdx(), 11);  // the marker keeps its values

  h.copied(0);
  h.copied(0);
  EXPECT_EQ(h.tick(), std::vector<int>({0}));
}

}  // namespace
}  // namespace telmaro
