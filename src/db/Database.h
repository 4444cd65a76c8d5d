// Read-only access to the postal database file through SQLite's C API.
//
// Every caller works in the same order: open a Connection on the file's full path, execute one
// SQL text, read the Recordset forward (eof / field / moveNext), close the record set, close the
// connection. Nothing stays open between events. The file is opened read-only and is never
// created: opening a path that holds no ordinary file fails and leaves nothing behind. A file in
// write-ahead-log mode opens wherever it lies, a read-only folder or mount included, and the
// program leaves beside it no log or index of its own making.
//
// The file may come from anywhere, so it is read as untrusted input: no trigger or view of the
// file's making is ever run, its schema is not trusted to call functions with side effects,
// page contents are checked as they are read, values are limited in length, every statement is
// bounded in work and time, and the engine's memory is capped for the whole process.
#pragma once

#include "db/DbError.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace telmaro {

class Recordset;
struct StatementWatch;

// The longest text or blob value a statement may read or make. The longest field of a real
// record is a few hundred bytes.
inline constexpr int kMaxValueBytes = 1'000'000;

// The engine's work one statement may do, in units of about a thousand virtual-machine steps.
// Reading the whole of a real postal table takes about 2,700 units.
inline constexpr long long kMaxWorkUnits = 200'000;

// How long one statement may run unless its connection is given other bounds.
inline constexpr std::chrono::milliseconds kDefaultTimeLimit{10'000};

class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;

  // Opens the database file at path, read-only. Fails (SQLITE_CANTOPEN) when path is not an
  // ordinary file, so that directories and FIFOs are refused without blocking. A file in
  // write-ahead-log mode with no log of any content beside it is opened immutable: the engine
  // takes no lock and makes no file, and reads the file alone, which then holds all the data.
  // One with a log is read with the log's committed pages, through the log's shared-memory index
  // ("-shm"); an index this process had to make is removed once its last connection of the
  // process has closed, unless another process uses it. Where the index cannot be made (a
  // read-only folder without one), the open fails with a message naming it.
  DbStatus open(const QString& path);

  // Prepares one SQL text, binds params to ?1, ?2, ... as text, and steps to the first row.
  // A statement stopped by its bounds fails with kErrCancelled, kErrTimeLimit or kErrWorkLimit.
  DbResult<Recordset> execute(const QString& sql, const QStringList& params = {});

  // The bounds of the statements executed after the call. Each statement starts a fresh count
  // at execute() and keeps it until its record set ends: maxWork units of work and timeLimit
  // of running time (time spent inside poll is not counted). poll, when set, is called about
  // every pollInterval while the statement runs, from inside execute() and moveNext(); it may
  // run anything but a use of this connection, and returning true stops the statement with
  // kErrCancelled. Only one record set at a time is watched.
  struct Bounds {
    std::chrono::milliseconds timeLimit = kDefaultTimeLimit;
    std::function<bool()> poll;
    std::chrono::milliseconds pollInterval{50};
    long long maxWork = kMaxWorkUnits;
  };
  void setBounds(Bounds bounds);

  // The number of the bound that stopped the latest statement (kErrCancelled, kErrTimeLimit,
  // kErrWorkLimit), or 0 when it was not stopped.
  int stoppedBy() const;

  // Fails with kErrNotATable when the database defines table as a view or a virtual table, or
  // gives it generated columns, so that nothing of the file's making runs when it is read. A missing table passes: the query
  // reports it in the engine's words.
  DbStatus requireOrdinaryTable(const QString& table);

  bool isOpen() const { return db_ != nullptr; }

  // Closes the connection; safe to call twice. A record set still open keeps the file open
  // until it is closed itself.
  void close();

 private:
  sqlite3* db_ = nullptr;
  std::shared_ptr<StatementWatch> watch_;  // shared with the record sets, which step on their own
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
  Recordset(sqlite3_stmt* stmt, bool eof, std::shared_ptr<StatementWatch> watch);

  sqlite3_stmt* stmt_ = nullptr;
  std::shared_ptr<StatementWatch> watch_;
  bool eof_ = true;
  QStringList names_;
};

}  // namespace telmaro
