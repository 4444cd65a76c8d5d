// The batch conversion of a whole CSV or TSV stream, as a command-line program runs it: every
// record read, its cell resolved, and the record written back byte for byte with the added
// cells after it. Memory stays flat however long the stream.
#pragma once

#include "batch/BatchFields.h"
#include "batch/BatchOutcome.h"
#include "batch/ColumnProposal.h"
#include "csv/CsvReader.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QIODevice;

namespace telmaro {

struct BatchStreamOptions {
  CsvOptions csv;
  std::optional<int> column;  // the cell to read, from 0; unset: proposed from the first records
  std::optional<int> nameColumn;  // the cell of the places' names given to the engine, from 0; unset: none
  bool header = false;        // the first record is a header: written with the fields' names added
  std::vector<BatchField> fields = defaultBatchFields();
  bool strict = false;        // stop at the first faulty record
  bool asciiNumbers = false;  // the normalized address's numbers in ASCII
};

struct BatchStreamReport {
  long records = 0;  // read, faulty ones included
  long written = 0;  // written whole, faulty ones as they were
  long faulty = 0;   // named to the fault callback
  long notWritten = 0;  // faulty records too long to hold, from an input that cannot seek
  std::array<long, kBatchVerdicts> verdicts{};  // converted records by BatchVerdict (the header is none)
  int column = 0;                  // the cell read, from 0
  bool columnFound = true;         // false: no cell of the first records read, so column 0 was read
  bool columnMissing = false;      // the column named is past the first record's cells: nothing written
  bool nameColumnMissing = false;  // so is the name column named
  bool stopped = false;            // strict: stopped at the first faulty record
  TextEncoding encoding = TextEncoding::Utf8;
  bool byteOrderMark = false;
  int substituted = 0;             // characters of added cells written as 〓 (code page 932)
  bool readError = false;          // the input failed; what came before is written
  bool writeError = false;         // the output refused bytes; the conversion stopped there

  // Every record of the input is in the output: none left out, nothing stopped or failed.
  bool whole() const { return !columnMissing && !nameColumnMissing && !stopped && !readError && !writeError && written == records; }
};

// Reads input to its end (or to the first fault when strict), writes to output, and returns
// what happened. Each record's address cell is resolved with its name cell as the name, when
// options name one; a column named past the first sound record's cells writes nothing. Each faulty record (see CsvReader::next) is handed to fault with its message
// (csvFaultMessage) and written back as it was, with nothing added: from its bytes, or, for one
// too long to hold, copied from input when input can seek (otherwise it is left out, and its
// message says so). With strict the conversion stops before the first faulty record, and a
// whole input that is not text is never written. A blank record of a list with several cells
// is written as it was, without added cells; in a list of one cell it is a record whose cell is
// empty. The output begins with a byte-order mark when the input did. Output goes out in
// pieces of about 64 KiB and at the end.
BatchStreamReport convertStream(QIODevice& input, QIODevice& output, const AddressResolver& resolve,
                                const BatchStreamOptions& options,
                                const std::function<void(const CsvRecord&, const QString&)>& fault);

}  // namespace telmaro
