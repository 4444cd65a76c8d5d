// The history tables' rows inserted with one prepared statement per table.
#include "mkdb/HistoryWriter.h"

#include <sqlite3.h>

#include <initializer_list>
#include <variant>

namespace telmaro::mkdb {
namespace {

// A value bound to a statement: text (Null when empty and nullable), or a number.
struct Value {
  std::variant<QString, qint64> value;
  bool nullWhenEmpty = false;
};
Value nullable(const QString& s) { return {s, true}; }
Value nullable(const std::optional<QString>& s) { return {s.value_or(QString()), true}; }

class Inserter {
 public:
  Inserter(sqlite3* db, const char* table, int columns) : db_(db) {
    std::string sql = std::string("INSERT INTO ") + table + " VALUES (";
    for (int i = 1; i <= columns; ++i) sql += (i > 1 ? ", ?" : "?") + std::to_string(i);
    sql += ")";
    ok_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) == SQLITE_OK;
  }
  ~Inserter() { sqlite3_finalize(stmt_); }
  Inserter(const Inserter&) = delete;
  Inserter& operator=(const Inserter&) = delete;

  bool insert(std::initializer_list<Value> values) {
    if (!ok_) return false;
    int i = 0;
    for (const Value& v : values) {
      ++i;
      if (const auto* n = std::get_if<qint64>(&v.value)) {
        sqlite3_bind_int64(stmt_, i, *n);
        continue;
      }
      const QString& s = std::get<QString>(v.value);
      if (v.nullWhenEmpty && s.isEmpty()) {
        sqlite3_bind_null(stmt_, i);
      } else {
        const QByteArray utf8 = s.toUtf8();
        sqlite3_bind_text(stmt_, i, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
      }
    }
    ok_ = sqlite3_step(stmt_) == SQLITE_DONE;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return ok_;
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  bool ok_ = false;
};

bool insertAll(sqlite3* db, const History& h) {
  Inserter editions(db, kHistoryEditionsTable, 6);
  for (const auto& e : h.editions) {
    if (!editions.insert({{e.edition}, {historyKindName(e.kind)}, {e.file}, {e.size}, {e.sha256}, {e.records}}))
      return false;
  }
  Inserter municipalities(db, kHistoryMunicipalitiesTable, 8);
  for (const auto& m : h.municipalities) {
    const bool followed = !m.todayName.isEmpty();
    if (!municipalities.insert({{m.prefecture}, {m.oldName}, nullable(m.oldKana), {qint64(m.oldCode)},
                                nullable(m.todayName), followed ? Value{qint64(m.todayCode)} : nullable(QString()),
                                {m.records}, {m.lastEdition}}))
      return false;
  }
  Inserter towns(db, kHistoryTownsTable, 12);
  for (const auto& t : h.towns) {
    const auto row = [&](const TodayTown* today) {
      return towns.insert({{t.prefecture}, {t.municipality}, {qint64(t.municipalityCode)}, {t.municipalityThen},
                           {qint64(t.municipalityCodeThen)}, {t.town}, nullable(t.townKana), {t.code}, {t.lastEdition},
                           nullable(today ? today->municipality : QString()), nullable(today ? today->town : QString()),
                           nullable(today ? today->code : QString())});
    };
    if (t.today.empty() && !row(nullptr)) return false;
    for (const auto& today : t.today)
      if (!row(&today)) return false;
  }
  Inserter codes(db, kHistoryCodesTable, 14);
  for (const auto& c : h.codes) {
    if (!codes.insert({{c.code}, {historyKindName(c.kind)}, {c.prefecture}, {c.municipality},
                       {qint64(c.municipalityCode)}, nullable(c.town), nullable(c.note), nullable(c.prefectureKana),
                       nullable(c.municipalityKana), nullable(c.townKana), nullable(c.business),
                       nullable(c.businessKana), {c.lastEdition}, nullable(c.todayCode)}))
      return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> writeHistory(const std::string& path, const History& history, bool& diskFull) {
  diskFull = false;
  sqlite3* db = nullptr;
  const auto failed = [&](const char* what) -> std::optional<std::string> {
    diskFull = db && sqlite3_errcode(db) == SQLITE_FULL;
    std::string message = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return message;
  };
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
    return failed("cannot open the new database for its history");
  // As for the rest of the build: the file is private until it is renamed into place.
  const QByteArray schema = historySchema().toUtf8();
  if (sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;", nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, schema.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
    return failed("cannot create the history tables");
  if (!insertAll(db, history)) return failed("cannot write the history");
  if (sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) return failed("cannot complete the history");
  if (sqlite3_close(db) != SQLITE_OK) return failed("cannot close the database");
  return std::nullopt;
}

}  // namespace telmaro::mkdb
