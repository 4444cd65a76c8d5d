// Telling the output apart from the inputs, and an SQLite database from any other file.
#include "mkdb/OutputChecks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace telmaro::mkdb {
namespace {

// Two read-only checks on paths, neither of which changes a file. One reads the start of a regular
// file and compares it with SQLite's header. The other compares device and inode when stat
// succeeds on both paths, and otherwise falls back to comparing resolved path text.
std::filesystem::path resolved(const std::string& path) {
  std::error_code ec;
  auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  return ec ? std::filesystem::path(path).lexically_normal() : p;
}

}  // namespace

bool isSqliteDatabase(const std::string& path) {
  static constexpr char kHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // O_NONBLOCK keeps the open from waiting should a FIFO have taken the name since the stat.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  char head[sizeof kHeader];
  size_t got = 0;
  while (got < sizeof head) {
    const ssize_t n = ::pread(fd, head + got, sizeof head - got, static_cast<off_t>(got));
    // End of file and a read error both stop the loop: a 10-byte file leaves got at 10 and fails
    // the length test below.
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  return got == sizeof head && std::memcmp(head, kHeader, sizeof head) == 0;
}

std::optional<std::string> outputIsAnInput(const std::string& output, const std::vector<std::string>& inputs) {
  struct stat out;
  const bool outExists = ::stat(output.c_str(), &out) == 0;
  for (const std::string& input : inputs) {
    if (input.empty()) continue;
    struct stat in;
    const bool inExists = ::stat(input.c_str(), &in) == 0;
    // Two hard links to one file count as the same, though their paths differ.
    const bool same = outExists && inExists ? out.st_dev == in.st_dev && out.st_ino == in.st_ino
                                            : resolved(output) == resolved(input);
    if (same) return output + ": is the same file as the input " + input + "; choose another output";
  }
  return std::nullopt;
}

}  // namespace telmaro::mkdb
