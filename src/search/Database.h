// Read-only access to the postal database file through SQLite's C API.
//
// Every caller works in the same order: open a Connection on the file's full path, execute one
// SQL text, read the Recordset forward (eof / field / moveNext), close the record set, close the
// connection. Nothing stays open between events. The file is opened read-only and is never
// created: opening a path that holds no ordinary file fails and leaves nothing behind.
#pragma once

#include "search/DbError.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace telmaro {

class Recordset;

class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;

  // Opens the database file at path, read-only. Fails (SQLITE_CANTOPEN) when path is not an
  // ordinary file, so that directories and FIFOs are refused without blocking.
  DbStatus open(const QString& path);

  // Prepares one SQL text, binds params to ?1, ?2, ... as text, and steps to the first row.
  DbResult<Recordset> execute(const QString& sql, const QStringList& params = {});

  bool isOpen() const { return db_ != nullptr; }

  // Closes the connection; safe to call twice. A record set still open keeps the file open
  // until it is closed itself.
  void close();

 private:
  sqlite3* db_ = nullptr;
};

class Recordset {
 public:
  Recordset() = default;
  ~Recordset();
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;
  Recordset(Recordset&& other) noexcept;
  Recordset& operator=(Recordset&& other) noexcept;

  // True when there is no current row (at once for an empty result, and after a failed step).
  bool eof() const { return eof_; }

  // Advances to the next row. A failing step is reported and leaves the record set at its end,
  // so a loop that reads until eof() never reads the same row twice.
  DbStatus moveNext();

  // The position of a column, its name matched without regard to case (ID and id are one
  // field); kErrFieldMissing when the record set has no such column.
  DbResult<int> fieldIndex(QStringView name) const;

  // The current row's value: std::nullopt for Null, kept apart from the empty string.
  // Numbers come back as their decimal text.
  std::optional<QString> value(int index) const;

  // The current row's value as the engine holds it, without making a QString: Null, an integer,
  // or the UTF-8 text of any other value. The text stays valid until the next moveNext() or
  // close(). For loops over many rows; value() serves everything else.
  struct Cell {
    enum class Kind { Null, Integer, Text };
    Kind kind = Kind::Null;
    qint64 number = 0;     // Kind::Integer
    QByteArrayView text;   // Kind::Text
  };
  Cell cell(int index) const;

  // fieldIndex and value in one call.
  DbResult<std::optional<QString>> field(QStringView name) const;

  const QStringList& fieldNames() const { return names_; }

  void close();

 private:
  friend class Connection;
  Recordset(sqlite3_stmt* stmt, bool eof);

  sqlite3_stmt* stmt_ = nullptr;
  bool eof_ = true;
  QStringList names_;
};

}  // namespace telmaro
