// Database files in write-ahead-log mode as programs leave them: one closed cleanly (the file
// alone, its header saying WAL), and one whose writer was killed (a log holding committed and
// uncommitted pages, and its shared-memory index).
#pragma once

#include <QString>

namespace telmaro::test {

// Puts the SQLite file at path in WAL mode and closes it cleanly: the log is folded back and
// removed, and the file stays in WAL mode. Aborts the test program on failure.
void makeWalMode(const QString& path);

// Runs a writer on the SQLite file at path that commits committedSql and, in a second
// transaction, runs pendingSql, and kills it with SIGKILL before that transaction ends. Afterwards
// path-wal holds committedSql's pages (which belong to the data) and some of pendingSql's (which
// do not), and path-shm is there. Aborts the test program when the writer fails.
void killWriterMidTransaction(const QString& path, const QString& committedSql, const QString& pendingSql);

}  // namespace telmaro::test
