// The look-up run in-process over streams that the tests script: its input given in pieces,
// its output and messages kept, failures of either stream on cue.
#pragma once

#include "lookup/LookupCommand.h"
#include "lookup/LookupRun.h"
#include "support/Fixtures.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace telmaro::lookup::scripted {

struct RunResult {
  int status = -1;
  std::string out;
  std::vector<std::string> errors;
  std::vector<std::size_t> writtenAtRead;  // how much was written when each read began
  std::size_t reads = 0, writes = 0;
};

struct RunSetup {
  std::vector<std::string> input;  // the pieces that the reads deliver (each cut to the read's size), then the end
  int failReadAfter = -1;          // >= 0: the read after that many pieces fails with EIO
  int failWriteAt = -1;            // >= 0: that write (from 0) fails with ENOSPC
  bool inputWaiting = false;       // whether the input says that a read would return at once
  int threads = 0;                 // the threads that share the engine's work (0: as the program)
  std::optional<FileKey> inputFile{}, outputFile{};  // what standard input and output are, as main finds them
};

// runLookup(command) for a program in programDir, without environment variables.
RunResult run(const LookupCommand& command, const QString& programDir, const RunSetup& setup = {});

// A program folder with the small database beside it.
struct Beside {
  telmaro::test::TempDir dir;
  Beside();
  // The plain answer line of a query that reads as nothing.
  QString none(const std::string& input) const;
};

}  // namespace telmaro::lookup::scripted
