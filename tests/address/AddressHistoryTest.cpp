// The engine over a database that holds earlier editions' history, made for the case: a
// rename, a merger, a ward split over two new wards, a former name another municipality has
// today, retired town and business codes, and history tables the engine cannot use.
#include "address/AddressIndex.h"
#include "db/Database.h"
#include "db/HistoryTables.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace telmaro {
namespace {

const QString kToday = QStringLiteral(
    "INSERT INTO ZIPDATA VALUES"
    " (1,'6692300','兵庫県','丹波篠山市','以下に掲載がない場合',28221,NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
    " (2,'6692332','兵庫県','丹波篠山市','北新町',28221,NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
    " (3,'8111242','福岡県','那珂川市','西隈',40231,NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
    " (4,'3240600','栃木県','那須郡那珂川町','以下に掲載がない場合',9411,NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
    " (5,'3240611','栃木県','那須郡那珂川町','小川',9411,NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
    " (6,'4320000','静岡県','浜松市中央区','以下に掲載がない場合',22138,NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
    " (7,'4338105','静岡県','浜松市中央区','三方原町',22138,NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
    " (8,'4300946','静岡県','浜松市中央区','元城町',22138,NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
    " (9,'4320000','静岡県','浜松市浜名区','以下に掲載がない場合',22139,NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
    " (10,'4311305','静岡県','浜松市浜名区','細江町気賀',22139,NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
    " (11,'4341111','静岡県','浜松市中央区','新町',22138,NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
    " (12,'4342222','静岡県','浜松市浜名区','新町',22139,NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
    " (13,'0310051','青森県','八戸市','堤町',2203,NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
    " (14,'8701143','大分県','大分市','田尻',44201,NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
    " (15,'8701144','大分県','大分市','田尻西',44201,NULL,NULL,NULL,NULL,NULL,NULL,NULL);");

const QString kHistory = QStringLiteral(
    "INSERT INTO HISTORY_EDITIONS VALUES ('2023-10-23','town','ken_all-2023-10.zip',1,'',1);"
    "INSERT INTO HISTORY_MUNICIPALITIES VALUES"
    " ('兵庫県','篠山市','ｻｻﾔﾏｼ',28221,'丹波篠山市',28221,2,'2019-03-25'),"
    " ('福岡県','筑紫郡那珂川町','ﾁｸｼｸﾞﾝﾅｶｶﾞﾜﾏﾁ',40305,'那珂川市',40231,1,'2015-10-26'),"
    " ('静岡県','浜松市中区','ﾊﾏﾏﾂｼﾅｶｸ',22131,'浜松市中央区',22138,2,'2023-10-23'),"
    " ('静岡県','浜松市北区','ﾊﾏﾏﾂｼｷﾀｸ',22135,'浜松市浜名区',22139,2,'2023-10-23'),"
    " ('静岡県','浜松市北区','ﾊﾏﾏﾂｼｷﾀｸ',22135,'浜松市中央区',22138,1,'2023-10-23'),"
    // a name that leads nowhere today, and one whose today's municipality the data lacks
    " ('北海道','消えた町',NULL,1999,NULL,NULL,0,'2015-10-26'),"
    " ('北海道','幌加内村',NULL,1998,'存在しない町',1997,1,'2015-10-26');"
    "INSERT INTO HISTORY_TOWNS VALUES"
    // renamed: its code is today's 田尻西's
    " ('大分県','大分市',44201,'大分市',44201,'田尻グリーンハイツ',NULL,'8701144','2015-10-26','大分市','田尻西','8701144'),"
    // gone with its code
    " ('大分県','大分市',44201,'大分市',44201,'田尻旧町',NULL,'8701199','2015-10-26',NULL,NULL,NULL);"
    "INSERT INTO HISTORY_CODES VALUES"
    // a retired town code whose address today's data decides
    " ('6692399','town','兵庫県','篠山市',28221,'北新町',NULL,NULL,NULL,NULL,NULL,NULL,'2019-03-25','6692332'),"
    // a retired business code: the office is gone, the town's code stands for its address
    " ('0318550','business','青森県','八戸市',2203,'大字堤町１１－２',NULL,NULL,NULL,NULL,'東北電力　株式会社　八戸営業所',"
    "  NULL,'2023-10-23','0310051'),"
    // a code whose address today's data decides nothing for
    " ('4339999','town','静岡県','浜松市北区',22135,'新町',NULL,NULL,NULL,NULL,NULL,NULL,'2023-10-23',NULL),"
    // a row that is not of its form is left out
    " ('12','town','静岡県','浜松市北区',22135,'新町',NULL,NULL,NULL,NULL,NULL,NULL,'2023-10-23',NULL);");

struct Built {
  test::TempDir dir;
  std::shared_ptr<const AddressIndex> index;
};

std::unique_ptr<Built> build(const QString& sql) {
  auto b = std::make_unique<Built>();
  const QString path = b->dir.file(u"TELMARO.MDB"_qs);
  test::makeDatabase(path, sql);
  Connection conn;
  EXPECT_FALSE(conn.open(path));
  DbResult<std::shared_ptr<const AddressIndex>> index = AddressIndex::build(conn);
  EXPECT_TRUE(index) << index.error().description.toStdString();
  if (index) b->index = *index;
  return b;
}

std::string codeOf(const AddressAnswer& a) { return a.code ? a.code->toStdString() : "-"; }

std::string codesOf(const AddressAnswer& a) {
  QStringList codes;
  for (const AddressCandidate& c : a.candidates) codes << c.code;
  return codes.join(u',').toStdString();
}

struct Case {
  const char16_t* text;
  AddressLevel level;
  const char* code;
  const char* reasons;
  const char* read;        // the reading joined, "" when not checked
  const char* candidates;  // their codes, "" when not checked
};

TEST(AddressHistory, FormerNamesReadAsTodaysAndRetiredCodesAnswerByTheirLastAddress) {
  const auto built = build(test::zipdataSchema() + historySchema() + kToday + kHistory);
  ASSERT_TRUE(built->index);
  using L = AddressLevel;
  for (const Case& c : {
           // a rename: the town's code, the reading naming both
           Case{u"兵庫県篠山市北新町41", L::Town, "6692332", "old-name", "兵庫県 篠山市→丹波篠山市 北新町 41", ""},
           Case{u"篠山市北新町", L::Town, "6692332", "old-name", "", ""},
           // a merger into a new city, the 郡 left out
           Case{u"福岡県那珂川町西隈1丁目", L::Town, "8111242", "old-name", "", ""},
           // today's 那珂川町 (栃木県) is read first where its towns are found
           Case{u"那珂川町小川", L::Town, "3240611", "", "", ""},
           // ... and the former one where they are not
           Case{u"那珂川町西隈", L::Town, "8111242", "old-name", "", ""},
           // a ward split over two: a town found in one of them decides
           Case{u"静岡県浜松市北区細江町気賀", L::Town, "4311305", "old-name", "静岡県 浜松市北区→浜松市浜名区 細江町気賀", ""},
           Case{u"浜松市北区三方原町", L::Town, "4338105", "old-name", "静岡県 浜松市北区→浜松市中央区 三方原町", ""},
           // ... a town of the name in both: no code, both offered, the ward most of it went to first
           Case{u"浜松市北区新町", L::Town, "-", "several-places,old-name", "", "4342222,4341111"},
           Case{u"浜松市中区元城町103-2", L::Town, "4300946", "old-name", "", ""},
           // the former name alone: today's municipality's answer
           Case{u"兵庫県篠山市", L::City, "-", "old-name", "", ""},
           // a retired code: today's code for its last address, in any form the box takes
           Case{u"6692399", L::Retired, "6692332", "retired-code", "", "6692332"},
           Case{u"〒669-2399", L::Retired, "6692332", "retired-code", "", "6692332"},
           Case{u"６６９－２３９９", L::Retired, "6692332", "retired-code", "", "6692332"},
           Case{u"0318550", L::Retired, "0310051", "retired-code", "", "0310051"},
           // ... its last address decides nothing today: offered, no code
           Case{u"4339999", L::Retired, "-", "retired-code", "", "4342222,4341111"},
           // a retired code written with its address today: the address's code, the code said retired
           Case{u"〒669-2399 兵庫県丹波篠山市北新町", L::Town, "6692332", "retired-code", "", ""},
           // ... with another address: they disagree
           Case{u"〒669-2399 静岡県浜松市中央区元城町", L::Town, "-", "code-disagrees", "", ""},
           // a town renamed, longer than today's town it begins with; one gone with its code
           Case{u"大分市田尻グリーンハイツ1-2", L::Town, "8701144", "old-name", "大分県 大分市 田尻グリーンハイツ→田尻西 1-2", ""},
           Case{u"大分市田尻1-2", L::Town, "8701143", "", "", ""},
           Case{u"大分市田尻旧町1-2", L::Town, "-", "near-town", "", ""},
           // a code no edition had, and names the history cannot lead anywhere
           Case{u"6690000", L::None, "-", "", "", ""},
           Case{u"北海道消えた町1", L::None, "-", "", "", ""},
           Case{u"北海道幌加内村1", L::None, "-", "", "", ""},
       }) {
    const AddressAnswer a = built->index->resolve(QStringView(c.text));
    const std::string input = QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(a.level, c.level) << input;
    EXPECT_EQ(codeOf(a), c.code) << input << " → " << codesOf(a);
    EXPECT_EQ(a.reasons.names().join(u',').toStdString(), c.reasons) << input;
    if (*c.read) EXPECT_EQ(a.read.joined().toStdString(), c.read) << input;
    if (*c.candidates) EXPECT_EQ(codesOf(a), c.candidates) << input;
  }
}

TEST(AddressHistory, TheAnswerSaysWhatTheEarlierEditionHad) {
  const auto built = build(test::zipdataSchema() + historySchema() + kToday + kHistory);
  ASSERT_TRUE(built->index);
  const AddressAnswer renamed = built->index->resolve(u"浜松市北区細江町気賀");
  ASSERT_TRUE(renamed.history);
  EXPECT_EQ(renamed.history->kind, AddressHistory::Kind::OldName);
  EXPECT_EQ(renamed.history->written, u"浜松市北区"_qs);
  EXPECT_EQ(renamed.history->today, u"浜松市浜名区"_qs);
  EXPECT_EQ(renamed.history->lastEdition, u"2023-10-23"_qs);
  EXPECT_EQ(renamed.normalized, u"静岡県浜松市浜名区細江町気賀"_qs);

  const AddressAnswer retired = built->index->resolve(u"0318550");
  ASSERT_TRUE(retired.history);
  EXPECT_EQ(retired.history->kind, AddressHistory::Kind::RetiredCode);
  EXPECT_EQ(retired.history->written, u"0318550"_qs);
  EXPECT_EQ(retired.history->today, u"青森県八戸市大字堤町１１－２　東北電力　株式会社　八戸営業所"_qs);
  EXPECT_EQ(retired.history->lastEdition, u"2023-10-23"_qs);
  EXPECT_FALSE(built->index->resolve(u"兵庫県丹波篠山市北新町").history);
}

TEST(AddressHistory, HistoryTheEngineCannotUseLeavesTodaysAnswers) {
  // Tables without history rows, and a history table lacking a column: today's data answers.
  for (const QString& history :
       {historySchema(),
        QStringLiteral("CREATE TABLE HISTORY_MUNICIPALITIES (prefecture TEXT, old_name TEXT);"
                       "INSERT INTO HISTORY_MUNICIPALITIES VALUES ('兵庫県','篠山市');")}) {
    const auto built = build(test::zipdataSchema() + history + kToday);
    ASSERT_TRUE(built->index);
    EXPECT_EQ(codeOf(built->index->resolve(u"兵庫県丹波篠山市北新町")), "6692332");
    EXPECT_EQ(built->index->resolve(u"兵庫県篠山市北新町").level, AddressLevel::Prefecture);
    EXPECT_EQ(built->index->resolve(u"6692399").level, AddressLevel::None);
  }
}

}  // namespace
}  // namespace telmaro
