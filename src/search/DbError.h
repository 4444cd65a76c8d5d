// The failure of a database operation, and the result type every operation returns.
#pragma once

#include <QString>

#include <cassert>
#include <optional>
#include <utility>

namespace telmaro {

// A field that the record set lacks. The search treats it silently; every other number is shown.
inline constexpr int kErrFieldMissing = 3265;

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
