// What a database that a refresh replaces carries into the new one's history: its own records,
// as one more edition of each kind, and the history it held itself.
#pragma once

#include "mkdb/HistoryMerge.h"

#include <optional>
#include <string>

namespace telmaro::mkdb {

class TodayRecords;

struct CarriedDatabase {
  std::string edition;        // its edition as it recorded it, else the file's own date
  bool recordsCarried = false;  // its records were earlier than today's and went in as an edition
  long records = 0;           // its ZIPDATA records
  bool hadHistory = false;    // it held history tables with anything in them
};

// Reads the database at path (whole on its own: settled by ReplacedOutput), read as untrusted
// input as every database is, and adds to parts: its records compared with today's (as an
// edition of the date carried.edition, when that is earlier than todayEdition or today's is
// unknown), and its history tables: its retired codes and former towns compared with today's
// again, its former municipality names to be followed again, its editions. Returns why nothing
// could be carried (the file is no readable database, or has no readable ZIPDATA), adding nothing.
std::optional<std::string> carryDatabase(const std::string& path, const TodayRecords& today,
                                         const std::string& todayEdition, HistoryParts& parts,
                                         CarriedDatabase& carried);

}  // namespace telmaro::mkdb
