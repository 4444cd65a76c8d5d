// Business offices' names as the engine compares them: the words of a body's kind left out
// wherever and however they are written, kana keys, and when a written name names an office.
#include "address/OfficeNames.h"

#include <gtest/gtest.h>

#include <QString>

namespace telmaro::address {
namespace {

std::string key(const char16_t* name) { return QString::fromStdU16String(officeNameKey(QStringView(name))).toStdString(); }
std::string kana(const char16_t* name) { return QString::fromStdU16String(officeKanaKey(QStringView(name))).toStdString(); }

TEST(OfficeNames, KindWordsGoWhereverTheyStand) {
  const std::string ito = key(u"伊藤組土建　（株）");
  EXPECT_FALSE(ito.empty());
  for (const char16_t* written : {u"伊藤組土建株式会社", u"株式会社伊藤組土建", u"株式会社 伊藤組土建", u"（株）伊藤組土建",
                                  u"(株)伊藤組土建", u"㈱伊藤組土建", u"伊藤組土建㈱", u"伊藤組土建 (株)", u"伊藤組土建"}) {
    EXPECT_EQ(key(written), ito) << QString::fromUtf16(written).toStdString();
  }
  // the longer kind first: 公益財団法人 leaves nothing of 財団法人 behind
  EXPECT_EQ(key(u"公益財団法人　東京都予防医学協会"), key(u"東京都予防医学協会"));
  EXPECT_EQ(key(u"学校法人 早稲田大学"), key(u"早稲田大学"));
  // widths and blanks
  EXPECT_EQ(key(u"ＫＤＤＩ　株式会社"), key(u"KDDI株式会社"));
  EXPECT_EQ(key(u"日本経済新聞社 札幌支社"), key(u"株式会社　日本経済新聞社　札幌支社"));
  // a name that is a kind alone is nothing
  EXPECT_EQ(key(u"株式会社"), "");
}

// Every kind of body alone keys to nothing, and is told as one without its key being made; a
// name that only ends as one does is a name.
TEST(OfficeNames, AKindOfBodyAloneIsNothing) {
  for (const char16_t* kind : {u"株式会社", u"有限会社", u"合同会社", u"医療法人社団", u"一般財団法人", u"特定非営利活動法人",
                               u"大学共同利用機関法人", u"ＮＰＯ法人", u"農事組合法人", u"事業協同組合", u"協同組合"}) {
    const std::string written = QString::fromUtf16(kind).toStdString();
    EXPECT_EQ(key(kind), "") << written;
    std::u16string parts;
    appendOfficeNamePart(QStringView(kind), parts);
    EXPECT_TRUE(isKindOfBody(parts)) << written;
  }
  for (const char16_t* name : {u"山田会社", u"株式会社日本", u"伊藤組合", u"社団"}) {
    std::u16string parts;
    appendOfficeNamePart(QStringView(name), parts);
    EXPECT_FALSE(isKindOfBody(parts)) << QString::fromUtf16(name).toStdString();
    EXPECT_NE(key(name), "") << QString::fromUtf16(name).toStdString();
  }
  // the kana kinds, each of which holds カ, ユ or ケ
  for (const char16_t* written : {u"ｺﾞｳﾄﾞｳｶﾞｲｼﾔ ﾀﾅｶ", u"ﾕｳｹﾞﾝｶﾞｲｼﾔ ﾀﾅｶ", u"ｶﾌﾞｼｷｶﾞｲｼﾔ ﾀﾅｶ", u"ﾀﾅｶ(ﾕｳ)"}) {
    EXPECT_EQ(kana(written), kana(u"タナカ")) << QString::fromUtf16(written).toStdString();
  }
}

TEST(OfficeNames, KanaKeys) {
  const std::string ito = kana(u"ｲﾄｳｸﾞﾐﾄﾞｹﾝ ｶﾌﾞｼｷｶﾞｲｼﾔ");
  for (const char16_t* written : {u"イトウグミドケン", u"ｲﾄｳｸﾞﾐﾄﾞｹﾝ(ｶﾌﾞ)", u"（カブ）イトウグミドケン", u"いとうぐみどけん"}) {
    EXPECT_EQ(kana(written), ito) << QString::fromUtf16(written).toStdString();
  }
  EXPECT_TRUE(isKanaName(u"ｲﾄｳｸﾞﾐﾄﾞｹﾝ(ｶﾌﾞ)"));
  EXPECT_TRUE(isKanaName(u"セブン－イレブン・ジャパン"));
  EXPECT_FALSE(isKanaName(u"なないろ生命保険"));
  EXPECT_FALSE(isKanaName(u"（株）"));
}

TEST(OfficeNames, AWrittenNameNamesAnOfficeWholeOrByItsBeginning) {
  struct Case {
    const char16_t* written;
    const char16_t* office;
    bool names;
  };
  for (const Case& c : {
           Case{u"北見市役所", u"北見市役所　常呂総合支所", true},
           Case{u"北見市役所", u"北見市役所", true},
           Case{u"札幌医科大学", u"札幌医科大学", true},
           // two characters name nothing by their beginning
           Case{u"北見", u"北見市役所", false},
           // a longer name is not named by the office's beginning
           Case{u"東京都庁第一本庁舎", u"東京都庁", false},
           Case{u"北見市役所", u"北見信用金庫", false},
       }) {
    EXPECT_EQ(namesOffice(officeNameKey(QStringView(c.written)), officeNameKey(QStringView(c.office))), c.names)
        << QString::fromUtf16(c.written).toStdString() << " / " << QString::fromUtf16(c.office).toStdString();
  }
}

}  // namespace
}  // namespace telmaro::address
