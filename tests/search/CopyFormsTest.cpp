// The copy forms of a picked row, for a town row, a business-office row and rows with Null
// fields, string by string.
#include "search/CopyForms.h"

#include "search/TextPrint.h"

#include <gtest/gtest.h>

namespace telmaro {
namespace {

ResultRow rowOf(std::array<const char16_t*, 10> sub) {
  ResultRow row;
  row.text = QStringLiteral("      5");
  for (int i = 1; i <= 10; ++i) row.sub[i] = QString::fromUtf16(sub[i - 1]);
  return row;
}

struct FormsCase {
  const char* label;
  std::array<const char16_t*, 10> sub;
  std::vector<std::pair<const char16_t*, const char16_t*>> forms;  // name, text
};

TEST(CopyForms, OfEachKindOfRow) {
  const FormsCase cases[] = {
      {"town row",
       {u"160-0022", u"東京都", u"新宿区", u"新宿", u" ", u"13104", u"ﾄｳｷｮｳﾄ", u"ｼﾝｼﾞｭｸｸ", u"ｼﾝｼﾞｭｸ", u" "},
       {{u"住所（区切りなし）", u"東京都新宿区新宿"},
        {u"〒付きの住所", u"〒160-0022 東京都新宿区新宿"},
        {u"住所のカナ（全角カタカナ）", u"トウキョウトシンジュククシンジュク"},
        {u"住所のかな（ひらがな）", u"とうきょうとしんじゅくくしんじゅく"}}},
      // 以下に掲載がない場合: the town area and its kana are Null; the comment is no part of
      // the address.
      {"Null town",
       {u"060-0000", u"北海道", u"札幌市中央区", u" ", u"以下に掲載がない場合", u"01101", u"ﾎｯｶｲﾄﾞｳ",
        u"ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", u" ", u"ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ"},
       {{u"住所（区切りなし）", u"北海道札幌市中央区"},
        {u"〒付きの住所", u"〒060-0000 北海道札幌市中央区"},
        {u"住所のカナ（全角カタカナ）", u"ホッカイドウサッポロシチュウオウク"},
        {u"住所のかな（ひらがな）", u"ほっかいどうさっぽろしちゅうおうく"}}},
      {"business row",
       {u"163-8001", u"東京都", u"新宿区", u"西新宿２丁目８－１", u"東京都庁", u"13104", u" ", u" ", u" ",
        u"ﾄｳｷﾖｳﾄﾁﾖｳ"},
       {{u"住所（区切りなし）", u"東京都新宿区西新宿２丁目８－１"},
        {u"〒付きの住所", u"〒163-8001 東京都新宿区西新宿２丁目８－１"},
        {u"事業所名と住所", u"東京都庁\u3000東京都新宿区西新宿２丁目８－１"},
        {u"事業所名のカナ（全角カタカナ）", u"トウキヨウトチヨウ"},
        {u"事業所名のかな（ひらがな）", u"とうきようとちよう"}}},
      // A business name whose kana is Null (the loader leaves it empty): no kana forms.
      {"business row without kana",
       {u"163-8001", u"東京都", u"新宿区", u" ", u"都庁", u"13104", u" ", u" ", u" ", u""},
       {{u"住所（区切りなし）", u"東京都新宿区"},
        {u"〒付きの住所", u"〒163-8001 東京都新宿区"},
        {u"事業所名と住所", u"都庁\u3000東京都新宿区"}}},
      // A town kana of " " is still an ordinary row; the prefecture and city kana remain.
      {"town row, blank town kana",
       {u"030-0801", u"青森県", u"青森市", u"新町", u" ", u"02201", u"ｱｵﾓﾘｹﾝ", u"ｱｵﾓﾘｼ", u" ", u" "},
       {{u"住所（区切りなし）", u"青森県青森市新町"},
        {u"〒付きの住所", u"〒030-0801 青森県青森市新町"},
        {u"住所のカナ（全角カタカナ）", u"アオモリケンアオモリシ"},
        {u"住所のかな（ひらがな）", u"あおもりけんあおもりし"}}},
  };
  for (const FormsCase& c : cases) {
    const std::vector<CopyForm> got = copyFormsOf(rowOf(c.sub));
    ASSERT_EQ(got.size(), c.forms.size()) << c.label;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, QString::fromUtf16(c.forms[i].first)) << c.label << " form " << i;
      EXPECT_EQ(got[i].text, QString::fromUtf16(c.forms[i].second)) << c.label << " form " << i;
    }
  }
}

TEST(CopyForms, NoneForAnEmptyRow) { EXPECT_TRUE(copyFormsOf(ResultRow{}).empty()); }

}  // namespace
}  // namespace telmaro
