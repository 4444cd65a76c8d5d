// The prefecture and city lists: entries, order, the city query text, failures and the focus.
#include "search/PickLists.h"

#include "search/ScriptedBoxes.h"
#include "search/TextPrint.h"
#include "support/Fixtures.h"

#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

namespace telmaro {
namespace {

// A pick list that keeps its entries, text and focus.
class RecordingList : public PickList {
 public:
  void clear() override { entries.clear(); text.clear(); ++clears; }
  void add(const QString& entry) override { entries.append(entry); }
  void setText(const QString& t) override { text = t; }
  void setFocus() override { ++focused; }

  QStringList entries;
  QString text;
  int clears = 0;
  int focused = 0;
};

class PickListsTest : public ::testing::Test {
 protected:
  void SetUp() override { test::makeDatabase(path, test::smallPostalData() + extraRows()); }

  static QString extraRows() {
    // A municipality name under two codes of one prefecture, and codes out of name order.
    return QStringLiteral(
        "INSERT INTO ZIPDATA VALUES"
        " (20,'0400000','北海道','函館市',NULL,1202,'ﾎｯｶｲﾄﾞｳ','ﾊｺﾀﾞﾃｼ',NULL,NULL,NULL,NULL,NULL),"
        " (21,'0410000','北海道','伊達市',NULL,1233,'ﾎｯｶｲﾄﾞｳ','ﾀﾞﾃｼ',NULL,NULL,NULL,NULL,NULL),"
        " (22,'0520000','北海道','伊達市',NULL,1203,'ﾎｯｶｲﾄﾞｳ','ﾀﾞﾃｼ',NULL,NULL,NULL,NULL,NULL),"
        " (23,'0520001','北海道','伊達市','旭町',1203,'ﾎｯｶｲﾄﾞｳ','ﾀﾞﾃｼ','ｱｻﾋﾁｮｳ',NULL,NULL,NULL,NULL),"
        " (24,'0300000','青森県','弘前市',NULL,2202,'ｱｵﾓﾘｹﾝ','ﾋﾛｻｷｼ',NULL,NULL,NULL,NULL,NULL);");
  }

  test::TempDir dir;
  const QString path = dir.file("TELMARO.MDB");
  test::ScriptedBoxes boxes;
  RecordingList list;
};

TEST_F(PickListsTest, PrefecturesFollowAllPrefecturesInCodeOrder) {
  list.add("old");
  EXPECT_FALSE(F_setKEN(list, path, boxes));
  EXPECT_EQ(list.entries, QStringList({"全県", "北海道", "青森県", "東京都"}));
  EXPECT_EQ(list.text, "全県");
  EXPECT_EQ(list.focused, 0);
  EXPECT_TRUE(boxes.oks.isEmpty());
}

TEST_F(PickListsTest, CitiesOfOnePrefectureByCodeThenName) {
  EXPECT_FALSE(F_setCITY(list, 1, path, boxes));
  // 伊達市 is listed once per code: 1203 and 1233.
  EXPECT_EQ(list.entries, QStringList({"市町村を選択してください", "札幌市中央区", "函館市", "伊達市", "伊達市"}));
  EXPECT_EQ(list.text, "市町村を選択してください");
  EXPECT_EQ(list.focused, 1);
  EXPECT_TRUE(boxes.oks.isEmpty());

  EXPECT_FALSE(F_setCITY(list, 2, path, boxes));
  EXPECT_EQ(list.entries, QStringList({"市町村を選択してください", "青森市", "弘前市"}));
}

TEST_F(PickListsTest, PrefectureWithoutRowsLeavesThePlaceholderAlone) {
  for (int k : {3, 47, 0, -1, 2147483647}) {
    list.entries = {"stale"};
    EXPECT_FALSE(F_setCITY(list, k, path, boxes)) << k;
    EXPECT_EQ(list.entries, QStringList({"市町村を選択してください"})) << k;
  }
  EXPECT_TRUE(boxes.oks.isEmpty());
}

TEST(PickLists, CityQueryText) {
  EXPECT_EQ(cityListQuery(1),
            "SELECT Min(ID) AS ID, 市区町村名漢字 From ZIPDATA Where [地方自治体コード] >= 1000 And [地方自治体コード] < 2000 "
            "GROUP BY [地方自治体コード],市区町村名漢字  ORDER BY [地方自治体コード],市区町村名漢字 ");
  EXPECT_TRUE(cityListQuery(47).contains(">= 47000 And [地方自治体コード] < 48000 "));
}

TEST_F(PickListsTest, PrefectureClickEmptiesOrFillsTheCityList) {
  cmbKEN_Click(2, list, path, boxes);
  EXPECT_EQ(list.entries.size(), 3);
  cmbKEN_Click(0, list, path, boxes);
  EXPECT_TRUE(list.entries.isEmpty());
  EXPECT_TRUE(list.text.isEmpty());
  EXPECT_EQ(list.focused, 1);  // only the fill moves the focus
}

// A prefecture row without a name keeps its place, empty, so that every later entry stands for
// its own codes (a city search of 神奈川県 reads codes 14000 to 14999, and 沖縄県 is the 47th);
// one box names each such row.
TEST_F(PickListsTest, APrefectureWithoutANameKeepsItsPlace) {
  static const char* const kJis[] = {"北海道", "青森県", "岩手県", "宮城県", "秋田県", "山形県", "福島県", "茨城県",
                                     "栃木県", "群馬県", "埼玉県", "千葉県", "東京都", "神奈川県", "新潟県", "富山県",
                                     "石川県", "福井県", "山梨県", "長野県", "岐阜県", "静岡県", "愛知県", "三重県",
                                     "滋賀県", "京都府", "大阪府", "兵庫県", "奈良県", "和歌山県", "鳥取県", "島根県",
                                     "岡山県", "広島県", "山口県", "徳島県", "香川県", "愛媛県", "高知県", "福岡県",
                                     "佐賀県", "長崎県", "熊本県", "大分県", "宮崎県", "鹿児島県", "沖縄県"};
  const struct {
    const char* what;
    std::vector<int> nulls;  // 県CD whose 県名 is Null
  } cases[] = {{"東京都", {13}}, {"the first and the last", {1, 47}}};
  for (const auto& c : cases) {
    QString sql = test::zipdataSchema().replace("県名 TEXT NOT NULL", "県名 TEXT") + "INSERT INTO 県TBL VALUES ";
    QStringList expected = {"全県"};
    QStringList notes;
    for (int code = 1; code <= 47; ++code) {
      const bool null = std::find(c.nulls.begin(), c.nulls.end(), code) != c.nulls.end();
      sql += QString("(%1, %2)%3").arg(code).arg(null ? "NULL" : QString("'%1'").arg(kJis[code - 1])).arg(code < 47 ? "," : ";");
      expected << (null ? QString() : QString(kJis[code - 1]));
      if (null) {
        notes << QString("県TBL の %1 行目（県CD の順）の県名が Null のため、都道府県の一覧の %1 番目を空欄にしました。").arg(code);
      }
    }
    test::makeDatabase(path, sql);
    boxes.oks.clear();
    EXPECT_TRUE(F_setKEN(list, path, boxes)) << c.what;
    EXPECT_EQ(list.entries, expected) << c.what;
    EXPECT_EQ(list.text, "全県") << c.what;
    EXPECT_EQ(boxes.oks, QStringList{notes.join('\r')}) << c.what;
  }
}

// Any failure is shown in an OK box and stops the fill, keeping what was added.
TEST_F(PickListsTest, FailureKeepsWhatWasAdded) {
  // No 県TBL; then no ZIPDATA; then the file gone or junk.
  test::makeDatabase(path, "CREATE TABLE ZIPDATA (id);");
  EXPECT_TRUE(F_setKEN(list, path, boxes));
  EXPECT_EQ(list.entries, QStringList({"全県"}));
  EXPECT_EQ(list.text, "全県");
  EXPECT_TRUE(boxes.oks.last().contains("県TBL")) << boxes.oks.last().toStdString();

  test::makeDatabase(path, "CREATE TABLE 県TBL (県CD, 県名);");
  EXPECT_TRUE(F_setCITY(list, 1, path, boxes));
  EXPECT_EQ(list.entries, QStringList({"市町村を選択してください"}));
  EXPECT_TRUE(boxes.oks.last().contains("ZIPDATA")) << boxes.oks.last().toStdString();

  QFile::remove(path);
  EXPECT_TRUE(F_setKEN(list, path, boxes));
  EXPECT_TRUE(F_setCITY(list, 1, path, boxes));
  test::writeFile(path, QByteArray(4096, 'x'));
  EXPECT_TRUE(F_setKEN(list, path, boxes));
  EXPECT_TRUE(F_setCITY(list, 1, path, boxes));
  EXPECT_EQ(list.entries, QStringList({"市町村を選択してください"}));
  EXPECT_EQ(boxes.oks.size(), 6);
  for (const QString& m : boxes.oks) EXPECT_FALSE(m.isEmpty());
  EXPECT_EQ(list.focused, 0);  // a failed city fill leaves the focus where it was
}

}  // namespace
}  // namespace telmaro
