// The failure of a database operation, and the result type every operation returns.
#pragma once

#include <QString>

#include <cassert>
#include <optional>
#include <utility>

namespace telmaro {

// A field that the record set lacks. The search treats it silently; every other number is shown.
inline constexpr int kErrFieldMissing = 3265;

// A statement stopped before its end by its connection's bounds (Connection::setBounds), each
// with its own number so that callers can tell the user why: the caller asked for the stop
// (the user cancelled, or a newer search took over), the statement ran past its time limit, or
// it did more of the engine's work than any postal table needs.
inline constexpr int kErrCancelled = 90001;
inline constexpr int kErrTimeLimit = 90002;
inline constexpr int kErrWorkLimit = 90003;

// A table of the database file that is a view or a virtual table instead of an ordinary table,
// or has generated columns: reading it would run code of the file's making on the user's
// behalf, so it is never read.
inline constexpr int kErrNotATable = 90004;

// True for the numbers of a statement stopped by its bounds.
inline constexpr bool isEarlyStop(int number) {
  return number == kErrCancelled || number == kErrTimeLimit || number == kErrWorkLimit;
}

struct DbError {
  int number = 0;        // SQLite's extended result code, or kErrFieldMissing
  QString description;   // the engine's own text, shown to the user as it stands
};

// Either a value or the DbError that prevented it.
template <class T>
class DbResult {
 public:
  DbResult(T value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  DbResult(DbError error) : error_(std::move(error)) {}  // NOLINT

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }

  T& operator*() { assert(ok()); return *value_; }
  const T& operator*() const { assert(ok()); return *value_; }
  T* operator->() { assert(ok()); return &*value_; }
  const T* operator->() const { assert(ok()); return &*value_; }

  const DbError& error() const { assert(!ok()); return error_; }

 private:
  std::optional<T> value_;
  DbError error_;
};

// An operation that returns nothing: empty on success.
using DbStatus = std::optional<DbError>;

}  // namespace telmaro
