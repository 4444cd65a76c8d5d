// Writing TELMARO.MDB: the ZIPDATA and 県TBL tables, their indexes, and TELMARO_INFO, in one
// SQLite file.
#pragma once

#include "mkdb/PostalRecord.h"

#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace telmaro::mkdb {

// The tables as the program reads them. The searched text columns compare without regard to
// ASCII case, as SQLite's LIKE does, so that one index serves both "like 'x%'" and "= 'x'".
std::string mdbSchema();

// The indexes for the postal-code, kana and city searches and the city list.
std::string mdbIndexes();

// Writes one new database file. Usage: open, add each record, finish. Any failure leaves the
// file incomplete; the caller removes it. Failures are described in words, never by the SQL
// that failed. Not copyable.
class MdbWriter {
 public:
  MdbWriter() = default;
  ~MdbWriter();
  MdbWriter(const MdbWriter&) = delete;
  MdbWriter& operator=(const MdbWriter&) = delete;

  // Opens (creating when needed) the file at path, which must be empty or absent, writes the
  // schema and starts the one transaction of the build. Returns the engine's message on failure.
  std::optional<std::string> open(const std::string& path);

  // Adds rec as the next ZIPDATA row; ids run from 1 in the order of the calls.
  std::optional<std::string> add(const PostalRecord& rec);

  // Records key and value in TELMARO_INFO, replacing an earlier value of key.
  std::optional<std::string> addInfo(const std::string& key, const std::string& value);

  // Writes 県TBL, creates the indexes, commits, gathers the planner's statistics, leaves the
  // file in rollback-journal (DELETE) mode and closes it.
  std::optional<std::string> finish();

  long rows() const { return nextId_ - 1; }

  // True when the last failure was the file system running out of room (or of the user's
  // quota) for the file.
  bool diskFull() const { return diskFull_; }

 private:
  std::optional<std::string> exec(const char* sql, const char* what);
  std::optional<std::string> failure(const char* what);
  void close();

  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  long nextId_ = 1;
  bool diskFull_ = false;
};

}  // namespace telmaro::mkdb
