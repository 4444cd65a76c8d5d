// Threads taking the history folder's files one at a time: load, wait for today's records,
// read and compare.
#include "mkdb/HistoryReading.h"

#include "mkdb/EditionFiles.h"
#include "platform/FreedMemory.h"

#include <algorithm>

namespace telmaro::mkdb {

// What one file gave: findings and its edition, or the message that skipped it.
struct HistoryReading::Outcome {
  Findings findings;
  std::optional<HistoryEdition> edition;
  std::string skipped;
};

HistoryReading::HistoryReading() = default;

HistoryReading::~HistoryReading() {
  if (!released_) ready_.set_value();  // a build that failed early: let the threads end
  joinAll();
}

void HistoryReading::joinAll() {
  if (todayThread_.joinable()) todayThread_.join();
  for (auto& t : threads_) t.join();
  threads_.clear();
}

const TodayRecords& HistoryReading::today() {
  todayFuture_.wait();
  return today_;
}

void HistoryReading::start(TodayReader readToday, std::vector<std::string> paths) {
  todayThread_ = std::thread([this, read = std::move(readToday)] {
    read(today_);
    todayRead_.set_value();
  });
  paths_ = std::move(paths);
  outcomes_.clear();
  for (size_t i = 0; i < paths_.size(); ++i) outcomes_.push_back(std::make_unique<Outcome>());
  const size_t cores = std::max(2u, std::thread::hardware_concurrency());
  const size_t threads = std::min({paths_.size(), cores - 1, kMaxReadingThreads});
  for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

void HistoryReading::todayComplete(std::string edition) {
  if (released_) return;
  edition_ = std::move(edition);
  released_ = true;
  ready_.set_value();
}

void HistoryReading::work() {
  for (size_t i = next_++; i < paths_.size(); i = next_++) {
    Outcome& out = *outcomes_[i];
    const auto skip = [&](const std::string& why) { out.skipped = why + "; skipped"; };
    EditionFile file;
    std::optional<InputError> failed = loadEdition(paths_[i], file);
    readyFuture_.wait();
    if (!released_) return;  // see the destructor
    todayFuture_.wait();
    if (failed) {
      skip(failed->text());
      continue;
    }
    if (!edition_.empty() && file.date >= edition_) {
      skip(file.path + ": edition " + file.date + " is not earlier than the data's (" + edition_ + ")");
      continue;
    }
    EditionDiff diff(today_, file.kind);
    long records = 0;
    failed = readEdition(file, [&](const PostalRecord& rec) {
      diff.add(rec, file.date);
      ++records;
    });
    if (!failed && records == 0) failed = InputError{file.name, 0, "holds no records"};
    if (failed) {
      skip(failed->text());
      continue;
    }
    out.findings = diff.finish();
    out.edition = HistoryEdition{QString::fromStdString(file.date), file.kind, QString::fromStdString(file.fileName),
                                 file.facts.size,  QString::fromStdString(file.facts.sha256), records};
    // The file's text is the most this thread holds; given back before the next file is read.
    file = EditionFile{};
    giveBackFreedMemory();
  }
}

HistoryParts HistoryReading::finish(std::vector<std::string>& notes) {
  todayComplete(edition_);
  for (auto& t : threads_) t.join();
  threads_.clear();
  HistoryParts parts;
  for (auto& out : outcomes_) {
    if (!out->skipped.empty()) notes.push_back(out->skipped);
    if (!out->edition) continue;
    parts.findings.append(std::move(out->findings));
    parts.editions.push_back(std::move(*out->edition));
  }
  outcomes_.clear();
  return parts;
}

}  // namespace telmaro::mkdb
