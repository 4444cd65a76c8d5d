// Writing the history tables into a database the builder has just made.
#pragma once

#include "db/HistoryTables.h"

#include <optional>
#include <string>

namespace telmaro::mkdb {

// Creates the history tables in the SQLite file at path (complete, closed, private to the build)
// and writes history into them in one transaction. Returns the failure in words (never the SQL);
// diskFull tells the file system running out of room. The file's other tables are not touched.
std::optional<std::string> writeHistory(const std::string& path, const History& history, bool& diskFull);

}  // namespace telmaro::mkdb
