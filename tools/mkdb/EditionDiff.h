// What the records of an earlier edition have that today's lack: municipality names today's
// data does not know (with where their records went), town names a municipality no longer lists,
// and postal codes today's data does not have at all. Each finding keeps the edition's date;
// HistoryMerge keeps the latest of each.
#pragma once

#include "db/HistoryTables.h"
#include "mkdb/PostalRecord.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace telmaro::mkdb {

class TodayRecords;

// A municipality name of the edition that today's data lacks.
struct MunicipalityFinding {
  std::string date;  // the edition's, YYYY-MM-DD
  std::string prefecture, name, kana;
  int code = 0;
  long records = 0;
  // Today's municipalities its records led to, with how many: by its municipality code when
  // today's data still has it (renamed), else by the records' postal codes, those of records
  // with a town (named) apart from those of catch-all records, whose codes neighbours share.
  bool renamed = false;
  std::map<std::uint32_t, long> named, catchAll;

  // The targets that count: named ones where there are any, else the catch-all ones.
  const std::map<std::uint32_t, long>& targets() const { return named.empty() ? catchAll : named; }
};

// A town name of the edition that today's municipality of it does not list.
struct TownFinding {
  std::string date;
  std::string prefecture, cityThen;
  int codeThen = 0;
  std::string town, kana, code;
  // Today's municipality of the town: its own when today's data has that name, else the one of
  // its postal code; nothing when neither tells (HistoryMerge follows the municipality then).
  std::optional<std::uint32_t> today;
};

// A record whose postal code today's data lacks.
struct CodeFinding {
  std::string date;
  HistoryKind kind = HistoryKind::Town;
  PostalRecord record;
};

struct Findings {
  std::vector<MunicipalityFinding> municipalities;
  std::vector<TownFinding> towns;
  std::vector<CodeFinding> codes;

  void append(Findings&& other);
};

// Compares records of one kind with today's. Usage: add every record, then finish.
class EditionDiff {
 public:
  // Which findings the records give: a database's retired codes give only codes, its former
  // towns only towns, an edition all three.
  enum Use : unsigned { kMunicipalities = 1, kTowns = 2, kCodes = 4, kAll = 7 };

  EditionDiff(const TodayRecords& today, HistoryKind kind, unsigned uses = kAll);

  // date: the edition that had rec.
  void add(const PostalRecord& rec, const std::string& date);

  // What the records gave, each list in the order first met.
  Findings finish();

 private:
  void addMunicipality(const PostalRecord& rec, const std::string& date);
  void addTown(const PostalRecord& rec, const std::string& date, std::optional<std::uint32_t> city);

  const TodayRecords& today_;
  HistoryKind kind_;
  unsigned uses_;
  std::map<std::string, size_t> municipalityAt_;  // date + "\n" + municipalityKey → index
  Findings found_;
  // The municipality of the record added last, and whether today's data has it: records come
  // grouped by municipality.
  bool haveLast_ = false;
  std::string lastPrefecture_, lastCity_;
  std::optional<std::uint32_t> lastToday_;
};

}  // namespace telmaro::mkdb
