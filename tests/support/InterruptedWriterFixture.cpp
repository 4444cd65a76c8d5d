// Fixtures of files left by writers: a clean close with the SQLite library, and a writer process
// in the middle of a transaction.
#include "support/InterruptedWriter.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace telmaro::test {

// Brings database files into the states that writers leave behind. makeWalMode does so inside the
// test process, while InterruptedWriter starts a child process and returns from its constructor
// only after the child has reported that its transaction is under way. killWriterMidTransaction
// joins that wait and the kill in one call.
void makeWalMode(const QString& path) {
  sqlite3* db = nullptr;
  char* message = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, "PRAGMA journal_mode=WAL; SELECT count(*) FROM sqlite_schema;", nullptr, nullptr, &message) !=
          SQLITE_OK) {
    // message is still null when the open itself failed.
    std::fprintf(stderr, "cannot put %s in WAL mode: %s\n", qPrintable(path), message ? message : "");
    std::abort();
  }
  // Closing the last connection is what folds the log back and removes it.
  sqlite3_close(db);
}

InterruptedWriter::InterruptedWriter(const QString& path, WriterMode mode, const QString& committedSql,
                                     const QString& pendingSql)
    : process_(std::make_unique<QProcess>()) {
  process_->start(QStringLiteral(TELMARO_INTERRUPTED_WRITER),
                  {path, mode == WriterMode::Wal ? QStringLiteral("wal") : QStringLiteral("delete"), committedSql,
                   pendingSql});
  QByteArray said;
  while (!said.contains('\n') && process_->waitForReadyRead(30000)) said += process_->readAllStandardOutput();
  // A failed statement also prints a line, which ends the loop above, so the whole text is
  // compared.
  if (said != "writing\n") {
    std::fprintf(stderr, "the writer on %s: %s%s\n", qPrintable(path), said.constData(),
                 process_->readAllStandardError().constData());
    std::abort();
  }
}

InterruptedWriter::~InterruptedWriter() { kill(); }

void InterruptedWriter::kill() {
  // Lets the destructor call this again after an explicit kill.
  if (process_->state() == QProcess::NotRunning) return;
  process_->kill();  // SIGKILL
  process_->waitForFinished(30000);
}

void killWriterMidTransaction(const QString& path, const QString& committedSql, const QString& pendingSql,
                              WriterMode mode) {
  InterruptedWriter(path, mode, committedSql, pendingSql).kill();
}

}  // namespace telmaro::test
