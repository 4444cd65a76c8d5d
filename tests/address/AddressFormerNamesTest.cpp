// The engine with the history of the bundled earlier editions, over the whole country: addresses
// under the names municipalities and wards had before (浜松市's seven wards, 篠山市, 那珂川町,
// 富谷町), towns renamed or taken into others, retired postal codes, and today's addresses
// answered as without the history.
#include "CountryIndex.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace telmaro {
namespace {

using namespace test;

struct Earlier {
  const char16_t* text;
  AddressLevel level;
  const char* code;
  const char* reasons;
  const char* offered = nullptr;
};

TEST(AddressFormerNames, OldNamesAndRetiredCodesOfTheRealEditions) {
  const AddressIndex& index = Country::withHistory();
  for (const Earlier& c : {
           Earlier{u"静岡県浜松市中区元城町103-2", L::Town, "4300946", "old-name"},
           Earlier{u"浜松市北区細江町気賀", L::Town, "4311305", "old-name"},
           Earlier{u"浜松市北区三方原町", L::Town, "4338105", "old-name"},
           Earlier{u"静岡県浜松市浜北区小松", L::Town, "4340042", "old-name"},
           Earlier{u"兵庫県篠山市北新町41", L::Town, "6692332", "old-name"},
           Earlier{u"福岡県筑紫郡那珂川町西隈1丁目1-1", L::Town, "8111242", "old-name"},
           Earlier{u"宮城県黒川郡富谷町富谷", L::Town, "9813311", "old-name"},
           Earlier{u"静岡県浜松市中区", L::City, "-", "old-name", "4300946"},
           // towns an earlier edition had, whose code today's towns have: renamed (田尻西), taken
           // into another (上鳥羽), a building renamed (its floors offered, none decided)
           Earlier{u"大分県大分市田尻グリーンハイツ", L::Town, "8701144", "old-name"},
           Earlier{u"三重県桑名市鍛冶町", L::Town, "5110047", "old-name"},
           Earlier{u"京都府京都市南区上鳥羽中河原", L::Town, "6018142", "old-name"},
           Earlier{u"大阪府大阪市中央区城見パナソニックタワー", L::Town, "-", "old-name", "5406290"},
           // ... a town of today's read as long stays today's (厚田聚富（その他）), and an office
           // stored with the text's whole address keeps its code
           Earlier{u"北海道石狩市厚田区聚富", L::Town, "0613441", ""},
           Earlier{u"深川市メム４５５８番地", L::Business, "0748585", ""},
           // today's names answer as they did
           Earlier{u"静岡県浜松市中央区元城町103-2", L::Town, "4300946", ""},
           Earlier{u"那須郡那珂川町小川", L::Town, "3240501", ""},
           // retired codes: a business office's and a town's, today's code for the address first
           Earlier{u"0038577", L::Retired, "0030003", "retired-code", "0030003"},
           Earlier{u"〒031-8550", L::Retired, "0310051", "retired-code", "0310051"},
           // ... where today's data decides nothing for the address: offered, no code
           Earlier{u"0340392", L::Retired, "-", "retired-code", "0340301"},
           Earlier{u"0382805", L::Retired, "-", "retired-code", "0383100"},
       }) {
    const AddressAnswer a = index.resolve(QStringView(c.text));
    expectAnswer(a, QString::fromUtf16(c.text).toStdString(), c.level, c.code, c.reasons, c.offered);
  }
}

TEST(AddressFormerNames, TodaysAddressesAnswerAsWithoutTheHistory) {
  const AddressIndex& with = Country::withHistory();
  const AddressIndex& without = Country::index();
  for (const char16_t* text : {u"静岡県浜松市中央区元城町103-2", u"浜松市浜名区細江町気賀", u"兵庫県丹波篠山市北新町41",
                               u"福岡県那珂川市西隈1丁目1-1", u"宮城県富谷市富谷", u"中区栄1丁目", u"北区西ケ原1-23-3",
                               u"那珂川町小川", u"札幌市中央区大通西25丁目3-1", u"0030003", u"1600023", u"ほげ",
                               u"東京都新宿区西新宿2-8-1 東京都庁"}) {
    const AddressAnswer a = with.resolve(QStringView(text));
    const AddressAnswer b = without.resolve(QStringView(text));
    const std::string input = QString::fromUtf16(text).toStdString();
    EXPECT_EQ(a.level, b.level) << input;
    EXPECT_EQ(codeOf(a), codeOf(b)) << input;
    EXPECT_EQ(a.reasons, b.reasons) << input;
    EXPECT_EQ(a.read.joined(), b.read.joined()) << input;
    EXPECT_EQ(a.candidates.size(), b.candidates.size()) << input;
  }
}

}  // namespace
}  // namespace telmaro
