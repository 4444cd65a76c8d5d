// telmaro-lookup as a whole, over its command line and streams given as functions, so that
// the program's main and the tests run the same code.
#pragma once

#include "lookup/LookupCommand.h"

#include <QProcessEnvironment>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace telmaro {
class AddressIndex;
}

namespace telmaro::lookup {

inline constexpr int kExitAnswered = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// An ordinary file as the system knows it: the same device and inode are the same file.
struct FileKey {
  quint64 device = 0;
  quint64 inode = 0;
  qint64 size = 0;
  bool sameFile(const FileKey& other) const { return device == other.device && inode == other.inode; }
};

struct LookupStreams {
  QString programDir;               // where the program is: the window's places follow from it
  QProcessEnvironment environment;  // for the XDG folders of an installed program
  // Standard input: fills buffer with up to size bytes; the count, 0 at its end, -1 on a
  // failure with errno set.
  std::function<long(char* buffer, std::size_t size)> readInput;
  // Standard output: writes all size bytes; false on a failure, with errno set.
  std::function<bool(const char* bytes, std::size_t size)> writeOutput;
  // The name of the output in messages.
  std::string outputName = "standard output";
  // Standard input and output when they are ordinary files (unset otherwise), so that an
  // output that is the input is refused before the shell's truncation goes unnoticed.
  std::optional<FileKey> inputFile, outputFile;
  // Standard error: one message, given without the program's name and line end.
  std::function<void(const std::string& message)> error;
  // Whether a read of the input would return at once (bytes or the end are waiting); unset
  // counts as no. Only when it would not are the answers so far written before it.
  std::function<bool()> inputWaiting;
  // The threads that share the engine's work; 0 for answerThreads().
  int threads = 0;
};

// How a run ended: its exit status, and whether its whole output was written (every answer, or
// every record of the list), which is when --output replaces its file.
struct RunEnd {
  int status = kExitFailed;
  bool whole = false;
};

// Runs the look-up of command (its action must be Lookup): refuses an output that is the input
// or the database (kExitUsage, after a message naming the file and --output), finds and reads
// the database, then answers each TEXT or, without TEXT, each line of readInput (with csv, see
// convertList), one line each in the order of the queries, through writeOutput or into the
// --output file (see AnswerOutput). Returns kExitAnswered when every query was answered and
// written, kExitFailed (after a message) when the database cannot be used, the input cannot be
// read or the output cannot be written.
int runLookup(const LookupCommand& command, const LookupStreams& streams);

// The lines of the look-up over the engine. Before a read of the input that would wait, every
// line read so far is answered and its answer written, so that a query given line by line is
// answered before the next one is awaited; otherwise the lines are answered in blocks of a few
// thousand (shared among threads) and written in pieces of about 64 KiB.
RunEnd answerLines(const LookupCommand& command, const AddressIndex& index, const LookupStreams& streams);

}  // namespace telmaro::lookup
