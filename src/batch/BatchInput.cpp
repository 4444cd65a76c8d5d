// Reading a list into memory, and its records' cells read again from their bytes.
#include "batch/BatchInput.h"

#include "csv/CsvFaults.h"
#include "csv/TextCodec.h"

#include <QBuffer>

#include <algorithm>
#include <cassert>
#include <limits>

namespace telmaro {

const BatchInput::Fault* BatchInput::faultOf(int record) const {
  const auto at = std::lower_bound(faults.begin(), faults.end(), record,
                                   [](const Fault& f, int r) { return f.record < r; });
  return at != faults.end() && at->record == record ? &*at : nullptr;
}

CsvFault BatchInput::fault(int record) const {
  const Fault* f = faultOf(record);
  return f ? f->fault : CsvFault::None;
}

QByteArrayView BatchInput::wholeRecord(int record) const {
  const std::size_t r = std::size_t(record);
  const qsizetype end = r + 1 < starts.size() ? qsizetype(starts[r + 1]) : bytes.size();
  return QByteArrayView(bytes).sliced(starts[r], end - starts[r]);
}

QByteArrayView BatchInput::lineEnding(int record) const {
  const QByteArrayView whole = wholeRecord(record);
  if (const Fault* f = faultOf(record)) return whole.last(f->ending);
  // A sound record ends at its first line break outside quotes, or at the end of the input: a
  // CR or LF at its end is its ending, a CR before a final LF part of it.
  if (whole.endsWith("\r\n")) return whole.last(2);
  if (whole.endsWith('\n') || whole.endsWith('\r')) return whole.last(1);
  return whole.last(0);
}

QByteArrayView BatchInput::recordBytes(int record) const {
  const QByteArrayView whole = wholeRecord(record);
  return whole.first(whole.size() - lineEnding(record).size());
}

int BatchInput::cellCount(int record) const {
  if (const Fault* f = faultOf(record)) return f->cellCount;
  // Every sound record but a blank one has as many cells as the first: others are ragged.
  return blank(record) ? 0 : listCells;
}

std::vector<QString> BatchInput::cells(int record) const {
  if (cellCount(record) == 0) return {};
  // The record's bytes alone read as they were read within the list: a sound or a ragged
  // record's quotes are closed within it, and the encoding is the list's.
  CsvReader reader(recordBytes(record), separator, encoding);
  CsvRecord read;
  if (!reader.next(read)) return {};
  return std::move(read.cells);
}

QString BatchInput::cell(int record, int cell) const {
  if (cell < 0 || cell >= cellCount(record)) return QString();
  std::vector<QString> all = cells(record);
  return std::size_t(cell) < all.size() ? std::move(all[std::size_t(cell)]) : QString();
}

QString BatchInput::recordText(int record) const { return lenientText(recordBytes(record), encoding); }

bool BatchInput::blank(int record) const {
  return faultOf(record) == nullptr && recordBytes(record).isEmpty();
}

QString BatchInput::faultText(int record) const {
  const Fault* f = faultOf(record);
  if (!f) return QString();
  CsvRecord shown;
  shown.number = record + 1;
  shown.line = f->line;
  shown.fault = f->fault;
  shown.faultDetail = f->faultDetail;
  shown.notText = f->notText;
  shown.wholeInput = f->wholeInput;
  shown.cells.resize(std::size_t(f->cellCount));
  return csvFaultText(shown, encoding);
}

std::shared_ptr<const BatchInput> readBatchInput(QByteArray bytes, const CsvOptions& options,
                                                 const std::atomic<bool>* cancel) {
  assert(bytes.size() <= qsizetype(std::numeric_limits<quint32>::max()));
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
  input->starts.reserve(std::size_t(lines));
  CsvRecord record;
  while (reader.next(record)) {
    if (cancel && record.number % 4096 == 0 && cancel->load()) return nullptr;
    input->starts.push_back(quint32(record.offset));
    if (record.fault == CsvFault::None) {
      if (!record.cells.empty() && input->listCells == 0) input->listCells = int(record.cells.size());
      continue;
    }
    BatchInput::Fault f;
    f.record = qint32(input->starts.size() - 1);
    f.line = qint32(record.line);
    f.faultDetail = record.faultDetail;
    f.cellCount = qint32(record.cells.size());
    f.fault = record.fault;
    f.notText = record.notText;
    f.ending = qint8(record.lineEnding.size());
    f.wholeInput = record.wholeInput;
    input->faults.push_back(f);
  }
  input->encoding = reader.encoding();
  // Given back only where the estimate was far out (records with line breaks in their cells).
  if (input->starts.capacity() > input->starts.size() * 5 / 4 + 16) input->starts.shrink_to_fit();
  return input;
}

QString lenientText(QByteArrayView bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::Utf8) return QString::fromUtf8(bytes);  // replaces what is not UTF-8
  return QString::fromStdString(
      codec::decodeCp932Lenient(std::string_view(bytes.data(), std::size_t(bytes.size()))));
}

}  // namespace telmaro
