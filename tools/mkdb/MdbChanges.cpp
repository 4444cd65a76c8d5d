// Reading every record of a database and comparing two of them.
#include "mkdb/MdbChanges.h"

#include "mkdb/MdbInfo.h"
#include "mkdb/Prefectures.h"

#include <sqlite3.h>

#include <algorithm>
#include <set>

namespace telmaro::mkdb {
namespace {

// The fields compared, in a fixed order; the last four may be missing from older files.
constexpr const char* kFields[] = {"都道府県名漢字", "市区町村名漢字", "町域名漢字", "地方自治体コード",
                                   "都道府県名カタカナ", "市区町村名カタカナ", "町域名カタカナ", "会社名漢字",
                                   "会社名カタカナ", "コメント漢字", "コメントカナ"};
constexpr size_t kRequiredFields = 7;

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

std::string countsText(const ChangeCounts& c) {
  return withSeparators(c.added) + " added, " + withSeparators(c.removed) + " removed, " + withSeparators(c.changed) +
         " changed";
}

std::string prefectureName(int code) {
  if (code >= 1 && code <= static_cast<int>(kPrefectures.size())) return std::string(kPrefectures[code - 1]);
  return "prefecture " + std::to_string(code);
}

}  // namespace

std::string withSeparators(long n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0 && digits[i - 1] != '-') out += ',';
    out += digits[i];
  }
  return out;
}

std::optional<RecordSnapshot> readSnapshot(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  const auto fail = [&](const std::string& what) -> std::optional<RecordSnapshot> {
    error = what + (db ? std::string(": ") + sqlite3_errmsg(db) : std::string());
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return std::nullopt;
  };
  if (openForReading(path, &db) != SQLITE_OK) return fail("cannot open the database");

  std::set<std::string> present;
  if (sqlite3_prepare_v2(db, "SELECT lower(name) FROM pragma_table_info('ZIPDATA')", -1, &stmt, nullptr) != SQLITE_OK)
    return fail("not a database");
  while (sqlite3_step(stmt) == SQLITE_ROW) present.insert(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  stmt = nullptr;
  std::string select = "SELECT CAST(新郵便番号 AS TEXT)";
  for (size_t i = 0; i < std::size(kFields); ++i) {
    if (present.count(kFields[i])) {
      select += ", CAST(" + quoted(kFields[i]) + " AS TEXT)";
    } else if (i >= kRequiredFields) {
      select += ", NULL";
    } else {
      return fail(std::string("ZIPDATA has no field ") + kFields[i]);
    }
  }
  select += ", CAST(地方自治体コード AS INTEGER) / 1000 FROM ZIPDATA";
  if (sqlite3_prepare_v2(db, select.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return fail("cannot read ZIPDATA");

  RecordSnapshot snap;
  const int fieldCount = static_cast<int>(std::size(kFields));
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    RecordSnapshot::Row row;
    const auto* zip = sqlite3_column_text(stmt, 0);
    if (zip) row.zipCode = reinterpret_cast<const char*>(zip);
    for (int i = 1; i <= fieldCount; ++i) {
      const auto* text = sqlite3_column_text(stmt, i);
      // Unit separator between fields, record separator for Null: neither occurs in the data.
      row.fields += text ? std::string(reinterpret_cast<const char*>(text)) : std::string("\x1e");
      row.fields += '\x1f';
    }
    row.prefecture = sqlite3_column_int(stmt, fieldCount + 1);
    snap.rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) return fail("cannot read ZIPDATA");
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  std::sort(snap.rows.begin(), snap.rows.end());

  std::string infoError;
  if (const auto info = readInfo(path, infoError)) snap.edition = info->edition();
  return snap;
}

Changes compareSnapshots(const RecordSnapshot& before, const RecordSnapshot& after) {
  Changes changes;
  const auto count = [&](int prefecture, long ChangeCounts::*field) {
    ++(changes.total.*field);
    ++(changes.byPrefecture[prefecture].*field);
  };
  const auto& a = before.rows;
  const auto& b = after.rows;
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    // One postal code at a time: [i, iEnd) before, [j, jEnd) after.
    const std::string& zip = i < a.size() && (j >= b.size() || a[i].zipCode <= b[j].zipCode) ? a[i].zipCode : b[j].zipCode;
    size_t iEnd = i, jEnd = j;
    while (iEnd < a.size() && a[iEnd].zipCode == zip) ++iEnd;
    while (jEnd < b.size() && b[jEnd].zipCode == zip) ++jEnd;
    std::vector<const RecordSnapshot::Row*> gone, come;
    while (i < iEnd || j < jEnd) {
      if (j == jEnd || (i < iEnd && a[i].fields < b[j].fields)) {
        gone.push_back(&a[i++]);
      } else if (i == iEnd || b[j].fields < a[i].fields) {
        come.push_back(&b[j++]);
      } else {
        ++i;
        ++j;
      }
    }
    const size_t paired = std::min(gone.size(), come.size());
    for (size_t k = 0; k < paired; ++k) count(come[k]->prefecture, &ChangeCounts::changed);
    for (size_t k = paired; k < gone.size(); ++k) count(gone[k]->prefecture, &ChangeCounts::removed);
    for (size_t k = paired; k < come.size(); ++k) count(come[k]->prefecture, &ChangeCounts::added);
  }
  return changes;
}

std::string describeChanges(const std::optional<RecordSnapshot>& before, const std::string& beforeError,
                            const RecordSnapshot& after) {
  const auto edition = [](const std::string& e) { return e.empty() ? std::string("unknown") : e; };
  const std::string afterCount = withSeparators(static_cast<long>(after.rows.size()));
  if (!before) {
    if (!beforeError.empty())
      return "Edition: " + edition(after.edition) + "\nRecords: " + afterCount +
             " (the replaced database could not be compared: " + beforeError + ")\n";
    return "Edition: " + edition(after.edition) + " (new database)\nRecords: " + afterCount + "\n";
  }
  const Changes changes = compareSnapshots(*before, after);
  std::string out = "Edition: " + edition(before->edition) + " -> " + edition(after.edition) + "\n";
  out += "Records: " + withSeparators(static_cast<long>(before->rows.size())) + " -> " + afterCount + " (" +
         countsText(changes.total) + ")\n";
  for (const auto& [prefecture, counts] : changes.byPrefecture)
    out += "  " + prefectureName(prefecture) + ": " + countsText(counts) + "\n";
  return out;
}

}  // namespace telmaro::mkdb
