// The engine's comparison form: each writing of the same place, and the places that must stay
// apart; the other names of municipalities, towns and buildings; business addresses.
#include "address/AddressForms.h"
#include "address/AddressText.h"

#include <gtest/gtest.h>

#include <QString>

namespace telmaro::address {
namespace {

// The normalised text with its marks spelt out: 丁目 as "[c]", 番地 "[b]", 番 "[n]", 号 "[g]",
// a break "|".
std::string shown(const std::u16string& text) {
  QString out;
  for (char16_t c : text) {
    switch (c) {
      case kChome: out += u"[c]"; break;
      case kBanchi: out += u"[b]"; break;
      case kBan: out += u"[n]"; break;
      case kGo: out += u"[g]"; break;
      case kBreak: out += u'|'; break;
      default: out += QChar(c);
    }
  }
  return out.toStdString();
}

// Names in UTF-8, to compare with the expected ones.
std::vector<std::string> utf8(const std::vector<std::u16string>& names) {
  std::vector<std::string> out;
  for (const std::u16string& name : names) out.push_back(QString::fromStdU16String(name).toStdString());
  return out;
}

TEST(AddressText, NormalisesEachWriting) {
  const struct {
    const char16_t* text;
    const char* normalised;
  } cases[] = {
      // widths, letters, blanks and control characters
      {u"２５－３－１", "25-3-1"},
      {u"ａｂｃＡＢＣabc", "ABCABCABC"},
      {u"西 新宿\u3000２\t丁目", "西新宿2[c]"},
      {u"大通\u200B西\u0007", "大通西"},
      // kanji numerals, place by place or by their multipliers
      {u"二十五丁目", "25[c]"},
      {u"千二百三番地", "1203[b]"},
      {u"百五", "105"},
      {u"二〇", "20"},
      {u"九十九", "99"},
      {u"壱丁目", "1[c]"},
      {u"北十条西", "北10条西"},
      // marks after numbers, and the same characters elsewhere
      {u"3丁目5番地7号", "3[c]5[b]7[g]"},
      {u"1丁2番", "1[c]2[n]"},
      {u"丁目", "丁目"},
      {u"四番町", "4[n]町"},
      // hyphen-like marks; ー and の only between numbers
      {u"1‐2‑3‒4–5−6－7ｰ8ー9", "1-2-3-4-5-6-7-8-9"},
      {u"センター", "センター"},
      {u"5の2", "5-2"},
      {u"5番地の3", "5[b]3"},
      {u"一ノ瀬", "1ノ瀬"},
      {u"の", "の"},
      // ケ for ヶ ヵ が ガ; compatibility ideographs and Kangxi radicals as NFKC writes them
      {u"関ヶ原", "関ケ原"},
      {u"霞が丘", "霞ケ丘"},
      {u"ガーデン", "ケーデン"},
      {u"\uF9DC\uFA10", "隆塚"},
      {u"\u2F2D\u2F65", "山田"},
      {u"髙﨑", "髙崎"},  // 髙 stays (only the folded form compares it as 高); 﨑 is NFKC's 崎
      // brackets dropped, a blank or middle dot between numbers kept as a break
      {u"（札幌中央郵便局私書箱第１２１号）", "札幌中央郵便局私書箱第121[g]"},
      {u"2-8-1 3階", "2-8-1|3階"},
      {u"16・17階", "16|17階"},
      {u"アークヒルズ・アーク森ビル", "アークヒルズアーク森ビル"},
      // half-width katakana in full width
      {u"ｱｰｸ森ﾋﾞﾙ", "アーク森ビル"},
      {u"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown(normalised(QStringView(c.text))), c.normalised) << QString::fromUtf16(c.text).toStdString();
  }
}

TEST(AddressText, KeepsWhereEachCharacterCameFrom) {
  const QString text = u"大通西 ２５丁目３－１"_qs;
  const NormalText n = normalise(text);
  ASSERT_EQ(n.from.size(), n.chars.size() + 1);
  EXPECT_EQ(n.from.back(), std::uint32_t(text.size()));
  // "3" after 丁目 came from the full-width ３ at index 7.
  const std::size_t three = n.chars.find(u'3');
  ASSERT_NE(three, std::u16string::npos);
  EXPECT_EQ(text.mid(n.from[three]), u"３－１"_qs);
}

TEST(AddressText, ComparesChomeMarksAsHyphensAndKeepsNo) {
  // ノ の 之 count where names are compared exactly: 西之島 and 西島 are two towns.
  EXPECT_FALSE(sameCanonical(normalised(u"井ノ上"), normalised(u"井上")));
  EXPECT_FALSE(sameCanonical(normalised(u"西之島"), normalised(u"西島")));
  EXPECT_NE(hashOf(normalised(u"宮ノ前")), hashOf(normalised(u"宮前")));
  // 丁 and 番 after a numeral stay apart: 一丁町 is not 一番町.
  EXPECT_FALSE(sameCanonical(normalised(u"一丁町"), normalised(u"一番町")));
  EXPECT_TRUE(sameCanonical(normalised(u"一番地"), normalised(u"1番")));
  EXPECT_TRUE(sameCanonical(normalised(u"保原町１丁目"), normalised(u"保原町1-")));
  EXPECT_FALSE(sameCanonical(normalised(u"1-2"), normalised(u"1 2")));
  EXPECT_EQ(hashOf(normalised(u"西新宿2丁目")), hashOf(normalised(u"西新宿２－")));
  EXPECT_NE(hashOf(normalised(u"西新宿")), hashOf(normalised(u"西新橋")));
}

TEST(AddressForms, MunicipalityForms) {
  const auto forms = [](const char16_t* city) { return utf8(municipalityForms(QString::fromUtf16(city))); };
  using V = std::vector<std::string>;
  EXPECT_EQ(forms(u"上川郡鷹栖町"), (V{"上川郡鷹栖町", "鷹栖町"}));
  EXPECT_EQ(forms(u"札幌市中央区"), (V{"札幌市中央区", "中央区", "札幌市"}));
  EXPECT_EQ(forms(u"新宿区"), (V{"新宿区"}));
  EXPECT_EQ(forms(u"大和郡山市"), (V{"大和郡山市"}));  // a 郡 inside a city's name stays
  EXPECT_EQ(forms(u"郡上市"), (V{"郡上市"}));
  EXPECT_EQ(forms(u"四日市市"), (V{"4日市市"}));
}

TEST(AddressForms, TownNameForms) {
  const auto forms = [](const char16_t* name) { return utf8(townNameForms(canonicalKey(QStringView(name)))); };
  using V = std::vector<std::string>;
  EXPECT_EQ(forms(u"穴明２２地割、穴明２３地割"), (V{"穴明22地割", "穴明23地割"}));
  EXPECT_EQ(forms(u"越中畑６４地割～越中畑６６地割"), (V{"越中畑64地割", "越中畑65地割", "越中畑66地割"}));
  EXPECT_EQ(forms(u"種市第１地割～第３地割"), (V{"種市第1地割", "種市第2地割", "種市第3地割"}));
  EXPECT_EQ(forms(u"甲、乙"), (V{"甲", "乙"}));
  EXPECT_EQ(forms(u"大字宮田"), (V{"宮田"}));
  EXPECT_EQ(forms(u"西新宿"), V{});
  // Ends that do not name one kind of number give no range.
  EXPECT_EQ(forms(u"上野１地割～下野３地割"), V{});
}

TEST(AddressForms, BuildingForms) {
  const auto forms = [](const char16_t* base, const char16_t* building) {
    return utf8(
        buildingForms(canonicalKey(QStringView(base)), canonicalKey(QStringView(building)), QStringView(building)));
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(forms(u"西新宿", u"西新宿新宿住友ビル"), (V{"新宿住友ビル"}));
  EXPECT_EQ(forms(u"赤坂", u"赤坂赤坂アークヒルズ・アーク森ビル"), (V{"赤坂アークヒルズアーク森ビル", "アークヒルズアーク森ビル", "アーク森ビル"}));
  // 丸の内丸の内ビルディング is not every ビルディング of 丸の内, nor 霞が関霞が関ビル every ビル.
  EXPECT_EQ(forms(u"丸の内", u"丸の内丸の内ビルディング"), (V{"丸の内ビルディング"}));
  EXPECT_EQ(forms(u"霞が関", u"霞が関霞が関ビル"), (V{"霞ケ関ビル"}));
}

TEST(AddressForms, OfficeForm) {
  const auto form = [](const char16_t* address) {
    return QString::fromStdU16String(officeForm(normalised(QStringView(address)))).toStdString();
  };
  EXPECT_EQ(form(u"北四条西４丁目１番地"), "北4条西4-1");
  EXPECT_EQ(form(u"北4条西4-1"), "北4条西4-1");
  EXPECT_EQ(form(u"西新宿２丁目１番１号 新宿三井ビル３階"), "西新宿2-1-1新宿3井ビル3F");
  EXPECT_EQ(form(u"西新宿２－１－１新宿三井ビル３Ｆ"), "西新宿2-1-1新宿3井ビル3F");
  EXPECT_EQ(form(u"大字中原４６番地の５９"), "中原46-59");
  // numbers that begin a name after the address's own, or after a blank, stay apart from them
  EXPECT_EQ(form(u"四谷１－６－１四谷タワー１６階"), "4谷1-6-1/4谷タワー16F");
  EXPECT_EQ(form(u"西新宿２－８－１ ３階"), "西新宿2-8-1/3F");
  EXPECT_NE(form(u"西新宿２－８－１ ３階"), form(u"西新宿２－８－１３"));
}

TEST(AddressForms, NumberedRange) {
  EXPECT_EQ(numberedRange(u"北都留郡小菅村", u"小菅村の次に１～６６３番地がくる場合"), u"１～６６３番地"_qs);
  EXPECT_EQ(numberedRange(u"北都留郡小菅村", u"丹波山村の次に１番地がくる場合"), std::nullopt);
  EXPECT_EQ(numberedRange(u"北都留郡小菅村", u"小菅"), std::nullopt);
}

}  // namespace
}  // namespace telmaro::address
