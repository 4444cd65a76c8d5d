// The words for each fault of a record.
#include "csv/CsvFaults.h"

namespace telmaro {
namespace {

// Puts a record's fault into words, in English or in Japanese, by the same steps in both
// functions. A fault of the whole input is answered first and without a position. Otherwise a
// prefix with the record's number is built and a phrase chosen by the fault is added to it. The
// record is only read, and the encoding matters only for bytes that failed to decode.
QString number(long n) { return QString::number(n); }

}  // namespace

QString csvFaultMessage(const CsvRecord& r, TextEncoding encoding) {
  if (r.wholeInput) {
    return r.notText == NotTextCause::Utf16
               ? QStringLiteral("the input is UTF-16 text, which is not read: save it as CSV in UTF-8 or Shift_JIS")
               : QStringLiteral("the input is not text (a NUL byte among its first bytes): a spreadsheet's own "
                                "file, say; save it as CSV");
  }
  QString at = QStringLiteral("record ") + number(r.number);
  if (r.line != r.number) at += QStringLiteral(" (line ") + number(r.line) + u')';
  at += QStringLiteral(": ");
  switch (r.fault) {
    case CsvFault::None:
      // A sound record gives an empty string, so the prefix built above is dropped.
      return QString();
    case CsvFault::Ragged:
      // The record's own count comes from its cells, the expected one from faultDetail, which for
      // other faults is a cell number from 1.
      return at + number(long(r.cells.size())) + QStringLiteral(" cells where the first record has ") +
             number(r.faultDetail);
    case CsvFault::UnterminatedQuote:
      return at + QStringLiteral("a quoted cell is not closed before the end of the input");
    case CsvFault::CellTooLong:
      return at + QStringLiteral("cell ") + number(r.faultDetail) + QStringLiteral(" is longer than 1,000,000 bytes");
    case CsvFault::RecordTooLong:
      return at + QStringLiteral("longer than 16 MiB or more than 16,384 cells");
    case CsvFault::NotText:
      // A NUL byte is a fault in either encoding, so this wording names none.
      if (r.notText == NotTextCause::NulByte)
        return at + QStringLiteral("cell ") + number(r.faultDetail) + QStringLiteral(" holds a NUL byte");
      return at + QStringLiteral("cell ") + number(r.faultDetail) +
             (encoding == TextEncoding::Utf8 ? QStringLiteral(" is not valid UTF-8")
                                             : QStringLiteral(" is not valid Shift_JIS (code page 932)"));
  }
  // Reached only by a value outside the enumerators; without a default case, compilers can warn
  // when a new fault is not handled.
  return QString();
}

QString csvFaultText(const CsvRecord& r, TextEncoding encoding) {
  if (r.wholeInput) {
    return r.notText == NotTextCause::Utf16
               ? QStringLiteral("UTF-16 のテキストは読めません。CSV (UTF-8 または Shift_JIS) で保存してください。")
               : QStringLiteral("テキストではありません。表計算ソフトのブックは CSV で保存してください。");
  }
  QString at = number(r.number) + QStringLiteral(" 行目");
  if (r.line != r.number) at += QStringLiteral("（ファイルの ") + number(r.line) + QStringLiteral(" 行目）");
  at += QStringLiteral(": ");
  // Takes the same cases as csvFaultMessage, so a new fault needs its words in both.
  switch (r.fault) {
    case CsvFault::None:
      return QString();
    case CsvFault::Ragged:
      return at + QStringLiteral("列の数が ") + number(long(r.cells.size())) + QStringLiteral(" です（1 行目は ") +
             number(r.faultDetail) + QStringLiteral("）");
    case CsvFault::UnterminatedQuote:
      return at + QStringLiteral("引用符 \" が閉じていません");
    case CsvFault::CellTooLong:
      return at + number(r.faultDetail) + QStringLiteral(" 列目が 1,000,000 バイトを超えています");
    case CsvFault::RecordTooLong:
      return at + QStringLiteral("16 MiB または 16,384 列を超えています");
    case CsvFault::NotText:
      if (r.notText == NotTextCause::NulByte)
        return at + number(r.faultDetail) + QStringLiteral(" 列目に NUL 文字があります");
      return at + number(r.faultDetail) +
             (encoding == TextEncoding::Utf8 ? QStringLiteral(" 列目が UTF-8 の文字ではありません")
                                             : QStringLiteral(" 列目が Shift_JIS の文字ではありません"));
  }
  return QString();
}

}  // namespace telmaro
