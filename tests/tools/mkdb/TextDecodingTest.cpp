// Decoding of Japan Post's files and the half-width kana form.
#include "mkdb/TextDecoding.h"

#include <gtest/gtest.h>

namespace telmaro::mkdb {
namespace {

TEST(TextDecoding, DecodesTheMicrosoftFormOfShiftJis) {
  struct Case {
    std::string bytes, utf8;
  };
  const std::vector<Case> cases = {
      {"\x81\x7C", "－"},          // FULLWIDTH HYPHEN-MINUS, not MINUS SIGN
      {"\x81\x60", "～"},          // FULLWIDTH TILDE, not WAVE DASH
      {"\xFB\xFC", "髙"},          // an IBM extension character
      {"\x87\x40", "①"},          // an NEC special character
      {"\xB1\xDE\xDF", "ｱﾞﾟ"},     // half-width kana and voicing marks, one byte each
      {"\\~,\"", "\\~,\""},        // ASCII stays ASCII
  };
  for (const auto& c : cases) {
    size_t bad = 99;
    const auto text = decodeCp932(c.bytes, bad);
    ASSERT_TRUE(text) << c.utf8;
    EXPECT_EQ(*text, c.utf8);
  }
}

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

TEST(TextDecoding, ChecksUtf8) {
  EXPECT_TRUE(isValidUtf8("abc ｱ 北 \xF0\x9F\x98\x80"));
  for (const std::string bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE3\x81", "\x81"})
    EXPECT_FALSE(isValidUtf8(bad)) << testing::PrintToString(bad);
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
