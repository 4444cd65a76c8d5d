// The temporary file a build writes beside its output and the temporary folder a download
// fetches into ("OUTPUT.tmp-XXXXXX" both), locked while their run goes on, and the removal of
// those that killed runs left behind.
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

// Owns one temporary folder beside the output, named as the temporary files are
// ("OUTPUT.tmp-XXXXXX"), for what a run fetches before it builds; held under an exclusive
// flock(2) for as long as this object lives, so that removeStaleTemps of another run leaves it
// alone. The caller removes what it put in it; the destructor removes the folder when empty.
class TempFolder {
 public:
  TempFolder() = default;
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Creates (mode 0700) and locks the folder; returns the message on failure, with errno set.
  std::optional<std::string> create(const std::string& output);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

// Removes what killed runs left beside output, named like TempOutput's and TempFolder's, whose
// lock it can take: temporary files (regular files, empty or SQLite databases), and temporary
// folders with the archives in them (regular files named *.zip; a folder holding anything else
// stays). A run still going holds its lock, so its file or folder stays. Failures are ignored;
// the leftovers are only clutter.
void removeStaleTemps(const std::string& output);

}  // namespace telmaro::mkdb
