// The converted list of the batch window: each record of the input with its outcome, the
// candidates a person chose, the counts, and the result written out as tab-separated text (for
// the clipboard) or as CSV (for a file). Per record it keeps a few numbers, and each record of
// the data that rows name once; the fields' texts are made when asked for, so that a list of
// millions of rows stays small.
#pragma once

#include "batch/BatchFields.h"
#include "batch/BatchInput.h"
#include "batch/BatchOutcome.h"
#include "batch/ColumnProposal.h"
#include "batch/KeptRecords.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace telmaro {

enum class BatchRowKind : quint8 {
  Pending,    // not converted (yet, or the conversion was stopped)
  Header,     // the list's header: the fields' names are added to it
  Blank,      // a blank record of a list of several cells: left as it was
  Faulty,     // read with a fault: written as it was, without added cells
  Converted,  // its cell resolved: see the verdict
};

// One row's outcome, compactly: BatchOutcome without the record, which is kept once per table,
// nor the normalized address, which is made again when asked for. Sixteen bytes, for every row
// of the list.
struct BatchRow {
  BatchRowKind kind = BatchRowKind::Pending;
  BatchVerdict verdict = BatchVerdict::NotFound;
  quint8 decided = 0;   // bits: 1 code, 2 prefecture, 4 city, 8 address
  quint8 levelByte = quint8(AddressLevel::None);
  qint32 candidates = 0;
  qint32 record = -1;   // the outcome's record among the table's, or -1 (a chosen row's is kept apart)
  AddressReasons reasons;

  AddressLevel level() const { return AddressLevel(levelByte); }
};
static_assert(sizeof(BatchRow) == 16);

// What the conversion hands over every so many rows: the rows from firstRow on, and the
// records they name (a row's record counts in this chunk's records) with their ZIPDATA ids.
struct BatchChunk {
  int firstRow = 0;
  std::vector<BatchRow> rows;
  KeptRecords records;
  std::vector<qint64> recordIds;  // of each of records, in their order
};

// The cells a conversion reads: the address (or postal code) cell, the cell of the places' names
// (施設名, 会社名) given to the engine beside it, and whether the first record is a header.
struct BatchColumns {
  int address = 0;  // from 0
  int name = -1;    // from 0; -1 when the list has none
  bool header = false;
  bool operator==(const BatchColumns&) const = default;
};

// How a saved file is written.
enum class BatchSaveForm {
  AsInput,      // the input's separator, encoding, byte-order mark and line endings, each record's bytes as they were
  Utf8WithBom,  // CSV in UTF-8 with a byte-order mark, as spreadsheet programs open it; line endings kept
};

class BatchTable {
 public:
  // A new list: every row Pending, no choices.
  void setInput(std::shared_ptr<const BatchInput> input);
  const std::shared_ptr<const BatchInput>& input() const { return input_; }
  int rowCount() const { return int(rows_.size()); }

  // A run of the conversion over columns. Rows become Pending again and the records go; a
  // person's choices are kept when the address and name columns stay the same (and not for a
  // row that becomes the header), dropped otherwise.
  void beginRun(const BatchColumns& columns);
  const BatchColumns& columns() const { return columns_; }
  int column() const { return columns_.address; }
  bool header() const { return columns_.header; }
  // Takes a chunk of the running conversion, in any order. A row a person chose keeps the choice.
  void apply(BatchChunk&& chunk);
  // True once every row has been converted (none Pending).
  bool complete() const { return pending_ == 0; }
  // How many rows are still Pending.
  int pendingCount() const { return pending_; }

  const BatchRow& row(int row) const { return rows_[std::size_t(row)]; }
  // The row's outcome; its normalized address only withNormalized, and the history it was read
  // by only withHistory (the engine asked again, for the history only where the row's reasons
  // say it was read by one: the rows keep neither).
  BatchOutcome outcome(int row, bool withNormalized = false, bool withHistory = false) const;
  // The record a row names (see BatchRow::record), as KeptRecords keeps it.
  AddressCandidate record(int index) const { return records_.at(index); }
  // A person's choice of candidate for a converted row: Chosen from now on.
  void choose(int row, const AddressCandidate& candidate);
  // How many rows a person has chosen for.
  int chosenCount() const { return int(chosen_.size()); }

  // Rows by what they are: Decided, Chosen, Several, NotFound, Unsure (by BatchVerdict), then
  // Faulty (kFaultyCount).
  static constexpr int kFaultyCount = kBatchVerdicts;
  std::array<int, kBatchVerdicts + 1> counts() const { return counts_; }

  // How many converted rows (not chosen) give each reason, by AddressReason.
  std::array<int, kAddressReasonCount> reasonCounts() const;

  // The engine that made the rows, to make their normalized addresses again when asked for
  // (a row keeps none); without it the field is empty.
  void setResolver(AddressResolver resolve) { resolve_ = std::move(resolve); }

  // The text of a row's added field; the fields' names for the header row; for a faulty row,
  // level "error" and nothing else.
  QString fieldText(int row, BatchField field) const;

  // The whole result as a spreadsheet pastes it: each row's cells and its added cells,
  // tab-separated, quoted where a cell holds a tab, a quote or a line break, each row with the
  // line ending it had. A blank row stays blank; a faulty row is written as it was read, with
  // nothing added.
  QString tabSeparated(std::span<const BatchField> fields) const;

  // The whole result as a file's bytes (see BatchSaveForm). A faulty row is written as it was
  // read, with nothing added. substituted, when given, counts the characters of added cells
  // written as 〓 (code page 932 only).
  QByteArray saved(std::span<const BatchField> fields, BatchSaveForm form, int* substituted = nullptr) const;

 private:
  void count(const BatchRow& row, int by);
  void addedCells(int row, std::span<const BatchField> fields, std::vector<QString>& cells) const;

  std::shared_ptr<const BatchInput> input_;
  std::vector<BatchRow> rows_;
  KeptRecords records_;
  std::unordered_map<qint64, qint32> keptIds_;  // ZIPDATA id -> its record in records_
  std::unordered_map<int, AddressCandidate> chosen_;  // by row
  std::array<int, kBatchVerdicts + 1> counts_{};
  AddressResolver resolve_;
  int pending_ = 0;
  BatchColumns columns_{-1, -1, false};
};

// The conversion of input as a run of a table: the header row (when columns.header) and blank
// and faulty rows marked, every other record's address cell resolved with its name cell (when
// columns.name is one) as the name. deliver gets the rows in
// chunks of chunkRows. With threads above 1 that many threads convert chunks at once (resolve
// must then be safe to call concurrently, as AddressIndex::resolve is), and deliver is called
// from any of them, the chunks in no set order. Stops early, returning false, once cancel is
// set; the rows delivered by then stand. Touches nothing but its arguments.
bool convertBatch(const BatchInput& input, const BatchColumns& columns, const AddressResolver& resolve,
                  const std::atomic<bool>& cancel, const std::function<void(BatchChunk&&)>& deliver,
                  int chunkRows = 2000, int threads = 1);

}  // namespace telmaro
