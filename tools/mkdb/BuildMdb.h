// The whole build of TELMARO.MDB: inputs read into a temporary file beside the output, which
// replaces the output only once it is complete, with TELMARO_INFO saying what it was built from.
#pragma once

#include "mkdb/MdbInfo.h"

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

  // The data's edition, YYYY-MM-DD; empty for the newest date of the CSV files read (the
  // entries' dates inside archives, a bare file's own date).
  std::string edition;
  // Further TELMARO_INFO entries (where the inputs came from), written after the builder's own.
  InfoList extraInfo;
};

struct BuildResult {
  std::optional<std::string> error;  // the message for the user; empty on success
  long townRows = 0;
  long businessRows = 0;
  std::string edition;  // as recorded; empty when no input carried a date
};

// The builder's name and version as TELMARO_INFO records it: "telmaro-mkdb 1.0.0".
std::string builderVersion();

// Builds options.output. Refused before anything is written: an output that is one of the
// inputs, that exists without force, or that with force is anything but an SQLite database.
// Temporary files of killed builds beside the output are removed first. On failure (those
// above, an input missing or malformed, the disk full) the error names the file and, for
// malformed input, the line; output is left as it was and the temporary file is removed.
BuildResult buildMdb(const BuildOptions& options);

}  // namespace telmaro::mkdb
