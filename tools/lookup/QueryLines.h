// The queries of telmaro-lookup: lines of a byte stream (standard input) or TEXT arguments,
// read as UTF-8 with every bad byte replaced, and cut short when they are longer than any
// address, so that no input makes the program hold more than a few tens of kilobytes a line.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace telmaro::lookup {

// A query longer than this many characters (code points) is answered without being read.
inline constexpr qsizetype kMaxQueryChars = 10'000;

struct Query {
  QString text;          // the query as read; for a long one, its first kMaxQueryChars characters
  bool tooLong = false;  // longer than kMaxQueryChars characters
};

// The query of bytes (a TEXT argument, a line without its line end): UTF-8, each byte that is
// not part of a valid sequence read as U+FFFD, a byte-order mark at the start skipped. cut says that bytes is only the beginning of a
// longer text, which then counts as too long.
Query queryOf(QByteArrayView bytes, bool cut = false);

// Reads lines from a stream of bytes, one at a time, holding at most one buffer and the
// beginning of one line.
class QueryLines {
 public:
  // Fills buffer with up to size bytes; returns how many, 0 at the end of the input, or -1 on a
  // failure, with errno set. Called only when every byte given before has been used.
  using Read = std::function<long(char* buffer, std::size_t size)>;

  explicit QueryLines(Read read, std::size_t bufferSize = 64 * 1024);

  // The next line, without its line end: LF, CR LF or a lone CR (old Macintosh files). The
  // input's last line counts also without a line end. A CR that is the last byte of a read ends
  // its line at once, without waiting for the next byte; an LF that then comes first is the CR's
  // pair, not an empty line. A UTF-8 byte-order mark at the start of
  // a line is skipped (an editor's mark before the first line; Qt's UTF-8 decoding drops one at
  // the start of any text, so it is never part of a query). Nothing once the input has ended
  // or a read failed.
  std::optional<Query> next();

  // The errno of the read that failed, 0 when none did.
  int readError() const { return error_; }

 private:
  bool refill();

  Read read_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0, end_ = 0;
  bool ended_ = false;
  int error_ = 0;
  bool afterCr_ = false;  // the line before ended with a CR that was the last byte read
};

}  // namespace telmaro::lookup
