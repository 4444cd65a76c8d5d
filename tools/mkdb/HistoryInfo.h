// What a database's history holds, in numbers and in the lines telmaro-mkdb prints of it.
#pragma once

#include "db/HistoryTables.h"

#include <optional>
#include <string>

namespace telmaro::mkdb {

// What the history of a database holds, and, after a build, what the replaced one gave it.
struct HistoryCounts {
  long editions = 0;
  std::string firstEdition, lastEdition;  // YYYY-MM-DD; empty without editions
  long municipalities = 0;  // former municipality names (a name split over several counts once)
  long towns = 0;           // former towns (a town with two codes counts twice)
  long codes = 0;           // retired codes, each kind of one code once
  long decided = 0;         // ... of which today's data decides a code for the last address
  // Said of the replaced database when its history was to be carried: what it gave, or why it
  // gave nothing. Empty when nothing was to be carried.
  std::string carried;
};

HistoryCounts countsOf(const History& history);

// "12 editions (2015-10-26 to 2025-11-26), 9 former municipality names, 1,234 former town
// names, 570 retired codes (412 with today's code)"; "no earlier editions" when there are none.
std::string describeCounts(const HistoryCounts& counts);

// The lines telmaro-mkdb --info prints of the history: "history: " and describeCounts, then one
// line for each edition: its date, kind, file, size, records and SHA-256. Texts of the file's
// making are shown without control characters.
std::string describeHistory(const History& history);

// The history of the SQLite file at path, read-only through the database layer; error receives
// why it cannot be read.
std::optional<History> readHistoryOf(const std::string& path, std::string& error);

}  // namespace telmaro::mkdb
