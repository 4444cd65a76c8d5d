// A writer that is killed in the middle of its work, for the tests of databases left with their
// changes unfinished: `test_interrupted_writer FILE MODE COMMITTED PENDING` puts FILE in the
// journal mode MODE ("wal" with no automatic checkpoint, or "delete"), commits the SQL COMMITTED,
// begins a transaction and runs PENDING with a cache so small that its pages spill out of memory
// (into the log, or into FILE itself with their old content in FILE-journal), prints "writing" on
// a line of its own and waits for its standard input to end. The test kills it with SIGKILL
// meanwhile, leaving the files as a crashed program leaves them; or lets it live, as a program
// that has the file open.
#include <sqlite3.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s FILE wal|delete COMMITTED PENDING\n", argv[0]);
    return 2;
  }
  sqlite3* db = nullptr;
  const auto run = [&](const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    std::printf("failed: %s: %s\n", sql.c_str(), message ? message : "out of memory");
    return false;
  };
  const std::string mode = argv[2];
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      !run("PRAGMA journal_mode=" + mode + "; PRAGMA wal_autocheckpoint=0; PRAGMA cache_size=2;") || !run(argv[3]) ||
      !run("BEGIN") || !run(argv[4])) {
    return 1;
  }
  std::printf("writing\n");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  return 0;
}
