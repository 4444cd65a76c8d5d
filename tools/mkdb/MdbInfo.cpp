// Reading and describing TELMARO_INFO.
#include "mkdb/MdbInfo.h"

#include "db/WalMode.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <algorithm>

namespace telmaro::mkdb {

int openForReading(const std::string& path, sqlite3** db) {
  // The log is named after the file's real path, as the engine names it.
  const std::string logPath = logBasePath(QByteArray::fromStdString(path)).toStdString() + "-wal";
  struct stat log;
  const bool logHoldsPages = ::stat(logPath.c_str(), &log) == 0 && log.st_size > 0;
  if (inWalMode(path.c_str()) && !logHoldsPages) {
    return sqlite3_open_v2(immutableUri(path).c_str(), db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  }
  return sqlite3_open_v2(path.c_str(), db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
}

std::string infoSchema() { return "CREATE TABLE TELMARO_INFO (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"; }

bool isEditionDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  const int year = std::stoi(text.substr(0, 4));
  const int month = std::stoi(text.substr(5, 2));
  const int day = std::stoi(text.substr(8, 2));
  if (year < 1900 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string StoredInfo::edition() const {
  for (const auto& [key, value] : entries)
    if (key == "edition") return isEditionDate(value) ? value : "";
  return "";
}

std::optional<StoredInfo> readInfo(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  StoredInfo info;
  const auto fail = [&](const char* what) -> std::optional<StoredInfo> {
    error = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return std::nullopt;
  };
  if (openForReading(path, &db) != SQLITE_OK) return fail("cannot open the database");
  sqlite3_stmt* stmt = nullptr;
  // Reading the schema is what tells a database from any other file.
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'TELMARO_INFO'", -1,
                         &stmt, nullptr) != SQLITE_OK)
  {
    error = "not a database";
    sqlite3_close(db);
    return std::nullopt;
  }
  if (sqlite3_step(stmt) == SQLITE_ROW) info.hasTable = sqlite3_column_int(stmt, 0) > 0;
  sqlite3_finalize(stmt);
  if (info.hasTable) {
    if (sqlite3_prepare_v2(db, "SELECT CAST(key AS TEXT), CAST(value AS TEXT) FROM TELMARO_INFO ORDER BY rowid", -1,
                           &stmt, nullptr) != SQLITE_OK)
      return fail("cannot read TELMARO_INFO");
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const auto text = [&](int i) {
        const auto* t = sqlite3_column_text(stmt, i);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(stmt, i)))
                 : std::string();
      };
      info.entries.emplace_back(text(0), text(1));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return fail("cannot read TELMARO_INFO");
  }
  sqlite3_close(db);
  return info;
}

std::string describeInfo(const StoredInfo& info) {
  std::string out;
  if (info.edition().empty()) out += "edition unknown\n";
  size_t width = 0;
  for (const auto& entry : info.entries) width = std::max(width, entry.first.size());
  // Control characters would let a hand-made table rewrite the terminal.
  const auto shown = [](const std::string& text) {
    std::string s;
    for (char c : text) s += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return s;
  };
  for (const auto& [key, value] : info.entries)
    out += shown(key) + ":" + std::string(width - key.size() + 1, ' ') + shown(value) + "\n";
  return out;
}

}  // namespace telmaro::mkdb
