// The batch window over 100,000 pasted rows, from the paste to the filled and painted preview,
// beside the same 100,000 cells resolved by bare engine calls in a loop; both over the database
// built from the bundled data, with the engine's index built beforehand. Also the window's peak
// resident memory over the idle process: the first time (memory the process had not used
// before) and again (the allocator reuses what the first run freed), and what it keeps once
// closed. And a large file opened (2,000,000 records, some 120 MB): the window's peak memory
// beside the file's size and beside what reading the file alone into memory takes, and what
// stays once the window is closed.
#include "ProcessMemory.h"
#include "address/AddressIndex.h"
#include "address/AddressIndexCache.h"
#include "platform/Clipboard.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "ui/BatchWindow.h"
#include "ui/Fonts.h"
#include "ui/OpenWindows.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace telmaro {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 100'000;
constexpr int kFileRows = 2'000'000;

class SilentBoxes : public MessageBoxes {
 public:
  void ok(const QString&) override {}
  bool yesNo(const QString&, const QString&) override { return false; }
};
class NoFiles : public FileDialogs {
 public:
  QString openFile(const QString&, const QString&, const QString&) override { return QString(); }
  QString saveFile(const QString&, const QString&, const QString&) override { return QString(); }
};
class NoClipboard : public Clipboard {
 public:
  std::optional<QString> clear() override { return std::nullopt; }
  std::optional<QString> setText(const QString&) override { return std::nullopt; }
};

QString databasePath() { return QStringLiteral(TELMARO_BENCH_DB); }

using bench::resetPeak;
using bench::statusKb;

double medianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The address cells of the list: the database's own records written as addresses with block
// numbers (half of them without the prefecture), business offices' addresses as stored, and
// postal codes with a hyphen; in a seeded order.
QStringList addressCells() {
  struct Record {
    QString code, pref, city, town;
    bool business;
  };
  std::vector<Record> records;
  sqlite3* conn = nullptr;
  sqlite3_open_v2(TELMARO_BENCH_DB, &conn, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(conn,
                     "SELECT 新郵便番号, 都道府県名漢字, 市区町村名漢字, 町域名漢字, 会社名漢字 IS NOT NULL "
                     "FROM ZIPDATA WHERE 町域名漢字 IS NOT NULL",
                     -1, &stmt, nullptr);
  auto text = [&](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))); };
  while (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW)
    records.push_back({text(0), text(1), text(2), text(3), sqlite3_column_int(stmt, 4) != 0});
  sqlite3_finalize(stmt);
  sqlite3_close(conn);
  QStringList cells;
  if (records.empty()) return cells;
  std::mt19937 random(20260526);
  while (cells.size() < kRows) {
    const Record& r = records[random() % records.size()];
    const QString place = (random() % 2 ? r.pref : QString()) + r.city + r.town;
    switch (r.business ? 3 : random() % 4) {
      case 0: cells << place + QString::number(1 + random() % 30) + u'-' + QString::number(1 + random() % 20); break;
      case 1: cells << place + QString::number(1 + random() % 999) + QStringLiteral("番地"); break;
      case 2: cells << r.code.left(3) + u'-' + r.code.mid(3); break;
      default: cells << r.pref + r.city + r.town; break;
    }
  }
  return cells;
}

// The rows as a spreadsheet copies them: a header, then number, name, address.
QString pastedText(const QStringList& cells) {
  QString text = QStringLiteral("番号\t氏名\t住所\r\n");
  for (int i = 0; i < cells.size(); ++i)
    text += QString::number(i + 1) + QStringLiteral("\t顧客") + QString::number(i + 1) + u'\t' + cells[i] + QStringLiteral("\r\n");
  return text;
}

// What both cases share: the engine built beforehand, services that never ask, and a first
// window shown and closed, so that what any first window costs (styles, fonts) is not the list's.
class Setting {
 public:
  // Skips the benchmark, and is not ready, when the database cannot be read.
  explicit Setting(benchmark::State& state) {
    if (!QFileInfo(databasePath()).isFile()) {
      state.SkipWithError("no database at " TELMARO_BENCH_DB " (build it with telmaro-mkdb)");
      return;
    }
    const DbResult<std::shared_ptr<const AddressIndex>> index = cache_.get(databasePath());
    if (!index) {
      state.SkipWithError(index.error().description.toStdString().c_str());
      return;
    }
    engine = *index;
    {
      BatchWindow warm(windows_, boxes_, files_, clipboard_, source(), [] { return databasePath(); });
      warm.show();
      QApplication::processEvents();
    }
    QApplication::processEvents();
  }

  bool ready() const { return engine != nullptr; }

  // A new window shown, then start(window) and the time until its run has ended and the
  // preview is painted, in ms; the window is left open.
  BatchWindow* convert(const std::function<void(BatchWindow&)>& start, double& ms) {
    auto* window = new BatchWindow(windows_, boxes_, files_, clipboard_, source(), [] { return databasePath(); });
    window->show();
    QApplication::processEvents();
    QEventLoop loop;
    QObject::connect(window, &BatchWindow::runEnded, &loop, &QEventLoop::quit);
    const Clock::time_point t0 = Clock::now();
    start(*window);
    loop.exec();
    window->repaint();  // the preview painted
    ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    return window;
  }

  std::shared_ptr<const AddressIndex> engine;

 private:
  BatchResolverSource source() const {
    return [engine = engine](const QString&) -> DbResult<AddressResolver> {
      return AddressResolver([engine](QStringView t, QStringView name) { return engine->resolve(t, name); });
    };
  }

  AddressIndexCache cache_;
  SilentBoxes boxes_;
  NoFiles files_;
  NoClipboard clipboard_;
  OpenWindows windows_;
};

double megabytes(long kb) { return double(kb) / 1024.0; }

void BM_BatchWindowPaste(benchmark::State& state) {
  Setting setting(state);
  if (!setting.ready()) return;
  const QStringList cells = addressCells();
  const QString text = pastedText(cells);
  std::vector<double> windowMs, engineMs, peakMB, keptMB;
  for (auto _ : state) {
    QApplication::processEvents();
    const long idle = statusKb("VmRSS:");
    resetPeak();
    double ms = 0;
    BatchWindow* window = setting.convert([&](BatchWindow& w) { w.pasteText(text); }, ms);
    if (!window->table().complete() || window->table().rowCount() != kRows + 1) state.SkipWithError("rows missing");
    peakMB.push_back(megabytes(statusKb("VmHWM:") - idle));
    windowMs.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
    delete window;
    QApplication::processEvents();
    keptMB.push_back(megabytes(statusKb("VmRSS:") - idle));

    // The floor: the same cells through the engine in a loop.
    const Clock::time_point e0 = Clock::now();
    std::size_t found = 0;
    for (const QString& cell : cells) found += setting.engine->resolve(cell).candidates.size();
    benchmark::DoNotOptimize(found);
    engineMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - e0).count());
  }
  state.counters["window_ms"] = medianOf(windowMs);
  state.counters["engine_ms"] = medianOf(engineMs);
  state.counters["x_engine"] = medianOf(windowMs) / medianOf(engineMs);
  state.counters["rows_per_s"] = kRows / (medianOf(windowMs) / 1000.0);
  state.counters["window_peak_MB"] = peakMB.front();
  state.counters["repeat_peak_MB"] = medianOf(std::vector<double>(peakMB.begin() + 1, peakMB.end()));
  state.counters["kept_MB"] = medianOf(keptMB);
  state.counters["pasted_MB"] = double(text.size()) * 2 / (1024.0 * 1024.0);
}

// A large customer list as a spreadsheet saves it: number, name, address (a third quoted).
QByteArray fileBytes(const QStringList& cells) {
  QByteArray bytes = "番号,氏名,住所\r\n";
  bytes.reserve(qsizetype(kFileRows) * 64);
  for (int i = 0; i < kFileRows; ++i) {
    const QByteArray cell = cells[i % cells.size()].toUtf8();
    bytes += QByteArray::number(i + 1) + ",顧客" + QByteArray::number(i + 1) + ',' +
             (i % 3 == 0 ? '"' + cell + '"' : cell) + "\r\n";
  }
  return bytes;
}

void BM_BatchWindowOpenFile(benchmark::State& state) {
  Setting setting(state);
  if (!setting.ready()) return;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("customers.csv"));
  qint64 size = 0;
  {
    const QByteArray bytes = fileBytes(addressCells());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
      state.SkipWithError("cannot write the list");
      return;
    }
    size = bytes.size();
  }
  std::vector<double> windowMs, peakMB, keptMB, readPeakMB;
  for (auto _ : state) {
    // The baseline: the file read into memory and nothing else.
    QApplication::processEvents();
    long idle = statusKb("VmRSS:");
    resetPeak();
    {
      QFile file(path);
      file.open(QIODevice::ReadOnly);
      const QByteArray all = file.readAll();
      benchmark::DoNotOptimize(all.constData());
      readPeakMB.push_back(megabytes(statusKb("VmHWM:") - idle));
    }

    QApplication::processEvents();
    idle = statusKb("VmRSS:");
    resetPeak();
    double ms = 0;
    BatchWindow* window = setting.convert([&](BatchWindow& w) { w.openFile(path); }, ms);
    if (!window->table().complete() || window->table().rowCount() != kFileRows + 1) state.SkipWithError("rows missing");
    peakMB.push_back(megabytes(statusKb("VmHWM:") - idle));
    windowMs.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
    window->close();  // as the user closes it: deleted on close
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    keptMB.push_back(megabytes(statusKb("VmRSS:") - idle));
  }
  const double fileMB = double(size) / (1024.0 * 1024.0);
  state.counters["file_MB"] = fileMB;
  state.counters["window_ms"] = medianOf(windowMs);
  state.counters["rows_per_s"] = kFileRows / (medianOf(windowMs) / 1000.0);
  state.counters["read_peak_MB"] = medianOf(readPeakMB);
  state.counters["window_peak_MB"] = peakMB.front();
  state.counters["repeat_peak_MB"] = medianOf(std::vector<double>(peakMB.begin() + 1, peakMB.end()));
  state.counters["x_file"] = peakMB.front() / fileMB;
  state.counters["goal_MB"] = 2 * fileMB + 100;
  state.counters["kept_MB"] = medianOf(keptMB);
}

}  // namespace
}  // namespace telmaro

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  telmaro::installFontSubstitutes();
  benchmark::RegisterBenchmark("BatchWindow/paste_100k", telmaro::BM_BatchWindowPaste)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(5);
  benchmark::RegisterBenchmark("BatchWindow/open_file_2M", telmaro::BM_BatchWindowOpenFile)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(3);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
