// A reader of comma-separated lines as Japan Post writes them: one record per line, text fields
// in double quotes (a doubled quote inside stands for one), numbers bare, CRLF or LF line ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace telmaro::mkdb {

// Longest field taken, in characters; Japan Post's fields hold well under a hundred.
inline constexpr size_t kMaxFieldCharacters = 1000;
// Most fields taken from one line; Japan Post's lines have 15 and 13.
inline constexpr size_t kMaxFields = 64;

class CsvReader {
 public:
  enum class Status { Record, End, Malformed };

  // text must outlive the reader.
  explicit CsvReader(std::string_view text) : text_(text) {}

  // Reads the next record into fields (replacing their contents), skipping empty lines.
  // Malformed: a quote inside a bare field, text after a closing quote, a quoted field that
  // the line ends before closing, a field longer than kMaxFieldCharacters or more than
  // kMaxFields fields; error() then says which (quoting at most the start of a long field), and
  // line() is the line's number. text is expected to be UTF-8 (the limit counts code points).
  Status next(std::vector<std::string>& fields);

  // The line (from 1) of the record last read or of the malformed line.
  long line() const { return line_; }
  const std::string& error() const { return error_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  long line_ = 0;
  long nextLine_ = 1;
  std::string error_;
};

}  // namespace telmaro::mkdb
