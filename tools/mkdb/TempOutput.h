// The temporary file a build writes beside its output ("OUTPUT.tmp-XXXXXX"), locked while the
// build runs, and the removal of those that killed builds left behind.
#pragma once

#include <optional>
#include <string>

namespace telmaro::mkdb {

// The folder part of path ("." for a bare name).
std::string directoryOf(const std::string& path);

// Owns one temporary file: created beside the output and held under an exclusive flock(2)
// for as long as this object lives, so that removeStaleTemps of another build leaves it
// alone; removed on destruction unless released. Not copyable.
class TempOutput {
 public:
  TempOutput() = default;
  ~TempOutput();
  TempOutput(const TempOutput&) = delete;
  TempOutput& operator=(const TempOutput&) = delete;

  // Creates and locks the file, readable as umask allows; returns the message on failure.
  std::optional<std::string> create(const std::string& output);
  const std::string& path() const { return path_; }
  // After the file was renamed into place: keeps it, and drops the lock.
  void release();

 private:
  std::string path_;
  int fd_ = -1;
};

// Removes the files named like TempOutput's beside output (regular files, empty or SQLite
// databases) whose lock it can take: those of builds that were killed. A build still running
// holds its lock, so its file stays. Failures are ignored; the leftovers are only clutter.
void removeStaleTemps(const std::string& output);

}  // namespace telmaro::mkdb
