// Splitting Japan Post's CSV lines into fields.
#include "mkdb/CsvReader.h"

#include <gtest/gtest.h>

namespace telmaro::mkdb {
namespace {

using Fields = std::vector<std::string>;

// Fields lose their enclosing quotes but keep inner spaces, a doubled quote becomes one, and an
// empty field counts even after a trailing comma: a,,b, gives four fields.
TEST(CsvReader, SplitsFields) {
  struct Case {
    std::string line;
    Fields fields;
  };
  const std::vector<Case> cases = {
      {"01101,\"060  \",\"0600000\",0", {"01101", "060  ", "0600000", "0"}},
      {"\"a,b\",\"\"", {"a,b", ""}},
      {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
      {"a,,b,", {"a", "", "b", ""}},
      {"\"北海道\",\"ﾎｯｶｲﾄﾞｳ\"", {"北海道", "ﾎｯｶｲﾄﾞｳ"}},
      {"x", {"x"}},
  };
  for (const auto& c : cases) {
    // Every line is read with no terminator, with LF and with CRLF, so a CR left on the last field
    // would fail the comparison.
    for (const std::string end : {"", "\n", "\r\n"}) {
      const std::string text = c.line + end;
      CsvReader csv(text);
      Fields f;
      ASSERT_EQ(csv.next(f), CsvReader::Status::Record) << testing::PrintToString(text);
      EXPECT_EQ(f, c.fields) << testing::PrintToString(text);
      // The terminator ends the record and does not start an empty one after it.
      EXPECT_EQ(csv.next(f), CsvReader::Status::End) << testing::PrintToString(text);
    }
  }
}

TEST(CsvReader, CountsLinesAcrossEmptyOnes) {
  const std::string text = "a\r\n\r\nb\n\nc";
  CsvReader csv(text);
  Fields f;
  std::vector<long> lines;
  while (csv.next(f) == CsvReader::Status::Record) lines.push_back(csv.line());
  EXPECT_EQ(lines, (std::vector<long>{1, 3, 5}));
}

TEST(CsvReader, RefusesMalformedLines) {
  struct Case {
    std::string text;
    // Counted from 1, good records included.
    long line;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"ok\r\n\"open,x\r\n\"rest\"\r\n", 2, "quoted field not closed before the end of the line"},
      {"\"a\"b", 1, "text after a closing quote in column 1"},
      {"x,a\"b", 1, "quote inside an unquoted field in column 2"},
  };
  for (const auto& c : cases) {
    CsvReader csv(c.text);
    Fields f;
    CsvReader::Status s;
    // Passes over good records and stops with the first other status in s.
    while ((s = csv.next(f)) == CsvReader::Status::Record) {
    }
    ASSERT_EQ(s, CsvReader::Status::Malformed) << testing::PrintToString(c.text);
    EXPECT_EQ(csv.line(), c.line) << testing::PrintToString(c.text);
    EXPECT_EQ(csv.error(), c.error) << testing::PrintToString(c.text);
  }
}

TEST(CsvReader, RefusesOverlongFieldsAndLinesQuotingOnlyTheirStart) {
  // A half-width kana takes three bytes in UTF-8, so these 3000 bytes pass only if the limit
  // counts characters.
  const std::string kana1000 = [] {
    std::string s;
    for (int i = 0; i < 1000; ++i) s += "ｱ";
    return s;
  }();
  // Each quote is printed as a backslash and a quote, so ten of them fill the 20.
  std::string escapedQuotes;  // as many as fit in 20 printed characters
  for (int i = 0; i < 10; ++i) escapedQuotes += "\\\"";
  struct Case {
    const char* name;
    std::string line;
    std::string error;  // empty: the line reads
  };
  // The inner 4000 quotes read as 2000 characters. Commas separate fields, so 63 of them make 64
  // empty fields, and one more passes the limit.
  const std::vector<Case> cases = {
      {"1000 characters of three bytes each", "1,\"" + kana1000 + "\",2", ""},
      {"1001 characters, quoted", "1,\"" + kana1000 + "ｲ\",2",
       "column 2 is longer than 1000 characters: \"ｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱ…\""},
      {"10 MB bare field", "1,2," + std::string(10 << 20, '7'),
       "column 3 is longer than 1000 characters: \"77777777777777777777…\""},
      {"2000 quotes, each written doubled", "\"" + std::string(4000, '"') + "\"",
       "column 1 is longer than 1000 characters: \"" + escapedQuotes + "…\""},
      {"64 fields", std::string(63, ','), ""},
      {"65 fields", std::string(64, ','), "more than 64 columns"},
      {"a million commas", std::string(1 << 20, ','), "more than 64 columns"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = "ok\r\n" + c.line + "\r\n";
    CsvReader csv(text);
    Fields f;
    ASSERT_EQ(csv.next(f), CsvReader::Status::Record);
    if (c.error.empty()) {
      EXPECT_EQ(csv.next(f), CsvReader::Status::Record) << csv.error();
      continue;
    }
    ASSERT_EQ(csv.next(f), CsvReader::Status::Malformed);
    EXPECT_EQ(csv.line(), 2);
    EXPECT_EQ(csv.error(), c.error);
  }
}

}  // namespace
}  // namespace telmaro::mkdb
