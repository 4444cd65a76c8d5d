// The search from its window inputs to rows in the result-list model, on the postal database
// built from the bundled data, beside SQLite running the same SQL and reading every row.
//
// The database is $TELMARO_BENCH_DB, or TELMARO.MDB in the build directory (build it with
// telmaro-mkdb). Each Search/<case> times the search alone; between its iterations the baseline
// runs, and the case reports both medians (median_ms, sqlite_ms), their ratio (x_sqlite), the
// rows loaded and the process's peak resident memory during one search from an empty list
// (peak_MB; peak_growth_MB above the memory in use before it). SQLite/<case> is the baseline
// on its own.
#include "romaji/SearchState.h"
#include "platform/MessageBoxes.h"
#include "search/QueryText.h"
#include "search/SearchRun.h"
#include "startup/SettingsState.h"
#include "ui/ResultListModel.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace telmaro {
namespace {

struct BenchCase {
  const char* name;
  const char* mode;
  const char* key;
  int option;  // 0 exact, 1 prefix, 2 partial
  int pref;
  int city;
  const char* cityText;
};

const BenchCase kCases[] = {
    {"kana_prefix_ｼﾝ", "KANA", "ｼﾝ", 1, 0, -1, ""},
    {"kana_partial_ｼﾝ", "KANA", "ｼﾝ", 2, 0, -1, ""},
    {"zip_prefix_160", "ZIP", "160", 1, 0, -1, ""},
    {"zip_exact_1600022", "ZIP", "1600022", 1, 0, -1, ""},
    {"city_札幌市中央区", "CIPYPULL", "札幌市中央区", 1, 1, 1, "札幌市中央区"},
    {"whole_table", "CIPYPULL", "", 1, 0, -1, ""},
};

QString databasePath() {
  if (const char* env = std::getenv("TELMARO_BENCH_DB")) return QString::fromLocal8Bit(env);
  return QStringLiteral(TELMARO_BENCH_DB);
}

class CountingBoxes : public MessageBoxes {
 public:
  void ok(const QString& text) override { last = text; ++count; }
  bool yesNo(const QString&, const QString&) override { return true; }
  QString last;
  int count = 0;
};

// The window's inputs for one case, and the real result-list model as its list.
class BenchView : public SearchView {
 public:
  explicit BenchView(const BenchCase& c) : c_(c) {}
  QString searchBoxText() const override { return QStringLiteral("x"); }
  QString kanaLabelText() const override { return QString::fromUtf8(c_.key); }
  void clearDetailFields() override {}
  void setWaitVisible(bool) override {}
  void setCancelOffered(bool) override {}
  void processPendingEvents() override { QCoreApplication::processEvents(); }
  void focusResultList() override {}
  int matchOption() const override { return c_.option; }
  int prefectureIndex() const override { return c_.pref; }
  int cityIndex() const override { return c_.city; }
  QString cityText() const override { return QString::fromUtf8(c_.cityText); }
  void clearCityList() override {}
  void clearRows() override { model.clearRows(); }
  void addRows(ResultRows rows) override { model.addRows(std::move(rows)); }

  ResultListModel model;

 private:
  const BenchCase& c_;
};

// SQLite alone: open (as the program does: read-only, no connection mutex), run the case's SQL
// with its values, read every column of every row as text, close. Returns the number of rows.
std::size_t sqliteReadAll(const QString& path, const QueryText& q) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_stmt* stmt = nullptr;
  const QByteArray sql = q.sql.toUtf8();
  sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr);
  std::vector<QByteArray> values;
  for (int i = 0; i < q.values.size(); ++i) {
    values.push_back(q.values[i].toUtf8());
    sqlite3_bind_text(stmt, i + 1, values.back().constData(), int(values.back().size()), SQLITE_STATIC);
  }
  std::size_t rows = 0;
  std::size_t bytes = 0;
  const int columns = sqlite3_column_count(stmt);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    ++rows;
    for (int c = 0; c < columns; ++c) {
      const unsigned char* text = sqlite3_column_text(stmt, c);
      benchmark::DoNotOptimize(text);
      bytes += std::size_t(sqlite3_column_bytes(stmt, c));
    }
  }
  benchmark::DoNotOptimize(bytes);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

QueryText queryOf(const BenchCase& c) {
  return buildQueryText(QString::fromUtf8(c.mode), QString::fromUtf8(c.key), matchKindOf(c.option), c.pref, c.city,
                        QString::fromUtf8(c.cityText));
}

double medianMs(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// Resident memory figures of this process in kB: VmHWM (peak) or VmRSS (now).
long statusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == key) {
      long kb = 0;
      status >> kb;
      return kb;
    }
  }
  return -1;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

bool haveDatabase(benchmark::State& state, const QString& path) {
  if (QFileInfo(path).isFile()) return true;
  state.SkipWithError(("no database at " + path.toStdString() + " (build it with telmaro-mkdb)").c_str());
  return false;
}

void BM_Search(benchmark::State& state, const BenchCase* c) {
  const QString path = databasePath();
  if (!haveDatabase(state, path)) return;
  const QFileInfo file(path);
  SettingsState settings;
  settings.gMDBpath = file.absolutePath() + QLatin1Char('/');
  settings.gMDBnme = file.fileName();
  SearchState search;
  search.gSrchMode = QString::fromUtf8(c->mode);
  BenchView view(*c);
  CountingBoxes boxes;
  SearchRun run(view, boxes, settings, search);
  const QueryText q = queryOf(*c);

  // Peak memory of one search into an empty list, measured at the case's first run (the
  // benchmark library may run a case more than once; later runs meet memory the allocator kept).
  static std::map<const BenchCase*, std::pair<long, long>> memory;  // peak, resident before
  if (!memory.count(c)) {
    resetPeak();
    const long rssBefore = statusKb("VmRSS:");
    run.F_SERTCH(view.kanaLabelText());
    memory[c] = {statusKb("VmHWM:"), rssBefore};
  }
  const auto [peak, rssBefore] = memory[c];

  // The search and the baseline take turns, so that both meet the same load on the machine.
  std::vector<double> ours;
  std::vector<double> theirs;
  std::size_t sqliteRows = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    run.F_SERTCH(view.kanaLabelText());
    const double searchMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ours.push_back(searchMs);
    state.SetIterationTime(searchMs / 1000.0);

    t0 = std::chrono::steady_clock::now();
    sqliteRows = sqliteReadAll(path, q);
    theirs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  if (boxes.count) {
    state.SkipWithError(("the search reported: " + boxes.last.toStdString()).c_str());
    return;
  }
  const std::size_t rows = std::size_t(view.model.rowCount());
  if (sqliteRows != rows) state.SkipWithError("the search and SQLite disagree on the row count");

  const double oursMs = medianMs(ours);
  const double sqliteMs = medianMs(theirs);
  state.counters["rows"] = double(rows);
  state.counters["median_ms"] = oursMs;
  state.counters["sqlite_ms"] = sqliteMs;
  state.counters["x_sqlite"] = oursMs / sqliteMs;
  state.counters["peak_MB"] = double(peak) / 1024.0;
  state.counters["peak_growth_MB"] = double(peak - rssBefore) / 1024.0;
}

void BM_SQLite(benchmark::State& state, const BenchCase* c) {
  const QString path = databasePath();
  if (!haveDatabase(state, path)) return;
  const QueryText q = queryOf(*c);
  std::size_t rows = 0;
  for (auto _ : state) rows = sqliteReadAll(path, q);
  state.counters["rows"] = double(rows);
}

}  // namespace
}  // namespace telmaro

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  for (const telmaro::BenchCase& c : telmaro::kCases) {
    benchmark::RegisterBenchmark((std::string("Search/") + c.name).c_str(), telmaro::BM_Search, &c)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark((std::string("SQLite/") + c.name).c_str(), telmaro::BM_SQLite, &c)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
