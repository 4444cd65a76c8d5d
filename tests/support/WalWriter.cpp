// A writer that is killed in the middle of its work, for the tests of databases left in
// write-ahead-log mode: `test_wal_writer FILE COMMITTED PENDING` puts FILE in WAL mode with no
// automatic checkpoint, commits the SQL COMMITTED (its pages stay in FILE-wal only), begins a
// transaction and runs PENDING with a cache so small that its pages spill into the log as well,
// prints "writing" on a line of its own and waits for its standard input to end. The test kills
// it with SIGKILL meanwhile, leaving FILE, FILE-wal and FILE-shm as a crashed program leaves them.
#include <sqlite3.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s FILE COMMITTED PENDING\n", argv[0]);
    return 2;
  }
  sqlite3* db = nullptr;
  const auto run = [&](const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    std::printf("failed: %s: %s\n", sql, message ? message : "out of memory");
    return false;
  };
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      !run("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; PRAGMA cache_size=2;") || !run(argv[2]) ||
      !run("BEGIN") || !run(argv[3])) {
    return 1;
  }
  std::printf("writing\n");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  return 0;
}
