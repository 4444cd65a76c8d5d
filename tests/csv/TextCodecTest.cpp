// The code page 932 conversion both ways and the UTF-8 check.
#include "csv/TextCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telmaro::codec {
namespace {

struct Pair {
  std::string cp932, utf8;
};

// Characters whose Microsoft mapping differs from plain Shift_JIS, or that need a second look.
const std::vector<Pair> kPairs = {
    {"\x81\x7C", "－"},       // FULLWIDTH HYPHEN-MINUS, not MINUS SIGN
    {"\x81\x60", "～"},       // FULLWIDTH TILDE, not WAVE DASH
    {"\xFB\xFC", "髙"},       // an IBM extension character
    {"\x87\x40", "①"},       // an NEC special character
    {"\xB1\xDE\xDF", "ｱﾞﾟ"},  // half-width kana and voicing marks, one byte each
    {"\x83\x5C\x95\x5C", "ソ表"},  // a second byte that is a backslash in ASCII
    {"\\~,\"", "\\~,\""},     // ASCII stays ASCII
};

TEST(TextCodec, DecodesTheMicrosoftFormOfShiftJis) {
  for (const Pair& c : kPairs) {
    size_t bad = 99;
    const auto text = decodeCp932(c.cp932, bad);
    ASSERT_TRUE(text) << c.utf8;
    EXPECT_EQ(*text, c.utf8);
  }
  size_t bad = 0;
  EXPECT_FALSE(decodeCp932("ab\x82", bad));  // cut short
  EXPECT_EQ(bad, 2u);
  EXPECT_FALSE(decodeCp932("a\x80z", bad));
  EXPECT_EQ(bad, 1u);
}

// Every byte that begins a sequence the code page lacks, or one cut short, is one U+FFFD; the
// text around it is decoded as it stands. A long run of such bytes takes one pass.
TEST(TextCodec, DecodesLenientlyWithAReplacementForEachBadByte) {
  const std::string r = "\xEF\xBF\xBD";
  const std::vector<Pair> cases = {
      {"", ""},
      {"\x96\x6B\x8A\x43\x93\xB9", "北海道"},
      {"a\x80z", "a" + r + "z"},
      {"ab\x82", "ab" + r},                                 // a lead byte at the end
      {"\x80\x80\xB1", r + r + "ｱ"},
      {"\x82\xA0\xFF\x82\xA2", "あ" + r + "い"},
  };
  for (const Pair& c : cases) EXPECT_EQ(decodeCp932Lenient(c.cp932), c.utf8) << c.utf8;
  std::string many;
  for (int i = 0; i < 200000; ++i) many += (i % 2) ? "\x80" : "a";
  const std::string text = decodeCp932Lenient(many);
  EXPECT_EQ(text.size(), 100000u * (1 + r.size()));
  EXPECT_EQ(text.substr(0, 4 + 2 * r.size()), "a" + r + "a" + r + "a" + r.substr(0, 1));
}

TEST(TextCodec, EncodesTheSameCharactersBack) {
  for (const Pair& c : kPairs) {
    std::string out = "x";
    EXPECT_EQ(appendCp932(out, c.utf8), 0) << c.utf8;
    EXPECT_EQ(out, "x" + c.cp932) << c.utf8;
  }
}

TEST(TextCodec, WritesTheGetaMarkForWhatTheCodePageLacks) {
  struct Case {
    std::string utf8, cp932;
    int substituted;
  };
  const std::vector<Case> cases = {
      {"😀", "\x81\xAC", 1},                        // outside the BMP
      {"a\u00E9b", "a\x81\xAC" "b", 1},            // é has no code here
      {"𠮷野家", "\x81\xAC\x96\xEC\x89\xC6", 1},     // a JIS X 0213 kanji before ones it has
      {"北\u00E9\u00E9", "\x96\x6B\x81\xAC\x81\xAC", 2},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(appendCp932(out, c.utf8), c.substituted) << c.utf8;
    EXPECT_EQ(out, c.cp932) << c.utf8;
  }
}

TEST(TextCodec, ChecksUtf8) {
  EXPECT_TRUE(isValidUtf8("abc ｱ 北 \xF0\x9F\x98\x80"));
  for (const std::string bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE3\x81", "\x81"})
    EXPECT_FALSE(isValidUtf8(bad)) << testing::PrintToString(bad);
}

}  // namespace
}  // namespace telmaro::codec
