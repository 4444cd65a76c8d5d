// The database a build puts its new file in place of, with the files beside it that belong to
// it: a rollback journal ("-journal") left by a writer that crashed, a write-ahead log ("-wal")
// and the log's index ("-shm"). A hot journal or a log with content holds changes of the old
// file, and the engine would apply them to any file it finds under the old name: they must
// never meet the new one.
#pragma once

#include <optional>
#include <string>

struct sqlite3;

namespace telmaro::mkdb {

// Usage: settle, then (the caller reads the old records if it wants them) clearBeside, rename
// the new file into place, release. Not copyable; the destructor releases.
class ReplacedOutput {
 public:
  ReplacedOutput() = default;
  ~ReplacedOutput();
  ReplacedOutput(const ReplacedOutput&) = delete;
  ReplacedOutput& operator=(const ReplacedOutput&) = delete;

  // Makes the database at output whole on its own. Opening it with the engine rolls back a hot
  // journal and reads a log's committed pages; the log is then folded into the file, which is
  // left in rollback mode. These are the engine's own steps, each of which leaves the old file
  // with its own journal or whole without one at whatever point the process is killed. Then a
  // write lock keeps every other writer out until release(); readers may still read.
  // When there is no file at output, or it cannot be read as a database (damaged), the files
  // beside it belong to no data that could be kept and are removed (unreadable() says why).
  // Fails, changing nothing, when another program is using the file, or when its unfinished
  // changes cannot be folded in (a file this process may not write).
  std::optional<std::string> settle(const std::string& output);

  // Whether settle found a file at output, the one the new file replaces.
  bool found() const { return found_; }

  // Why the file at output could not be read as a database; empty when it was read, or when
  // there was none.
  const std::string& unreadable() const { return unreadable_; }

  // Right before the rename: makes sure that nothing beside output could meet the new file.
  // Removes what holds no change (an empty log, a journal that is not hot, an index nobody
  // uses); fails when something that does has appeared meanwhile.
  std::optional<std::string> clearBeside() const;

  // Lets go of the old file's lock. Safe to call twice.
  void release();

 private:
  std::string output_;
  std::string unreadable_;
  bool found_ = false;
  sqlite3* db_ = nullptr;
};

// True when the rollback journal at path would be played back by the engine: it exists and its
// header still holds the journal's magic number. False for a missing, empty or zeroed one.
bool isHotJournal(const std::string& path);

}  // namespace telmaro::mkdb
