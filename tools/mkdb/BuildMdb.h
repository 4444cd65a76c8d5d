// The whole build of TELMARO.MDB: inputs read into a temporary file beside the output, which
// replaces the output only once it is complete, with TELMARO_INFO saying what it was built from.
#pragma once

#include "mkdb/HistoryBuild.h"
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
  // How messages name the two inputs (the addresses they were downloaded from); the paths when
  // empty.
  std::string kenAllShown, jigyosyoShown;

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

  // A folder of Japan Post's archives of earlier editions (--history), or empty for none: what
  // they have that the inputs lack goes into the history tables (db/HistoryTables.h). A file
  // that cannot be read is skipped, with a message through note.
  std::string historyDir;
  // Whether the database being replaced gives its records (as one more earlier edition) and its
  // own history to the new one's history: the refresh keeps history growing.
  bool carryHistory = false;
  // Called with each message that is no failure: a history file skipped, and why.
  std::function<void(const std::string&)> note;

  // Called when the new database is complete, right before it takes the place of the database
  // at output, while that one is whole on its own and no other program may write to it (see
  // ReplacedOutput): its records are the ones being replaced. unreadable is empty, or why the
  // file there could not be read as a database. Not called when there is no file at output.
  std::function<void(const std::string& unreadable)> replacing;
};

struct BuildResult {
  std::optional<std::string> error;  // the message for the user; empty on success
  bool diskFull = false;             // error says that the output's folder has no room left
  long townRows = 0;
  long businessRows = 0;
  std::string edition;  // as recorded; empty when no input carried a date
  HistoryCounts history;  // what the new database's history holds
};

// The builder's name and version as TELMARO_INFO records it: "telmaro-mkdb 1.0.0".
std::string builderVersion();

// Builds options.output. Refused before anything is written: an output that is one of the
// inputs, that exists without force, or that with force is anything but an SQLite database.
// Temporary files of killed builds beside the output are removed first. The new file is in
// rollback-journal (DELETE) mode. It takes output's place by one rename, after the database there
// has been settled and the names beside output cleared (ReplacedOutput), so that a crash at any
// point leaves either the old database with its own journal or the new one with none. On failure
// (those above, an input missing or malformed, the disk full, the old database in use by
// another program) the error names the file (as options show it) and, for malformed input, the
// line, and never a temporary path or SQL; a full disk is said so, with the folder; output is
// left as it was and the temporary file is removed. A history folder that cannot be listed fails
// the build; a file in it that cannot be read does not.
BuildResult buildMdb(const BuildOptions& options);

// True for the errno of a write that found no room: a full disk (ENOSPC) or the user's quota
// used up (EDQUOT).
bool isNoRoom(int error);

// "FOLDER: the disk is full (no room for the new database)".
std::string diskFullMessage(const std::string& folder);

}  // namespace telmaro::mkdb
