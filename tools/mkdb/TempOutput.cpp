// Creating, locking and cleaning up the temporary files and folders of builds and downloads.
#include "mkdb/TempOutput.h"

#include "mkdb/OutputChecks.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace telmaro::mkdb {
namespace {

constexpr std::string_view kSuffix = ".tmp-";
constexpr size_t kRandomChars = 6;  // mkstemp's XXXXXX

std::string baseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// flock that waits, through signals; false when the file system offers no such lock.
bool lockExclusive(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// output + ".tmp-XXXXXX" with its NUL, as mkostemp and mkdtemp fill it in.
std::vector<char> tempTemplate(const std::string& output) {
  std::vector<char> name(output.begin(), output.end());
  name.insert(name.end(), kSuffix.begin(), kSuffix.end());
  name.insert(name.end(), kRandomChars, 'X');
  name.push_back('\0');
  return name;
}

// Whether name still leads to the file that fd holds.
bool stillNamed(int fd, const char* name) {
  struct stat held, named;
  return ::fstat(fd, &held) == 0 && ::lstat(name, &named) == 0 && sameFile(held, named);
}

bool isTempName(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + kRandomChars || !name.starts_with(prefix)) return false;
  for (char c : name.substr(prefix.size())) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

TempOutput::~TempOutput() {
  if (!path_.empty()) ::unlink(path_.c_str());
  if (fd_ >= 0) ::close(fd_);
}

void TempOutput::release() {
  path_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::optional<std::string> TempOutput::create(const std::string& output) {
  // A cleaner may take a file's lock in the moment between its creation and this build's lock
  // and remove it; the name then no longer leads to the locked file, and a new one is made.
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::vector<char> name = tempTemplate(output);
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return "cannot create a temporary file beside " + output + ": " + std::strerror(errno);
    lockExclusive(fd);  // without flock on this file system, running builds are not told apart
    if (stillNamed(fd, name.data())) {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      ::fchmod(fd, 0666 & ~mask);
      path_ = name.data();
      fd_ = fd;
      return std::nullopt;
    }
    ::close(fd);
  }
  return "cannot create a temporary file beside " + output + ": it keeps disappearing";
}

TempFolder::~TempFolder() {
  if (!path_.empty()) ::rmdir(path_.c_str());
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> TempFolder::create(const std::string& output) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::vector<char> name = tempTemplate(output);
    if (!::mkdtemp(name.data())) {
      const int error = errno;
      std::string message = "cannot create a temporary folder beside " + output + ": " + std::strerror(error);
      errno = error;
      return message;
    }
    const int fd = ::open(name.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      lockExclusive(fd);
      if (stillNamed(fd, name.data())) {
        path_ = name.data();
        fd_ = fd;
        return std::nullopt;
      }
      ::close(fd);
    }
  }
  return "cannot create a temporary folder beside " + output + ": it keeps disappearing";
}

namespace {

// Removes the archives a killed run left in its folder at path, then the folder.
void removeStaleFolder(const std::string& path) {
  DIR* d = ::opendir(path.c_str());
  if (!d) return;
  std::vector<std::string> archives;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name.size() > 4 && name.ends_with(".zip")) archives.push_back(path + "/" + e->d_name);
  }
  ::closedir(d);
  for (const std::string& archive : archives) {
    struct stat st;
    if (::lstat(archive.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(archive.c_str());
  }
  ::rmdir(path.c_str());
}

}  // namespace

void removeStaleTemps(const std::string& output) {
  const std::string dir = directoryOf(output);
  const std::string prefix = baseNameOf(output) + std::string(kSuffix);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> candidates;
  while (const dirent* e = ::readdir(d)) {
    if (isTempName(e->d_name, prefix)) candidates.push_back(dir + "/" + e->d_name);
  }
  ::closedir(d);
  for (const std::string& path : candidates) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held, named;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        sameFile(held, named)) {
      if (S_ISREG(held.st_mode) && (held.st_size == 0 || isSqliteDatabase(path))) {
        ::unlink(path.c_str());
      } else if (S_ISDIR(held.st_mode)) {
        removeStaleFolder(path);
      }
    }
    ::close(fd);
  }
}

}  // namespace telmaro::mkdb
