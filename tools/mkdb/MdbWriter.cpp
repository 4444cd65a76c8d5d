// The SQLite side of the build: schema, bulk insert in one transaction, indexes, statistics.
#include "mkdb/MdbWriter.h"

#include "mkdb/MdbInfo.h"
#include "mkdb/Prefectures.h"

#include <sqlite3.h>

namespace telmaro::mkdb {

std::string mdbSchema() {
  return "CREATE TABLE ZIPDATA (id INTEGER PRIMARY KEY,"
         " 新郵便番号 TEXT NOT NULL COLLATE NOCASE, 都道府県名漢字 TEXT NOT NULL,"
         " 市区町村名漢字 TEXT NOT NULL COLLATE NOCASE, 町域名漢字 TEXT, 地方自治体コード INTEGER NOT NULL,"
         " 都道府県名カタカナ TEXT, 市区町村名カタカナ TEXT COLLATE NOCASE, 町域名カタカナ TEXT COLLATE NOCASE,"
         " 会社名漢字 TEXT, 会社名カタカナ TEXT, コメント漢字 TEXT, コメントカナ TEXT);"
         "CREATE TABLE 県TBL (県CD INTEGER PRIMARY KEY, 県名 TEXT NOT NULL);";
}

// The kana search with a city chosen ("町域名カタカナ like ? or 市区町村名カタカナ like ?") always
// comes with "市区町村名漢字 = ?", whose index serves it, so 市区町村名カタカナ needs none.
// The kanji town-area search tests 町域名漢字 with "like" alone; SQLite serves a "like" pattern
// that does not begin with "%" from an index only when the index compares with NOCASE.
std::string mdbIndexes() {
  return "CREATE INDEX ZIPDATA_新郵便番号 ON ZIPDATA (新郵便番号);"
         "CREATE INDEX ZIPDATA_町域名カタカナ ON ZIPDATA (町域名カタカナ);"
         "CREATE INDEX ZIPDATA_市区町村名漢字 ON ZIPDATA (市区町村名漢字);"
         "CREATE INDEX ZIPDATA_町域名漢字 ON ZIPDATA (町域名漢字 COLLATE NOCASE);"
         "CREATE INDEX ZIPDATA_地方自治体コード ON ZIPDATA (地方自治体コード, 市区町村名漢字);";
}

MdbWriter::~MdbWriter() { close(); }

void MdbWriter::close() {
  sqlite3_finalize(insert_);
  insert_ = nullptr;
  sqlite3_close(db_);
  db_ = nullptr;
}

std::optional<std::string> MdbWriter::failure(const char* what) {
  diskFull_ = db_ && (sqlite3_errcode(db_) == SQLITE_FULL);
  std::string message = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
  close();
  return message;
}

std::optional<std::string> MdbWriter::exec(const char* sql, const char* what) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return failure(what);
  return std::nullopt;
}

std::optional<std::string> MdbWriter::open(const std::string& path) {
  close();
  nextId_ = 1;
  diskFull_ = false;
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK)
    return failure("cannot create the database");
  // The file is private to the build until it is renamed into place, so it needs no journal
  // and no syncing while it is written; the caller syncs it once before the rename.
  if (auto e = exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE;"
                    " PRAGMA cache_size=-65536; BEGIN;",
                    "cannot set up the database"))
    return e;
  if (auto e = exec((mdbSchema() + infoSchema()).c_str(), "cannot create the tables")) return e;
  const char* insert = "INSERT INTO ZIPDATA VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)";
  if (sqlite3_prepare_v2(db_, insert, -1, &insert_, nullptr) != SQLITE_OK) return failure("cannot prepare the insert");
  return std::nullopt;
}

std::optional<std::string> MdbWriter::add(const PostalRecord& rec) {
  const auto text = [&](int i, const std::string& s) {
    sqlite3_bind_text(insert_, i, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
  };
  const auto optText = [&](int i, const std::optional<std::string>& s) {
    if (s) {
      text(i, *s);
    } else {
      sqlite3_bind_null(insert_, i);
    }
  };
  sqlite3_bind_int64(insert_, 1, nextId_);
  text(2, rec.zipCode);
  text(3, rec.prefKanji);
  text(4, rec.cityKanji);
  optText(5, rec.townKanji);
  sqlite3_bind_int(insert_, 6, rec.cityCode);
  optText(7, rec.prefKana);
  optText(8, rec.cityKana);
  optText(9, rec.townKana);
  optText(10, rec.companyKanji);
  optText(11, rec.companyKana);
  optText(12, rec.commentKanji);
  optText(13, rec.commentKana);
  const int rc = sqlite3_step(insert_);
  sqlite3_reset(insert_);
  sqlite3_clear_bindings(insert_);
  if (rc != SQLITE_DONE) return failure("cannot insert a row");
  ++nextId_;
  return std::nullopt;
}

std::optional<std::string> MdbWriter::addInfo(const std::string& key, const std::string& value) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO TELMARO_INFO VALUES (?1, ?2)", -1, &stmt, nullptr) != SQLITE_OK)
    return failure("cannot prepare the information insert");
  sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_text(stmt, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return failure("cannot record the database's information");
  return std::nullopt;
}

std::optional<std::string> MdbWriter::finish() {
  sqlite3_stmt* pref = nullptr;
  if (sqlite3_prepare_v2(db_, "INSERT INTO 県TBL VALUES (?1, ?2)", -1, &pref, nullptr) != SQLITE_OK)
    return failure("cannot prepare the prefecture insert");
  for (size_t i = 0; i < kPrefectures.size(); ++i) {
    sqlite3_bind_int(pref, 1, static_cast<int>(i + 1));
    sqlite3_bind_text(pref, 2, kPrefectures[i].data(), static_cast<int>(kPrefectures[i].size()), SQLITE_STATIC);
    const int rc = sqlite3_step(pref);
    sqlite3_reset(pref);
    if (rc != SQLITE_DONE) {
      sqlite3_finalize(pref);
      return failure("cannot insert a prefecture");
    }
  }
  sqlite3_finalize(pref);
  if (auto e = exec(mdbIndexes().c_str(), "cannot create the indexes")) return e;
  if (auto e = exec("COMMIT; ANALYZE; PRAGMA journal_mode=DELETE;", "cannot complete the database")) return e;
  sqlite3_finalize(insert_);
  insert_ = nullptr;
  if (sqlite3_close(db_) != SQLITE_OK) return failure("cannot close the database");
  db_ = nullptr;
  return std::nullopt;
}

}  // namespace telmaro::mkdb
