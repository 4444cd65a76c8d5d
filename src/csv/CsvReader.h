// Reading CSV and TSV as spreadsheet programs write them, from a byte stream, one record at a
// time: quoted cells with doubled quotes, separators and line breaks inside them; records ended
// by CRLF, LF or a lone CR, each keeping its own; UTF-8 with or without a byte-order mark, or
// code page 932, named or told from the input. Memory stays within a few records however long
// the input.
#pragma once

#include "csv/CsvRecord.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <vector>

class QIODevice;

namespace telmaro {

struct CsvOptions {
  char separator = ',';                  // ',' for CSV, '\t' for TSV
  std::optional<TextEncoding> encoding;  // unset: told from the input (see CsvReader)
};

class CsvReader {
 public:
  // input must be open for reading and outlive the reader; the reader reads it from where it
  // stands. Reading starts at once: the first bytes are read ahead to tell the encoding.
  //
  // Telling the encoding: a UTF-8 byte-order mark means UTF-8 (the mark is no record's part). A
  // NUL byte in the first MiB means the input is not text (UTF-16, a spreadsheet's own file
  // format, a picture): the first record read is a NotText fault of the whole input and nothing
  // follows. Otherwise the lines of the first MiB that hold non-ASCII bytes decide: UTF-8 when
  // more of them are valid UTF-8 than not, else code page 932. When the first MiB is all ASCII,
  // a file (a device that can seek) is read on to its first non-ASCII line, which decides, and
  // then read from the start again; a stream is taken as UTF-8 until its first record with
  // non-ASCII bytes, which decides once for the rest.
  CsvReader(QIODevice& input, const CsvOptions& options);
  // Reads records held in memory (which must outlive the reader) in a known encoding, as they
  // stand: no byte-order mark and no binary input is looked for, as befits records that a reader
  // of the whole input has told apart already.
  CsvReader(QByteArrayView records, char separator, TextEncoding encoding);
  ~CsvReader();
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // Reads the next record into record (its buffers are reused). Returns false at the end of the
  // input, when record is left as it was.
  //
  // A faulty record is handed out with its fault, and reading goes on after it: a ragged record
  // (a cell count other than the first record's) keeps its bytes and cells; an unterminated
  // quote ends the record at its first line break, so that the lines after it are read again as
  // records; a cell too long or too many cells keep the record's bytes and no cells; a record
  // longer than kMaxRecordBytes is skipped to its end, its bytes dropped (see
  // CsvRecord::held), and so is an unterminated quote that runs past it; a record with a NUL
  // byte or bytes invalid in the encoding keeps its bytes and no cells. A blank record (no
  // bytes before its line ending) has no cells and is never ragged.
  bool next(CsvRecord& record);

  // The encoding records are decoded in (see the constructor for an input that does not settle
  // it early), and whether the input began with a UTF-8 byte-order mark.
  TextEncoding encoding() const { return encoding_; }
  bool hadByteOrderMark() const { return bom_; }
  char separator() const { return separator_; }

  // True when reading failed (the device reported an error); the records so far were sound.
  bool readError() const { return readError_; }

 private:
  struct Cell {
    qsizetype start = 0, end = 0;  // in the record's bytes, quotes included
    bool quoted = false;
  };
  enum class Scan { Record, TooLong, Unterminated, End };

  bool fill();  // reads more input onto buffer_; false at its end
  void sniff();
  Scan scanRecord(qsizetype& end, qsizetype& next, QByteArray& lineEnding);
  void decodeCells(CsvRecord& record);
  void settleOn(const QByteArray& bytes);
  void countLines(qsizetype from, qsizetype to);  // the line breaks in buffer_[from, to)

  QIODevice* input_;  // null: the whole input is in buffer_
  char separator_;
  TextEncoding encoding_ = TextEncoding::Utf8;
  bool settled_ = false;
  bool bom_ = false;
  bool notText_ = false;
  bool utf16_ = false;
  bool readError_ = false;
  bool eof_ = false;
  QByteArray buffer_;
  qsizetype pos_ = 0;  // where the next record begins in buffer_
  qint64 base_ = 0;    // the input offset of buffer_[0]
  qint64 dropped_ = 0; // bytes of the record being scanned dropped from buffer_ (a record too long)
  long number_ = 0;
  long line_ = 1;           // the line the next record begins on
  bool afterCr_ = false;    // the last byte counted was a CR (an LF after it ends no line)
  int firstCells_ = -1;  // the first sound record's cell count
  std::vector<Cell> cellSpans_;
  QByteArray scratch_;
  int tooLongCell_ = 0;
  bool recordTooLong_ = false;
};

}  // namespace telmaro
