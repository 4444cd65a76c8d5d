// The history side of a build: the history folder read on threads while today's data is written,
// the address engine of the new file built for today's codes, what the replaced database carries,
// and the tables written into the new file before it takes the old one's place.
#pragma once

#include "mkdb/HistoryInfo.h"
#include "mkdb/HistoryReading.h"

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace telmaro {
class AddressIndex;
}

namespace telmaro::mkdb {

// Usage, in the build's order: start, todayComplete, databaseWritten, replacing (when a database
// is replaced), write.
class HistoryBuild {
 public:
  HistoryBuild() = default;
  ~HistoryBuild();
  HistoryBuild(const HistoryBuild&) = delete;
  HistoryBuild& operator=(const HistoryBuild&) = delete;

  // dir: a history folder, or empty; carry: whether the replaced database's history is carried;
  // readToday: fills today's records (on a thread of its own). Fails, before anything is read,
  // when dir cannot be listed.
  std::optional<std::string> start(const std::string& dir, bool carry, TodayReader readToday);

  // Whether there is anything to do: a folder was given or a database may be carried.
  bool wanted() const { return wanted_; }

  // Today's data's edition (YYYY-MM-DD, or empty when unknown), once the build has read it.
  void todayComplete(const std::string& edition);

  // The new database is complete at path: its address engine is built meanwhile, on a thread.
  void databaseWritten(const std::string& path);

  // Right before the new file takes the place of the database at output (settled by
  // ReplacedOutput); unreadable: why that file is no database, or empty.
  void replacing(const std::string& output, const std::string& unreadable);

  // Merges everything, decides today's codes and writes the tables into the new database at
  // path. note receives the message of each history file skipped. Writes nothing when there is
  // no edition to tell of. Returns a failure in words; diskFull tells the disk running full.
  std::optional<std::string> write(const std::string& path, const std::function<void(const std::string&)>& note,
                                   bool& diskFull);

  const HistoryCounts& counts() const { return counts_; }

 private:
  bool wanted_ = false;
  bool carry_ = false;
  std::string edition_;
  HistoryReading reading_;
  HistoryParts carried_;
  std::future<std::shared_ptr<const AddressIndex>> engine_;
  HistoryCounts counts_;
};

}  // namespace telmaro::mkdb
