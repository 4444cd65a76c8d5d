// The romaji code table: its fixed entries, its order, its order check and the lookup.
#include "romaji/RomaTable.h"

#include "platform/MessageBoxes.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cstdint>
#include <utility>

namespace telmaro {
namespace {

// Records every OK box; a question would be a fault here.
class RecordingBoxes : public MessageBoxes {
 public:
  void ok(const QString& text) override { shown << text; }
  // The interface demands an answer, so after marking the test as failed this returns false.
  bool yesNo(const QString& text, const QString&) override {
    ADD_FAILURE() << "unexpected question: " << text.toStdString();
    return false;
  }
  // The texts in the order in which they were shown, which the tests on faulty tables compare as a
  // whole.
  QStringList shown;
};

// Returns a table of the caller's own, so a test may damage it without touching another. Boxes
// shown during the build are dropped here; BuildShowsNoBoxAndLeavesIndexZero looks at those.
RomaTable builtTable() {
  RomaTable table;
  RecordingBoxes boxes;
  F_setROMA(table, boxes);
  return table;
}

// A code joins the ASCII numbers of the letters, three digits for each after the first: KA is 75
// and 065, giving 75065, and ZYU is 90, 089 and 085, giving 90089085. The vowels thus sort as A,
// E, I, O, U, which is why index 2 is ｴ.
TEST(RomaTable, FixedEntries) {
  const RomaTable table = builtTable();
  struct Case {
    int index;
    std::int32_t code;
    const char16_t* kana;
  };
  const Case cases[] = {
      {1, 65, u"ｱ"},           {2, 69, u"ｴ"},            {5, 85, u"ｳ"},
      {6, 221, u"ﾝ"},          {7, 66065, u"ﾊﾞ"},        {42, 75065, u"ｶ"},
      {111, 90085, u"ｽﾞ"},     {112, 66089065, u"ﾋﾞｬ"},  {172, 75087065, u"ｸｧ"},
      {173, 75087069, u"ｸｪ"},  {174, 75087073, u"ｸｨ"},   {175, 75087079, u"ｸｫ"},
      {176, 75087085, u"ｸｩ"},  {214, 83072073, u"ｼ"},    {261, 90089085, u"ｼﾞｭ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "index " << c.index);
    EXPECT_EQ(table.gRomaCode[c.index], c.code);
    EXPECT_EQ(table.gRomaKana[c.index], QString::fromUtf16(c.kana));
  }
}

// Entries run from 1 to kRomaUpper; index 0 is left empty by the build.
TEST(RomaTable, BuildShowsNoBoxAndLeavesIndexZero) {
  RomaTable table;
  RecordingBoxes boxes;
  F_setROMA(table, boxes);
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(u'|').toStdString();
  EXPECT_EQ(table.gRomaCode[0], 0);
  EXPECT_TRUE(table.gRomaKana[0].isEmpty());
}

TEST(RomaTable, CodesStrictlyAscend) {
  const RomaTable table = builtTable();
  // Stops one short of kRomaUpper because each step also reads the entry after it.
  for (int i = 1; i < kRomaUpper; ++i) {
    EXPECT_LT(table.gRomaCode[i], table.gRomaCode[i + 1]) << "at index " << i;
  }
}

TEST(RomaTable, EveryKanaIsHalfWidthKatakana) {
  const RomaTable table = builtTable();
  for (int i = 1; i <= kRomaUpper; ++i) {
    const QString& kana = table.gRomaKana[i];
    // Three characters are needed for ﾋﾞｬ, as the voiced mark of half-width kana is a character of
    // its own.
    EXPECT_TRUE(kana.size() >= 1 && kana.size() <= 3) << "at index " << i;
    for (QChar c : kana) {
      EXPECT_TRUE(c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F) << "at index " << i;
    }
  }
}

TEST(RomaTable, SwappedNeighboursShowOneBoxNamingTheFirst) {
  for (int first : {1, 6, 111, 130, 260}) {
    RomaTable table = builtTable();
    // Swapping neighbours breaks the order between those two only: the entry before is still
    // smaller than both, and the one after still larger. Hence exactly one box.
    std::swap(table.gRomaCode[first], table.gRomaCode[first + 1]);
    std::swap(table.gRomaKana[first], table.gRomaKana[first + 1]);
    RecordingBoxes boxes;
    checkRomaOrder(table, boxes);
    EXPECT_EQ(boxes.shown, QStringList{QString::number(first) + QStringLiteral("is err")})
        << "swapped " << first << " and " << first + 1;
  }
}

TEST(RomaTable, EveryFaultGetsItsOwnBoxInAscendingOrder) {
  RomaTable table = builtTable();
  table.gRomaCode[12] = table.gRomaCode[13];  // equal neighbours are a fault too
  // A box names the first index of the faulty pair. Here 200 was changed, but the pair is 199 and
  // 200, so 199 is reported; 12 above is itself the first of its pair.
  table.gRomaCode[200] = table.gRomaCode[199];
  RecordingBoxes boxes;
  checkRomaOrder(table, boxes);
  EXPECT_EQ(boxes.shown, (QStringList{QStringLiteral("12is err"), QStringLiteral("199is err")}));
}

// SHI gives 83 * 1000000 + 72 * 1000 + 73 = 83072073. No letters give 0, and so do four, whose
// number would not fit into 32 bits.
TEST(RomaTable, SyllableCode) {
  const std::pair<const char16_t*, std::int32_t> cases[] = {
      {u"A", 65},          {u"KA", 75065},  {u"SHI", 83072073}, {u"ZYU", 90089085},
      {u"", 0},            {u"KTCH", 0},
  };
  for (const auto& [letters, code] : cases) {
    EXPECT_EQ(syllableCode(QStringView(letters)), code)
        << "letters " << QString::fromUtf16(letters).toStdString();
  }
}

TEST(CharConv, FindsEveryCodeInTheTable) {
  const RomaTable table = builtTable();
  // Both ends are included, since the first and last entries are the ones a search most easily
  // misses.
  for (int i = 1; i <= kRomaUpper; ++i) {
    EXPECT_EQ(F_CharConv(table, table.gRomaCode[i]), table.gRomaKana[i])
        << "index " << i << ", code " << table.gRomaCode[i];
  }
}

TEST(CharConv, AbsentCodesGiveEmpty) {
  RomaTable table = builtTable();
  // Index 0 holds a code no real entry has; a lookup that read it would answer with its kana.
  table.gRomaCode[0] = 0;
  table.gRomaKana[0] = QStringLiteral("index 0");
  // Mostly near misses, such as 64 and 66 around 65 or 222 after 221, then the limits of the type.
  // 0 matters most, as syllableCode() returns it for letters that form no code. The lowest value
  // is written as a subtraction because 2147483648 does not fit an int.
  for (std::int32_t code : {0, 66, 64, 86, 222, 66064, 90089086, 99999999, -1, -2147483647 - 1,
                            2147483647}) {
    EXPECT_EQ(F_CharConv(table, code), QString()) << "code " << code;
  }
}

}  // namespace
}  // namespace telmaro
