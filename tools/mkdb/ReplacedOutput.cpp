// Settling the database being replaced through the engine's own recovery, and clearing the
// names beside it before the new file takes its place.
#include "mkdb/ReplacedOutput.h"

#include "db/LogIndexUse.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace telmaro::mkdb {
namespace {

constexpr const char* kBeside[] = {"-journal", "-wal", "-shm"};

// Long enough for another program's short transaction to end.
constexpr int kBusyTimeoutMs = 5000;

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

long long sizeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

bool busy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

}  // namespace

bool isHotJournal(const std::string& path) {
  static constexpr unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  unsigned char head[sizeof kMagic] = {};
  const ssize_t got = ::pread(fd, head, sizeof head, 0);
  ::close(fd);
  return got == static_cast<ssize_t>(sizeof head) && std::memcmp(head, kMagic, sizeof head) == 0;
}

ReplacedOutput::~ReplacedOutput() { release(); }

void ReplacedOutput::release() {
  if (!db_) return;
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);  // nothing was written
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

std::optional<std::string> ReplacedOutput::settle(const std::string& output) {
  release();
  output_ = output;
  unreadable_.clear();
  struct stat st;
  found_ = ::stat(output.c_str(), &st) == 0;
  if (!found_) {
    // Left by a database that is gone: nothing of theirs is worth keeping.
    for (const char* suffix : kBeside) ::unlink((output + suffix).c_str());
    return std::nullopt;
  }

  const auto inUse = [&](sqlite3* db) {
    return output + ": in use by another program (" + sqlite3_errmsg(db) + "); try again once it has finished";
  };
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(output.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close_v2(db);
    return output + ": cannot open the database being replaced: " + why;
  }
  // The file may come from anywhere: none of its own code runs while it is settled.
  for (const int option : {SQLITE_DBCONFIG_DEFENSIVE, SQLITE_DBCONFIG_TRUSTED_SCHEMA, SQLITE_DBCONFIG_ENABLE_TRIGGER,
                           SQLITE_DBCONFIG_ENABLE_VIEW}) {
    sqlite3_db_config(db, option, option == SQLITE_DBCONFIG_DEFENSIVE ? 1 : 0, nullptr);
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  const auto step = [&](const char* sql, std::string* answer = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        if (answer && text) *answer = reinterpret_cast<const char*>(text);
      }
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
  };

  // The first read plays back a hot journal and takes in the log's committed pages.
  int rc = step("SELECT count(*) FROM sqlite_schema");
  if (busy(rc)) {
    const std::string message = inUse(db);
    sqlite3_close_v2(db);
    return message;
  }
  if (rc == SQLITE_OK && sqlite3_db_readonly(db, "main") == 1) {
    // A file this process may not write, in a folder where it may: it is replaced by the rename
    // alone, which is whole as long as no change of the old file waits beside it.
    sqlite3_close_v2(db);
    if (sizeOf(output + "-wal") > 0 || isHotJournal(output + "-journal"))
      return output + ": its unfinished changes cannot be folded in before it is replaced: the file is read-only";
    return std::nullopt;
  }
  if ((rc & 0xff) == SQLITE_READONLY) {
    const std::string message = output + ": its unfinished changes cannot be folded in before it is replaced (" +
                                sqlite3_errmsg(db) + ")";
    sqlite3_close_v2(db);
    return message;
  }
  if (rc != SQLITE_OK) {
    unreadable_ = sqlite3_errmsg(db);
    sqlite3_close_v2(db);
    for (const char* suffix : kBeside) ::unlink((output + suffix).c_str());
    return std::nullopt;
  }

  // A log, the file's own or one left beside it, is folded into the file by the change back to
  // rollback mode, which the engine makes only with no other connection open.
  std::string mode;
  rc = step("PRAGMA journal_mode", &mode);
  if (rc == SQLITE_OK && mode != "delete") rc = step("PRAGMA journal_mode=DELETE", &mode);
  if (rc == SQLITE_OK && mode != "delete") rc = SQLITE_BUSY;
  if (rc == SQLITE_OK) rc = step("BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) {
    const std::string message = busy(rc) ? inUse(db)
                                         : output + ": cannot fold in its unfinished changes before it is replaced (" +
                                               sqlite3_errmsg(db) + ")";
    sqlite3_close_v2(db);
    return message;
  }
  db_ = db;
  return std::nullopt;
}

std::optional<std::string> ReplacedOutput::clearBeside() const {
  const std::string journal = output_ + "-journal", log = output_ + "-wal", index = output_ + "-shm";
  if (exists(journal)) {
    if (isHotJournal(journal)) return output_ + ": in use by another program (it is writing to it)";
    ::unlink(journal.c_str());
  }
  if (exists(log)) {
    if (sizeOf(log) > 0) return output_ + ": in use by another program (it keeps a log beside it)";
    ::unlink(log.c_str());
  }
  if (exists(index)) {
    if (logIndexInUse(index.c_str())) return output_ + ": in use by another program (it reads it through a log)";
    ::unlink(index.c_str());
  }
  return std::nullopt;
}

}  // namespace telmaro::mkdb
