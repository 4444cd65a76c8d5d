// SQLite behind the Connection / Recordset operations of Database.h.
#include "search/Database.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <utility>

namespace telmaro {
namespace {

// With a handle, the number and text come from what SQLite last stored on it, so callers build the
// error before they finalize or close anything. fromUtf8 copies the text, which lets the DbError
// outlive the handle. Without a handle, rc alone supplies both.
DbError errorOf(sqlite3* db, int rc) {
  const int number = db ? sqlite3_extended_errcode(db) : rc;
  const char* text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return DbError{number, QString::fromUtf8(text)};
}

// A lock held by another process is waited for this long before the operation fails.
constexpr int kBusyTimeoutMs = 200;

}  // namespace

// ---- Connection -----------------------------------------------------------------------------

Connection::~Connection() { close(); }

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    // Closed first, or the handle held so far would be overwritten and leak.
    close();
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

// Whatever was open before is closed first and db_ is set only at the end, so a failed open leaves
// the connection closed.
DbStatus Connection::open(const QString& path) {
  close();
  const QByteArray native = path.toUtf8();
  struct stat st {};
  // The empty path is refused here because SQLite would take it as a request for a temporary
  // database and succeed.
  if (native.isEmpty() || ::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return DbError{SQLITE_CANTOPEN, QStringLiteral("unable to open database file: %1").arg(path)};
  }
  sqlite3* db = nullptr;
  // NOMUTEX turns off SQLite's own locking: a connection and its record sets must not be used by
  // two threads at once.
  const int rc = sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    DbError error = errorOf(db, rc);
    // A failed open usually still hands back a handle, which has to be released; close_v2 accepts
    // null.
    sqlite3_close_v2(db);
    return error;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  db_ = db;
  return std::nullopt;
}

DbResult<Recordset> Connection::execute(const QString& sql, const QStringList& params) {
  if (!db_) return DbError{SQLITE_MISUSE, QStringLiteral("the connection is not open")};
  const QByteArray text = sql.toUtf8();
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    DbError error = errorOf(db_, rc);
    sqlite3_finalize(stmt);
    return error;
  }
  // Empty or comment-only text prepares without error but yields no statement, so the error is
  // made by hand.
  if (!stmt) return DbError{SQLITE_MISUSE, QStringLiteral("the query text holds no statement")};
  for (int i = 0; i < params.size(); ++i) {
    const QByteArray value = params[i].toUtf8();
    // SQLite counts parameters from 1, so params[0] binds to ?1. SQLITE_TRANSIENT makes SQLite
    // copy the bytes, since value dies at the end of each turn.
    rc = sqlite3_bind_text(stmt, i + 1, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) {
      DbError error = errorOf(db_, rc);
      sqlite3_finalize(stmt);
      return error;
    }
  }
  rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    DbError error = errorOf(db_, rc);
    sqlite3_finalize(stmt);
    return error;
  }
  // The record set takes over stmt and finalizes it; it starts on the first row, or at its end
  // when the first step found none.
  return Recordset(stmt, rc == SQLITE_DONE);
}

void Connection::close() {
  if (db_) {
    // close_v2 defers the release while a record set is still open; the last one to close frees it.
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

// ---- Recordset ------------------------------------------------------------------------------

Recordset::Recordset(sqlite3_stmt* stmt, bool eof) : stmt_(stmt), eof_(eof) {
  const int n = sqlite3_column_count(stmt_);
  names_.reserve(n);
  for (int i = 0; i < n; ++i) names_.append(QString::fromUtf8(sqlite3_column_name(stmt_, i)));
}

Recordset::~Recordset() { close(); }

Recordset::Recordset(Recordset&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)),
      eof_(std::exchange(other.eof_, true)),
      names_(std::move(other.names_)) {}

Recordset& Recordset::operator=(Recordset&& other) noexcept {
  if (this != &other) {
    close();
    stmt_ = std::exchange(other.stmt_, nullptr);
    eof_ = std::exchange(other.eof_, true);
    names_ = std::move(other.names_);
  }
  return *this;
}

DbStatus Recordset::moveNext() {
  if (!stmt_) return DbError{SQLITE_MISUSE, QStringLiteral("the record set is closed")};
  // Returns before stepping: another sqlite3_step after the end could run the query again from its
  // first row.
  if (eof_) return std::nullopt;
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return std::nullopt;
  eof_ = true;
  if (rc == SQLITE_DONE) return std::nullopt;
  return errorOf(sqlite3_db_handle(stmt_), rc);
}

DbResult<int> Recordset::fieldIndex(QStringView name) const {
  for (int i = 0; i < names_.size(); ++i) {
    if (QStringView(names_[i]).compare(name, Qt::CaseInsensitive) == 0) return i;
  }
  return DbError{kErrFieldMissing, QStringLiteral("Item not found in this collection: %1").arg(name)};
}

std::optional<QString> Recordset::value(int index) const {
  if (!stmt_ || eof_ || index < 0 || index >= names_.size()) return std::nullopt;
  // The type is asked before the text is fetched, because a conversion by sqlite3_column_text may
  // leave it undefined.
  if (sqlite3_column_type(stmt_, index) == SQLITE_NULL) return std::nullopt;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  const int bytes = sqlite3_column_bytes(stmt_, index);
  return QString::fromUtf8(text, bytes);
}

Recordset::Cell Recordset::cell(int index) const {
  if (!stmt_ || eof_ || index < 0 || index >= names_.size()) return {};
  // One look-up of the column's value, then the value routines, which skip the per-call
  // bookkeeping of the column routines.
  sqlite3_value* v = sqlite3_column_value(stmt_, index);
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      return {};
    case SQLITE_INTEGER:
      return Cell{Cell::Kind::Integer, qint64(sqlite3_value_int64(v)), {}};
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
      return Cell{Cell::Kind::Text, 0, QByteArrayView(text, text ? sqlite3_value_bytes(v) : 0)};
    }
  }
}

DbResult<std::optional<QString>> Recordset::field(QStringView name) const {
  const DbResult<int> index = fieldIndex(name);
  // This tests for success, not for the number, so column 0 passes. A missing column is an error,
  // while a Null value is a success holding std::nullopt.
  if (!index) return index.error();
  return value(*index);
}

void Recordset::close() {
  if (stmt_) {
    // This ends the life of text that a Cell still points to.
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
  eof_ = true;
}

}  // namespace telmaro
