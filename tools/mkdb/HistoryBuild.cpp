// Putting the history of a build together.
#include "mkdb/HistoryBuild.h"

#include "address/AddressIndex.h"
#include "db/Database.h"
#include "mkdb/CarriedHistory.h"
#include "mkdb/EditionFiles.h"
#include "mkdb/HistoryWriter.h"
#include "mkdb/RetiredToday.h"

#include <QFile>

#include <algorithm>

namespace telmaro::mkdb {

HistoryBuild::~HistoryBuild() {
  if (engine_.valid()) engine_.wait();
}

std::optional<std::string> HistoryBuild::start(const std::string& dir, bool carry, TodayReader readToday) {
  carry_ = carry;
  std::vector<std::string> paths;
  if (!dir.empty()) {
    if (auto e = listEditionFiles(dir, paths)) return e;
  }
  // Nothing to compare with today's data: no history to make.
  wanted_ = carry || !paths.empty();
  if (wanted_) reading_.start(std::move(readToday), std::move(paths));
  return std::nullopt;
}

void HistoryBuild::todayComplete(const std::string& edition) {
  edition_ = edition;
  reading_.todayComplete(edition);
}

void HistoryBuild::databaseWritten(const std::string& path) {
  engine_ = std::async(std::launch::async, [path]() -> std::shared_ptr<const AddressIndex> {
    Connection conn;
    if (conn.open(QFile::decodeName(QByteArray::fromStdString(path)))) return nullptr;
    auto index = AddressIndex::build(conn);
    return index ? *index : nullptr;
  });
}

void HistoryBuild::replacing(const std::string& output, const std::string& unreadable) {
  if (!carry_) return;
  if (!unreadable.empty()) {
    counts_.carried = "the replaced database could not be read (" + unreadable + "), so its history is not carried";
    return;
  }
  CarriedDatabase carried;
  HistoryParts parts;
  if (auto e = carryDatabase(output, reading_.today(), edition_, parts, carried)) {
    counts_.carried = "the replaced database could not be read (" + *e + "), so its history is not carried";
    return;
  }
  carried_ = std::move(parts);
  if (carried.recordsCarried) {
    counts_.carried = "the replaced database's records kept as the edition " + carried.edition;
  } else {
    counts_.carried = "the replaced database's records are of this edition";
  }
  counts_.carried += carried.hadHistory ? ", with its history" : "; it held no history";
}

std::optional<std::string> HistoryBuild::write(const std::string& path,
                                               const std::function<void(const std::string&)>& note, bool& diskFull) {
  diskFull = false;
  std::vector<std::string> notes;
  HistoryParts parts = reading_.finish(notes);
  for (const std::string& n : notes)
    if (note) note("history: " + n);
  parts.findings.append(std::move(carried_.findings));
  parts.carriedMunicipalities = std::move(carried_.carriedMunicipalities);
  parts.editions.insert(parts.editions.end(), carried_.editions.begin(), carried_.editions.end());
  if (parts.editions.empty()) return std::nullopt;

  History history = mergeHistory(reading_.today(), std::move(parts));
  const std::shared_ptr<const AddressIndex> engine = engine_.valid() ? engine_.get() : nullptr;
  if (!engine) return "cannot read the new database back to decide today's codes of the retired codes";
  decideTodayCodes(history, reading_.today(), *engine);

  const std::string carried = counts_.carried;
  counts_ = countsOf(history);
  counts_.carried = carried;
  return writeHistory(path, history, diskFull);
}

}  // namespace telmaro::mkdb
