// Quoting fields in messages: short, one line, and harmless on a terminal whatever the field holds.
#include "mkdb/FieldChecks.h"

#include <gtest/gtest.h>

namespace telmaro::mkdb {
namespace {

TEST(FieldChecks, ShortQuoteCutsAndEscapes) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  const std::vector<Case> cases = {
      {"", "\"\""},
      {"060001", "\"060001\""},
      {std::string(20, '9'), "\"" + std::string(20, '9') + "\""},
      {std::string(21, '9'), "\"" + std::string(20, '9') + "…\""},
      {"あいうえおかきくけこさしすせそたちつてとなにぬねの", "\"あいうえおかきくけこさしすせそたちつてと…\""},
      {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
      {"\x1b[2J\r\n\t", "\"\\x1b[2J\\x0d\\x0a\\x09\""},
      {"a\x7f\xc2\x9b" "b", "\"a\\x7f\\u009bb\""},                      // DEL and the C1 control CSI
      {"\x82\xa0\xe3\x81", "\"\\x82\\xa0\\xe3\\x81\""},                   // bytes that are no UTF-8
      {"\xed\xa0\x80\xc0\xaf", "\"\\xed\\xa0\\x80\\xc0\\xaf\""},          // a surrogate, an overlong form
      {std::string("a\0b", 3), "\"a\\x00b\""},
  };
  for (const auto& c : cases) EXPECT_EQ(shortQuote(c.text), c.quoted) << testing::PrintToString(c.text);
  // Escapes count as long as they print, so that no content makes the quote longer.
  EXPECT_EQ(shortQuote(std::string(30, '\n'), 12), "\"\\x0a\\x0a\\x0a…\"");
  EXPECT_EQ(shortQuote(std::string(30, '\xff')), "\"\\xff\\xff\\xff\\xff\\xff…\"");
  EXPECT_EQ(shortQuote("abc\x1b", 5), "\"abc…\"");
}

TEST(FieldChecks, CountsCharactersNotBytes) {
  EXPECT_EQ(characterCount(""), 0u);
  EXPECT_EQ(characterCount("abc"), 3u);
  EXPECT_EQ(characterCount("北海道ﾎｯｶｲﾄﾞｳ"), 10u);
  EXPECT_EQ(characterCount("\xf0\x9f\x98\x80"), 1u);
}

}  // namespace
}  // namespace telmaro::mkdb
