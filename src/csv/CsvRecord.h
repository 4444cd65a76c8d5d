// One record of a CSV or TSV input as the reader hands it out: its bytes exactly as they were,
// its own line ending, its cells as text, and what was wrong with it, if anything.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace telmaro {

enum class TextEncoding { Utf8, Cp932 };

// The longest cell read, in bytes as the input holds them: a real cell holds a few hundred.
inline constexpr qsizetype kMaxCellBytes = 1'000'000;
// The longest record and the most cells of one record read (16 MiB; the column limit of the
// spreadsheet programs). A record past either is one fault; one past 16 MiB is not held.
inline constexpr qsizetype kMaxRecordBytes = 16 * 1024 * 1024;
inline constexpr int kMaxCells = 16'384;

enum class CsvFault {
  None,
  Ragged,             // more or fewer cells than the first record
  UnterminatedQuote,  // a quoted cell that the input ends before closing
  CellTooLong,        // a cell over kMaxCellBytes
  RecordTooLong,      // a record over kMaxRecordBytes or kMaxCells
  NotText,            // a NUL byte, or bytes that are not text in the input's encoding
};

// What made a NotText record so.
enum class NotTextCause { NulByte, InvalidBytes, Utf16 };

struct CsvRecord {
  long number = 0;        // counted from 1 over every record read, faulty ones included
  long line = 0;          // the input line it begins on, from 1 (CRLF, LF and a lone CR end a line)
  qint64 offset = 0;      // where it begins in the input, in bytes from where reading began
  qint64 size = 0;        // its bytes in the input, line ending included, also those a fault dropped
  QByteArray bytes;       // as read, without its line ending and without a leading byte-order mark
  QByteArray lineEnding;  // "\r\n", "\n" or "\r"; empty for a last record that has none
  std::vector<QString> cells;  // the cells' text, unquoted; empty for a blank record

  CsvFault fault = CsvFault::None;
  // Ragged: the first record's cell count. CellTooLong, NotText: the cell (from 1) at fault.
  int faultDetail = 0;
  NotTextCause notText = NotTextCause::InvalidBytes;
  // True for a NotText fault of the whole input (a binary file, UTF-16): nothing follows.
  bool wholeInput = false;

  // A blank record: no bytes at all before its line ending.
  bool blank() const { return bytes.isEmpty() && fault == CsvFault::None; }
  // Whether its cells can be read: faulty records have nothing sound to convert.
  bool sound() const { return fault == CsvFault::None; }
  // Whether bytes and lineEnding hold the whole record as the input had it (a record too long
  // to hold has had its bytes dropped; a whole input that is not text has none).
  bool held() const { return !wholeInput && size == bytes.size() + lineEnding.size(); }
};

}  // namespace telmaro
