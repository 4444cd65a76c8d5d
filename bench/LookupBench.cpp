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
//
// Lookup/csv_1M runs telmaro-lookup --csv over a list of 1,000,000 such records (number, name,
// address, some addresses quoted), and beside it the same number of bare engine calls: a
// process of this program that builds the engine and resolves the same cells, read one a line
// from a plain file, writing nothing. It reports the medians:
//   csv_ms, records_per_s, csv_peak_MB     the conversion, start-up included
//   engine_ms, engine_peak_MB, x_engine    the bare calls, and conversion / bare calls
//   csv_100k_peak_MB                       the conversion of the list's first 100,000 records:
//                                          beside csv_peak_MB, whether memory stays flat
// bench_peak_MB is this program's own peak, under which no process it starts can be measured
// (Linux counts it for them until they have loaded their programs).
#include "address/AddressIndex.h"
#include "db/Database.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/types.h>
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
constexpr int kCsvRecords = 1'000'000;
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

Workload makeWorkload(const std::vector<Record>& records, int count = kLines) {
  Workload w;
  std::mt19937 random(20260526);
  while (int(w.lines.size()) < count) {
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

// The list of Lookup/csv_1M, and the bare calls' cells one a line.
void writeList(const Workload& w, const std::string& csvPath, const std::string& cellsPath, std::size_t records) {
  std::ofstream csv(csvPath, std::ios::binary), cells(cellsPath, std::ios::binary);
  csv << "番号,氏名,住所\r\n";
  for (std::size_t i = 0; i < records; ++i) {
    const std::string& address = w.lines[i];
    csv << i + 1 << ",顧客" << i + 1 << ',' << (i % 3 == 0 ? "\"" + address + "\"" : address) << "\r\n";
    cells << address << '\n';
  }
}

// The bench's files, written once by a child process, so that this process stays small: a
// process it starts counts the peak memory of this one as its own until it has loaded its
// program (Linux carries the peak across exec).
struct BenchFiles {
  QTemporaryDir dir;
  std::string error;
  std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
  std::vector<std::string> codes;  // the records of the 100,000 lines, for SQLite in-process

  BenchFiles() {
    const pid_t child = ::fork();
    if (child == 0) {
      const std::vector<Record> records = readRecords(benchDatabase());
      if (records.empty()) ::_exit(3);
      const Workload w = makeWorkload(records, kCsvRecords);
      std::ofstream lines(path("lines.txt"), std::ios::binary), sql(path("lookups.sql"), std::ios::binary),
          codeList(path("codes.txt"), std::ios::binary);
      for (int i = 0; i < kLines; ++i) {
        lines << w.lines[std::size_t(i)] << '\n';
        sql << "SELECT * FROM ZIPDATA WHERE 新郵便番号 = '" << w.codes[std::size_t(i)] << "';\n";
        codeList << w.codes[std::size_t(i)] << '\n';
      }
      writeList(w, path("list.csv"), path("cells.txt"), kCsvRecords);
      writeList(w, path("short.csv"), path("short.txt"), kCsvRecords / 10);
      for (std::ofstream* file : {&lines, &sql, &codeList}) file->close();  // _exit flushes nothing
      ::_exit(lines && sql && codeList ? 0 : 4);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      error = "no records in " + benchDatabase() + " (build it with telmaro-mkdb)";
      return;
    }
    std::ifstream codeList(path("codes.txt"));
    for (std::string code; std::getline(codeList, code);) codes.push_back(code);
  }
  static const BenchFiles& get() {
    static const BenchFiles files;
    return files;
  }
};

// This process's own peak memory: the floor under every child's figure.
double ownPeakMB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

void Lookup_json_100k(benchmark::State& state) {
  const std::string db = benchDatabase(), shell = onPath("sqlite3");
  if (shell.empty()) return state.SkipWithError("no sqlite3 shell on PATH (apt install sqlite3)");
  const BenchFiles& files = BenchFiles::get();
  if (!files.error.empty()) return state.SkipWithError(files.error.c_str());
  const std::vector<std::string> lookupArgs = {TELMARO_LOOKUP_EXE, "--json", "--db", db};
  const std::vector<std::string> shellArgs = {shell, "-readonly", db};
  for (auto _ : state) {
    std::vector<double> lookup, shellMs, api, peak;
    for (int round = 0; round < gRounds; ++round) {
      const ProcessRun l = runProcess(lookupArgs, files.path("lines.txt"), files.path("lookup.out"));
      const ProcessRun s = runProcess(shellArgs, files.path("lookups.sql"), "/dev/null");
      if (!l.ok || !s.ok) return state.SkipWithError(!l.ok ? "telmaro-lookup failed" : "the sqlite3 shell failed");
      lookup.push_back(l.ms);
      shellMs.push_back(s.ms);
      peak.push_back(l.peakMB);
      api.push_back(sqliteLookups(db, files.codes));
    }
    state.SetIterationTime(median(lookup) / 1000.0);
    state.counters["lookup_ms"] = median(lookup);
    state.counters["lines_per_s"] = kLines / (median(lookup) / 1000.0);
    state.counters["shell_ms"] = median(shellMs);
    state.counters["x_shell"] = median(shellMs) / median(lookup);
    state.counters["sqlite_ms"] = median(api);
    state.counters["lookup_peak_MB"] = median(peak);
    state.counters["bench_peak_MB"] = ownPeakMB();
  }
}
BENCHMARK(Lookup_json_100k)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void Lookup_csv_1M(benchmark::State& state) {
  const std::string db = benchDatabase();
  const BenchFiles& files = BenchFiles::get();
  if (!files.error.empty()) return state.SkipWithError(files.error.c_str());
  const std::vector<std::string> csvArgs = {TELMARO_LOOKUP_EXE, "--csv", "--header", "--column", "3", "--db", db,
                                            files.path("list.csv")};
  std::vector<std::string> shortArgs = csvArgs;
  shortArgs.back() = files.path("short.csv");
  const std::vector<std::string> bareArgs = {"/proc/self/exe", "--bare-engine", db, files.path("cells.txt")};
  for (auto _ : state) {
    std::vector<double> csvMs, csvPeak, bareMs, barePeak, shortPeak;
    for (int round = 0; round < gRounds; ++round) {
      const ProcessRun c = runProcess(csvArgs, "/dev/null", "/dev/null");
      const ProcessRun b = runProcess(bareArgs, "/dev/null", "/dev/null");
      const ProcessRun s = runProcess(shortArgs, "/dev/null", "/dev/null");
      if (!c.ok || !b.ok || !s.ok)
        return state.SkipWithError(!b.ok ? "the bare engine calls failed" : "telmaro-lookup --csv failed");
      csvMs.push_back(c.ms);
      csvPeak.push_back(c.peakMB);
      bareMs.push_back(b.ms);
      barePeak.push_back(b.peakMB);
      shortPeak.push_back(s.peakMB);
    }
    state.SetIterationTime(median(csvMs) / 1000.0);
    state.counters["csv_ms"] = median(csvMs);
    state.counters["records_per_s"] = kCsvRecords / (median(csvMs) / 1000.0);
    state.counters["csv_peak_MB"] = median(csvPeak);
    state.counters["engine_ms"] = median(bareMs);
    state.counters["engine_peak_MB"] = median(barePeak);
    state.counters["x_engine"] = median(csvMs) / median(bareMs);
    state.counters["csv_100k_peak_MB"] = median(shortPeak);
    state.counters["bench_peak_MB"] = ownPeakMB();
  }
}
BENCHMARK(Lookup_csv_1M)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// --bare-engine DB CELLS: builds the engine from DB and resolves each line of CELLS.
int bareEngine(const char* db, const char* cellsPath) {
  telmaro::Connection conn;
  if (conn.open(QString::fromUtf8(db))) return 1;
  const auto index = telmaro::AddressIndex::build(conn);
  conn.close();
  if (!index) return 1;
  std::ifstream cells(cellsPath, std::ios::binary);
  std::size_t decided = 0;
  for (std::string line; std::getline(cells, line);)
    decided += (*index)->resolve(QString::fromStdString(line)).code.has_value() ? 1 : 0;
  benchmark::DoNotOptimize(decided);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--bare-engine") return bareEngine(argv[2], argv[3]);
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
