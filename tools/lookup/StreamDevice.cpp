// The device's reads and writes handed to its functions.
#include "lookup/StreamDevice.h"

#include <cerrno>

namespace telmaro::lookup {

// Adapts a pair of callbacks to QIODevice: the constructor opens the device for whichever
// callbacks are set, and reads and writes on it then arrive in readData and writeData, which keep
// the errno of a failure in failure_.
StreamDevice::StreamDevice(std::function<long(char*, std::size_t)> read,
                           std::function<bool(const char*, std::size_t)> write)
    : read_(std::move(read)), write_(std::move(write)) {
  OpenMode mode = Unbuffered;
  if (read_) mode |= ReadOnly;
  if (write_) mode |= WriteOnly;
  open(mode);
}

qint64 StreamDevice::readData(char* data, qint64 maxSize) {
  long got;
  // A read interrupted by a signal is repeated and not counted as a failure.
  do {
    got = read_(data, std::size_t(maxSize));
  } while (got < 0 && errno == EINTR);
  if (got < 0) failure_ = errno;
  return got;
}

qint64 StreamDevice::writeData(const char* data, qint64 maxSize) {
  if (write_(data, std::size_t(maxSize))) return maxSize;
  failure_ = errno;
  return -1;
}

}  // namespace telmaro::lookup
