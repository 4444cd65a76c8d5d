// Quoting and encoding of written cells.
#include "csv/CsvWriter.h"

#include "csv/TextCodec.h"

#include <QString>

namespace telmaro {

// Builds CSV output by appending to the caller's buffer. A record's original bytes and line ending
// pass through untouched, while new cells go through appendCell, which decides on quotes, and
// appendEncoded, which converts the text and adds to the running count of substitutes.
void CsvWriter::appendRecord(QByteArray& out, QByteArrayView bytes, std::span<const QString> added,
                             QByteArrayView lineEnding) {
  out.append(bytes);
  for (const QString& cell : added) {
    out.append(separator_);
    appendCell(out, cell);
  }
  out.append(lineEnding);
}

void CsvWriter::appendCells(QByteArray& out, std::span<const QString> cells) {
  bool first = true;
  for (const QString& cell : cells) {
    if (!first) out.append(separator_);
    first = false;
    appendCell(out, cell);
  }
}

void CsvWriter::appendCell(QByteArray& out, QStringView text) {
  bool quote = false;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // Going through unsigned char keeps a separator above 0x7F from turning negative where char is
    // signed.
    if (u == u'"' || u == u'\r' || u == u'\n' || u == char16_t(static_cast<unsigned char>(separator_))) {
      quote = true;
      break;
    }
  }
  if (!quote) {
    appendEncoded(out, text);
    return;
  }
  out.append('"');
  qsizetype from = 0;
  // Each piece ends with the quote it found, and a second quote follows: a"b is written as "a""b".
  for (qsizetype at = text.indexOf(u'"'); at >= 0; at = text.indexOf(u'"', from)) {
    appendEncoded(out, text.mid(from, at + 1 - from));
    out.append('"');
    from = at + 1;
  }
  appendEncoded(out, text.mid(from));
  out.append('"');
}

void CsvWriter::appendEncoded(QByteArray& out, QStringView text) {
  if (text.isEmpty()) return;
  if (encoding_ == TextEncoding::Utf8) {
    out.append(text.toUtf8());
    return;
  }
  const QByteArray utf8 = text.toUtf8();
  // Cleared first because appendCp932 adds to what the string already holds.
  scratch_.clear();
  substituted_ += codec::appendCp932(scratch_, std::string_view(utf8.constData(), std::size_t(utf8.size())));
  out.append(scratch_.data(), qsizetype(scratch_.size()));
}

}  // namespace telmaro
