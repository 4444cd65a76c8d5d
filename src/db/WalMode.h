// A database file in write-ahead-log mode as seen from outside the engine: the mode in its
// header, the path its log ("-wal") and the log's index ("-shm") are named after, and the URI
// that opens it immutable, which takes no lock and makes no file beside it.
#pragma once

#include <QByteArray>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>

namespace telmaro {

// True when the header of the file at path (bytes 18 and 19, the write and read versions) says
// write-ahead-log mode; false when it does not, or when the file cannot be read.
inline bool inWalMode(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  unsigned char versions[2] = {0, 0};
  const ssize_t got = ::pread(fd, versions, sizeof versions, 18);
  ::close(fd);
  return got == 2 && (versions[0] == 2 || versions[1] == 2);
}

// The path the engine names the files beside the database at path after: path with its links
// resolved, or path itself when they cannot be.
inline QByteArray logBasePath(const QByteArray& path) {
  const std::unique_ptr<char, decltype(&::free)> real(::realpath(path.constData(), nullptr), &::free);
  return real ? QByteArray(real.get()) : path;
}

// "file:" with path percent-encoded (all but letters, digits, "-._~" and "/"), so that "?", "#"
// and "%" in it stay part of the name, then "?immutable=1".
inline std::string immutableUri(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      uri += ch;
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xF];
    }
  }
  uri += "?immutable=1";
  return uri;
}

}  // namespace telmaro
