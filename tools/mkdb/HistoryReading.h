// The earlier editions of a history folder, read and compared with today's data on threads of
// their own while the build writes today's records; today's records, too, are read for them on
// a thread beside the build's own reading.
#pragma once

#include "mkdb/HistoryMerge.h"
#include "mkdb/TodayRecords.h"

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace telmaro::mkdb {

// Most files read at once: each holds its CSV and the text decoded from it (some 30 MB for a
// town file of the whole country) while it is read; three of them read twelve editions while
// today's records are written.
inline constexpr size_t kMaxReadingThreads = 3;

// Fills today's records; runs on a thread of its own, beside the build that writes them.
using TodayReader = std::function<void(TodayRecords&)>;

class HistoryReading {
 public:
  HistoryReading();
  ~HistoryReading();
  HistoryReading(const HistoryReading&) = delete;
  HistoryReading& operator=(const HistoryReading&) = delete;

  // Starts readToday on a thread, and reading the files paths (listEditionFiles) on others, at
  // most kMaxReadingThreads and one fewer than the machine has cores, at least one; each loads
  // its file, then waits for today's records and for todayComplete().
  void start(TodayReader readToday, std::vector<std::string> paths);

  // Today's records, once readToday has filled them (it waits for that); only after start().
  const TodayRecords& today();

  // Lets the threads compare their editions with today's records. edition: today's data's
  // (YYYY-MM-DD), or empty when unknown; a file of that edition or a later one is not earlier
  // and is skipped.
  void todayComplete(std::string edition);

  // Waits for every file. Returns what the editions gave; notes receives, in the files' order,
  // a message for each file skipped (damaged, unreadable, of no kind or not earlier), naming it.
  HistoryParts finish(std::vector<std::string>& notes);

 private:
  struct Outcome;
  void work();
  void joinAll();

  TodayRecords today_;
  std::promise<void> todayRead_;
  std::shared_future<void> todayFuture_ = todayRead_.get_future().share();
  std::thread todayThread_;
  std::string edition_;
  std::promise<void> ready_;
  std::shared_future<void> readyFuture_ = ready_.get_future().share();
  bool released_ = false;
  std::vector<std::string> paths_;
  std::vector<std::unique_ptr<Outcome>> outcomes_;
  std::atomic<size_t> next_{0};
  std::vector<std::thread> threads_;
};

}  // namespace telmaro::mkdb
