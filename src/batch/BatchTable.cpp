// The table's rows, counts and choices, its two ways out, and the conversion that fills it.
#include "batch/BatchTable.h"

#include "csv/CsvWriter.h"

#include <algorithm>
#include <thread>
#include <unordered_map>

namespace telmaro {
namespace {

constexpr quint8 kCode = 1, kPrefecture = 2, kCity = 4, kAddress = 8;

quint8 decidedBits(const BatchOutcome& o) {
  return quint8((o.codeDecided ? kCode : 0) | (o.prefectureDecided ? kPrefecture : 0) | (o.cityDecided ? kCity : 0) |
                (o.addressDecided ? kAddress : 0));
}

// The index of counts() a row adds to, or -1.
int countIndex(const BatchRow& row) {
  if (row.kind == BatchRowKind::Faulty) return BatchTable::kFaultyCount;
  if (row.kind == BatchRowKind::Converted) return int(row.verdict);
  return -1;
}

}  // namespace

void BatchTable::setInput(std::shared_ptr<const BatchInput> input) {
  input_ = std::move(input);
  rows_.assign(input_ ? std::size_t(input_->recordCount()) : 0, BatchRow());
  rows_.shrink_to_fit();
  records_.clear();
  keptIds_.clear();
  chosen_.clear();
  counts_ = {};
  pending_ = rowCount();
  columns_ = BatchColumns{-1, -1, false};
}

void BatchTable::beginRun(const BatchColumns& columns) {
  if (columns.address != columns_.address || columns.name != columns_.name) chosen_.clear();
  if (columns.header) chosen_.erase(0);
  columns_ = columns;
  rows_.assign(rows_.size(), BatchRow());
  records_.clear();
  keptIds_.clear();
  counts_ = {};
  pending_ = rowCount();
}

void BatchTable::count(const BatchRow& row, int by) {
  if (row.kind == BatchRowKind::Pending) pending_ += by;
  if (const int k = countIndex(row); k >= 0) counts_[std::size_t(k)] += by;
}

void BatchTable::apply(BatchChunk&& chunk) {
  // A record named by many rows of the list (a town's, a postal code's) is kept once for all.
  std::vector<qint32> kept(std::size_t(chunk.records.size()), -1);
  for (std::size_t k = 0; k < kept.size() && k < chunk.recordIds.size(); ++k) {
    const auto [at, added] = keptIds_.try_emplace(chunk.recordIds[k], qint32(records_.size()));
    if (added) records_.add(chunk.records.at(int(k)));
    kept[k] = at->second;
  }
  for (std::size_t k = 0; k < chunk.rows.size(); ++k) {
    const int r = chunk.firstRow + int(k);
    if (r < 0 || r >= rowCount()) continue;
    BatchRow row = chunk.rows[k];
    if (row.record >= 0) row.record = std::size_t(row.record) < kept.size() ? kept[std::size_t(row.record)] : -1;
    if (row.kind == BatchRowKind::Converted && chosen_.count(r) > 0) row.verdict = BatchVerdict::Chosen;
    count(rows_[std::size_t(r)], -1);
    rows_[std::size_t(r)] = row;
    count(row, +1);
  }
}

void BatchTable::choose(int r, const AddressCandidate& candidate) {
  BatchRow& row = rows_[std::size_t(r)];
  if (row.kind != BatchRowKind::Converted) return;
  count(row, -1);
  chosen_[r] = candidate;
  row.verdict = BatchVerdict::Chosen;
  count(row, +1);
}

std::array<int, kAddressReasonCount> BatchTable::reasonCounts() const {
  std::array<int, kAddressReasonCount> counts{};
  for (const BatchRow& row : rows_) {
    if (row.kind != BatchRowKind::Converted || row.verdict == BatchVerdict::Chosen || row.reasons.empty()) continue;
    for (AddressReason r : row.reasons.list()) ++counts[std::size_t(r)];
  }
  return counts;
}

BatchOutcome BatchTable::outcome(int r, bool withNormalized, bool withHistory) const {
  const BatchRow& row = rows_[std::size_t(r)];
  BatchOutcome o;
  if (row.verdict == BatchVerdict::Chosen) {
    o = chosenOutcome(chosen_.at(r), row.level(), row.candidates);
  } else {
    o.verdict = row.verdict;
    o.level = row.level();
    o.candidates = row.candidates;
    if (row.record >= 0) o.record = records_.at(row.record);
    o.codeDecided = row.decided & kCode;
    o.prefectureDecided = row.decided & kPrefecture;
    o.cityDecided = row.decided & kCity;
    o.addressDecided = row.decided & kAddress;
  }
  o.reasons = row.reasons;
  const bool readByHistory = row.reasons.has(AddressReason::OldName) || row.reasons.has(AddressReason::RetiredCode);
  if ((withNormalized || (withHistory && readByHistory)) && resolve_ && input_ && row.verdict != BatchVerdict::Chosen) {
    const QString name = columns_.name >= 0 ? input_->cell(r, columns_.name) : QString();
    const AddressAnswer answer = resolve_(input_->cell(r, columns_.address), name);
    o.normalized = normalizedAddress(answer, false);
    o.history = answer.history;
  }
  return o;
}

QString BatchTable::fieldText(int r, BatchField field) const {
  const BatchRow& row = rows_[std::size_t(r)];
  switch (row.kind) {
    case BatchRowKind::Header:
      return batchFieldHeader(field);
    case BatchRowKind::Converted:
      return batchFieldText(outcome(r, field == BatchField::Normalized, field == BatchField::History), field);
    case BatchRowKind::Faulty:
      // Shown in the preview; a saved or copied faulty row gets nothing added.
      return field == BatchField::Level ? QStringLiteral("error") : QString();
    default:
      return QString();
  }
}

void BatchTable::addedCells(int r, std::span<const BatchField> fields, std::vector<QString>& cells) const {
  // A converted row's outcome is made once for all its fields, not once a field.
  if (rows_[std::size_t(r)].kind == BatchRowKind::Converted) {
    const auto asks = [&](BatchField f) { return std::find(fields.begin(), fields.end(), f) != fields.end(); };
    batchFieldTexts(outcome(r, asks(BatchField::Normalized), asks(BatchField::History)), fields, cells);
    return;
  }
  cells.clear();
  for (BatchField field : fields) cells.push_back(fieldText(r, field));
}

QString BatchTable::tabSeparated(std::span<const BatchField> fields) const {
  if (!input_) return QString();
  const BatchInput& in = *input_;
  CsvWriter writer('\t', TextEncoding::Utf8);
  QByteArray out;
  std::vector<QString> cells, added;
  for (int r = 0; r < rowCount(); ++r) {
    const BatchRow& row = rows_[std::size_t(r)];
    const bool withCells = row.kind == BatchRowKind::Header || row.kind == BatchRowKind::Converted;
    if (row.kind == BatchRowKind::Faulty && in.cellCount(r) == 0) {
      out += in.recordText(r).toUtf8();  // unreadable as cells: its text as it stands
    } else if (row.kind != BatchRowKind::Blank) {
      cells = in.cells(r);
      if (withCells) {
        addedCells(r, fields, added);
        cells.insert(cells.end(), added.begin(), added.end());
      }
      writer.appendCells(out, cells);
    }
    out += in.lineEnding(r);
  }
  return QString::fromUtf8(out);
}

QByteArray BatchTable::saved(std::span<const BatchField> fields, BatchSaveForm form, int* substituted) const {
  if (!input_) return QByteArray();
  const BatchInput& in = *input_;
  const bool asInput = form == BatchSaveForm::AsInput;
  // Each record's bytes are kept as they were unless the form asks for another separator or
  // encoding: then a TSV record is written afresh from its cells (one without cells as its
  // text), and a CSV record in code page 932 is turned into UTF-8 as it stands (quotes and all).
  const bool rewrite = !asInput && in.separator != ',';
  const bool transcode = !asInput && in.encoding != TextEncoding::Utf8;
  CsvWriter writer(asInput ? in.separator : ',', asInput ? in.encoding : TextEncoding::Utf8);
  QByteArray out;
  if (!asInput || in.byteOrderMark) out += CsvWriter::byteOrderMark();
  std::vector<QString> cells, added;
  QByteArray transcoded;
  for (int r = 0; r < rowCount(); ++r) {
    const BatchRow& row = rows_[std::size_t(r)];
    // Faulty, blank and pending rows get nothing added.
    const bool withCells = row.kind == BatchRowKind::Header || row.kind == BatchRowKind::Converted;
    if (withCells) {
      addedCells(r, fields, added);
    } else {
      added.clear();
    }
    if (rewrite && (withCells || in.cellCount(r) > 0)) {
      cells = in.cells(r);
      cells.insert(cells.end(), added.begin(), added.end());
      writer.appendCells(out, cells);
      out += in.lineEnding(r);
    } else {
      QByteArrayView bytes = in.recordBytes(r);
      if (transcode) {
        transcoded = lenientText(bytes, in.encoding).toUtf8();
        bytes = transcoded;
      }
      writer.appendRecord(out, bytes, added, in.lineEnding(r));
    }
  }
  if (substituted) *substituted = writer.substituted();
  return out;
}

bool convertBatch(const BatchInput& input, const BatchColumns& columns, const AddressResolver& resolve,
                  const std::atomic<bool>& cancel, const std::function<void(BatchChunk&&)>& deliver, int chunkRows,
                  int threads) {
  const int rows = input.recordCount();
  const int chunks = (rows + chunkRows - 1) / chunkRows;
  std::atomic<int> nextChunk{0};
  std::atomic<int> converted{0};

  // Takes the next chunk not taken yet, until none is left or the run is stopped.
  auto work = [&] {
    for (int k = nextChunk++; k < chunks; k = nextChunk++) {
      BatchChunk chunk;
      chunk.firstRow = k * chunkRows;
      std::unordered_map<qint64, qint32> known;  // ZIPDATA id -> the chunk's record
      for (int r = chunk.firstRow; r < std::min(rows, chunk.firstRow + chunkRows); ++r) {
        if (cancel.load(std::memory_order_relaxed)) break;
        BatchRow row;
        if (input.fault(r) != CsvFault::None) {
          row.kind = BatchRowKind::Faulty;
        } else if (r == 0 && columns.header) {
          row.kind = BatchRowKind::Header;
        } else if (input.blank(r) && input.listCells > 1) {
          row.kind = BatchRowKind::Blank;
        } else {
          const QString name = columns.name >= 0 ? input.cell(r, columns.name) : QString();
          const BatchOutcome o = batchOutcome(resolve(input.cell(r, columns.address), name));
          row.kind = BatchRowKind::Converted;
          row.verdict = o.verdict;
          row.levelByte = quint8(o.level);
          row.candidates = o.candidates;
          row.decided = decidedBits(o);
          row.reasons = o.reasons;
          if (o.record) {
            const auto [at, added] = known.try_emplace(o.record->id, qint32(chunk.records.size()));
            if (added) {
              chunk.records.add(*o.record);
              chunk.recordIds.push_back(o.record->id);
            }
            row.record = at->second;
          }
        }
        chunk.rows.push_back(row);
      }
      converted += int(chunk.rows.size());
      if (!chunk.rows.empty()) deliver(std::move(chunk));
      if (cancel.load(std::memory_order_relaxed)) return;
    }
  };
  std::vector<std::thread> helpers;
  for (int t = 1; t < std::min(threads, chunks); ++t) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
  return converted == rows;
}

}  // namespace telmaro
