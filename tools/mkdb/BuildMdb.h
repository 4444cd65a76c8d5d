// The whole build of TELMARO.MDB: inputs read into a temporary file beside the output, which
// replaces the output only once it is complete.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace telmaro::mkdb {

struct BuildOptions {
  std::string output;    // the database file to make
  std::string kenAll;    // town-area file: zip archive or CSV
  std::string jigyosyo;  // business-office file, or empty for none
  bool force = false;    // replace output when it exists

  // Called with the number of rows read so far, every few thousand rows and at the end.
  std::function<void(long)> progress;
  // Called with the temporary file's path as soon as it exists, so that the caller can remove
  // it if the process is stopped by a signal.
  std::function<void(const std::string&)> tempCreated;
};

struct BuildResult {
  std::optional<std::string> error;  // the message for the user; empty on success
  long townRows = 0;
  long businessRows = 0;
};

// Builds options.output. On failure (output exists without force, an input is missing or
// malformed, the disk is full) the error names the file and, for malformed input, the line;
// output is left as it was and the temporary file is removed.
BuildResult buildMdb(const BuildOptions& options);

}  // namespace telmaro::mkdb
