// Reading the replaced database: ZIPDATA through the database layer as the address engine reads
// it, its history through readHistory, its edition and sources through TELMARO_INFO.
#include "mkdb/CarriedHistory.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "mkdb/InputFile.h"
#include "mkdb/MdbInfo.h"
#include "mkdb/TodayRecords.h"

#include <QFile>

#include <sys/stat.h>

#include <algorithm>

namespace telmaro::mkdb {
namespace {

// Far above the whole country's 150,000 records: a bigger table is not a postal table.
constexpr long kMaxRecords = 1'000'000;

std::optional<std::string> textOf(const Recordset& rs, int column) {
  if (column < 0) return std::nullopt;
  const Recordset::Cell cell = rs.cell(column);
  if (cell.kind == Recordset::Cell::Kind::Null) return std::nullopt;
  if (cell.kind == Recordset::Cell::Kind::Integer) return std::to_string(cell.number);
  return std::string(cell.text.data(), static_cast<size_t>(cell.text.size()));
}

bool isPostalCode(const std::string& code) {
  return code.size() == 7 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Every ZIPDATA record, town rows and business rows (Null 都道府県名カタカナ) to their own sink.
std::optional<std::string> readRecords(Connection& conn, const RecordSink& towns, const RecordSink& offices,
                                       long& records) {
  if (DbStatus refused = conn.requireOrdinaryTable(schema::kZipTable)) return refused->description.toStdString();
  DbResult<Recordset> rs = conn.execute(QStringLiteral("SELECT * FROM ZIPDATA ORDER BY id"));
  if (!rs) return rs.error().description.toStdString();
  const auto column = [&](const QString& name) {
    const DbResult<int> index = rs->fieldIndex(name);
    return index ? *index : -1;
  };
  const int cZip = column(schema::kZipCode), cPref = column(schema::kPrefKanji), cCity = column(schema::kCityKanji),
            cTown = column(schema::kTownKanji), cCode = column(schema::kCityCode), cPrefKana = column(schema::kPrefKana),
            cCityKana = column(schema::kCityKana), cTownKana = column(schema::kTownKana),
            cCompany = column(schema::kCompanyKanji), cCompanyKana = column(schema::kCompanyKana),
            cComment = column(schema::kCommentKanji), cCommentKana = column(schema::kCommentKana);
  if (cZip < 0 || cPref < 0 || cCity < 0 || cCode < 0) return "ZIPDATA lacks the postal code or the municipality";
  PostalRecord rec;
  records = 0;
  while (!rs->eof()) {
    if (++records > kMaxRecords) return "ZIPDATA holds more records than a postal table";
    rec.zipCode = textOf(*rs, cZip).value_or(std::string());
    rec.prefKanji = textOf(*rs, cPref).value_or(std::string());
    rec.cityKanji = textOf(*rs, cCity).value_or(std::string());
    rec.cityCode = std::atoi(textOf(*rs, cCode).value_or(std::string()).c_str());
    rec.townKanji = textOf(*rs, cTown);
    rec.prefKana = textOf(*rs, cPrefKana);
    rec.cityKana = textOf(*rs, cCityKana);
    rec.townKana = textOf(*rs, cTownKana);
    rec.companyKanji = textOf(*rs, cCompany);
    rec.companyKana = textOf(*rs, cCompanyKana);
    rec.commentKanji = textOf(*rs, cComment);
    rec.commentKana = textOf(*rs, cCommentKana);
    if (isPostalCode(rec.zipCode) && !rec.prefKanji.empty() && !rec.cityKanji.empty()) (rec.prefKana ? towns : offices)(rec);
    if (DbStatus failed = rs->moveNext()) return failed->description.toStdString();
  }
  return std::nullopt;
}

std::optional<std::string> optionalText(const QString& s) {
  return s.isEmpty() ? std::nullopt : std::optional<std::string>(s.toStdString());
}

PostalRecord recordOf(const RetiredCode& c) {
  PostalRecord r;
  r.zipCode = c.code.toStdString();
  r.prefKanji = c.prefecture.toStdString();
  r.cityKanji = c.municipality.toStdString();
  r.cityCode = c.municipalityCode;
  r.townKanji = optionalText(c.town);
  r.commentKanji = optionalText(c.note);
  r.prefKana = optionalText(c.prefectureKana);
  r.cityKana = optionalText(c.municipalityKana);
  r.townKana = optionalText(c.townKana);
  r.companyKanji = optionalText(c.business);
  r.companyKana = optionalText(c.businessKana);
  return r;
}

PostalRecord recordOf(const FormerTown& t) {
  PostalRecord r;
  r.zipCode = t.code.toStdString();
  r.prefKanji = t.prefecture.toStdString();
  r.cityKanji = t.municipalityThen.toStdString();
  r.cityCode = t.municipalityCodeThen;
  r.townKanji = t.town.toStdString();
  r.townKana = optionalText(t.townKana);
  return r;
}

// The database's own edition rows: its sources as TELMARO_INFO names them.
HistoryEdition ownEdition(const StoredInfo& info, const char* what, HistoryKind kind, const std::string& edition,
                          const std::string& fallbackFile, long records) {
  const auto value = [&](const std::string& key) {
    for (const auto& [k, v] : info.entries)
      if (k == std::string(what) + "." + key) return v;
    return std::string();
  };
  HistoryEdition e;
  e.edition = QString::fromStdString(edition);
  e.kind = kind;
  e.file = QString::fromStdString(value("file").empty() ? fallbackFile : value("file"));
  e.size = std::atoll(value("size").c_str());
  const std::string sha = value("sha256");
  e.sha256 = sha.size() == 64 ? QString::fromStdString(sha) : QString();
  e.records = records;
  return e;
}

}  // namespace

std::optional<std::string> carryDatabase(const std::string& path, const TodayRecords& today,
                                         const std::string& todayEdition, HistoryParts& parts,
                                         CarriedDatabase& carried) {
  carried = CarriedDatabase{};
  std::string infoError;
  const auto info = readInfo(path, infoError);
  if (!info) return infoError;
  carried.edition = info->edition();
  if (carried.edition.empty()) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) carried.edition = localDate(st.st_mtime);
  }

  Connection conn;
  if (DbStatus failed = conn.open(QFile::decodeName(QByteArray::fromStdString(path))))
    return failed->description.toStdString();
  DbResult<History> history = readHistory(conn);
  if (!history) return history.error().description.toStdString();

  // Its records are an edition only when they are earlier than today's.
  const bool earlier = !carried.edition.empty() && (todayEdition.empty() || carried.edition < todayEdition);
  EditionDiff towns(today, HistoryKind::Town), offices(today, HistoryKind::Business);
  long townRecords = 0, officeRecords = 0;
  const auto into = [&](EditionDiff& diff, long& count) {
    return [&](const PostalRecord& rec) {
      if (earlier) diff.add(rec, carried.edition);
      ++count;
    };
  };
  if (auto e = readRecords(conn, into(towns, townRecords), into(offices, officeRecords), carried.records)) return e;
  conn.close();

  Findings found = towns.finish();
  found.append(offices.finish());
  EditionDiff retiredTowns(today, HistoryKind::Town, EditionDiff::kCodes);
  EditionDiff retiredOffices(today, HistoryKind::Business, EditionDiff::kCodes);
  EditionDiff formerTowns(today, HistoryKind::Town, EditionDiff::kTowns);
  for (const RetiredCode& c : history->codes)
    (c.kind == HistoryKind::Town ? retiredTowns : retiredOffices).add(recordOf(c), c.lastEdition.toStdString());
  for (const FormerTown& t : history->towns) formerTowns.add(recordOf(t), t.lastEdition.toStdString());
  found.append(retiredTowns.finish());
  found.append(retiredOffices.finish());
  found.append(formerTowns.finish());

  parts.findings.append(std::move(found));
  carried.hadHistory = !history->empty();
  parts.carriedMunicipalities.insert(parts.carriedMunicipalities.end(), history->municipalities.begin(),
                                     history->municipalities.end());
  parts.editions.insert(parts.editions.end(), history->editions.begin(), history->editions.end());
  if (earlier) {
    carried.recordsCarried = true;
    const size_t slash = path.rfind('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    if (townRecords > 0)
      parts.editions.push_back(ownEdition(*info, "ken_all", HistoryKind::Town, carried.edition, file, townRecords));
    if (officeRecords > 0)
      parts.editions.push_back(
          ownEdition(*info, "jigyosyo", HistoryKind::Business, carried.edition, file, officeRecords));
  }
  return std::nullopt;
}

}  // namespace telmaro::mkdb
