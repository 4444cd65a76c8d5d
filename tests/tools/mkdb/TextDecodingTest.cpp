// Decoding of Japan Post's files and the half-width kana form.
#include "mkdb/TextDecoding.h"

#include <gtest/gtest.h>

namespace telmaro::mkdb {
namespace {

TEST(TextDecoding, ReportsTheLineOfAnInvalidSequence) {
  struct Case {
    std::string bytes;
    long line;
  };
  const std::vector<Case> cases = {
      {"\x80", 1}, {"ab\r\ncd\r\n\xA0", 3}, {"ab\n\x82", 2}, {"ab\r\n\x82\x20", 2}, {"\r\n\r\n\xFD\x40", 3},
  };
  for (const auto& c : cases) {
    DecodedText out;
    const auto e = decodeInput(c.bytes, out);
    ASSERT_TRUE(e) << "line " << c.line;
    EXPECT_EQ(e->line, c.line);
  }
}

TEST(TextDecoding, TellsTheUtf8EditionByItsFirstNonAsciiLine) {
  struct Case {
    const char* name;
    std::string bytes;
    bool utf8;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"UTF-8", "1,2\r\n1,\"ホッカイドウ\"\r\n", true, "1,2\r\n1,\"ホッカイドウ\"\r\n"},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF\"北海道\"", true, "\"北海道\""},
      {"CP932", "1,2\r\n1,\"\x96\x6B\x8A\x43\x93\xB9\"\r\n", false, "1,2\r\n1,\"北海道\"\r\n"},
      {"CP932 half-width kana", "\"\xCE\xAF\xB6\xB2\xC4\xDE\xB3\"", false, "\"ﾎｯｶｲﾄﾞｳ\""},
      {"ASCII only", "1,2\r\n", false, "1,2\r\n"},
  };
  for (const auto& c : cases) {
    DecodedText out;
    EXPECT_FALSE(decodeInput(c.bytes, out)) << c.name;
    EXPECT_EQ(out.utf8Edition, c.utf8) << c.name;
    EXPECT_EQ(out.utf8, c.text) << c.name;
  }
  DecodedText out;
  const auto e = decodeInput("\"北海道\"\r\n\"\xFF\"\r\n", out);  // UTF-8 first, then a stray byte
  ASSERT_TRUE(e);
  EXPECT_EQ(e->line, 2);
  EXPECT_EQ(e->message, "invalid UTF-8");
}

TEST(TextDecoding, TurnsFullWidthKanaIntoTheClassicForm) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"ホッカイドウ", "ﾎｯｶｲﾄﾞｳ"},
      {"ガギグゲゴパピプペポヴ", "ｶﾞｷﾞｸﾞｹﾞｺﾞﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟｳﾞ"},
      {"ァィゥェォャュョッヮヵヶ", "ｧｨｩｪｫｬｭｮｯﾜｶｹ"},
      {"オオドオリニシ（１−１９チョウメ）", "ｵｵﾄﾞｵﾘﾆｼ(1-19ﾁｮｳﾒ)"},
      {"（１〜１９）", "(1-19)"},
      {"ＡＢＣ－２～３", "ABC-2-3"},
      {"ガーデン・プレイス、「１」。", "ｶﾞｰﾃﾞﾝ･ﾌﾟﾚｲｽ､｢1｣｡"},
      {"ア\u3000イ", "ｱ ｲ"},
      {"ｵｵﾄﾞｵﾘﾆｼ(1-19ﾁｮｳﾒ)", "ｵｵﾄﾞｵﾘﾆｼ(1-19ﾁｮｳﾒ)"},  // the classic form is left alone
      {"北海道", "北海道"},
  };
  for (const auto& c : cases) EXPECT_EQ(toHalfWidthKana(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace telmaro::mkdb
