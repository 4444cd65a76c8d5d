// WAL fixtures: a clean close with the SQLite library, and a writer process killed mid-transaction.
#include "support/WalFixtures.h"

#include <QProcess>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace telmaro::test {

void makeWalMode(const QString& path) {
  sqlite3* db = nullptr;
  char* message = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, "PRAGMA journal_mode=WAL; SELECT count(*) FROM sqlite_schema;", nullptr, nullptr, &message) !=
          SQLITE_OK) {
    std::fprintf(stderr, "cannot put %s in WAL mode: %s\n", qPrintable(path), message ? message : "");
    std::abort();
  }
  sqlite3_close(db);
}

void killWriterMidTransaction(const QString& path, const QString& committedSql, const QString& pendingSql) {
  QProcess writer;
  writer.start(QStringLiteral(TELMARO_WAL_WRITER), {path, committedSql, pendingSql});
  QByteArray said;
  while (!said.contains('\n') && writer.waitForReadyRead(30000)) said += writer.readAllStandardOutput();
  if (said != "writing\n") {
    std::fprintf(stderr, "the WAL writer on %s: %s%s\n", qPrintable(path), said.constData(),
                 writer.readAllStandardError().constData());
    std::abort();
  }
  writer.kill();  // SIGKILL: no handler of the writer's runs
  writer.waitForFinished(30000);
}

}  // namespace telmaro::test
