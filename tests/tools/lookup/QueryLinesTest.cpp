// The queries read from standard input: line ends (a lone CR among them), a byte-order mark,
// bytes that are not UTF-8, lines at and beyond the length limit, whatever pieces the reads
// deliver them in.
#include "lookup/QueryLines.h"
#include "romaji/QStringPrinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace telmaro::lookup {
namespace {

using std::string;

struct Line {
  QString text;
  bool tooLong = false;
};

// Every query of input, read through reads of at most piece bytes into a buffer of bufferSize.
std::vector<Line> linesOf(const string& input, std::size_t piece, std::size_t bufferSize) {
  std::size_t at = 0;
  QueryLines lines(
      [&](char* buffer, std::size_t size) -> long {
        const std::size_t n = std::min({size, piece, input.size() - at});
        std::memcpy(buffer, input.data() + at, n);
        at += n;
        return long(n);
      },
      bufferSize);
  std::vector<Line> got;
  while (const auto query = lines.next()) got.push_back({query->text, query->tooLong});
  EXPECT_EQ(lines.readError(), 0);
  return got;
}

string times(const string& unit, int n) {
  string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

QString qtimes(const QString& unit, int n) { return unit.repeated(n); }

TEST(QueryLines, SplitsDecodesAndBoundsLinesInAnyPieces) {
  struct Case {
    const char* what;
    string input;
    std::vector<Line> lines;
  };
  const std::vector<Case> cases = {
      {"no input", "", {}},
      {"one empty line", "\n", {{""}}},
      {"empty lines kept", "\n\na\n\n", {{""}, {""}, {"a"}, {""}}},
      {"last line without a line end", "a\nb", {{"a"}, {"b"}}},
      {"CR LF read as LF", "東京\r\n\r\nb\r\n", {{"東京"}, {""}, {"b"}}},
      {"a CR at the very end", "a\r", {{"a"}}},
      {"a lone CR ends a line", "a\rb\n", {{"a"}, {"b"}}},
      {"CR line ends alone (an old Macintosh file)", "東京\r\rb\rc", {{"東京"}, {""}, {"b"}, {"c"}}},
      {"CR, then CR LF", "a\r\r\nb\r\n", {{"a"}, {""}, {"b"}}},
      {"LF, then a lone CR", "a\n\rb", {{"a"}, {""}, {"b"}}},
      {"a byte-order mark after a lone CR", "a\r\xEF\xBB\xBF東京\r", {{"a"}, {"東京"}}},
      {"a NUL byte stays", string("a\0b\n", 4), {{QString::fromUtf8("a\0b", 3)}}},
      {"a byte-order mark at the start of a line is skipped, not inside one",
       "\xEF\xBB\xBF東京\n\xEF\xBB\xBFx\r\na\xEF\xBB\xBF\n", {{"東京"}, {"x"}, {QStringLiteral("a\uFEFF")}}},
      {"a byte-order mark alone", "\xEF\xBB\xBF", {{""}}},
      {"bytes that are not UTF-8 read as U+FFFD", "\xFF東\xC0\xAF\n\xE6\x9D\n\xED\xA0\x80x\n",
       {{QStringLiteral("\uFFFD東\uFFFD\uFFFD")}, {QStringLiteral("\uFFFD\uFFFD")}, {QStringLiteral("\uFFFD\uFFFD\uFFFDx")}}},
      {"10,000 characters are not too long", times("あ", 10000) + "\r\n", {{qtimes("あ", 10000)}}},
      {"10,000 characters of four bytes are not too long", times("𠮷", 10000) + "\n", {{qtimes("𠮷", 10000)}}},
      {"10,000 characters of four bytes after a byte-order mark", "\xEF\xBB\xBF" + times("𠮷", 10000) + "\r\n",
       {{qtimes("𠮷", 10000)}}},
      {"10,001 characters are too long and keep their first 10,000", times("あ", 10001) + "\nx\n",
       {{qtimes("あ", 10000), true}, {"x"}}},
      {"10,001 characters of four bytes", times("𠮷", 10001) + "\n", {{qtimes("𠮷", 10000), true}}},
      {"10,001 single bytes", times("1", 10001), {{qtimes("1", 10000), true}}},
      {"a megabyte line between short ones", "a\n" + times("x", 1 << 20) + "\r\nb\n",
       {{"a"}, {qtimes("x", 10000), true}, {"b"}}},
      {"a megabyte line ended by a lone CR", "a\r" + times("x", 1 << 20) + "\rb\r",
       {{"a"}, {qtimes("x", 10000), true}, {"b"}}},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : {std::size_t(1), std::size_t(7), std::size_t(1) << 30}) {
      for (const std::size_t buffer : {std::size_t(16), std::size_t(64 * 1024)}) {
        const std::vector<Line> got = linesOf(c.input, piece, buffer);
        const auto where = ::testing::Message() << c.what << " (reads of " << piece << ", buffer " << buffer << ")";
        ASSERT_EQ(got.size(), c.lines.size()) << where;
        for (std::size_t i = 0; i < got.size(); ++i) {
          // Long lines are compared without printing them.
          if (c.lines[i].text.size() > 100) {
            EXPECT_TRUE(got[i].text == c.lines[i].text) << where << ", line " << i << ": " << got[i].text.size()
                                                        << " UTF-16 units, expected " << c.lines[i].text.size();
          } else {
            EXPECT_EQ(got[i].text, c.lines[i].text) << where << ", line " << i;
          }
          EXPECT_EQ(got[i].tooLong, c.lines[i].tooLong) << where << ", line " << i;
        }
      }
    }
  }
}

TEST(QueryLines, AFailedReadEndsTheLinesAndIsKept) {
  int calls = 0;
  QueryLines lines([&](char* buffer, std::size_t) -> long {
    if (calls++ == 0) {
      std::memcpy(buffer, "a\nb", 3);
      return 3;
    }
    errno = EIO;
    return -1;
  });
  std::vector<QString> got;
  while (const auto query = lines.next()) got.push_back(query->text);
  EXPECT_EQ(got, (std::vector<QString>{"a", "b"}));
  EXPECT_EQ(lines.readError(), EIO);
  EXPECT_FALSE(lines.next());
  EXPECT_EQ(calls, 2);  // never read again
}

TEST(QueryLines, ArgumentsAreBoundedAsLinesAre) {
  EXPECT_FALSE(queryOf(QByteArrayView(times("あ", 10000))).tooLong);
  const Query longOne = queryOf(QByteArrayView(times("𠮷", 10001)));
  EXPECT_TRUE(longOne.tooLong);
  EXPECT_EQ(longOne.text, qtimes("𠮷", 10000));
  // A line break inside an argument belongs to its one query.
  EXPECT_EQ(queryOf(QByteArrayView("a\r\nb\xFF")).text, QStringLiteral("a\r\nb\uFFFD"));
}

}  // namespace
}  // namespace telmaro::lookup
