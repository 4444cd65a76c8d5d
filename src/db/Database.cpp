// SQLite behind the Connection / Recordset operations of Database.h.
#include "db/Database.h"

#include "db/LogIndexUse.h"
#include "db/WalMode.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace telmaro {
namespace {

// The shared-memory index files ("-shm") that connections of this process opened beside
// databases with a write-ahead log. One that was not there before the first of them opened it
// was made by this process, which only reads: once the last of them has closed it, it is
// removed, unless a connection of another process still uses it.
class SharedMemoryFiles {
 public:
  void opened(const QByteArray& path, bool existed) {
    std::lock_guard lock(mutex_);
    Use& use = uses_[path];
    if (use.open++ == 0) use.ours = !existed;
  }

  void closed(const QByteArray& path) {
    std::unique_lock lock(mutex_);
    const auto it = uses_.find(path);
    if (it == uses_.end() || --it->second.open > 0) return;
    const bool ours = it->second.ours;
    uses_.erase(it);
    if (ours) removeUnlessUsed(path);
  }

 private:
  struct Use {
    int open = 0;
    bool ours = false;
  };

  static void removeUnlessUsed(const QByteArray& path) {
    if (!logIndexInUse(path.constData())) ::unlink(path.constData());
  }

  std::mutex mutex_;
  std::map<QByteArray, Use> uses_;
};

SharedMemoryFiles& sharedMemoryFiles() {
  static SharedMemoryFiles files;
  return files;
}

}  // namespace

// The count of one statement against its connection's bounds, kept by the progress handler.
// Shared by a connection and its record sets, so it ends once the engine's handle is closed;
// then the shared-memory index the connection used is given back.
struct StatementWatch {
  using Clock = std::chrono::steady_clock;

  StatementWatch() = default;
  StatementWatch(const StatementWatch&) = delete;
  StatementWatch& operator=(const StatementWatch&) = delete;
  ~StatementWatch() {
    if (!sharedMemoryFile.isEmpty()) sharedMemoryFiles().closed(sharedMemoryFile);
  }

  QByteArray sharedMemoryFile;  // "-shm" of a database opened with its log; empty otherwise

  Connection::Bounds bounds;
  Clock::time_point deadline;
  Clock::time_point nextPoll;
  long long work = 0;
  int stoppedBy = 0;
  bool polling = false;

  void start() {
    const Clock::time_point now = Clock::now();
    deadline = now + bounds.timeLimit;
    nextPoll = now + bounds.pollInterval;
    work = 0;
    stoppedBy = 0;
  }

  // Called every kProgressSteps virtual-machine steps; non-zero stops the statement.
  int tick() {
    if (stoppedBy) return 1;
    if (++work > bounds.maxWork) return stop(kErrWorkLimit);
    Clock::time_point now = Clock::now();
    if (now >= deadline) return stop(kErrTimeLimit);
    if (bounds.poll && !polling && now >= nextPoll) {
      polling = true;
      const bool cancelled = bounds.poll();
      polling = false;
      const Clock::time_point after = Clock::now();
      deadline += after - now;  // a modal box opened in there does not eat the statement's time
      nextPoll = after + bounds.pollInterval;
      if (cancelled) return stop(kErrCancelled);
    }
    return 0;
  }

  int stop(int number) {
    stoppedBy = number;
    return 1;
  }

  DbError error() const {
    switch (stoppedBy) {
      case kErrCancelled:
        return DbError{kErrCancelled, QStringLiteral("処理を中止しました。")};
      case kErrTimeLimit:
        return DbError{kErrTimeLimit, QStringLiteral("処理が制限時間（%1 秒）を超えたため中止しました。")
                                          .arg(double(bounds.timeLimit.count()) / 1000.0)};
      default:
        return DbError{kErrWorkLimit, QStringLiteral("処理量が上限を超えたため中止しました。")};
    }
  }
};

namespace {

// The engine's steps between two calls of the progress handler.
constexpr int kProgressSteps = 1000;

// The engine's memory, for every connection of the process together: the soft limit makes it
// give back cache first, the hard one makes an allocation beyond it fail (SQLITE_NOMEM).
constexpr sqlite3_int64 kSoftHeapLimit = 64ll << 20;
constexpr sqlite3_int64 kHardHeapLimit = 256ll << 20;

DbError errorOf(sqlite3* db, int rc, const StatementWatch* watch = nullptr) {
  if (watch && watch->stoppedBy && (rc & 0xff) == SQLITE_INTERRUPT) return watch->error();
  const int number = db ? sqlite3_extended_errcode(db) : rc;
  const char* text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return DbError{number, QString::fromUtf8(text)};
}

int onProgress(void* watch) { return static_cast<StatementWatch*>(watch)->tick(); }

// A lock held by another process is waited for this long before the operation fails.
constexpr int kBusyTimeoutMs = 200;

// SQLite's advice for database files from elsewhere, applied to a connection just opened.
DbStatus harden(sqlite3* db) {
  const struct {
    int option;
    int value;
  } configs[] = {
      {SQLITE_DBCONFIG_DEFENSIVE, 1},          // no writing of the schema or of raw pages
      {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},     // the schema may use harmless functions only
      {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},     // the file's triggers never run
      {SQLITE_DBCONFIG_ENABLE_VIEW, 0},        // nor its views
      {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
  };
  for (const auto& c : configs) {
    if (sqlite3_db_config(db, c.option, c.value, nullptr) != SQLITE_OK) return errorOf(db, SQLITE_ERROR);
  }
  const struct {
    int id;
    int value;
  } limits[] = {
      {SQLITE_LIMIT_LENGTH, kMaxValueBytes},
      {SQLITE_LIMIT_SQL_LENGTH, 100'000},
      {SQLITE_LIMIT_COLUMN, 200},
      {SQLITE_LIMIT_EXPR_DEPTH, 100},
      {SQLITE_LIMIT_COMPOUND_SELECT, 10},
      {SQLITE_LIMIT_VDBE_OP, 25'000},
      {SQLITE_LIMIT_FUNCTION_ARG, 8},
      {SQLITE_LIMIT_ATTACHED, 0},
      {SQLITE_LIMIT_VARIABLE_NUMBER, 100},
      {SQLITE_LIMIT_TRIGGER_DEPTH, 1},
      {SQLITE_LIMIT_WORKER_THREADS, 0},
  };
  for (const auto& l : limits) sqlite3_limit(db, l.id, l.value);
  // Checked page cells, no memory mapping of the file, and no statement that writes.
  const int rc = sqlite3_exec(db, "PRAGMA cell_size_check = ON; PRAGMA mmap_size = 0; PRAGMA query_only = ON;",
                              nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return errorOf(db, rc);
  return std::nullopt;
}

// True when text holds AS, in any case, as a word of its own: not inside a longer name such as
// NOCASE. A character of a name is a letter, a digit, _, $ or any character beyond ASCII.
bool holdsWordAs(const QString& text) {
  const auto inName = [](QChar c) { return c.unicode() >= 0x80 || c.isLetterOrNumber() || c == u'_' || c == u'$'; };
  for (qsizetype i = text.indexOf(u"as", 0, Qt::CaseInsensitive); i >= 0;
       i = text.indexOf(u"as", i + 1, Qt::CaseInsensitive)) {
    const bool before = i > 0 && inName(text[i - 1]);
    const bool after = i + 2 < text.size() && inName(text[i + 2]);
    if (!before && !after) return true;
  }
  return false;
}

// How a file is opened. A database in write-ahead-log mode makes the engine create "-wal" and
// "-shm" files beside it when they are missing, and fail where it cannot (a read-only folder or
// mount), although this program only reads. With no log of any content beside it, the file
// alone holds all of the data: it is opened immutable, which takes no lock and makes and writes
// nothing. A log with content holds committed pages that belong to the data, so the engine
// reads the file with its log, through the shared-memory index.
enum class Access { Plain, Immutable, WithLog };

// How the file at native is opened. For a file in write-ahead-log mode, beside receives the
// path its log and index are named after (logBasePath).
Access accessFor(const QByteArray& native, QByteArray& beside) {
  if (!inWalMode(native.constData())) return Access::Plain;
  beside = logBasePath(native);
  struct stat log {};
  const bool hasLog = ::stat((beside + "-wal").constData(), &log) == 0 && log.st_size > 0;
  return hasLog ? Access::WithLog : Access::Immutable;
}

}  // namespace

// ---- Connection -----------------------------------------------------------------------------

Connection::~Connection() { close(); }

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), watch_(std::move(other.watch_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    close();
    db_ = std::exchange(other.db_, nullptr);
    watch_ = std::move(other.watch_);
  }
  return *this;
}

DbStatus Connection::open(const QString& path) {
  close();
  const QByteArray native = path.toUtf8();
  struct stat st {};
  if (native.isEmpty() || ::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return DbError{SQLITE_CANTOPEN, QStringLiteral("unable to open database file: %1").arg(path)};
  }
  static std::once_flag heapLimits;
  std::call_once(heapLimits, [] {
    sqlite3_soft_heap_limit64(kSoftHeapLimit);
    sqlite3_hard_heap_limit64(kHardHeapLimit);
  });
  QByteArray beside;
  const Access access = accessFor(native, beside);
  const QByteArray shm = access == Access::WithLog ? beside + "-shm" : QByteArray();
  const bool shmExisted = !shm.isEmpty() && ::access(shm.constData(), F_OK) == 0;
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (access == Access::Immutable ? SQLITE_OPEN_URI : 0);
  const std::string uri = access == Access::Immutable ? immutableUri(native.toStdString()) : std::string();
  const int rc = sqlite3_open_v2(uri.empty() ? native.constData() : uri.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    DbError error = errorOf(db, rc);
    sqlite3_close_v2(db);
    return error;
  }
  auto watch = std::make_shared<StatementWatch>();
  const auto fail = [&](DbError error) -> DbStatus {
    sqlite3_close_v2(db);
    return error;  // the watch goes here, and with it the index, should the engine have made one
  };
  if (!shm.isEmpty()) {
    sharedMemoryFiles().opened(shm, shmExisted);
    watch->sharedMemoryFile = shm;
  }
  sqlite3_extended_result_codes(db, 1);
  if (DbStatus failed = harden(db)) return fail(*failed);
  if (access == Access::WithLog) {
    // The log is read at the first statement; where its index cannot be made (a read-only
    // folder), say which file stands in the way rather than that the database cannot be opened.
    const int read = sqlite3_exec(db, "SELECT 1 FROM sqlite_schema LIMIT 1", nullptr, nullptr, nullptr);
    if (read != SQLITE_OK) {
      DbError error = errorOf(db, read);
      if ((read & 0xff) == SQLITE_CANTOPEN || (read & 0xff) == SQLITE_READONLY) {
        error.description = QStringLiteral("%1: 書きかけの変更（%2）を読むための %3 を作れません（%4）")
                                .arg(path, QString::fromUtf8(beside + "-wal"), QString::fromUtf8(shm),
                                     error.description);
      }
      return fail(error);
    }
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  watch_ = std::move(watch);
  sqlite3_progress_handler(db, kProgressSteps, onProgress, watch_.get());
  db_ = db;
  return std::nullopt;
}

void Connection::setBounds(Bounds bounds) {
  if (watch_) watch_->bounds = std::move(bounds);
}

int Connection::stoppedBy() const { return watch_ ? watch_->stoppedBy : 0; }

DbStatus Connection::requireOrdinaryTable(const QString& table) {
  DbResult<Recordset> rs = execute(
      QStringLiteral("SELECT type, sql FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE AND type IN ('table', 'view')"),
      {table});
  if (!rs) return rs.error();
  if (rs->eof()) return std::nullopt;
  const QString type = rs->value(0).value_or(QString());
  const QString sql = rs->value(1).value_or(QString()).simplified();
  if (type == u"view") {
    return DbError{kErrNotATable,
                   QStringLiteral("%1 は通常の表ではなくビューです。データベースファイルが定めるビューは実行しません。").arg(table)};
  }
  if (sql.startsWith(QStringLiteral("CREATE VIRTUAL"), Qt::CaseInsensitive)) {
    return DbError{kErrNotATable,
                   QStringLiteral("%1 は通常の表ではなく仮想表です。データベースファイルが定める仮想表は使いません。").arg(table)};
  }
  rs->close();
  // A generated column computes its value at every read, by an expression of the file's making.
  // Its definition needs the keyword AS; a table whose text has no such word has none, and the
  // engine is not asked (a table-valued pragma costs as much as a small search).
  if (!holdsWordAs(sql)) return std::nullopt;
  DbResult<Recordset> generated =
      execute(QStringLiteral("SELECT count(*) FROM pragma_table_xinfo(?1) WHERE hidden IN (2, 3)"), {table});
  if (!generated) return generated.error();
  if (generated->value(0).value_or(QString()) != u"0") {
    return DbError{kErrNotATable,
                   QStringLiteral("%1 には計算で値を求める列があります。データベースファイルが定める計算は実行しません。").arg(table)};
  }
  return std::nullopt;
}

DbResult<Recordset> Connection::execute(const QString& sql, const QStringList& params) {
  if (!db_) return DbError{SQLITE_MISUSE, QStringLiteral("the connection is not open")};
  const QByteArray text = sql.toUtf8();
  sqlite3_stmt* stmt = nullptr;
  watch_->start();
  int rc = sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    DbError error = errorOf(db_, rc);
    sqlite3_finalize(stmt);
    return error;
  }
  if (!stmt) return DbError{SQLITE_MISUSE, QStringLiteral("the query text holds no statement")};
  for (int i = 0; i < params.size(); ++i) {
    const QByteArray value = params[i].toUtf8();
    rc = sqlite3_bind_text(stmt, i + 1, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) {
      DbError error = errorOf(db_, rc);
      sqlite3_finalize(stmt);
      return error;
    }
  }
  rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    DbError error = errorOf(db_, rc, watch_.get());
    sqlite3_finalize(stmt);
    return error;
  }
  return Recordset(stmt, rc == SQLITE_DONE, watch_);
}

void Connection::close() {
  if (db_) {
    // close_v2 defers the release while a record set is still open; the last one to close frees it.
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

// ---- Recordset ------------------------------------------------------------------------------

Recordset::Recordset(sqlite3_stmt* stmt, bool eof, std::shared_ptr<StatementWatch> watch)
    : stmt_(stmt), watch_(std::move(watch)), eof_(eof) {
  const int n = sqlite3_column_count(stmt_);
  names_.reserve(n);
  for (int i = 0; i < n; ++i) names_.append(QString::fromUtf8(sqlite3_column_name(stmt_, i)));
}

Recordset::~Recordset() { close(); }

Recordset::Recordset(Recordset&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)),
      watch_(std::move(other.watch_)),
      eof_(std::exchange(other.eof_, true)),
      names_(std::move(other.names_)) {}

Recordset& Recordset::operator=(Recordset&& other) noexcept {
  if (this != &other) {
    close();
    stmt_ = std::exchange(other.stmt_, nullptr);
    watch_ = std::move(other.watch_);
    eof_ = std::exchange(other.eof_, true);
    names_ = std::move(other.names_);
  }
  return *this;
}

DbStatus Recordset::moveNext() {
  if (!stmt_) return DbError{SQLITE_MISUSE, QStringLiteral("the record set is closed")};
  if (eof_) return std::nullopt;
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return std::nullopt;
  eof_ = true;
  if (rc == SQLITE_DONE) return std::nullopt;
  return errorOf(sqlite3_db_handle(stmt_), rc, watch_.get());
}

DbResult<int> Recordset::fieldIndex(QStringView name) const {
  for (int i = 0; i < names_.size(); ++i) {
    if (QStringView(names_[i]).compare(name, Qt::CaseInsensitive) == 0) return i;
  }
  return DbError{kErrFieldMissing, QStringLiteral("Item not found in this collection: %1").arg(name)};
}

std::optional<QString> Recordset::value(int index) const {
  if (!stmt_ || eof_ || index < 0 || index >= names_.size()) return std::nullopt;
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
  if (!index) return index.error();
  return value(*index);
}

void Recordset::close() {
  if (stmt_) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
  watch_.reset();
  eof_ = true;
}

}  // namespace telmaro
