// Splitting a CSV text into records of fields.
#include "mkdb/CsvReader.h"

#include "mkdb/FieldChecks.h"

namespace telmaro::mkdb {

// Walks the text one line at a time: next skips empty lines, cuts out the next line, moves pos_
// and nextLine_ past it, and only then splits it into fields. Because of that order a Malformed
// result does not block the reader, and another call goes on with the following line. error_ is
// set only on Malformed and is not cleared by later records.
CsvReader::Status CsvReader::next(std::vector<std::string>& fields) {
  fields.clear();
  // Skip empty lines.
  while (pos_ < text_.size() && (text_[pos_] == '\n' || (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n'))) {
    pos_ += text_[pos_] == '\r' ? 2 : 1;
    ++nextLine_;
  }
  if (pos_ >= text_.size()) return Status::End;
  line_ = nextLine_;

  size_t eol = text_.find('\n', pos_);
  if (eol == std::string_view::npos) eol = text_.size();
  const size_t lineEnd = (eol > pos_ && text_[eol - 1] == '\r') ? eol - 1 : eol;
  const std::string_view line = text_.substr(pos_, lineEnd - pos_);
  pos_ = eol + 1;
  ++nextLine_;

  size_t i = 0;
  while (true) {
    std::string& field = fields.emplace_back();
    if (i < line.size() && line[i] == '"') {
      ++i;
      while (true) {
        const size_t q = line.find('"', i);
        if (q == std::string_view::npos) {
          error_ = "quoted field not closed before the end of the line";
          return Status::Malformed;
        }
        field.append(line.substr(i, q - i));
        // A doubled quote adds one quote and the scan goes on: in "a""b" the first pass appends a
        // and a quote, the second appends b.
        if (q + 1 < line.size() && line[q + 1] == '"') {
          field += '"';
          i = q + 2;
          continue;
        }
        i = q + 1;
        break;
      }
      if (i < line.size() && line[i] != ',') {
        error_ = "text after a closing quote in column " + std::to_string(fields.size());
        return Status::Malformed;
      }
    } else {
      size_t end = line.find(',', i);
      if (end == std::string_view::npos) end = line.size();
      const std::string_view bare = line.substr(i, end - i);
      if (bare.find('"') != std::string_view::npos) {
        error_ = "quote inside an unquoted field in column " + std::to_string(fields.size());
        return Status::Malformed;
      }
      field.assign(bare);
      i = end;
    }
    // A field never has more characters than bytes, so code points are counted only when the byte
    // size is over the limit.
    if (field.size() > kMaxFieldCharacters && characterCount(field) > kMaxFieldCharacters) {
      error_ = "column " + std::to_string(fields.size()) + " is longer than " + std::to_string(kMaxFieldCharacters) +
               " characters: " + shortQuote(field);
      return Status::Malformed;
    }
    if (i >= line.size()) return Status::Record;
    if (fields.size() == kMaxFields) {
      error_ = "more than " + std::to_string(kMaxFields) + " columns";
      return Status::Malformed;
    }
    // After a comma that ends the line, i equals line.size() and the next pass adds an empty
    // field: a, gives two fields.
    ++i;  // the comma
  }
}

}  // namespace telmaro::mkdb
