// The database build from the bundled data (data/ken_all.zip and data/jigyosyo.zip) in rows per
// second, beside two baselines measured in the same run: reading alone (unzip, decode, parse and
// shape the records, no database) and SQLite's raw insert of the same records (one prepared
// statement in one transaction, no indexes, no statistics). Build/Whole also reports the size
// of the file made (file_MB). TownReader/RowsPerName reads 600,000 rows whose town names are
// split over 1, 10 or 100 rows, or one name never closed (0), against the unsplit rows.
// Build/WithHistory builds with the earlier editions of data/history beside the same build
// without them: the time (added_ms) and the file size (added_MB) the history adds.
#include "mkdb/BuildMdb.h"
#include "mkdb/InputFile.h"
#include "mkdb/JigyosyoReader.h"
#include "mkdb/KenAllReader.h"
#include "mkdb/MdbWriter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace telmaro::mkdb {
namespace {

const std::string kKenAll = TELMARO_DATA_DIR "/ken_all.zip";
const std::string kJigyosyo = TELMARO_DATA_DIR "/jigyosyo.zip";

std::string tempDir() {
  static const std::string dir = [] {
    char name[] = "/tmp/telmaro-mkdb-bench-XXXXXX";
    if (!::mkdtemp(name)) std::abort();
    return std::string(name);
  }();
  return dir;
}

// Every record of the bundled data, kept for the raw insert.
std::vector<PostalRecord> readBundled(benchmark::State* state) {
  std::vector<PostalRecord> records;
  const RecordSink sink = [&](const PostalRecord& r) { records.push_back(r); };
  std::string bytes, name;
  if (loadInput(kKenAll, kTownEntryNames, bytes, name) || readKenAll(bytes, name, sink) || loadInput(kJigyosyo, kBusinessEntryNames, bytes, name) ||
      readJigyosyo(bytes, name, sink)) {
    if (state) state->SkipWithError("cannot read the bundled data");
  }
  return records;
}

void setRows(benchmark::State& state, size_t rows) {
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReadOnly(benchmark::State& state) {
  size_t rows = 0;
  for (auto _ : state) {
    rows = 0;
    const RecordSink sink = [&](const PostalRecord& r) {
      benchmark::DoNotOptimize(&r);
      ++rows;
    };
    std::string bytes, name;
    if (loadInput(kKenAll, kTownEntryNames, bytes, name) || readKenAll(bytes, name, sink) || loadInput(kJigyosyo, kBusinessEntryNames, bytes, name) ||
        readJigyosyo(bytes, name, sink))
      state.SkipWithError("cannot read the bundled data");
  }
  setRows(state, rows);
}

void BM_SqliteRawInsert(benchmark::State& state) {
  const auto records = readBundled(&state);
  const std::string path = tempDir() + "/raw.db";
  for (auto _ : state) {
    ::unlink(path.c_str());
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_exec(db, mdbSchema().c_str(), nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO ZIPDATA VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13)", -1, &insert, nullptr);
    long id = 1;
    for (const auto& r : records) {
      const auto text = [&](int i, const std::optional<std::string>& s) {
        if (s) {
          sqlite3_bind_text(insert, i, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
        } else {
          sqlite3_bind_null(insert, i);
        }
      };
      sqlite3_bind_int64(insert, 1, id++);
      text(2, r.zipCode);
      text(3, r.prefKanji);
      text(4, r.cityKanji);
      text(5, r.townKanji);
      sqlite3_bind_int(insert, 6, r.cityCode);
      text(7, r.prefKana);
      text(8, r.cityKana);
      text(9, r.townKana);
      text(10, r.companyKanji);
      text(11, r.companyKana);
      text(12, r.commentKanji);
      text(13, r.commentKana);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  setRows(state, records.size());
}

// The build of the bundled data into out, replacing it.
BuildOptions bundledBuild(const std::string& out) {
  BuildOptions options;
  options.output = out;
  options.kenAll = kKenAll;
  options.jigyosyo = kJigyosyo;
  options.force = true;
  return options;
}

void BM_Build(benchmark::State& state) {
  const std::string out = tempDir() + "/TELMARO.MDB";
  BuildResult result;
  for (auto _ : state) {
    result = buildMdb(bundledBuild(out));
    if (result.error) state.SkipWithError(result.error->c_str());
  }
  struct stat st {};
  ::stat(out.c_str(), &st);
  state.counters["file_MB"] = static_cast<double>(st.st_size) / 1e6;
  setRows(state, static_cast<size_t>(result.townRows + result.businessRows));
}

// The build with the history of data/history (eight earlier town editions and four business
// ones) beside the same build without it, alternated in each iteration so that both meet the
// same machine: the time and the file size the history adds.
void BM_BuildWithHistory(benchmark::State& state) {
  const std::string plainOut = tempDir() + "/PLAIN.MDB", historyOut = tempDir() + "/HISTORY.MDB";
  using Clock = std::chrono::steady_clock;
  double plainSeconds = 0, historySeconds = 0;
  for (auto _ : state) {
    BuildOptions options = bundledBuild(plainOut);
    const auto start = Clock::now();
    if (const auto e = buildMdb(options).error) state.SkipWithError(e->c_str());
    const auto middle = Clock::now();
    options.output = historyOut;
    options.historyDir = TELMARO_DATA_DIR "/history";
    if (const auto e = buildMdb(options).error) state.SkipWithError(e->c_str());
    const auto end = Clock::now();
    plainSeconds += std::chrono::duration<double>(middle - start).count();
    historySeconds += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(std::chrono::duration<double>(end - middle).count());
  }
  const double n = static_cast<double>(state.iterations());
  struct stat plain {}, history {};
  ::stat(plainOut.c_str(), &plain);
  ::stat(historyOut.c_str(), &history);
  state.counters["plain_ms"] = plainSeconds / n * 1000;
  state.counters["history_ms"] = historySeconds / n * 1000;
  state.counters["added_ms"] = (historySeconds - plainSeconds) / n * 1000;
  state.counters["plain_MB"] = static_cast<double>(plain.st_size) / 1e6;
  state.counters["added_MB"] = static_cast<double>(history.st_size - plain.st_size) / 1e6;
}

// 600,000 town rows of the UTF-8 edition, names split over rowsPerName rows each (1: no
// splits), or one name opened on the first row and never closed (rowsPerName 0).
std::string splitRows(int rowsPerName) {
  constexpr int kRows = 600000;
  std::string text = "\xEF\xBB\xBF";
  const auto row = [&](int zip, const char* town) {
    text += "26104,\"604  \",\"" + std::to_string(6000000 + zip) +
            "\",\"ｷｮｳﾄﾌ\",\"ｷｮｳﾄｼﾅｶｷﾞｮｳｸ\",\"ｲｯﾁｮｳﾒ\",\"京都府\",\"京都市中京区\",\"" + town + "\",0,0,0,0,0,0\r\n";
  };
  for (int i = 0; i < kRows; ++i) {
    if (rowsPerName == 0) {
      row(1, "一丁目（寺町通、");
    } else if (rowsPerName == 1) {
      row(i, "一丁目");
    } else {
      const int at = i % rowsPerName;
      row(i / rowsPerName, at == 0 ? "一丁目（寺町通、" : at + 1 == rowsPerName ? "六角通）" : "寺町通、");
    }
  }
  return text;
}

// The town reader over splitRows: rows per second should not fall as names get longer, and
// a name that never closes is refused at the cap, in no more time than reading plain rows.
void BM_SplitNames(benchmark::State& state) {
  const int rowsPerName = static_cast<int>(state.range(0));
  const std::string text = splitRows(rowsPerName);
  size_t records = 0;
  for (auto _ : state) {
    records = 0;
    const auto error = readKenAll(text, "KEN_ALL.CSV", [&](const PostalRecord&) { ++records; });
    if (error.has_value() != (rowsPerName == 0)) state.SkipWithError("unexpected result of the town reader");
  }
  state.counters["records"] = static_cast<double>(records);
  setRows(state, 600000);
}

BENCHMARK(BM_ReadOnly)->Name("Baseline/ReadOnly")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SqliteRawInsert)->Name("Baseline/SqliteRawInsert")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Build)->Name("Build/Whole")->Unit(benchmark::kMillisecond)->MinTime(2.0);
// Its time is the build with history; plain_ms, the same build without, is its baseline.
BENCHMARK(BM_BuildWithHistory)->Name("Build/WithHistory")->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(4.0);
// Arg 1 (no split names) is the baseline for 10 and 100 rows per name and for the endless name (0).
BENCHMARK(BM_SplitNames)->Name("TownReader/RowsPerName")->Arg(1)->Arg(10)->Arg(100)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace telmaro::mkdb

BENCHMARK_MAIN();
