// The identity of a database file from stat(2) of the file and of its write-ahead log.
#include "db/FileIdentity.h"

#include "db/WalMode.h"

#include <QByteArray>

#include <sys/stat.h>

namespace telmaro {
namespace {

qint64 nanoseconds(const struct timespec& t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

}  // namespace

std::optional<FileIdentity> fileIdentity(const QString& path) {
  const QByteArray native = path.toUtf8();
  if (native.isEmpty() || native.contains('\0')) return std::nullopt;
  struct stat st {};
  if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  FileIdentity id;
  id.device = quint64(st.st_dev);
  id.inode = quint64(st.st_ino);
  id.size = qint64(st.st_size);
  id.modifiedNs = nanoseconds(st.st_mtim);
  id.changedNs = nanoseconds(st.st_ctim);

  // The engine looks for the log beside the file the links lead to.
  const QByteArray log = logBasePath(native) + "-wal";
  struct stat lg {};
  if (::stat(log.constData(), &lg) == 0 && S_ISREG(lg.st_mode) && lg.st_size > 0) {
    id.logInode = quint64(lg.st_ino);
    id.logSize = qint64(lg.st_size);
    id.logModifiedNs = nanoseconds(lg.st_mtim);
  }
  return id;
}

}  // namespace telmaro
