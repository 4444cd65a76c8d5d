// Compact result rows: each column's shown text from each kind of stored value, text that is not
// UTF-8 or is very long, the display cut, memory given back, and the sort order over stored bytes.
#include "search/ResultRows.h"
#include "search/RowOrder.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace telmaro {
namespace {

std::string hex(const QString& s) {
  std::string out;
  for (QChar c : s) out += QStringLiteral("%1 ").arg(c.unicode(), 4, 16, QLatin1Char('0')).toStdString();
  return out;
}

// One stored value and the text it shows in a column.
struct CellCase {
  const char* name;
  int column;
  std::function<void(ResultRows::Builder&, int)> set;
  const char* shown;
};

TEST(ResultRows, EachKindOfValueShowsByItsColumnsRule) {
  using B = ResultRows::Builder;
  const auto text = [](const char* t) { return [t](B& b, int c) { b.setText(c, QByteArrayView(t)); }; };
  const auto integer = [](qint64 n) { return [n](B& b, int c) { b.setInteger(c, n); }; };
  const CellCase cases[] = {
      {"id integer", 0, integer(123), "    123"},
      {"id integer past seven digits", 0, integer(12345678), "12345678"},
      {"id negative", 0, integer(-5), "     -5"},
      {"id 64-bit", 0, integer(9223372036854775807LL), "9223372036854775807"},
      {"id as text", 0, text("42"), "     42"},
      {"id as kana text, padded by characters", 0, text("ｱｲ"), "     ｱｲ"},
      {"postal code", 1, text("0600000"), "060-0000"},
      {"postal code of five characters", 1, text("12345"), "123-2345"},
      {"postal code as integer", 1, integer(1600022), "160-0022"},
      {"postal code in full-width digits", 1, text("１６０００２２"), "１６０-００２２"},
      {"code integer", 6, integer(1101), "01101"},
      {"code integer past five digits", 6, integer(123456), "123456"},
      {"code negative", 6, integer(-12), "-00012"},
      {"code as text", 6, text("1101"), "01101"},
      {"code as a decimal text", 6, text("1101.4"), "01101"},
      {"code not a number", 6, text("abc"), "abc"},
      {"name", 3, text("札幌市中央区"), "札幌市中央区"},
      {"name as integer", 3, integer(-7), "-7"},
      {"blank", 4, [](B& b, int c) { b.setBlank(c); }, " "},
      {"empty", 2, [](B& b, int c) { b.setEmpty(c); }, ""},
      {"empty text", 9, text(""), ""},
      {"shown text is kept as it is in a formatted column", 0, [](B& b, int c) { b.setShown(c, "1"); }, "1"},
      {"text with a NUL inside", 5, [](B& b, int c) { b.setText(c, QByteArrayView("a\0b", 3)); }, nullptr},
  };
  for (const CellCase& c : cases) {
    ResultRows::Builder b;
    c.set(b, c.column);
    b.commit();
    const ResultRows rows = b.finish();
    ASSERT_EQ(rows.size(), 1u) << c.name;
    const QString want = c.shown ? QString::fromUtf8(c.shown) : QString::fromUtf8("a\0b", 3);
    EXPECT_EQ(rows.text(0, c.column), want) << c.name << ": " << hex(rows.text(0, c.column));
    EXPECT_EQ(rows.row(0).sub[std::size_t(c.column)], c.column ? want : QString()) << c.name;
    std::string scratch;
    ResultRows::KeyText key = rows.keyText(0, c.column, scratch);
    const QByteArray keyBytes = key.data ? QByteArray(key.data, key.size) : QByteArray(scratch.data() + key.offset, key.size);
    EXPECT_EQ(keyBytes, want.toUtf8()) << c.name;
  }
}

// Bytes that are not UTF-8 show as decoding them shows them, and the sort sees that same text;
// a value past the limit is cut at a character.
TEST(ResultRows, BrokenAndOverlongTexts) {
  const QByteArray bad[] = {QByteArray("\xff\xfe"), QByteArray("ab\xc3"), QByteArray("\xed\xa0\x80"),
                            QByteArray("\xc0\xaf"), QByteArray("\xf4\x90\x80\x80"), QByteArray("ｱ\x80ｲ")};
  for (const QByteArray& bytes : bad) {
    EXPECT_FALSE(isValidUtf8(bytes)) << bytes.toHex().toStdString();
    ResultRows::Builder b;
    b.setText(4, bytes);
    b.commit();
    const ResultRows rows = b.finish();
    EXPECT_EQ(rows.text(0, 4), QString::fromUtf8(bytes)) << bytes.toHex().toStdString();
    std::string scratch;
    const ResultRows::KeyText key = rows.keyText(0, 4, scratch);
    const QByteArray keyBytes(key.data ? key.data : scratch.data() + key.offset, key.size);
    EXPECT_EQ(keyBytes, QString::fromUtf8(bytes).toUtf8()) << bytes.toHex().toStdString();
  }
  for (const char* good : {"", "abc", "ｼﾝｼﾞｭｸ", "𠮷野家", "\xf4\x8f\xbf\xbf", "\xed\x9f\xbf"}) {
    EXPECT_TRUE(isValidUtf8(QByteArrayView(good))) << good;
  }

  const QString kana = QString(20000, QChar(u'ｱ'));  // three bytes each: 60,000 bytes
  ResultRows::Builder b;
  b.setText(9, kana.toUtf8());
  b.commit();
  const ResultRows rows = b.finish();
  const QString stored = rows.text(0, 9);
  EXPECT_EQ(stored.size(), qsizetype(ResultRows::Builder::kMaxValueBytes / 3));
  EXPECT_TRUE(kana.startsWith(stored));
}

TEST(ResultRows, DisplayCutKeepsCharactersWhole) {
  struct Case {
    const char* name;
    QString value;
    int column;
    qsizetype max;
    QString want;
  };
  const QString longKana(1000, QChar(u'ｱ'));
  const QString pairs = QString::fromUtf8("𠮷𠮷𠮷");  // six code units
  const Case cases[] = {
      {"short text whole", "札幌", 3, 256, "札幌"},
      {"kana cut", longKana, 4, 256, longKana.left(256)},
      {"surrogate pair not split", pairs, 4, 3, pairs.left(2)},
      {"surrogate pairs at the limit", pairs, 4, 4, pairs.left(4)},
      {"formatted column cut", "123456789", 0, 4, "1234"},
  };
  for (const Case& c : cases) {
    ResultRows::Builder b;
    b.setText(c.column, c.value.toUtf8());
    b.commit();
    const ResultRows rows = b.finish();
    EXPECT_EQ(rows.text(0, c.column, c.max), c.want) << c.name;
  }
}

// Names repeat from row to row and are stored once; every row still reads its own values.
TEST(ResultRows, RepeatedValuesAreSharedAndRowsStayApart) {
  ResultRows::Builder b;
  constexpr int kRows = 30000;  // past the first two blocks of cells
  for (int i = 0; i < kRows; ++i) {
    b.setInteger(0, i);
    b.setText(2, QByteArrayView("北海道"));
    b.setText(4, QByteArray::number(i / 3));
    b.commit();
  }
  const ResultRows rows = b.finish();
  ASSERT_EQ(rows.size(), std::size_t(kRows));
  const int first = int(BlockArena::kFirstBlockBytes / 88);
  const int perBlock = int(BlockArena::kBlockBytes / 88);
  for (int i : {0, 1, first - 1, first, first + 1, first + perBlock - 1, first + perBlock, kRows - 1}) {
    EXPECT_EQ(rows.text(std::size_t(i), 0), QString::number(i).rightJustified(7)) << i;
    EXPECT_EQ(rows.text(std::size_t(i), 2), "北海道") << i;
    EXPECT_EQ(rows.text(std::size_t(i), 4), QString::number(i / 3)) << i;
    EXPECT_EQ(rows.text(std::size_t(i), 3), "") << i;
  }
  // 88 bytes of cells a row, the texts a few bytes: far below a row of QStrings.
  EXPECT_LT(rows.memoryBytes(), std::size_t(kRows) * 100 + 2 * BlockArena::kBlockBytes);
  ResultRows moved = ResultRows(std::move(const_cast<ResultRows&>(rows)));
  EXPECT_EQ(rows.size(), 0u);
  moved.release();
  EXPECT_EQ(moved.size(), 0u);
  EXPECT_EQ(moved.memoryBytes(), 0u);
}

// The byte comparison agrees with QString's, code unit by code unit, also where UTF-16 and code
// point order part: characters from U+E000 up (full-width forms, half-width kana) against
// supplementary ones.
TEST(RowOrder, CompareAgreesWithQString) {
  const QStringList texts = {"", " ", "  ", "a", "ab", "abc", "b", QString(QChar(0)), QString::fromUtf8("a\0", 2),
                             "ｱ", "ｱｲ", "ｲ", "ﾞ", "（", "１", "\u3000", "新宿", "新", "𠮷", "𠮷a", "\U0010FFFF",
                             "\uE000", "\uFFFD", "\u07FF", "\u0800", "\uD7FF", "       1", "     123", "060-0000",
                             "06-0000", "ｼﾝｼﾞｭｸ", "ｼﾝｼﾞｭｸｸ", "ｼﾝｼﾞ"};
  for (const QString& a : texts) {
    for (const QString& b : texts) {
      const int want = QStringView(a).compare(QStringView(b));
      const int got = compareAsUtf16(a.toUtf8(), b.toUtf8());
      EXPECT_EQ(got < 0, want < 0) << hex(a) << "vs " << hex(b);
      EXPECT_EQ(got == 0, want == 0) << hex(a) << "vs " << hex(b);
    }
  }
}

// Sorting a permutation over two loads gives the order a stable sort of the shown texts gives,
// for columns stored as text, as integers and with a format.
TEST(RowOrder, SortMatchesAStableSortOfTheShownTexts) {
  std::mt19937 random(7);
  const char* pieces[] = {"ｱ", "ｲ", "ﾞ", "新", "𠮷", "１", "a", " ", "（", "\xff"};  // the last one broken
  const auto randomText = [&] {
    QByteArray t;
    const int n = int(random() % 4);
    for (int i = 0; i < n; ++i) t += pieces[random() % 10];
    return t;
  };
  ResultRows loads[2];
  for (ResultRows& load : loads) {
    ResultRows::Builder b;
    for (int i = 0; i < 400; ++i) {
      b.setInteger(0, qint64(random() % 2000) - 100);
      b.setText(1, QByteArray::number(int(random() % 100000)));
      b.setText(4, randomText());
      if (random() % 5 == 0) b.setBlank(9); else b.setText(9, randomText());
      b.setInteger(6, qint64(random() % 200000));
      b.commit();
    }
    load = b.finish();
  }
  const RowSets sets{{&loads[0], &loads[1]}, {0, 400}};
  const auto shown = [&](std::uint32_t n, int column) { return n < 400 ? loads[0].text(n, column) : loads[1].text(n - 400, column); };
  std::vector<std::uint32_t> order(800);
  std::iota(order.begin(), order.end(), 0u);
  std::shuffle(order.begin(), order.end(), random);
  for (int column : {4, 0, 1, 9, 6, 4, 2}) {
    std::vector<std::uint32_t> want = order;
    std::stable_sort(want.begin(), want.end(), [&](std::uint32_t a, std::uint32_t b) {
      return QStringView(shown(a, column)).compare(shown(b, column)) < 0;
    });
    sortByColumn(order, sets, column);
    ASSERT_EQ(order, want) << "column " << column;
  }
}

}  // namespace
}  // namespace telmaro
