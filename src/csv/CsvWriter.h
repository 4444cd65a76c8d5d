// Writing records as spreadsheet programs read them: a record's own bytes as they were, cells
// added after it, then its own line ending; or a record's cells written afresh.
#pragma once

#include "csv/CsvRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <span>
#include <string>

namespace telmaro {

class CsvWriter {
 public:
  CsvWriter(char separator, TextEncoding encoding) : separator_(separator), encoding_(encoding) {}

  // Appends bytes, then each of added after a separator (see appendCell), then lineEnding.
  void appendRecord(QByteArray& out, QByteArrayView bytes, std::span<const QString> added,
                    QByteArrayView lineEnding);
  void appendRecord(QByteArray& out, const CsvRecord& record, std::span<const QString> added) {
    appendRecord(out, record.bytes, added, record.lineEnding);
  }

  // Appends cells joined by the separator (no line ending): a record written afresh.
  void appendCells(QByteArray& out, std::span<const QString> cells);

  // Appends one cell in the writer's encoding, in quotes (a quote inside doubled) only when its
  // text holds the separator, a quote, a CR or an LF. In code page 932 a character the code page
  // cannot hold is written as 〓 (see codec::kCp932Substitute) and counted.
  void appendCell(QByteArray& out, QStringView text);

  // How many characters have been written as 〓 so far.
  int substituted() const { return substituted_; }

  char separator() const { return separator_; }
  TextEncoding encoding() const { return encoding_; }

  // The UTF-8 byte-order mark.
  static QByteArray byteOrderMark() { return QByteArray("\xEF\xBB\xBF", 3); }

 private:
  void appendEncoded(QByteArray& out, QStringView text);

  char separator_;
  TextEncoding encoding_;
  int substituted_ = 0;
  std::string scratch_;
};

}  // namespace telmaro
