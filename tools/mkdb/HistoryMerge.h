// The history tables' rows made from the findings of every earlier edition: of each former
// municipality name, town and retired code, what the latest edition that had it says.
#pragma once

#include "db/HistoryTables.h"
#include "mkdb/EditionDiff.h"

#include <vector>

namespace telmaro::mkdb {

class TodayRecords;

struct HistoryParts {
  Findings findings;  // of every edition read, in any order
  // The former municipality names of a database being replaced, as it wrote them: each is
  // followed again to today's names (a name it gave as today's may itself be gone now).
  std::vector<FormerMunicipality> carriedMunicipalities;
  std::vector<HistoryEdition> editions;  // every edition read or carried
};

// The rows, sorted as readHistory gives them, every RetiredCode's todayCode nullopt (RetiredToday
// fills it in). Of one name, town or code the latest edition's finding is kept; of findings of
// one date the one of more records. A former town is listed under today's municipality: its own
// name, or where its postal code went, else where its municipality code or its municipality's
// other records went; a town that today's data has there is no former town. Editions met twice
// (the same file) are listed once.
History mergeHistory(const TodayRecords& today, HistoryParts parts);

}  // namespace telmaro::mkdb
