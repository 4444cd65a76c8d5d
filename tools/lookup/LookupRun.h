// telmaro-lookup as a whole, over its command line and streams given as functions, so that
// the program's main and the tests run the same code.
#pragma once

#include "lookup/LookupCommand.h"

#include <QProcessEnvironment>
#include <QString>

#include <cstddef>
#include <functional>
#include <string>

namespace telmaro::lookup {

inline constexpr int kExitAnswered = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct LookupStreams {
  QString programDir;               // where the program is: the window's places follow from it
  QProcessEnvironment environment;  // for the XDG folders of an installed program
  // Standard input: fills buffer with up to size bytes; the count, 0 at its end, -1 on a
  // failure with errno set.
  std::function<long(char* buffer, std::size_t size)> readInput;
  // Standard output: writes all size bytes; false on a failure, with errno set.
  std::function<bool(const char* bytes, std::size_t size)> writeOutput;
  // Standard error: one message, given without the program's name and line end.
  std::function<void(const std::string& message)> error;
  // Whether a read of the input would return at once (bytes or the end are waiting); unset
  // counts as no. Only when it would not are the answers so far written before it.
  std::function<bool()> inputWaiting;
  // The threads that share the engine's work; 0 for answerThreads().
  int threads = 0;
};

// Runs the look-up of command (its action must be Lookup; with csv, see runCsvLookup): finds and reads the database, then
// answers each TEXT or, without TEXT, each line of readInput, one line each through writeOutput
// in the order of the queries. Before a read of the input that would wait, every line read so
// far is answered and its answer written, so that a query given line by line is answered before
// the next one is awaited; otherwise the lines are answered in blocks of a few thousand (shared
// among threads) and written in pieces of about 64 KiB. Returns kExitAnswered when every query was answered
// and written, kExitFailed (after a message) when the database cannot be used, the input
// cannot be read or the output cannot be written.
int runLookup(const LookupCommand& command, const LookupStreams& streams);

}  // namespace telmaro::lookup
