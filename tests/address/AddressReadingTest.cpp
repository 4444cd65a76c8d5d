// Addresses as people write them, over the whole country: each form the engine reads (marks
// between the parts, parts written twice, 大字 and 字, variant kanji, districts, towns named by a
// number, kana and typos, what follows an address, the municipality left out), the decision
// rule's cases that decide and those that must not, the reasons each answer gives and the
// address in its standard form.
#include "CountryIndex.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace telmaro {
namespace {

using namespace test;

struct Reading {
  const char16_t* text;
  AddressLevel level;
  const char* code;               // "-": no code
  const char* reasons = "";       // the reasons' names joined by ","
  const char* offered = nullptr;  // a code that must be among the candidates
};

void expectReadings(std::initializer_list<Reading> cases) {
  const AddressIndex& index = Country::index();
  for (const Reading& c : cases) {
    const AddressAnswer a = index.resolve(QStringView(c.text));
    expectAnswer(a, QString::fromUtf16(c.text).toStdString(), c.level, c.code, c.reasons, c.offered);
  }
}

TEST(AddressReading, MarksAndPartsWrittenTwice) {
  expectReadings({
      {u"東京都港区／芝浦4丁目", L::Chome, "1080023"},
      {u"港区\"芝浦\"4-1", L::Chome, "1080023"},
      {u"東京都、港区・芝浦4-1", L::Chome, "1080023"},
      {u"東京都 / 港区 / 芝浦４丁目", L::Chome, "1080023"},
      {u"東京都東京都港区芝浦4丁目", L::Chome, "1080023"},
      {u"港区港区芝浦4丁目", L::Chome, "1080023"},
      {u"東京都港区東京都港区芝浦4-1", L::Chome, "1080023"},
  });
}

TEST(AddressReading, OazaAzaVariantsAndDistricts) {
  expectReadings({
      // 大字 within the town's name, where the data writes the town without it
      {u"広島県東広島市八本松町大字原175-1", L::Town, "7390151"},
      // 字 and a chome in kanji after it: the data's 保原町１０丁目
      {u"福島県伊達市保原町字十丁目5", L::Town, "9600607"},
      // a 字 before a 小字 stays the 小字's, not part of a town's name
      {u"岩手県二戸市石切所字十丁目1", L::Town, "0286103"},
      // variant kanji, compatibility ideographs, historical kana
      {u"北海道函館市瀧澤町1", L::Town, "0420957"},
      {u"北海道小樽市奥澤1丁目", L::Town, "0470013"},
      {u"静岡県浜松市中央区參野町1-2-3", L::Town, "4300816"},
      {u"北海道砂川市空知太東二條1番地の2", L::Town, "0730102"},
      {u"徳島県三好市池田町ウヱノ２８３４", L::Town, "7780001"},
      {u"埼玉県上尾市大字平方領領家６３９", L::Town, "3620055"},
      // districts written before the town: with 区 (the data drops it) or not at all
      {u"岩手県奥州市江刺区伊手123", L::Town, "0231761"},
      {u"奈良県宇陀市榛原区萩原1", L::Town, "6330253"},
      {u"三重県北牟婁郡紀北町海山区相賀495", L::Town, "5193406"},
      // the data writes the district, the text not: its towns of the name
      {u"福島県南相馬市原町大町1", L::Town, "9750001"},
      {u"福島県南相馬市大町1", L::Town, "-", "several-places", "9750001"},
      // a district the data writes, misspelt: no town of another district taken for it
      {u"福島県南相馬市田町区栄町1", L::Town, "-", "near-town"},
  });
}

TEST(AddressReading, NumberedTownsStayApart) {
  expectReadings({
      {u"東京都千代田区一番町1", L::Town, "1020082"},
      {u"八潮市二丁目123", L::Town, "3400811"},
      // 一丁町 is no 一番町
      {u"千代田区一丁町1", L::City, "1000000", "town-not-found"},
      // ノ の 之 count where a town of each writing exists
      {u"静岡県磐田市西之島123", L::Town, "4380041"},
      {u"静岡県磐田市西島123", L::Town, "4380022"},
      {u"静岡県磐田市西ノ島123", L::Town, "-", "several-places", "4380041"},
      {u"福岡県北九州市若松区藤ノ木961番地", L::Town, "8080074"},
  });
}

TEST(AddressReading, KanaTyposAndPartsLeftOutOfferButNeverDecide) {
  expectReadings({
      {u"東京都新宿区にししんじゅく2-8-1", L::City, "-", "near-town", "1600023"},
      {u"東京都新宿区ニシシンジュク2-8-1", L::City, "-", "near-town", "1600023"},
      {u"東京都千代田区神保町1-1", L::City, "-", "near-town", "1010051"},
      {u"東京都千代田区神田神保街1-1", L::City, "-", "near-town", "1010051"},
      {u"三重県四日市市泊村崎町１２３", L::Town, "-", "near-town", "5100892"},
      // a town whose name the text goes on past
      {u"港区芝浦橋1", L::Town, "-", "near-town", "1080023"},
      // a municipality a character off
      {u"東京都千代多区千代田1-1", L::Town, "-", "near-municipality", "1000001"},
  });
}

TEST(AddressReading, WhatFollowsTheAddress) {
  expectReadings({
      {u"東京都新宿区西新宿2-8-1 TEL 03-5321-1111", L::Town, "1600023", "text-after-address"},
      // a telephone number straight after the town is no chome
      {u"東京都新宿区西新宿 03-5321-1111", L::Town, "1600023", "text-after-address"},
      {u"東京都港区芝浦4丁目 総務部御中", L::Chome, "1080023", "text-after-address"},
      {u"東京都港区芝浦4丁目　山田太郎様", L::Chome, "1080023", "text-after-address"},
      {u"東京都港区芝浦4-1 電話：０３－１２３４－５６７８", L::Chome, "1080023", "text-after-address"},
      // a building after the numbers is part of the address
      {u"千代田区霞が関3-3-2新霞が関ビル5階", L::Town, "1000013"},
      // a postal code after the address is checked as one before it: a business office's own
      {u"東京都新宿区西新宿2-8-1 〒163-8001", L::Business, "1638001", "text-after-address"},
      {u"東京都新宿区西新宿2-8-1 〒100-0001", L::Town, "-", "code-disagrees,text-after-address"},
  });
}

TEST(AddressReading, TheMunicipalityLeftOut) {
  expectReadings({
      {u"東京都西新宿2-8-1", L::Town, "1600023", "municipality-missing"},
      {u"北海道空知太東二条1番地", L::Town, "0730102", "municipality-missing"},
      // a prefecture and a text that reads as nothing: each municipality's answer, no code
      {u"東京都ほげ", L::Prefecture, "-", "town-not-found,municipality-missing", "1600000"},
  });
}

TEST(AddressReading, WherePlacesCompete) {
  expectReadings({
      // a neighbouring ward's town written under another ward
      {u"品川区港南1-2-3", L::Town, "-", "town-elsewhere", "1080075"},
      {u"札幌市中央区北24条西5丁目", L::Town, "-", "town-elsewhere", "0010024"},
      // a ward name of several cities, with no city
      {u"中央区中央1-1", L::Town, "-", "several-places"},
      // a ward that the prefecture written does not have
      {u"北海道港区芝浦4丁目", L::Town, "-", "several-places", "1080023"},
      // a town the data lacks, with no near name: Japan Post's own answer, said so
      {u"新宿区ほげ", L::City, "1600000", "town-not-found"},
      // a name of another municipality outside a city's wards is no reason to doubt the catch-all
      {u"上伊那郡辰野町中山72番地", L::City, "3990400", "town-not-found"},
  });
}

TEST(AddressReading, RecordsThatDecideNothingSayWhy) {
  expectReadings({
      {u"札幌市中央区大通西", L::Town, "-", "numbers-needed", "0640820"},
      {u"札幌市中央区大通西30丁目", L::Town, "-", "chome-outside-notes"},
      {u"札幌市南区常盤", L::Town, "-", "numbers-needed"},
      {u"〒060-0042 札幌市中央区大通西25丁目", L::Chome, "-", "code-disagrees"},
  });
}

TEST(AddressReading, TheStandardForm) {
  const AddressIndex& index = Country::index();
  const struct {
    const char16_t* text;
    const char* normalized;
    const char* ascii;
  } cases[] = {
      {u"東京都新宿区西新宿2-8-1", "東京都新宿区西新宿２丁目８－１", "東京都新宿区西新宿2丁目8-1"},
      {u"新宿区西新宿２丁目８番１号 都庁第一本庁舎", "東京都新宿区西新宿２丁目８－１ 都庁第一本庁舎",
       "東京都新宿区西新宿2丁目8-1 都庁第一本庁舎"},
      {u"札幌市中央区大通西25-3-1", "北海道札幌市中央区大通西２５丁目３－１", "北海道札幌市中央区大通西25丁目3-1"},
      {u"美唄市光珠内町南2794番地の12", "北海道美唄市光珠内町南２７９４－１２", "北海道美唄市光珠内町南2794-12"},
      {u"広島県東広島市八本松町大字原175-1", "広島県東広島市八本松町原１７５－１", "広島県東広島市八本松町原175-1"},
      {u"名古屋市緑区鳴海町字赤塚5", "愛知県名古屋市緑区鳴海町字赤塚５", "愛知県名古屋市緑区鳴海町字赤塚5"},
      // the town not read: none
      {u"新宿区ほげ", "", ""},
      {u"中央区中央1-1", "", ""},
  };
  for (const auto& c : cases) {
    const AddressAnswer a = index.resolve(QStringView(c.text));
    EXPECT_EQ(a.normalized.toStdString(), c.normalized) << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(normalizedAddress(a, true).toStdString(), c.ascii) << QString::fromUtf16(c.text).toStdString();
  }
}

}  // namespace
}  // namespace telmaro
