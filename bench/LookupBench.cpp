// telmaro-lookup as a whole process, start-up included, over 100,000 address lines made from
// the real records of the database built from the bundled data, beside the floor of a
// one-query-per-line design: the sqlite3 shell running 100,000 indexed look-ups
// SELECT * FROM ZIPDATA WHERE 新郵便番号 = '…' on the same file, and SQLite's own time for the
// same statements in-process.
//
// The database is $TELMARO_BENCH_DB, or TELMARO.MDB in the build directory; the shell is the
// sqlite3 on PATH. Lookup/json_100k runs the commands in turn, lookup, shell, lookup, shell, ...
// (--rounds=N, default 5), and reports the medians:
//   lookup_ms, lines_per_s   telmaro-lookup --json with the lines on standard input
//   shell_ms, x_shell        the sqlite3 shell with the 100,000 look-ups, and shell / lookup
//   sqlite_ms                SQLite stepping the same 100,000 look-ups in this process
//   lookup_peak_MB           the look-up's peak resident memory
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLines = 100'000;
int gRounds = 5;

std::string benchDatabase() {
  const char* env = std::getenv("TELMARO_BENCH_DB");
  return env != nullptr && *env != '\0' ? env : TELMARO_BENCH_DB;
}

// The first program of that name on PATH, or "".
std::string onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t at = 0; at <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', at), dirs.size());
    const std::string candidate = dirs.substr(at, end - at) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return {};
}

struct ProcessRun {
  bool ok = false;
  double ms = 0;
  double peakMB = 0;
};

// Runs program with args, standard input from inputPath and standard output to outputPath.
ProcessRun runProcess(const std::vector<std::string>& argv, const std::string& inputPath, const std::string& outputPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const Clock::time_point t0 = Clock::now();
  pid_t pid = 0;
  ProcessRun run;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) == pid) {
      run.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      run.peakMB = double(usage.ru_maxrss) / 1024.0;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

struct Record {
  std::string code, pref, city, town, note;
  bool business = false;
};

std::vector<Record> readRecords(const std::string& db) {
  std::vector<Record> records;
  sqlite3* conn = nullptr;
  if (sqlite3_open_v2(db.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return records;
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(conn,
                     "SELECT 新郵便番号, 都道府県名漢字, 市区町村名漢字, 町域名漢字, coalesce(コメント漢字, ''),"
                     " 会社名漢字 IS NOT NULL FROM ZIPDATA WHERE 町域名漢字 IS NOT NULL",
                     -1, &stmt, nullptr);
  const auto text = [&](int i) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))); };
  while (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW)
    records.push_back({text(0), text(1), text(2), text(3), text(4), sqlite3_column_int(stmt, 5) != 0});
  sqlite3_finalize(stmt);
  sqlite3_close(conn);
  return records;
}

// Digits as the half-width or full-width forms people type.
std::string digits(unsigned n, bool fullWidth) {
  QString text = QString::number(n);
  if (fullWidth)
    for (QChar& c : text) c = QChar(char16_t(u'０' + (c.unicode() - u'0')));
  return text.toStdString();
}

// The chome range of a note such as （２０～２８丁目）, or {0, 0}.
std::pair<unsigned, unsigned> chomeRange(const std::string& note) {
  const QString n = QString::fromStdString(note);
  if (!n.startsWith(u'（') || !n.endsWith(QStringLiteral("丁目）"))) return {0, 0};
  const QStringList ends = n.mid(1, n.size() - 4).split(u'～');
  if (ends.size() != 2) return {0, 0};
  bool ok1 = false, ok2 = false;
  const unsigned a = ends[0].toUInt(&ok1), b = ends[1].toUInt(&ok2);  // toUInt reads full-width digits
  return ok1 && ok2 && a <= b ? std::pair{a, b} : std::pair{0u, 0u};
}

// The bench's lines and the codes of the records they were made from: business offices'
// addresses as stored, towns with a chome their note allows and block numbers, towns without
// notes with a chome and numbers or with block numbers, and postal codes for the towns whose
// notes no address form above suits; digits in either width.
struct Workload {
  std::vector<std::string> lines, codes;
};

Workload makeWorkload(const std::vector<Record>& records) {
  Workload w;
  std::mt19937 random(20260526);
  while (int(w.lines.size()) < kLines) {
    const Record& r = records[random() % records.size()];
    const bool wide = random() % 4 == 0;
    std::string line = random() % 5 == 0 ? r.city : r.pref + r.city;
    if (r.business) {
      line += r.town;
    } else if (const auto [from, to] = chomeRange(r.note); from > 0) {
      line += r.town + digits(from + random() % (to - from + 1), wide) + "丁目" + digits(1 + random() % 30, wide) +
              (wide ? "－" : "-") + digits(1 + random() % 20, wide);
    } else if (r.note.empty()) {
      // Chome and numbers, or block numbers, in the forms people write them.
      const std::string dash = wide ? "－" : "-", c = digits(1 + random() % 5, wide), b = digits(1 + random() % 40, wide),
                        g = digits(1 + random() % 20, wide), banchi = digits(1 + random() % 999, wide);
      switch (random() % 4) {
        case 0: line += r.town + c + "丁目" + b + dash + g; break;
        case 1: line += r.town + c + dash + b + dash + g; break;
        case 2: line += r.town + banchi + "番地" + g; break;
        default: line += r.town + banchi + dash + g; break;
      }
    } else if (random() % 2 == 0) {
      line = r.code.substr(0, 3) + "-" + r.code.substr(3);
    } else {
      continue;
    }
    w.lines.push_back(line);
    w.codes.push_back(r.code);
  }
  return w;
}

// SQLite stepping the shell's statements, reading every column.
double sqliteLookups(const std::string& db, const std::vector<std::string>& codes) {
  sqlite3* conn = nullptr;
  const Clock::time_point t0 = Clock::now();
  sqlite3_open_v2(db.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(conn, "SELECT * FROM ZIPDATA WHERE 新郵便番号 = ?1", -1, &stmt, nullptr);
  std::size_t bytes = 0;
  for (const std::string& code : codes) {
    sqlite3_bind_text(stmt, 1, code.c_str(), int(code.size()), SQLITE_STATIC);
    while (sqlite3_step(stmt) == SQLITE_ROW)
      for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i) bytes += std::size_t(sqlite3_column_bytes(stmt, i));
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(conn);
  benchmark::DoNotOptimize(bytes);
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void Lookup_json_100k(benchmark::State& state) {
  const std::string db = benchDatabase(), shell = onPath("sqlite3");
  if (shell.empty()) return state.SkipWithError("no sqlite3 shell on PATH (apt install sqlite3)");
  const std::vector<Record> records = readRecords(db);
  if (records.empty()) return state.SkipWithError(("no records in " + db + " (build it with telmaro-mkdb)").c_str());
  const Workload w = makeWorkload(records);
  QTemporaryDir dir;
  const std::string lines = dir.filePath("lines.txt").toStdString(), sql = dir.filePath("lookups.sql").toStdString();
  {
    std::ofstream out(lines, std::ios::binary);
    for (const std::string& l : w.lines) out << l << '\n';
    std::ofstream script(sql, std::ios::binary);
    for (const std::string& c : w.codes) script << "SELECT * FROM ZIPDATA WHERE 新郵便番号 = '" << c << "';\n";
  }
  const std::vector<std::string> lookupArgs = {TELMARO_LOOKUP_EXE, "--json", "--db", db};
  const std::vector<std::string> shellArgs = {shell, "-readonly", db};
  for (auto _ : state) {
    std::vector<double> lookup, shellMs, api, peak;
    for (int round = 0; round < gRounds; ++round) {
      const ProcessRun l = runProcess(lookupArgs, lines, dir.filePath("lookup.out").toStdString());
      const ProcessRun s = runProcess(shellArgs, sql, "/dev/null");
      if (!l.ok || !s.ok) return state.SkipWithError(!l.ok ? "telmaro-lookup failed" : "the sqlite3 shell failed");
      lookup.push_back(l.ms);
      shellMs.push_back(s.ms);
      peak.push_back(l.peakMB);
      api.push_back(sqliteLookups(db, w.codes));
    }
    state.SetIterationTime(median(lookup) / 1000.0);
    state.counters["lookup_ms"] = median(lookup);
    state.counters["lines_per_s"] = kLines / (median(lookup) / 1000.0);
    state.counters["shell_ms"] = median(shellMs);
    state.counters["x_shell"] = median(shellMs) / median(lookup);
    state.counters["sqlite_ms"] = median(api);
    state.counters["lookup_peak_MB"] = median(peak);
  }
}
BENCHMARK(Lookup_json_100k)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // --rounds N: how many times each command runs (the medians are reported).
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::string(argv[i]).starts_with("--rounds=")) {
      gRounds = std::max(1, std::atoi(argv[i] + 9));
    } else {
      rest.push_back(argv[i]);
    }
  }
  int count = int(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
