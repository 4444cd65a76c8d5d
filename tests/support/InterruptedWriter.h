// Database files as programs that write them leave them: in write-ahead-log mode after a clean
// close (the file alone, its header saying WAL), and in the middle of a transaction, with the
// writer killed (a log holding committed and uncommitted pages and its index; or, in rollback
// mode, pages of the transaction written into the file and a hot journal holding their old
// content) or still alive.
#pragma once

#include <QProcess>
#include <QString>

#include <memory>

namespace telmaro::test {

// Puts the SQLite file at path in WAL mode and closes it cleanly: the log is folded back and
// removed, and the file stays in WAL mode. Aborts the test program on failure.
void makeWalMode(const QString& path);

enum class WriterMode { Wal, Rollback };

// A writer process on the SQLite file at path that has committed committedSql and is in the
// middle of a second transaction running pendingSql (see InterruptedWriter.cpp). Aborts the test
// program when the writer fails. The process is ended with SIGKILL by kill() or on destruction.
class InterruptedWriter {
 public:
  InterruptedWriter(const QString& path, WriterMode mode, const QString& committedSql, const QString& pendingSql);
  ~InterruptedWriter();
  // Kills the writer with SIGKILL and waits for its end: no handler of its own runs.
  void kill();

 private:
  std::unique_ptr<QProcess> process_;
};

// An InterruptedWriter, killed at once. Afterwards, in WAL mode, path-wal holds committedSql's
// pages (which belong to the data) and some of pendingSql's (which do not), and path-shm is
// there; in rollback mode path holds committedSql's changes and some of pendingSql's pages, and
// path-journal is a hot journal with their old content.
void killWriterMidTransaction(const QString& path, const QString& committedSql, const QString& pendingSql,
                              WriterMode mode = WriterMode::Wal);

}  // namespace telmaro::test
