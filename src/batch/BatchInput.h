// A whole list held in memory for the batch window: the input's bytes exactly as they came, and
// where each record begins in them. A record's cells are read again from its bytes when they are
// asked for, so that the list costs little more than its bytes: four bytes a record, and what is
// wrong with the few faulty ones. Read once, then only read from (by the window and by the
// conversion on its worker threads at once).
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
  // A record that was read with a fault, as the reader gave it.
  struct Fault {
    qint32 record = 0;       // from 0
    qint32 line = 0;
    qint32 faultDetail = 0;  // as CsvRecord::faultDetail
    qint32 cellCount = 0;    // the cells it was read with (a ragged record keeps them)
    CsvFault fault = CsvFault::None;
    NotTextCause notText = NotTextCause::InvalidBytes;
    qint8 ending = 0;        // its line ending's length: 0, 1 or 2
    bool wholeInput = false;
  };

  QByteArray bytes;  // the input as given
  char separator = ',';
  TextEncoding encoding = TextEncoding::Utf8;
  bool byteOrderMark = false;
  int listCells = 0;  // the first sound record's cell count
  // Where each record begins in bytes. The records lie back to back: each ends where the next
  // begins, the last at the end of bytes.
  std::vector<quint32> starts;
  std::vector<Fault> faults;  // by record, in their order

  int recordCount() const { return int(starts.size()); }
  // The record's fault, or null for a sound record.
  const Fault* faultOf(int record) const;
  CsvFault fault(int record) const;
  // The cells a record was read with: none for a blank or a faulty one (but a ragged one).
  int cellCount(int record) const;
  // The text of a record's cell; empty past its cells.
  QString cell(int record, int cell) const;
  // All of a record's cells (cellCount of them).
  std::vector<QString> cells(int record) const;
  // The record's bytes as they were, without its line ending; and the ending alone.
  QByteArrayView recordBytes(int record) const;
  QByteArrayView lineEnding(int record) const;
  // The record's bytes as text however they are: bytes the encoding does not hold become U+FFFD.
  QString recordText(int record) const;
  // What is wrong with a faulty record, for the window; empty for a sound one.
  QString faultText(int record) const;
  // A blank record: nothing before its line ending.
  bool blank(int record) const;

 private:
  QByteArrayView wholeRecord(int record) const;  // its bytes with the line ending
};

// Reads the whole of bytes (a file's, or pasted text in UTF-8; under 4 GiB) as CSV or TSV.
// Returns nullptr when cancel is set before the end (it is looked at every few thousand records).
std::shared_ptr<const BatchInput> readBatchInput(QByteArray bytes, const CsvOptions& options,
                                                 const std::atomic<bool>* cancel = nullptr);

// Text of bytes in encoding, leniently: a byte sequence the encoding does not hold becomes U+FFFD.
QString lenientText(QByteArrayView bytes, TextEncoding encoding);

}  // namespace telmaro
