// The streaming loop: a sample read ahead for the column, then one record in, one record out.
#include "batch/BatchStream.h"

#include "batch/BatchOutcome.h"
#include "csv/CsvFaults.h"
#include "csv/CsvWriter.h"

#include <QIODevice>

#include <algorithm>
#include <vector>

namespace telmaro {
namespace {

constexpr qsizetype kFlushBytes = 64 * 1024;

// Copies size bytes of input from offset at to output, then puts input back where it stood.
// False when input could not give them all or output refused them.
bool copyBack(QIODevice& input, qint64 at, qint64 size, QIODevice& output, bool& writeError) {
  const qint64 back = input.pos();
  bool copied = input.seek(at);
  QByteArray chunk;
  while (copied && size > 0) {
    chunk = input.read(std::min<qint64>(size, kFlushBytes));
    if (chunk.isEmpty()) {
      copied = false;
    } else if (output.write(chunk) != chunk.size()) {
      writeError = true;
      copied = false;
    }
    size -= chunk.size();
  }
  return input.seek(back) && copied;
}

}  // namespace

BatchStreamReport convertStream(QIODevice& input, QIODevice& output, const AddressResolver& resolve,
                                const BatchStreamOptions& options,
                                const std::function<void(const CsvRecord&, const QString&)>& fault) {
  BatchStreamReport report;
  // Where reading begins in an input that can seek: a faulty record too long to hold is copied
  // from there.
  const qint64 start = input.isSequential() ? -1 : input.pos();
  CsvReader reader(input, options.csv);

  // The first records are read ahead: the column is told from them, and so is whether the
  // list has one cell or several.
  std::vector<CsvRecord> ahead;
  CsvRecord record;
  while (int(ahead.size()) < kProposalSample && reader.next(record)) ahead.push_back(record);
  int listCells = 0;
  for (const CsvRecord& r : ahead) {
    if (r.sound() && !r.blank()) {
      listCells = int(r.cells.size());
      break;
    }
  }
  if (options.nameColumn && listCells > 0 && *options.nameColumn >= listCells) report.nameColumnMissing = true;
  if (options.column) {
    report.column = *options.column;
    if (listCells > 0 && report.column >= listCells) report.columnMissing = true;
  }
  if (report.columnMissing || report.nameColumnMissing) return report;
  if (!options.column) {
    const ColumnProposal proposal = proposeColumn(ahead, resolve, options.header);
    report.columnFound = proposal.column.has_value();
    report.column = proposal.column.value_or(0);
  }

  CsvWriter utf8Writer(reader.separator(), TextEncoding::Utf8);
  CsvWriter cp932Writer(reader.separator(), TextEncoding::Cp932);
  QByteArray out;
  if (reader.hadByteOrderMark()) out += CsvWriter::byteOrderMark();
  std::vector<QString> added;
  added.reserve(options.fields.size());
  const QString empty;

  auto flush = [&] {
    if (out.isEmpty() || report.writeError) return;
    if (output.write(out) != out.size()) report.writeError = true;
    out.clear();
  };

  std::size_t nextAhead = 0;
  while (!report.writeError) {
    if (nextAhead < ahead.size()) {
      record = std::move(ahead[nextAhead++]);
    } else if (!reader.next(record)) {
      break;
    }
    ++report.records;
    CsvWriter& writer = reader.encoding() == TextEncoding::Utf8 ? utf8Writer : cp932Writer;
    if (!record.sound()) {
      ++report.faulty;
      QString message = csvFaultMessage(record, reader.encoding());
      if (options.strict) {
        if (fault) fault(record, message);
        report.stopped = true;
        break;
      }
      // Written back as it was, with nothing added, so that no record is lost.
      bool written = false;
      if (record.held()) {
        out += record.bytes;
        out += record.lineEnding;
        written = true;
      } else if (!record.wholeInput && start >= 0) {
        flush();
        written = !report.writeError && copyBack(input, start + record.offset, record.size, output, report.writeError);
      }
      if (written) {
        ++report.written;
      } else if (!record.wholeInput) {
        ++report.notWritten;
        message += QStringLiteral("; it is not written (too long to hold when read from a stream)");
      }
      if (fault) fault(record, message);
      if (out.size() >= kFlushBytes) flush();
      continue;
    }
    if (record.number == 1 && options.header) {
      added.clear();
      for (BatchField field : options.fields) added.push_back(batchFieldHeader(field));
      writer.appendRecord(out, record, added);
    } else if (record.blank() && listCells > 1) {
      out += record.lineEnding;
    } else {
      const auto cell = [&](std::size_t c) -> const QString& { return c < record.cells.size() ? record.cells[c] : empty; };
      const QString& name = options.nameColumn ? cell(std::size_t(*options.nameColumn)) : empty;
      const BatchOutcome outcome = batchOutcome(resolve(cell(std::size_t(report.column)), name), options.asciiNumbers);
      ++report.verdicts[std::size_t(outcome.verdict)];
      batchFieldTexts(outcome, options.fields, added);
      writer.appendRecord(out, record, added);
    }
    ++report.written;
    if (out.size() >= kFlushBytes) flush();
  }
  flush();
  report.encoding = reader.encoding();
  report.byteOrderMark = reader.hadByteOrderMark();
  report.substituted = utf8Writer.substituted() + cp932Writer.substituted();
  report.readError = reader.readError();
  return report;
}

}  // namespace telmaro
