// Reading the history tables: each table checked to be an ordinary one, read whole within the
// connection's bounds, its rows checked value by value, then sorted (and the town rows, one per
// today's town, gathered per former town).
#include "db/HistoryTables.h"

#include "db/Database.h"

#include <QDate>

#include <algorithm>
#include <map>
#include <tuple>

namespace telmaro {

const char* const kHistoryEditionsTable = "HISTORY_EDITIONS";
const char* const kHistoryMunicipalitiesTable = "HISTORY_MUNICIPALITIES";
const char* const kHistoryTownsTable = "HISTORY_TOWNS";
const char* const kHistoryCodesTable = "HISTORY_CODES";

namespace {

// The columns each table is read by, in the order of its CREATE TABLE.
const char* const kEditionColumns = "edition, kind, file, size, sha256, records";
const char* const kMunicipalityColumns =
    "prefecture, old_name, old_kana, old_code, today_name, today_code, records, last_edition";
const char* const kTownColumns =
    "prefecture, municipality, municipality_code, municipality_then, municipality_code_then, town, town_kana, code,"
    " last_edition, today_municipality, today_town, today_code";
const char* const kCodeColumns =
    "code, kind, prefecture, municipality, municipality_code, town, note, prefecture_kana, municipality_kana,"
    " town_kana, business, business_kana, last_edition, today_code";

// One row's values, checked as they are taken; ok turns false at the first value out of form.
class RowReader {
 public:
  explicit RowReader(const Recordset& rs) : rs_(rs) {}

  bool ok() const { return ok_; }

  // A text of at most kMaxHistoryText units; Null reads as empty. required: empty is out of form.
  QString text(int column, bool required = false) {
    QString value = rs_.value(column).value_or(QString());
    if (value.size() > kMaxHistoryText || (required && value.isEmpty())) ok_ = false;
    return value;
  }

  // A whole number from 0 to max; Null reads as 0 unless required.
  qint64 number(int column, qint64 max, bool required = true) {
    const std::optional<QString> value = rs_.value(column);
    if (!value) {
      if (required) ok_ = false;
      return 0;
    }
    bool parsed = false;
    const qint64 n = value->toLongLong(&parsed);
    if (!parsed || n < 0 || n > max) {
      ok_ = false;
      return 0;
    }
    return n;
  }

  int municipalityCode(int column, bool required = true) { return int(number(column, 99'999, required)); }

  // A date YYYY-MM-DD that exists.
  QString edition(int column) {
    QString value = text(column, true);
    if (value.size() != 10 || !QDate::fromString(value, Qt::ISODate).isValid()) ok_ = false;
    return value;
  }

  // Seven ASCII digits; with optional, Null or empty reads as nullopt.
  std::optional<QString> postalCode(int column, bool optional = false) {
    QString value = text(column);
    if (optional && value.isEmpty()) return std::nullopt;
    const bool digits = value.size() == 7 && std::all_of(value.begin(), value.end(), [](QChar c) {
                          return c >= u'0' && c <= u'9';
                        });
    if (!digits) ok_ = false;
    return value;
  }

  HistoryKind kind(int column) {
    const QString value = text(column, true);
    if (value == u"town") return HistoryKind::Town;
    if (value == u"business") return HistoryKind::Business;
    ok_ = false;
    return HistoryKind::Town;
  }

  // Empty, or 64 hexadecimal digits.
  QString digest(int column) {
    QString value = text(column);
    const bool hex = std::all_of(value.begin(), value.end(), [](QChar c) {
      return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
    if (!value.isEmpty() && (value.size() != 64 || !hex)) ok_ = false;
    return value.toLower();
  }

 private:
  const Recordset& rs_;
  bool ok_ = true;
};

// Whether the database has table, as an ordinary table; a view, a virtual table or one with
// generated columns is refused.
DbResult<bool> hasTable(Connection& conn, const char* table) {
  const QString name = QString::fromLatin1(table);
  if (DbStatus refused = conn.requireOrdinaryTable(name)) return *refused;
  DbResult<Recordset> rs = conn.execute(
      QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE"), {name});
  if (!rs) return rs.error();
  return rs->value(0).value_or(QString()) != u"0";
}

// Calls take(row) for each row of table (none when the database lacks it), reading columns.
template <class Take>
DbStatus readRows(Connection& conn, const char* table, const char* columns, Take take) {
  DbResult<bool> present = hasTable(conn, table);
  if (!present) return present.error();
  if (!*present) return std::nullopt;
  const auto tooMany = [&] {
    return DbError{kErrWorkLimit, QStringLiteral("%1 の行が多すぎます（%2 行まで読みます）。")
                                      .arg(QString::fromLatin1(table))
                                      .arg(kMaxHistoryRows)};
  };
  // Counted first, which costs the engine far less than reading the rows.
  DbResult<Recordset> count = conn.execute(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM \"%1\" LIMIT %2)")
                                               .arg(QString::fromLatin1(table))
                                               .arg(kMaxHistoryRows + 1));
  if (!count) return count.error();
  if (count->value(0).value_or(QString()).toLongLong() > kMaxHistoryRows) return tooMany();
  count->close();
  DbResult<Recordset> rs = conn.execute(QStringLiteral("SELECT %1 FROM \"%2\" LIMIT %3")
                                            .arg(QString::fromLatin1(columns), QString::fromLatin1(table))
                                            .arg(kMaxHistoryRows + 1));
  if (!rs) return rs.error();
  qint64 rows = 0;
  while (!rs->eof()) {
    if (++rows > kMaxHistoryRows) return tooMany();  // a table that grew meanwhile
    RowReader row(*rs);
    take(row);
    if (DbStatus failed = rs->moveNext()) return failed;
  }
  return std::nullopt;
}

}  // namespace

QString historyKindName(HistoryKind kind) {
  return kind == HistoryKind::Business ? QStringLiteral("business") : QStringLiteral("town");
}

QString historySchema() {
  return QStringLiteral(
             "CREATE TABLE %1 (edition TEXT NOT NULL, kind TEXT NOT NULL, file TEXT NOT NULL, size INTEGER NOT NULL,"
             " sha256 TEXT NOT NULL, records INTEGER NOT NULL);"
             "CREATE TABLE %2 (prefecture TEXT NOT NULL, old_name TEXT NOT NULL, old_kana TEXT,"
             " old_code INTEGER NOT NULL, today_name TEXT, today_code INTEGER, records INTEGER NOT NULL,"
             " last_edition TEXT NOT NULL);"
             "CREATE TABLE %3 (prefecture TEXT NOT NULL, municipality TEXT NOT NULL, municipality_code INTEGER NOT NULL,"
             " municipality_then TEXT NOT NULL, municipality_code_then INTEGER NOT NULL, town TEXT NOT NULL,"
             " town_kana TEXT, code TEXT NOT NULL, last_edition TEXT NOT NULL, today_municipality TEXT, today_town TEXT,"
             " today_code TEXT);"
             "CREATE TABLE %4 (code TEXT NOT NULL, kind TEXT NOT NULL, prefecture TEXT NOT NULL,"
             " municipality TEXT NOT NULL, municipality_code INTEGER NOT NULL, town TEXT, note TEXT,"
             " prefecture_kana TEXT, municipality_kana TEXT, town_kana TEXT, business TEXT, business_kana TEXT,"
             " last_edition TEXT NOT NULL, today_code TEXT);")
      .arg(QString::fromLatin1(kHistoryEditionsTable), QString::fromLatin1(kHistoryMunicipalitiesTable),
           QString::fromLatin1(kHistoryTownsTable), QString::fromLatin1(kHistoryCodesTable));
}

DbResult<History> readHistory(Connection& conn) {
  History history;

  if (DbStatus failed = readRows(conn, kHistoryEditionsTable, kEditionColumns, [&](RowReader& row) {
        HistoryEdition e;
        e.edition = row.edition(0);
        e.kind = row.kind(1);
        e.file = row.text(2, true);
        e.size = row.number(3, Q_INT64_C(1) << 50);
        e.sha256 = row.digest(4);
        e.records = row.number(5, kMaxHistoryRows * 100);
        if (row.ok()) history.editions.push_back(std::move(e));
      }))
    return *failed;

  if (DbStatus failed = readRows(conn, kHistoryMunicipalitiesTable, kMunicipalityColumns, [&](RowReader& row) {
        FormerMunicipality m;
        m.prefecture = row.text(0, true);
        m.oldName = row.text(1, true);
        m.oldKana = row.text(2);
        m.oldCode = row.municipalityCode(3);
        m.todayName = row.text(4);
        m.todayCode = row.municipalityCode(5, false);
        m.records = row.number(6, kMaxHistoryRows * 100);
        m.lastEdition = row.edition(7);
        if (m.todayName.isEmpty()) m.todayCode = 0, m.records = 0;
        if (row.ok()) history.municipalities.push_back(std::move(m));
      }))
    return *failed;

  // One row per (former town, today's town): gathered by the former town's key.
  std::map<std::tuple<int, QString, QString, QString, QString>, FormerTown> towns;
  if (DbStatus failed = readRows(conn, kHistoryTownsTable, kTownColumns, [&](RowReader& row) {
        FormerTown t;
        t.prefecture = row.text(0, true);
        t.municipality = row.text(1, true);
        t.municipalityCode = row.municipalityCode(2);
        t.municipalityThen = row.text(3, true);
        t.municipalityCodeThen = row.municipalityCode(4);
        t.town = row.text(5, true);
        t.townKana = row.text(6);
        t.code = *row.postalCode(7);
        t.lastEdition = row.edition(8);
        const QString todayMunicipality = row.text(9);
        const QString todayTown = row.text(10);
        const std::optional<QString> todayCode = row.postalCode(11, true);
        if (!row.ok()) return;
        auto [it, fresh] = towns.try_emplace({t.municipalityCode, t.municipality, t.town, t.code, t.prefecture});
        if (fresh) it->second = std::move(t);
        if (!todayTown.isEmpty() && todayCode) {
          it->second.today.push_back(
              {todayMunicipality.isEmpty() ? it->second.municipality : todayMunicipality, todayTown, *todayCode});
        }
      }))
    return *failed;
  history.towns.reserve(towns.size());
  const auto todayKey = [](const TodayTown& t) { return std::tie(t.municipality, t.town, t.code); };
  for (auto& [key, town] : towns) {
    auto& today = town.today;
    std::sort(today.begin(), today.end(), [&](const auto& a, const auto& b) { return todayKey(a) < todayKey(b); });
    today.erase(std::unique(today.begin(), today.end(),
                            [&](const auto& a, const auto& b) { return todayKey(a) == todayKey(b); }),
                today.end());
    history.towns.push_back(std::move(town));
  }

  if (DbStatus failed = readRows(conn, kHistoryCodesTable, kCodeColumns, [&](RowReader& row) {
        RetiredCode c;
        c.code = *row.postalCode(0);
        c.kind = row.kind(1);
        c.prefecture = row.text(2, true);
        c.municipality = row.text(3, true);
        c.municipalityCode = row.municipalityCode(4);
        c.town = row.text(5);
        c.note = row.text(6);
        c.prefectureKana = row.text(7);
        c.municipalityKana = row.text(8);
        c.townKana = row.text(9);
        c.business = row.text(10);
        c.businessKana = row.text(11);
        c.lastEdition = row.edition(12);
        c.todayCode = row.postalCode(13, true);
        if (row.ok()) history.codes.push_back(std::move(c));
      }))
    return *failed;

  std::stable_sort(history.editions.begin(), history.editions.end(), [](const auto& a, const auto& b) {
    return std::tie(a.edition, a.kind, a.file) < std::tie(b.edition, b.kind, b.file);
  });
  std::stable_sort(history.municipalities.begin(), history.municipalities.end(), [](const auto& a, const auto& b) {
    return std::make_tuple(a.oldCode, a.oldName, -a.records, a.todayName) <
           std::make_tuple(b.oldCode, b.oldName, -b.records, b.todayName);
  });
  std::stable_sort(history.codes.begin(), history.codes.end(),
                   [](const auto& a, const auto& b) { return std::tie(a.code, a.kind) < std::tie(b.code, b.kind); });
  return history;
}

}  // namespace telmaro
