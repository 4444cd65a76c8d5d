// The earlier editions of a history folder, read and compared with today's data on threads of
// their own while the build writes today's records.
#pragma once

#include "mkdb/HistoryMerge.h"
#include "mkdb/TodayRecords.h"

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace telmaro::mkdb {

class HistoryReading {
 public:
  HistoryReading();
  ~HistoryReading();
  HistoryReading(const HistoryReading&) = delete;
  HistoryReading& operator=(const HistoryReading&) = delete;

  // Starts reading the files paths (listEditionFiles) on threads, at most one fewer than the
  // machine has cores and at least one; each loads its file, then waits for todayComplete().
  void start(std::vector<std::string> paths);

  // Today's records, which the caller fills before todayComplete() and leaves alone after.
  TodayRecords& today() { return today_; }
  const TodayRecords& today() const { return today_; }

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

  TodayRecords today_;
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
