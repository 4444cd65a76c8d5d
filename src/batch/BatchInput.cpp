// Reading a list into memory, and the cells' text back out of it.
#include "batch/BatchInput.h"

#include "csv/CsvFaults.h"
#include "csv/TextCodec.h"

#include <QBuffer>

#include <algorithm>

namespace telmaro {

QString BatchInput::cell(int record, int cell) const {
  const Record& r = records[std::size_t(record)];
  if (cell < 0 || cell >= r.cellCount) return QString();
  const std::size_t k = std::size_t(r.firstCell + cell);
  const qint64 from = k == 0 ? 0 : cellEnds[k - 1];
  return codec::utf8Text(QByteArrayView(cellText).sliced(from, cellEnds[k] - from));
}

QByteArrayView BatchInput::recordBytes(int record) const {
  const Record& r = records[std::size_t(record)];
  return QByteArrayView(bytes).sliced(r.offset, r.size - r.ending);
}

QByteArrayView BatchInput::lineEnding(int record) const {
  const Record& r = records[std::size_t(record)];
  return QByteArrayView(bytes).sliced(r.offset + r.size - r.ending, r.ending);
}

QString BatchInput::recordText(int record) const { return lenientText(recordBytes(record), encoding); }

bool BatchInput::blank(int record) const {
  const Record& r = records[std::size_t(record)];
  return r.fault == CsvFault::None && r.size == r.ending;
}

QString BatchInput::faultText(int record) const {
  const Record& r = records[std::size_t(record)];
  if (r.fault == CsvFault::None) return QString();
  CsvRecord shown;
  shown.number = record + 1;
  shown.line = r.line;
  shown.fault = r.fault;
  shown.faultDetail = r.faultDetail;
  shown.notText = r.notText;
  shown.wholeInput = r.wholeInput;
  shown.cells.resize(std::size_t(r.cellCount));
  return csvFaultText(shown, encoding);
}

std::shared_ptr<const BatchInput> readBatchInput(QByteArray bytes, const CsvOptions& options,
                                                 const std::atomic<bool>* cancel) {
  auto input = std::make_shared<BatchInput>();
  input->bytes = std::move(bytes);
  QBuffer buffer(&input->bytes);
  buffer.open(QIODevice::ReadOnly);
  CsvReader reader(buffer, options);
  input->separator = reader.separator();
  input->byteOrderMark = reader.hadByteOrderMark();
  // Room for every record at once: a vector that grows by doubling would hold up to twice the
  // memory at its last step.
  const qsizetype lines = std::max(input->bytes.count('\n'), input->bytes.count('\r')) + 1;
  input->records.reserve(std::size_t(lines));
  CsvRecord record;
  while (reader.next(record)) {
    if (cancel && record.number % 4096 == 0 && cancel->load()) return nullptr;
    if (record.number == 1) input->cellEnds.reserve(std::size_t(lines) * std::max<std::size_t>(record.cells.size(), 1));
    BatchInput::Record r;
    r.offset = record.offset;
    r.size = qint32(record.wholeInput ? input->bytes.size() : record.size);
    r.ending = qint8(record.lineEnding.size());
    r.firstCell = qint32(input->cellEnds.size());
    r.cellCount = qint32(record.cells.size());
    r.faultDetail = record.faultDetail;
    r.line = qint32(record.line);
    r.fault = record.fault;
    r.notText = record.notText;
    r.wholeInput = record.wholeInput;
    if (r.fault == CsvFault::None && r.cellCount > 0 && input->listCells == 0) input->listCells = r.cellCount;
    for (const QString& cell : record.cells) {
      input->cellText += cell.toUtf8();
      input->cellEnds.push_back(input->cellText.size());
    }
    input->records.push_back(r);
  }
  input->encoding = reader.encoding();
  // Given back only where the estimate was far out (records with line breaks in their cells).
  if (input->records.capacity() > input->records.size() * 5 / 4 + 16) input->records.shrink_to_fit();
  if (input->cellEnds.capacity() > input->cellEnds.size() * 5 / 4 + 16) input->cellEnds.shrink_to_fit();
  return input;
}

QString lenientText(QByteArrayView bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::Utf8) return QString::fromUtf8(bytes);  // replaces what is not UTF-8
  return QString::fromStdString(
      codec::decodeCp932Lenient(std::string_view(bytes.data(), std::size_t(bytes.size()))));
}

}  // namespace telmaro
