// TELMARO_INFO: what a database was built from and when, one key and value per row. The
// searches never read it; telmaro-mkdb --info prints it and the window shows the edition.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace telmaro::mkdb {

using InfoList = std::vector<std::pair<std::string, std::string>>;

// The table, created empty by the writer.
std::string infoSchema();

// True when text is a date YYYY-MM-DD that exists in the Gregorian calendar (1900 to 9999).
bool isEditionDate(const std::string& text);

// What readInfo found in a database file.
struct StoredInfo {
  bool hasTable = false;  // false for files made before the table or by hand
  InfoList entries;       // in the order they were written
  // The value of key edition when it is a valid date; empty otherwise (edition unknown).
  std::string edition() const;
};

// Opens the SQLite file at path read-only without leaving anything beside it: a file in
// write-ahead-log mode whose log holds nothing is opened immutable (no lock, no log or index
// made); any other file as usual. Returns the engine's result code; *db is set as by
// sqlite3_open_v2 and is the caller's to close.
int openForReading(const std::string& path, sqlite3** db);

// Reads TELMARO_INFO from the SQLite file at path, opened read-only (openForReading). error receives the
// engine's message when the file cannot be opened or is not a database; a database without
// the table is no error.
std::optional<StoredInfo> readInfo(const std::string& path, std::string& error);

// The lines telmaro-mkdb --info prints: "edition unknown" first when there is no valid
// edition, then every key and value, one pair a line.
std::string describeInfo(const StoredInfo& info);

}  // namespace telmaro::mkdb
