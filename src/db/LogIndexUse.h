// Whether another connection uses an SQLite write-ahead log's index file ("-shm"): the engine
// holds a read lock on the index's byte 128 (its "dead man switch") for as long as a connection
// has the index open. The lock of a new open file description is tested, so that this process's
// own record locks count as well as another process's.
#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace telmaro {

// True when a connection has the index at path open; false when none has, or when there is no
// such file. A file that cannot be examined counts as in use.
inline bool logIndexInUse(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 128;
  probe.l_len = 1;
  const bool used = ::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
  ::close(fd);
  return used;
}

}  // namespace telmaro
