// A sequential QIODevice over a read function and a write function: standard input and output
// as the CSV reader and writer take them, in the program and in the tests alike.
#pragma once

#include <QIODevice>

#include <cstddef>
#include <functional>

namespace telmaro::lookup {

class StreamDevice : public QIODevice {
 public:
  // read: fills buffer with up to size bytes; the count, 0 at the end, -1 on a failure.
  // write: writes all size bytes; false on a failure. Either may be empty for a device used one
  // way only. The device is open (unbuffered) in the directions it has functions for.
  StreamDevice(std::function<long(char*, std::size_t)> read, std::function<bool(const char*, std::size_t)> write);

  bool isSequential() const override { return true; }

  // The errno of the last read or write that failed, 0 when none did.
  int failure() const { return failure_; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 maxSize) override;

 private:
  std::function<long(char*, std::size_t)> read_;
  std::function<bool(const char*, std::size_t)> write_;
  int failure_ = 0;
};

}  // namespace telmaro::lookup
