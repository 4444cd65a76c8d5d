// The address engine on the database built from the bundled data, each figure beside a baseline
// of the same run:
//
// Address/build       the engine built from the whole of ZIPDATA, beside SQLite stepping
//                     SELECT * FROM ZIPDATA ORDER BY id on the same file and reading every column
//                     (the same rows the build reads):
//                       build_ms, sqlite_ms, x_sqlite   the medians and their ratio
// Address/resolve     one core resolving 100,000 address lines made from the real records (the
//                     towns with chome or block numbers as their notes allow, in either width,
//                     with and without the prefecture, business offices' addresses as stored,
//                     postal codes), beside a plain hash look-up of each whole line in a table
//                     keyed by the same lines, both in this thread's processor time:
//                       lines_per_s, hash_lines_per_s, x_hash
//                     and the same lines resolved by an index of a copy of the file without
//                     its history tables (earlier editions' names and codes), when it has them:
//                       history (1 when the file holds a history), x_without_history
// Address/names       one core resolving 100,000 addresses of a list of facilities (business
//                     offices' addresses with their own names, towns' with the name of an office
//                     elsewhere), three ways in turn in each round: the addresses alone (the
//                     baseline), the name written after the address, and the name given apart
//                     as a list's name column gives it:
//                       plain_lines_per_s, after_lines_per_s, apart_lines_per_s
//                       x_after, x_apart      each named way's time over the addresses alone's
//                       x_after_offices, x_apart_offices, x_after_towns, x_apart_towns
//                                             the same of the offices' lines and the towns' apart
//                       decided_plain, decided_after, decided_apart   the codes decided
//                       offices               how many of the lines are offices'
//                       offices_own_plain, offices_own_after, offices_own_apart
//                                             of those, how many got the office's own code
//
// The database is $TELMARO_BENCH_DB, or TELMARO.MDB in the build directory.
#include "AddressLines.h"
#include "address/AddressIndex.h"
#include "db/Database.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <chrono>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

namespace telmaro {
namespace {

using Clock = std::chrono::steady_clock;

QString databasePath() {
  if (const char* env = std::getenv("TELMARO_BENCH_DB")) return QString::fromLocal8Bit(env);
  return QStringLiteral(TELMARO_BENCH_DB);
}

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// This thread's processor time in milliseconds: the work of one core, whatever else the
// machine runs meanwhile.
double threadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::shared_ptr<const AddressIndex> buildIndex(const QString& path = databasePath()) {
  Connection conn;
  if (conn.open(path)) return nullptr;
  auto built = AddressIndex::build(conn);
  return built ? *built : nullptr;
}

// SQLite alone: the rows the build reads, every column in its stored type.
double sqliteReadMs() {
  const Clock::time_point t0 = Clock::now();
  sqlite3* db = nullptr;
  sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM ZIPDATA ORDER BY id", -1, &stmt, nullptr);
  std::size_t bytes = 0;
  while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
    for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i) {
      if (sqlite3_column_type(stmt, i) == SQLITE_TEXT) {
        sqlite3_column_text(stmt, i);
        bytes += std::size_t(sqlite3_column_bytes(stmt, i));
      } else {
        benchmark::DoNotOptimize(sqlite3_column_int64(stmt, i));
      }
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  benchmark::DoNotOptimize(bytes);
  return msSince(t0);
}

void BM_Build(benchmark::State& state) {
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    std::shared_ptr<const AddressIndex> index = buildIndex();
    const double ms = msSince(t0);
    if (!index) {
      state.SkipWithError("the database could not be read");
      return;
    }
    index.reset();
    ours.push_back(ms);
    theirs.push_back(sqliteReadMs());
    state.SetIterationTime(ms / 1000.0);
  }
  state.counters["build_ms"] = median(ours);
  state.counters["sqlite_ms"] = median(theirs);
  state.counters["x_sqlite"] = median(ours) / median(theirs);
}

// A copy of the database without its history tables, in dir; empty when it has none.
QString copyWithoutHistory(const QTemporaryDir& dir) {
  const QString copy = dir.filePath(QStringLiteral("today.mdb"));
  if (!QFile::copy(databasePath(), copy)) return QString();
  sqlite3* db = nullptr;
  bool dropped = false;
  if (sqlite3_open(copy.toUtf8().constData(), &db) == SQLITE_OK) {
    for (const char* table : {"HISTORY_EDITIONS", "HISTORY_MUNICIPALITIES", "HISTORY_TOWNS", "HISTORY_CODES"}) {
      sqlite3_stmt* stmt = nullptr;
      const std::string exists = std::string("SELECT 1 FROM sqlite_schema WHERE name = '") + table + "'";
      if (sqlite3_prepare_v2(db, exists.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        dropped = true;
      }
      sqlite3_finalize(stmt);
      sqlite3_exec(db, (std::string("DROP TABLE IF EXISTS ") + table).c_str(), nullptr, nullptr, nullptr);
    }
  }
  sqlite3_close(db);
  return dropped ? copy : QString();
}

void BM_Resolve(benchmark::State& state) {
  const std::shared_ptr<const AddressIndex> index = buildIndex();
  const std::vector<QString> lines = bench::addressLines(databasePath(), 100'000);
  if (!index || lines.empty()) {
    state.SkipWithError("the database could not be read");
    return;
  }
  QTemporaryDir dir;
  const QString today = copyWithoutHistory(dir);
  const std::shared_ptr<const AddressIndex> withoutHistory = today.isEmpty() ? nullptr : buildIndex(today);
  std::vector<double> plain;
  std::unordered_map<std::u16string, int> table;
  for (std::size_t i = 0; i < lines.size(); ++i) table.emplace(lines[i].toStdU16String(), int(i));
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    double t0 = threadMs();
    std::size_t decided = 0;
    for (const QString& line : lines) decided += index->resolve(line).code.has_value();
    const double ms = threadMs() - t0;
    benchmark::DoNotOptimize(decided);
    t0 = threadMs();
    std::size_t found = 0;
    for (const QString& line : lines) {
      found += table.count(std::u16string(reinterpret_cast<const char16_t*>(line.utf16()), std::size_t(line.size())));
    }
    theirs.push_back(threadMs() - t0);
    benchmark::DoNotOptimize(found);
    ours.push_back(ms);
    if (withoutHistory) {
      t0 = threadMs();
      std::size_t alsoDecided = 0;
      for (const QString& line : lines) alsoDecided += withoutHistory->resolve(line).code.has_value();
      plain.push_back(threadMs() - t0);
      benchmark::DoNotOptimize(alsoDecided);
    }
    state.SetIterationTime(ms / 1000.0);
    state.counters["decided"] = double(decided);
  }
  state.counters["history"] = withoutHistory ? 1 : 0;
  if (withoutHistory) state.counters["x_without_history"] = median(ours) / median(plain);
  state.counters["lines_per_s"] = double(lines.size()) / (median(ours) / 1000.0);
  state.counters["hash_lines_per_s"] = double(lines.size()) / (median(theirs) / 1000.0);
  state.counters["x_hash"] = median(ours) / median(theirs);
}

void BM_ResolveNamed(benchmark::State& state) {
  const std::shared_ptr<const AddressIndex> index = buildIndex();
  const std::vector<bench::NamedLine> lines = bench::namedAddressLines(databasePath(), 100'000);
  if (!index || lines.empty()) {
    state.SkipWithError("the database could not be read");
    return;
  }
  // The offices' lines and the towns' apart, each as the three ways resolve them.
  struct Group {
    std::vector<QString> plain, after, name, code;
    std::vector<double> ms[3];     // by way: alone, after, apart
    std::size_t decided[3] = {};
    std::size_t own[3] = {};       // decided with the record's own code
  };
  Group groups[2];  // offices, towns
  for (const bench::NamedLine& line : lines) {
    Group& g = groups[line.office ? 0 : 1];
    g.plain.push_back(line.address);
    g.after.push_back(line.address + u' ' + line.name);
    g.name.push_back(line.name);
    g.code.push_back(line.code);
  }
  for (auto _ : state) {
    double round = 0;
    for (Group& g : groups) {
      for (int way = 0; way < 3; ++way) {
        const double t0 = threadMs();
        std::size_t decided = 0, own = 0;
        for (std::size_t i = 0; i < g.plain.size(); ++i) {
          const AddressAnswer a = way == 0   ? index->resolve(g.plain[i])
                                  : way == 1 ? index->resolve(g.after[i])
                                             : index->resolve(g.plain[i], g.name[i]);
          decided += a.code.has_value();
          own += a.code == g.code[i];
        }
        g.ms[way].push_back(threadMs() - t0);
        g.decided[way] = decided;
        g.own[way] = own;
        if (way > 0) round += g.ms[way].back() / 2;
      }
    }
    state.SetIterationTime(round / 1000.0);
  }
  const char* ways[] = {"plain", "after", "apart"};
  double total[3] = {};
  for (int way = 0; way < 3; ++way) {
    for (const Group& g : groups) total[way] += median(g.ms[way]);
    state.counters[std::string(ways[way]) + "_lines_per_s"] = double(lines.size()) / (total[way] / 1000.0);
    state.counters[std::string("decided_") + ways[way]] = double(groups[0].decided[way] + groups[1].decided[way]);
    state.counters[std::string("offices_own_") + ways[way]] = double(groups[0].own[way]);
  }
  for (int way = 1; way < 3; ++way) {
    state.counters[std::string("x_") + ways[way]] = total[way] / total[0];
    state.counters[std::string("x_") + ways[way] + "_offices"] = median(groups[0].ms[way]) / median(groups[0].ms[0]);
    state.counters[std::string("x_") + ways[way] + "_towns"] = median(groups[1].ms[way]) / median(groups[1].ms[0]);
  }
  state.counters["offices"] = double(groups[0].plain.size());
}

BENCHMARK(BM_Build)->Name("Address/build")->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resolve)->Name("Address/resolve")->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResolveNamed)->Name("Address/names")->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace telmaro

BENCHMARK_MAIN();
