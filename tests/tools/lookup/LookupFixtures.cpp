// The scripted streams of the look-up run.
#include "tools/lookup/LookupFixtures.h"

#include "lookup/LookupRun.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace telmaro::lookup::scripted {

RunResult run(const LookupCommand& command, const QString& programDir, const RunSetup& setup) {
  RunResult r;
  LookupStreams streams;
  streams.programDir = programDir;
  streams.environment = QProcessEnvironment();
  std::size_t piece = 0, at = 0;  // the piece being read and how much of it has been
  streams.readInput = [&](char* buffer, std::size_t size) -> long {
    r.writtenAtRead.push_back(r.out.size());
    ++r.reads;
    if (setup.failReadAfter >= 0 && piece == std::size_t(setup.failReadAfter)) {
      errno = EIO;
      return -1;
    }
    if (piece >= setup.input.size()) return 0;
    const std::string& bytes = setup.input[piece];
    const std::size_t n = std::min(size, bytes.size() - at);
    std::memcpy(buffer, bytes.data() + at, n);
    at += n;
    if (at == bytes.size()) ++piece, at = 0;
    return long(n);
  };
  streams.writeOutput = [&](const char* bytes, std::size_t size) {
    if (int(r.writes++) == setup.failWriteAt) {
      errno = ENOSPC;
      return false;
    }
    r.out.append(bytes, size);
    return true;
  };
  streams.error = [&](const std::string& message) { r.errors.push_back(message); };
  streams.inputWaiting = [&] { return setup.inputWaiting; };
  streams.threads = setup.threads;
  streams.inputFile = setup.inputFile;
  streams.outputFile = setup.outputFile;
  r.status = runLookup(command, streams);
  return r;
}

Beside::Beside() { telmaro::test::makeDatabase(dir.file("TELMARO.MDB"), telmaro::test::smallPostalData()); }

QString Beside::none(const std::string& input) const {
  return QString::fromStdString(input + "\tnone\t\t\t\t\t\t0\t\t\n");
}

}  // namespace telmaro::lookup::scripted
