// What tells one state of a database file from another without reading it: which file the path
// leads to, its size and times, and those of the write-ahead log beside it. A cache of anything
// read from the file (an index, the edition in a title) keys on it and reads again when it moves.
#pragma once

#include <QString>

#include <optional>

namespace telmaro {

struct FileIdentity {
  quint64 device = 0;
  quint64 inode = 0;        // another file put in the path's place has another inode
  qint64 size = 0;
  qint64 modifiedNs = 0;    // st_mtim, nanoseconds since the epoch
  qint64 changedNs = 0;     // st_ctim: moves even when the modification time is set back by hand
  // The write-ahead log ("-wal" beside the file, links resolved) whose committed pages the engine
  // reads as part of the data; all 0 when there is none or it is empty.
  quint64 logInode = 0;
  qint64 logSize = 0;
  qint64 logModifiedNs = 0;

  bool operator==(const FileIdentity&) const = default;
};

// The identity of the ordinary file at path (links followed). std::nullopt when path names no
// ordinary file (missing, a folder, a FIFO) or cannot be examined. Reads no byte of the file and
// opens nothing. Two calls give equal identities when nothing changed the file or its log in
// between; a change of the content in place within the file system's time resolution (a few
// milliseconds) that keeps the size is not seen.
std::optional<FileIdentity> fileIdentity(const QString& path);

}  // namespace telmaro
