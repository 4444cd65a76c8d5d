// A whole list held in memory for the batch window: the input's bytes exactly as they came, and
// each record's place in them with its cells' text. Read once, then only read from (by the
// window and by the conversion on its worker thread at once).
#pragma once

#include "csv/CsvReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace telmaro {

struct BatchInput {
  // 40 bytes a record: the window reads files of at most 256 MiB.
  struct Record {
    qint64 offset = 0;       // in bytes, where the record begins
    qint32 size = 0;         // its bytes, line ending included
    qint32 firstCell = 0;    // its first cell in cellEnds
    qint32 cellCount = 0;
    qint32 faultDetail = 0;  // as CsvRecord::faultDetail
    qint32 line = 0;
    CsvFault fault = CsvFault::None;
    NotTextCause notText = NotTextCause::InvalidBytes;
    qint8 ending = 0;        // the line ending's length: 0, 1 or 2
    bool wholeInput = false;
  };

  QByteArray bytes;  // the input as given
  char separator = ',';
  TextEncoding encoding = TextEncoding::Utf8;
  bool byteOrderMark = false;
  int listCells = 0;  // the first sound record's cell count
  std::vector<Record> records;
  QByteArray cellText;            // every cell's text in UTF-8, back to back
  std::vector<qint64> cellEnds;   // where each cell's text ends in cellText

  int recordCount() const { return int(records.size()); }
  int cellCount(int record) const { return records[std::size_t(record)].cellCount; }
  // The text of a record's cell; empty past its cells.
  QString cell(int record, int cell) const;
  // The record's bytes as they were, without its line ending; and the ending alone.
  QByteArrayView recordBytes(int record) const;
  QByteArrayView lineEnding(int record) const;
  // The record's bytes as text however they are: bytes the encoding does not hold become U+FFFD.
  QString recordText(int record) const;
  // What is wrong with a faulty record, for the window; empty for a sound one.
  QString faultText(int record) const;
  // A blank record: nothing before its line ending.
  bool blank(int record) const;
};

// Reads the whole of bytes (a file's, or pasted text in UTF-8) as CSV or TSV. Returns nullptr
// when cancel is set before the end (it is looked at every few thousand records).
std::shared_ptr<const BatchInput> readBatchInput(QByteArray bytes, const CsvOptions& options,
                                                 const std::atomic<bool>* cancel = nullptr);

// Text of bytes in encoding, leniently: a byte sequence the encoding does not hold becomes U+FFFD.
QString lenientText(QByteArrayView bytes, TextEncoding encoding);

}  // namespace telmaro
