// The address engine over the database built from the bundled data, Japan Post's own files: each
// note form it reads, each writing of an address, the cases it must leave undecided, business
// offices, buildings, 一円, 以下に掲載がない場合, postal codes and a leading 〒 code; and small
// databases for what the real one cannot show.
#include "CountryIndex.h"

#include "db/Database.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <thread>

namespace telmaro {
namespace {

using namespace test;

TEST(AddressIndex, Chome) {
  expectAll({
      // （１～１９丁目） and （２０～２８丁目）, in each writing of the chome
      {u"北海道札幌市中央区大通西25丁目3-1", L::Chome, "0640820"},
      {u"札幌市中央区大通西二十五丁目", L::Chome, "0640820"},
      {u"札幌市中央区大通西２５－３－１", L::Chome, "0640820"},
      {u"札幌市中央区大通西3-7", L::Chome, "0600042"},
      {u"札幌市中央区大通西 3丁目", L::Chome, "0600042"},
      {u"札幌市中央区大通西", L::Town, "-", "0640820"},
      {u"札幌市中央区大通西30丁目", L::Town, "-"},
      // （１、２丁目） and （３丁目）
      {u"港区海岸1-2-3", L::Chome, "1050022"},
      {u"港区海岸３丁目", L::Chome, "1080022"},
      // （８丁目), the town's one record: another chome is not decided
      {u"札幌市南区南三十条西8丁目", L::Chome, "0050030"},
      {u"札幌市南区南30条西9丁目", L::Town, "-"},
      // （丁目） and （番地）
      {u"小山市神鳥谷2丁目", L::Chome, "3230034"},
      {u"小山市神鳥谷1234", L::Banchi, "3230827"},
      {u"小山市神鳥谷1-2-3", L::Chome, "3230034"},
      {u"小山市神鳥谷5", L::Town, "-"},
      // a chome with its blocks: （３丁目、４丁目３～９番）（４丁目１～２番・１０～２７番、５丁目）
      {u"江戸川区西瑞江4-5-1", L::Chome, "1320015"},
      {u"江戸川区西瑞江4丁目12番", L::Chome, "1340015"},
      {u"江戸川区西瑞江4丁目", L::Town, "-"},
      // （３丁目１８・２１番）
      {u"新宿区戸山3-18-1", L::Chome, "1690052"},
      {u"新宿区戸山3-20", L::Chome, "1620052"},
      // （２丁目１番１～２３号、２番）
      {u"新宿区西早稲田2-1-5", L::Chome, "1620051"},
      {u"新宿区西早稲田2-1-30", L::Chome, "1690051"},
      {u"新宿区西早稲田2-2-1", L::Chome, "1620051"},
      // （N丁目N～N番地）
      {u"厚岸町門静4丁目60番地", L::Chome, "0880874"},
      {u"厚岸町門静4丁目200", L::Chome, "0881126"},
      // a town named by its chome, and one holding a number in kanji
      {u"北区北10条西1丁目", L::Chome, "0010010"},
      {u"札幌市北区北十条西", L::Town, "-"},
  });
}

TEST(AddressIndex, BlockNumbers) {
  expectAll({
      // （１～１３１番地） and （その他）
      {u"札幌市南区常盤123", L::Banchi, "0050865"},
      {u"札幌市南区常盤200", L::Banchi, "0050863"},
      {u"札幌市南区常盤", L::Town, "-"},
      // （１７番地）
      {u"札幌市南区真駒内17", L::Banchi, "0050008"},
      {u"札幌市南区真駒内18番地", L::Banchi, "0050861"},
      // （２７９４－１２番地）: the sub-number decides
      {u"美唄市光珠内町南2794-12", L::Banchi, "0682181"},
      {u"美唄市光珠内町南2794番地の5", L::Banchi, "0790167"},
      {u"美唄市光珠内町南2794", L::Town, "-"},
      // （６７－４～１１３－７番地）
      {u"本別町追名牛100", L::Banchi, "0893672"},
      {u"本別町追名牛50", L::Banchi, "0893327"},
      // （２００番以上）, （４５０番地以下） and （４５１番地以上）
      {u"気仙沼市唐桑町西舞根250", L::Banchi, "9880927"},
      {u"気仙沼市唐桑町西舞根100", L::Banchi, "9880527"},
      {u"紀の川市竹房450", L::Banchi, "6496413"},
      {u"紀の川市竹房451", L::Banchi, "6496162"},
      // chome-block-house numbers as a number list: （１－１－８、…） and （その他）
      {u"名古屋市中村区名駅1-1-8", L::Banchi, "4530002"},
      {u"名古屋市中村区名駅1-1-4", L::Banchi, "4500002"},
  });
}

TEST(AddressIndex, SubAreas) {
  expectAll({
      {u"名古屋市緑区鳴海町字赤塚5", L::Town, "4580845"},
      {u"名古屋市緑区鳴海町八ツ松1", L::Town, "4580819"},
      {u"名古屋市緑区鳴海町字徳重18番地の44", L::Town, "4580801"},  // （その他）
      {u"愛知県安城市和泉町井ノ上1番地1", L::Town, "4441225"},        // （井上）, written with ノ
      {u"留萌郡小平町平和1区", L::Town, "0783313"},
      {u"札幌市白石区南郷通3丁目北", L::Town, "0030023"},
      {u"札幌市白石区南郷通3丁目南", L::Town, "0030022"},
      // a record with no note beside a sub-area's
      {u"仙台市太白区長町越路5", L::Town, "9820837"},
      {u"仙台市太白区長町5丁目", L::Town, "9820011"},
      // every record of the town has one code
      {u"射水市三ケ123", L::Town, "9390341"},
      // the town's one record names a sub-area the text does not
      // two offices at one address with codes of their own, the town's record another sub-area's
      {u"北九州市戸畑区大字中原46-59", L::Town, "-", "8048588"},
      // a town name listing two towns: 甲、乙
      {u"小豆郡土庄町甲282-1", L::Town, "7614101"},
      // 地割 towns named in a range: 越中畑６４地割～越中畑６６地割
      {u"岩手県和賀郡西和賀町越中畑65地割", L::Town, "0295523"},
  });
}

TEST(AddressIndex, Buildings) {
  expectAll({
      {u"新宿区西新宿2-6-1 新宿住友ビル30階", L::Building, "1630230"},
      {u"新宿区西新宿2-6-1 新宿住友ビル", L::Building, "1630290"},
      {u"新宿区西新宿2-6-1 新宿住友ビル B1", L::Building, "1630290"},
      {u"新宿区西新宿2-6-1 新宿住友ビル地下2階", L::Building, "1630290"},
      {u"新宿区西新宿新宿住友ビル３０Ｆ", L::Building, "1630230"},
      {u"新宿区西新宿2-6-1 新宿住友ビル 1、30階", L::Town, "-", "1630230"},
      {u"新宿区西新宿2-8-1", L::Town, "1600023", "1638001"},  // the town, and 東京都庁 after it
      {u"港区港南2-15-1 品川インターシティA棟5階", L::Building, "1086005"},
      {u"港区赤坂1-12-32 アーク森ビル 20階", L::Building, "1076020"},
      {u"港区赤坂1-12-32 ｱｰｸ森ﾋﾞﾙ 20階", L::Building, "1076020"},
      {u"仙台市青葉区中央1-3-1 アエルビル 5階", L::Building, "9806105"},
      {u"名古屋市中村区名駅4-7-1 ミッドランドスクエア 40階", L::Building, "4506240"},
      // not a building of the data: 新霞が関ビル is not 霞が関ビル, 東京倶楽部ビルディング no ビル of
      // it, 丸の内二重橋ビルディング not 丸の内ビルディング; the business office there after the town
      {u"千代田区霞が関3-3-2新霞が関ビル5階", L::Town, "1000013"},
      {u"千代田区霞が関3-2-6東京倶楽部ビルディング", L::Town, "1000013", "1008937"},
      {u"千代田区丸の内3-2-3 丸の内二重橋ビルディング20階", L::Town, "1000005", "1008333"},
  });
}

TEST(AddressIndex, MunicipalitiesAndTheirFallbacks) {
  expectAll({
      // 一円: any address of the municipality
      {u"利島村", L::City, "1000301"},
      {u"東京都利島村123", L::City, "1000301"},
      // 以下に掲載がない場合: a town the data does not list; not one close to a listed town, nor a
      // town that a neighbouring ward has
      {u"新宿区ほげ", L::City, "1600000"},
      {u"新宿区西新宿橋1", L::Town, "-", "1600023"},
      {u"新宿区西新橋1", L::Town, "-", "1050003"},
      // a street direction with no town after it, a street with a town the engine does not read
      {u"京都市中京区河原町通三条下る", L::City, "-"},
      {u"京都市中京区堀川通二条城前ほげ町", L::City, "-"},
      // numbers right after the municipality: の次に番地がくる場合 and its ranges
      {u"岡谷市123", L::Banchi, "3940091"},
      {u"岡谷市本町1-2", L::Town, "3940028"},
      {u"北都留郡小菅村700", L::Banchi, "4090211"},
      {u"小菅村100", L::Banchi, "4090142"},
      {u"琴平町500", L::Banchi, "7660001"},
      // 下田市 has a town named 一丁目 too: 1-4-28 reads both ways
      {u"下田市1-4-30", L::Town, "-", "4150021"},
      // the text names the municipality and nothing else
      {u"札幌市中央区", L::City, "-"},
      {u"府中市", L::City, "-"},
      {u"東京都", L::Prefecture, "-"},
      {u"東京都ほげ", L::Prefecture, "-"},
  });
  const AddressIndex& index = Country::index();
  EXPECT_GT(index.resolve(u"東京都").candidates.size(), 8000u);
  // More text that reads as nothing: each municipality's own answer for a town it lacks.
  EXPECT_EQ(index.resolve(u"東京都ほげ").candidates.size(), 62u);
  EXPECT_EQ(index.resolve(u"札幌市中央区").candidates.size(), 298u);
}

TEST(AddressIndex, WritingsOfTheMunicipality) {
  expectAll({
      // the prefecture left out, a 郡 left out
      {u"北海道鷹栖町南1条1丁目", L::Town, "0711201"},
      {u"上川郡鷹栖町南一条", L::Town, "0711201"},
      {u"鷹栖町南１条", L::Town, "0711201"},
      // a ward alone, and a designated city without its ward
      {u"中央区大通西25", L::Chome, "0640820"},
      {u"港区芝浦4丁目", L::Chome, "1080023"},
      {u"札幌市大通西20", L::Chome, "0640820"},
      // 府中市 in two prefectures; the town decides
      {u"府中市宮西町1-1", L::Town, "1830022"},
      // a ward name of several cities and a town of several of them
      {u"中央区中央1-1", L::Town, "-"},
      // ケ for ヶ and が
      {u"千代田区霞ヶ関3-2-5", L::Town, "1000013"},
      {u"岐阜県不破郡関ケ原町関ヶ原", L::Town, "5031501"},
      {u"関ヶ原町関ケ原", L::Town, "5031501"},
      // a Kyoto address with its street direction, before the town or after it
      {u"京都市中京区寺町通御池上る上本能寺前町488", L::Town, "6040925"},
      {u"京都市上京区烏丸通今出川上る今出川町", L::Town, "6020033"},
      {u"京都市上京区今出川町浄福寺通元誓願寺上る", L::Town, "6028454"},
      {u"京都市上京区今出川町", L::Town, "-"},
      {u"京都市中京区河原町通二条南入一之船入町537", L::Town, "6040924"},
      // a count of blocks after the direction, and the ward's name kept to its ward
      {u"京都市上京区堀川通寺之内上る４丁目天神北町１番地の１", L::Town, "6020087"},
      // no municipality
      {u"大通西25-3-1", L::None, "-"},
      {u"", L::None, "-"},
      {u"ほげ", L::None, "-"},
  });
}

TEST(AddressIndex, BusinessOffices) {
  expectAll({
      // PO boxes: the box's own code first
      {u"札幌市中央区北一条西9丁目1-5（札幌中央郵便局私書箱第29号）", L::Business, "0608703"},
      {u"北海道札幌市中央区北1条西9-1-5 札幌中央郵便局私書箱第29号", L::Business, "0608703"},
      // an office at an address whose town decides: the town's code, the office after it
      {u"札幌市中央区大通西3丁目7番地", L::Chome, "0600042", "0608601"},
      // an office where the town decides nothing: its own code
      {u"下田市1-4-28", L::Business, "4158506"},
  });
  const AddressAnswer a = Country::index().resolve(u"札幌市中央区大通西３丁目７番地");
  ASSERT_GE(a.candidates.size(), 2u);
  EXPECT_EQ(a.candidates[1].business, u"大和証券　株式会社　札幌支店"_qs);
  EXPECT_TRUE(a.candidates[1].townKana.isEmpty());
  EXPECT_FALSE(a.candidates[1].businessKana.isEmpty());
}

TEST(AddressIndex, PostalCodes) {
  expectAll({
      {u"1600022", L::Code, "1600022"},
      {u"160-0022", L::Code, "1600022"},
      {u"１６０－００２２", L::Code, "1600022"},
      {u"〒160-0022", L::Code, "1600022"},
      {u"160 0022", L::Code, "1600022"},
      {u"160ー0022", L::Code, "1600022"},
      {u"160", L::Code, "-", "1600022"},
      {u"9999999", L::None, "-"},
      {u"16", L::None, "-"},
  });
  const AddressAnswer a = Country::index().resolve(u"160");
  EXPECT_EQ(a.candidates.size(), 159u);
  EXPECT_EQ(a.givenCode, std::nullopt);
  EXPECT_EQ(Country::index().resolve(u"〒160-0022").givenCode, u"1600022"_qs);
}

TEST(AddressIndex, PostalCodeBeforeTheAddress) {
  const AddressIndex& index = Country::index();
  const struct {
    const char16_t* text;
    const char* code;
    bool disagrees;
  } cases[] = {
      {u"〒064-0820 北海道札幌市中央区大通西25丁目3-1", "0640820", false},
      {u"0640820 札幌市中央区大通西25丁目", "0640820", false},
      // the address offers two codes, the 〒 code picks one of them
      {u"〒064-0820 札幌市中央区大通西", "0640820", false},
      // the address decides another code: neither is taken
      {u"〒060-0042 札幌市中央区大通西25丁目", "-", true},
      {u"〒100-0001 東京都新宿区西新宿2-8-1", "-", true},
      // an address that reads as nothing: the code's records
      {u"〒160-0022 ほげ", "1600022", false},
  };
  for (const auto& c : cases) {
    const AddressAnswer a = index.resolve(QStringView(c.text));
    const std::string input = QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(codeOf(a), c.code) << input << " → " << describe(a);
    EXPECT_EQ(a.givenCodeDisagrees, c.disagrees) << input;
    EXPECT_TRUE(a.givenCode.has_value()) << input;
  }
  const AddressAnswer disagreeing = index.resolve(u"〒100-0001 東京都新宿区西新宿2-8-1");
  EXPECT_TRUE(offers(disagreeing, "1600023"));
  EXPECT_TRUE(offers(disagreeing, "1000001"));
}

TEST(AddressIndex, Reading) {
  const AddressIndex& index = Country::index();
  const struct {
    const char16_t* text;
    const char* read;
    const char* rest;
  } cases[] = {
      {u"北海道札幌市中央区大通西25丁目3-1", "北海道 札幌市中央区 大通西 ２５丁目 3-1", "3-1"},
      {u"札幌市中央区大通西２５－３－１", "北海道 札幌市中央区 大通西 ２５丁目 ３－１", "３－１"},
      {u"鷹栖町南１条 1丁目", "北海道 上川郡鷹栖町 南一条 1丁目", "1丁目"},
      {u"東京都新宿区西新宿2-6-1 新宿住友ビル30階", "東京都 新宿区 西新宿 2-6-1 新宿住友ビル30階",
       "2-6-1 新宿住友ビル30階"},
      // Several municipalities of the name: no prefecture to tell.
      {u"中央区中央1-1", "中央区", ""},
  };
  for (const auto& c : cases) {
    const AddressAnswer a = index.resolve(QStringView(c.text));
    EXPECT_EQ(a.read.joined().toStdString(), c.read) << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(a.read.rest.toStdString(), c.rest) << QString::fromUtf16(c.text).toStdString();
  }
}

TEST(AddressIndex, CandidatesCarryTheStoredFields) {
  const AddressAnswer a = Country::index().resolve(u"札幌市中央区大通西25丁目");
  ASSERT_EQ(a.candidates.size(), 1u);
  const AddressCandidate& c = a.candidates.front();
  EXPECT_EQ(c.code, u"0640820"_qs);
  EXPECT_EQ(c.prefecture, u"北海道"_qs);
  EXPECT_EQ(c.city, u"札幌市中央区"_qs);
  EXPECT_EQ(c.town, u"大通西"_qs);
  EXPECT_EQ(c.note, u"（２０～２８丁目）"_qs);
  EXPECT_TRUE(c.business.isEmpty());
  EXPECT_EQ(c.prefectureKana, u"ﾎｯｶｲﾄﾞｳ"_qs);
  EXPECT_EQ(c.cityKana, u"ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ"_qs);
  EXPECT_EQ(c.townKana, u"ｵｵﾄﾞｵﾘﾆｼ"_qs);
  EXPECT_EQ(c.cityCode, 1101);
  EXPECT_GT(c.id, 0);
}

// The UTF-8 edition writes 〜 and − where KEN_ALL.CSV writes ～ and －: the same answers, each
// showing its own database's text.
TEST(AddressIndex, TheUtf8EditionAnswersAlike) {
  const auto codes = [](const AddressAnswer& a) {
    std::string out = addressLevelName(a.level).toStdString();
    out.append(" ").append(codeOf(a));
    for (const AddressCandidate& c : a.candidates) out.append(" ").append(c.code.toStdString());
    return out;
  };
  const char16_t* texts[] = {
      u"札幌市中央区大通西25丁目3-1", u"本別町追名牛100", u"美唄市光珠内町南2794-12", u"岩手県和賀郡西和賀町越中畑65地割",
      u"新宿区西早稲田2-1-30",       u"名古屋市中村区名駅1-1-8",
  };
  for (const char16_t* text : texts) {
    const AddressAnswer a = Country::index().resolve(QStringView(text));
    const AddressAnswer b = Country::index("utf_ken_all.zip").resolve(QStringView(text));
    EXPECT_EQ(codes(a), codes(b)) << QString::fromUtf16(text).toStdString();
    EXPECT_TRUE(a.code.has_value()) << QString::fromUtf16(text).toStdString();
  }
}

// Every business office's own address, as the business-office file writes it: a real street
// address with a known answer. The code decided, if any, is the office's own or one of its
// municipality's town records; never one of another municipality.
TEST(AddressIndex, EveryBusinessAddressKeepsToItsMunicipality) {
  const AddressIndex& index = Country::index();
  Connection conn;
  ASSERT_FALSE(conn.open(Country::path()));
  std::map<QString, std::set<QString>> townCodes;  // prefecture + municipality: its towns' codes
  auto towns = conn.execute(QStringLiteral(
      "SELECT 都道府県名漢字 || 市区町村名漢字, 新郵便番号 FROM ZIPDATA WHERE 会社名漢字 IS NULL"));
  ASSERT_TRUE(towns) << towns.error().description.toStdString();
  for (; !towns->eof(); towns->moveNext()) townCodes[*towns->value(0)].insert(*towns->value(1));
  auto rs = conn.execute(QStringLiteral(
      "SELECT 都道府県名漢字 || 市区町村名漢字, coalesce(町域名漢字, ''), 新郵便番号 FROM ZIPDATA "
      "WHERE 会社名漢字 IS NOT NULL"));
  ASSERT_TRUE(rs) << rs.error().description.toStdString();
  int offices = 0, decided = 0;
  for (; !rs->eof(); rs->moveNext()) {
    ++offices;
    const QString municipality = *rs->value(0);
    const QString text = municipality + *rs->value(1);
    const QString own = *rs->value(2);
    const AddressAnswer a = index.resolve(text);
    if (!a.code) continue;
    ++decided;
    EXPECT_TRUE(*a.code == own || townCodes[municipality].count(*a.code)) << text.toStdString() << " → " << describe(a);
  }
  EXPECT_GT(offices, 20000);
  EXPECT_GT(decided, offices * 9 / 10);
}

TEST(AddressIndex, ResolvesOnSeveralThreadsAtOnce) {
  const AddressIndex& index = Country::index();
  const char16_t* texts[] = {u"札幌市中央区大通西25丁目3-1", u"新宿区西新宿2-6-1 新宿住友ビル30階", u"160", u"岡谷市123"};
  std::vector<std::string> expected;
  for (const char16_t* t : texts) expected.push_back(describe(index.resolve(QStringView(t))));
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int k = 0; k < 4; ++k) {
    threads.emplace_back([&] {
      for (int round = 0; round < 200; ++round) {
        for (std::size_t i = 0; i < std::size(texts); ++i) {
          if (describe(index.resolve(QStringView(texts[i]))) != expected[i]) ++mismatches;
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(AddressIndex, LongAndOddTexts) {
  const AddressIndex& index = Country::index();
  EXPECT_EQ(index.resolve(QString(kMaxAddressText + 1, u'新')).level, AddressLevel::None);
  // Within the limit, a long text after a real address still reads the address.
  const QString longRest = u"札幌市中央区大通西25丁目"_qs + QString(5000, u'あ');
  EXPECT_EQ(index.resolve(longRest).level, AddressLevel::Chome);
  // An unpaired surrogate, control characters and private-use marks read as nothing.
  const char16_t odd[] = {0xD800, u'札', 0x0007, 0xE001, 0xE005, u'1', 0};
  EXPECT_EQ(index.resolve(QStringView(odd)).level, AddressLevel::None);
}

// ---- small databases -----------------------------------------------------------------------

DbResult<std::shared_ptr<const AddressIndex>> buildFrom(const QString& sql) {
  test::TempDir dir;
  const QString path = dir.file(u"TELMARO.MDB"_qs);
  test::makeDatabase(path, sql);
  Connection conn;
  if (DbStatus failed = conn.open(path)) return *failed;
  return AddressIndex::build(conn);
}

TEST(AddressIndexFixture, ATableWithoutBusinessAndCommentFields) {
  auto index = buildFrom(QStringLiteral(
      "CREATE TABLE ZIPDATA (id INTEGER PRIMARY KEY, 新郵便番号 TEXT, 都道府県名漢字 TEXT, 市区町村名漢字 TEXT,"
      " 町域名漢字 TEXT, 地方自治体コード INTEGER, 都道府県名カタカナ TEXT, 市区町村名カタカナ TEXT, 町域名カタカナ TEXT);"
      "INSERT INTO ZIPDATA VALUES (1,'1600023','東京都','新宿区','西新宿',13104,'ﾄｳｷｮｳﾄ','ｼﾝｼﾞｭｸｸ','ﾆｼｼﾝｼﾞｭｸ');"));
  ASSERT_TRUE(index) << index.error().description.toStdString();
  const AddressAnswer a = (*index)->resolve(u"新宿区西新宿2-8-1");
  EXPECT_EQ(codeOf(a), "1600023");
  EXPECT_EQ(a.level, AddressLevel::Town);
}

TEST(AddressIndexFixture, RecordsTheEngineCannotUseAreLeftOut) {
  // A Null name, a code that is not seven digits, an id that is not a number: none is offered.
  auto index = buildFrom(QStringLiteral(
      "CREATE TABLE ZIPDATA (id, 新郵便番号, 都道府県名漢字, 市区町村名漢字, 町域名漢字, 地方自治体コード);"
      "INSERT INTO ZIPDATA VALUES"
      " (1,'1600023','東京都','新宿区','西新宿',13104),"
      " (2,'16000','東京都','新宿区','新宿',13104),"
      " (3,'1600001',NULL,'新宿区','新宿',13104),"
      " ('x','1600002','東京都','新宿区','新宿',13104),"
      " (4,'1600022','東京都','新宿区','新宿',13104);"));
  ASSERT_TRUE(index);
  EXPECT_EQ((*index)->recordCount(), 2u);
  EXPECT_EQ(codeOf((*index)->resolve(u"新宿区新宿1")), "1600022");
}

TEST(AddressIndexFixture, AnEmptyTableAnswersNone) {
  auto index = buildFrom(test::zipdataSchema());
  ASSERT_TRUE(index);
  EXPECT_EQ((*index)->resolve(u"新宿区西新宿").level, AddressLevel::None);
  EXPECT_EQ((*index)->resolve(u"1600023").level, AddressLevel::None);
}

TEST(AddressIndexFixture, FailsOnWhatIsNotAPostalTable) {
  EXPECT_FALSE(buildFrom(QStringLiteral("CREATE TABLE other (x);")));
  const auto view = buildFrom(QStringLiteral("CREATE TABLE t (x); CREATE VIEW ZIPDATA AS SELECT * FROM t;"));
  ASSERT_FALSE(view);
  EXPECT_EQ(view.error().number, kErrNotATable);
  EXPECT_FALSE(buildFrom(QStringLiteral("CREATE TABLE ZIPDATA (id INTEGER, 新郵便番号 TEXT);")));
}

}  // namespace
}  // namespace telmaro
