// Fuzz target: the CSV reader. The first byte picks the separator and the encoding (told or
// named); the rest is the input. Every record read must hold together: when nothing was
// dropped, the records' bytes and line endings give back the input exactly; a sound record's
// cells, written afresh and read again, are the same cells; every byte of the input belongs to
// one record, in order.
#include "csv/CsvReader.h"
#include "csv/CsvWriter.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>
#include <optional>

using namespace telmaro;

namespace {

std::vector<QString> readBack(const QByteArray& written, const CsvOptions& options) {
  QByteArray copy = written;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  CsvReader reader(buffer, options);
  CsvRecord record;
  if (!reader.next(record) || !record.sound()) std::abort();
  CsvRecord more;
  if (reader.next(more)) std::abort();  // one record in, one record out
  return record.cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  CsvOptions options;
  options.separator = (data[0] & 1) ? '\t' : ',';
  const int named = (data[0] >> 1) % 3;
  if (named == 1) options.encoding = TextEncoding::Utf8;
  if (named == 2) options.encoding = TextEncoding::Cp932;
  QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  QBuffer buffer(&input);
  buffer.open(QIODevice::ReadOnly);
  CsvReader reader(buffer, options);

  QByteArray again = reader.hadByteOrderMark() ? CsvWriter::byteOrderMark() : QByteArray();
  bool dropped = false;
  long number = 0;
  qint64 at = reader.hadByteOrderMark() ? 3 : 0;
  CsvRecord record;
  while (reader.next(record)) {
    if (record.number != ++number) std::abort();
    if (!record.wholeInput) {
      if (record.offset != at) std::abort();
      at += record.size;
    }
    if (record.fault == CsvFault::CellTooLong || record.fault == CsvFault::RecordTooLong || record.wholeInput) {
      dropped = true;
    }
    again += record.bytes + record.lineEnding;
    if (record.sound() && !record.blank()) {
      CsvWriter writer(options.separator, reader.encoding());
      QByteArray written;
      writer.appendCells(written, record.cells);
      if (written.isEmpty()) continue;  // one empty cell writes as a blank record
      CsvOptions same = options;
      same.encoding = reader.encoding();
      // A first cell that begins with U+FEFF would be read as a byte-order mark: write one.
      if (same.encoding == TextEncoding::Utf8 && written.startsWith(CsvWriter::byteOrderMark())) {
        written.prepend(CsvWriter::byteOrderMark());
      }
      if (readBack(written, same) != record.cells) std::abort();
    }
  }
  if (!dropped && again != input) std::abort();
  if (number > 0 && !record.wholeInput && at != input.size()) std::abort();
  return 0;
}
