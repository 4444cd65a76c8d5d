// The search through the main window's own list (model and view, the rows painted) on the postal
// database built from the bundled data, beside SQLite stepping the same SQL and reading each
// column in its stored type; and the main window's start-up beside a bare Qt window.
//
// The database is $TELMARO_BENCH_DB, or TELMARO.MDB in the build directory (build it with
// telmaro-mkdb). Each Search/<case> times the search alone and reports, beside SQLite's time in
// the same run:
//   median_ms, sqlite_ms, x_sqlite   the medians and their ratio
//   checked_ms, x_checked            SQLite again, with the cell-size checks the program turns on
//                                    for a file from elsewhere (the engine's share of the gap)
//   first_ms, sqlite_first_ms, x_first  the first search of a fresh process, and SQLite's first
//                                    in a fresh process of its own
//   peak_MB, again_peak_MB, kept_MB  resident memory over the idle window (its address engine
//                                    built): the peak of a first search, of a repeat, and what
//                                    stays once the list is cleared
// A kanji key is also read by the address engine, which the window builds on a thread of its own
// once it is shown: in a fresh process the first such search waits for that build (first_ms).
// Search/<case> runs in a window that is not shown (the rows laid out by the list, not painted);
// Window/whole_table in the shown window, painted, as the user sees it.
// Sort/whole_table sorts the whole country by one column, then by another.
// Startup/main_window times a fresh process to the main window shown and painted, beside a
// fresh process showing one Japanese label in the same font (x_bare).
#include "ProcessMemory.h"
#include "address/AddressIndex.h"
#include "platform/MessageBoxes.h"
#include "input/SearchInput.h"
#include "romaji/RomaTable.h"
#include "db/Database.h"
#include "search/KanjiAddress.h"
#include "search/QueryText.h"
#include "startup/SettingsState.h"
#include "ui/Fonts.h"
#include "ui/ResultListModel.h"
#include "ui/ResultListView.h"
#include "ui/frm_main.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace telmaro {
namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point kProcessStart = Clock::now();

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct BenchCase {
  const char* name;
  const char* mode;
  const char* key;
  int option;  // 0 exact, 1 prefix, 2 partial
  int pref;
  int city;
  const char* cityText;
  bool withoutKanjiIndex = false;  // on a copy of the database without the kanji town-name index
};

const BenchCase kCases[] = {
    {"kana_prefix_ｼﾝ", "KANA", "ｼﾝ", 1, 0, -1, ""},
    {"kana_partial_ｼﾝ", "KANA", "ｼﾝ", 2, 0, -1, ""},
    {"zip_prefix_160", "ZIP", "160", 1, 0, -1, ""},
    {"zip_exact_1600022", "ZIP", "1600022", 1, 0, -1, ""},
    // A code retired with the 2025-11 edition (in a database built with data/history): the code
    // search finds none, the address engine offers today's record, which is picked; the
    // baseline runs the two queries the search runs (the code's, then the engine's records).
    {"zip_retired_0038577", "ZIP", "0038577", 1, 0, -1, ""},
    {"city_札幌市中央区", "CIPYPULL", "札幌市中央区", 1, 1, 1, "札幌市中央区"},
    {"prefecture_東京都", "CIPYPULL", "市町村を選択してください", 1, 13, 0, "市町村を選択してください"},
    // Kanji keys: the time includes reading the leading names of an address; the baseline runs
    // the final query alone. The partial search is to be no slower than kana_partial_ｼﾝ.
    {"kanji_prefix_大通", "KANA", "大通", 1, 0, -1, ""},
    {"kanji_prefix_大通_without_index", "KANA", "大通", 1, 0, -1, "", true},
    {"kanji_exact_西新宿", "KANA", "西新宿", 0, 0, -1, ""},
    {"kanji_partial_新宿", "KANA", "新宿", 2, 0, -1, ""},
    {"kanji_address_東京都新宿区西新宿", "KANA", "東京都新宿区西新宿", 1, 0, -1, ""},
    {"kanji_address_札幌市中央区大通西", "KANA", "札幌市中央区大通西", 1, 0, -1, ""},
    {"kanji_address_partial_新宿区西新宿", "KANA", "新宿区西新宿", 2, 0, -1, ""},
    // Whole addresses: the address engine's records first, the decided one picked; the
    // baseline runs the two queries the search runs (the engine's records, then the names).
    {"address_札幌市中央区大通西25丁目3-1", "KANA", "札幌市中央区大通西２５丁目３－１", 1, 0, -1, ""},
    {"address_新宿区西新宿2-6-1新宿住友ビル30階", "KANA", "新宿区西新宿２－６－１新宿住友ビル３０階", 1, 0, -1, ""},
    {"whole_table", "CIPYPULL", "", 1, 0, -1, ""},  // stays last: Window/ and Sort/ take it from there
};

QString databasePath() {
  if (const char* env = std::getenv("TELMARO_BENCH_DB")) return QString::fromLocal8Bit(env);
  return QStringLiteral(TELMARO_BENCH_DB);
}

// A copy of the database without the kanji town-name index, as an older builder made it; made
// once per run, empty when the copy failed.
QString databaseWithoutKanjiIndex() {
  static QTemporaryDir dir;
  static const QString copy = [] {
    const QString path = dir.filePath(QStringLiteral("TELMARO.MDB"));
    if (!dir.isValid() || !QFile::copy(databasePath(), path)) return QString();
    sqlite3* db = nullptr;
    const bool dropped = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK &&
                         sqlite3_exec(db, "DROP INDEX IF EXISTS ZIPDATA_町域名漢字", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return dropped ? path : QString();
  }();
  return copy;
}

QString databasePathOf(const BenchCase& c) { return c.withoutKanjiIndex ? databaseWithoutKanjiIndex() : databasePath(); }

class CountingBoxes : public MessageBoxes {
 public:
  void ok(const QString& text) override { last = text; ++count; }
  bool yesNo(const QString&, const QString&) override { return true; }
  QString last;
  int count = 0;
};

// The main window on the bench database, loaded and shown.
struct Window {
  CountingBoxes boxes;
  SettingsState settings;
  RomaTable roma;
  std::unique_ptr<frm_main> w;

  // shown: on the screen, each search painted; otherwise the list lays its rows out unseen.
  // warm: the address engine built before the window counts as idle (the first search of a
  // fresh process is timed without it).
  explicit Window(bool shown, const QString& path = databasePath(), bool warm = true) : shown_(shown) {
    const QFileInfo file(path);
    settings.gMDBpath = file.absolutePath() + QLatin1Char('/');
    settings.gMDBnme = file.fileName();
    w = std::make_unique<frm_main>(boxes, settings, roma, [] { return false; });
    w->Form_Load();
    if (shown_) w->show();
    QApplication::processEvents();
    if (!warm) return;
    // The address engine belongs to the idle window, as it does once a user starts typing: one
    // address search waits for it (the shown window builds it on a thread, a hidden one then).
    w->search.gSrchMode = QStringLiteral("KANA");
    w->TxtSRCH->setText(QStringLiteral("札幌市中央区大通西"));
    w->F_SERTCH(w->TxtSRCH->text());
    w->ListView1->rows().clearRows();
  }

  // The window's inputs for c; the city list filled as a pick of the prefecture fills it.
  void prepare(const BenchCase& c) {
    w->cmbKEN->setCurrentIndex(c.pref);
    w->cmbKEN_Click();
    if (c.city >= 0) w->cmbCITY->setCurrentIndex(c.city);
    w->optSR[std::size_t(c.option)]->setChecked(true);
    w->TxtSRCH->setText(QStringLiteral("x"));
    w->search.gSrchMode = QString::fromUtf8(c.mode);
  }

  // One search through the window's own handler: the rows in the list's model and laid out by
  // its view, and painted when the window is shown.
  void search(const BenchCase& c) { search(c, shown_); }
  void search(const BenchCase& c, bool paint) {
    w->F_SERTCH(QString::fromUtf8(c.key));
    w->ListView1->doItemsLayout();
    if (paint) w->ListView1->viewport()->repaint();
  }

  int rows() const { return w->ListView1->rows().rowCount(); }

 private:
  bool shown_;
};

// SQLite alone: open (as the program does: read-only, no connection mutex), run the case's SQL
// with its values, read every column of every row in its stored type, close. Returns the rows.
std::size_t sqliteReadAll(const QString& path, const QueryText& q, bool checked = false) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (checked) sqlite3_exec(db, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
  sqlite3_stmt* stmt = nullptr;
  const QByteArray sql = q.sql.toUtf8();
  sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr);
  std::vector<QByteArray> values;
  for (int i = 0; i < q.values.size(); ++i) {
    values.push_back(q.values[i].toUtf8());
    sqlite3_bind_text(stmt, i + 1, values.back().constData(), int(values.back().size()), SQLITE_STATIC);
  }
  std::size_t rows = 0;
  std::size_t sum = 0;
  const int columns = sqlite3_column_count(stmt);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    ++rows;
    for (int c = 0; c < columns; ++c) {
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
          sum += std::size_t(sqlite3_column_int64(stmt, c));
          break;
        case SQLITE_FLOAT:
          sum += std::size_t(sqlite3_column_double(stmt, c));
          break;
        case SQLITE_NULL:
          break;
        default: {
          const unsigned char* text = sqlite3_column_text(stmt, c);
          benchmark::DoNotOptimize(text);
          sum += std::size_t(sqlite3_column_bytes(stmt, c));
        }
      }
    }
  }
  benchmark::DoNotOptimize(sum);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

// The address engine of a database, built once for the bench.
const AddressIndex& addressIndexOf(const QString& path) {
  static std::map<QString, std::shared_ptr<const AddressIndex>> built;
  std::shared_ptr<const AddressIndex>& index = built[path];
  if (!index) {
    Connection conn;
    conn.open(path);
    index = *AddressIndex::build(conn);
  }
  return *index;
}

// The SQL the search runs for c: for a kanji key, the records the address engine offers (when
// it offers any) and then the name search without them; otherwise the one query.
std::vector<QueryText> queriesOf(const BenchCase& c) {
  const QString key = QString::fromUtf8(c.key);
  if (QString::fromUtf8(c.mode) == u"KANA" && isKanjiKey(key)) {
    Connection conn;
    conn.open(databasePathOf(c));
    const QueryText names = buildKanjiQueryText(readKanjiAddress(conn, key), matchKindOf(c.option), c.pref, c.city,
                                                QString::fromUtf8(c.cityText));
    std::vector<qint64> ids;
    for (const AddressCandidate& candidate : addressIndexOf(databasePathOf(c)).resolve(key).candidates) {
      ids.push_back(candidate.id);
    }
    if (ids.empty()) return {names};
    const QString list = idListText(ids);
    return {buildRecordListQueryText(list, c.pref, c.city, QString::fromUtf8(c.cityText)), withoutRecords(names, list)};
  }
  const QueryText code = buildQueryText(QString::fromUtf8(c.mode), key, matchKindOf(c.option), c.pref, c.city,
                                       QString::fromUtf8(c.cityText));
  if (QString::fromUtf8(c.mode) == u"ZIP" && key.size() == 7) {
    // A whole code the data lacks: the engine's records for the address it last stood for.
    const AddressAnswer answer = addressIndexOf(databasePathOf(c)).resolve(key);
    std::vector<qint64> ids;
    for (const AddressCandidate& candidate : answer.candidates) ids.push_back(candidate.id);
    if (answer.level == AddressLevel::Retired && !ids.empty()) {
      return {code, buildRecordListQueryText(idListText(ids), c.pref, c.city, QString::fromUtf8(c.cityText))};
    }
  }
  return {code};
}

std::size_t sqliteReadAll(const QString& path, const std::vector<QueryText>& queries, bool checked = false) {
  std::size_t rows = 0;
  for (const QueryText& q : queries) rows += sqliteReadAll(path, q, checked);
  return rows;
}

double medianMs(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

using bench::resetPeak;
using bench::statusKb;

bool haveDatabase(benchmark::State& state, const QString& path) {
  if (QFileInfo(path).isFile()) return true;
  state.SkipWithError(("no database at " + path.toStdString() + " (build it with telmaro-mkdb)").c_str());
  return false;
}

// ---- fresh processes ------------------------------------------------------------------------
// The bench runs itself with TELMARO_BENCH_CHILD set to one of these and reads the figure it prints.

const char* const kChildVar = "TELMARO_BENCH_CHILD";

// Runs this program as a child doing what, and returns the number it printed (ms), or -1. For
// the start-up kinds the figure is the parent's own: from starting the child (exec, loading the
// libraries and all) to the child's word that its window is painted.
double childMs(const QString& what) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kChildVar), what);
  child.setProcessEnvironment(env);
  const auto t0 = Clock::now();
  child.start(QStringLiteral("/proc/self/exe"), {});
  if (what.startsWith(u"startup:")) {
    if (!child.waitForReadyRead(60000)) return -1;
    const double ms = msSince(t0);
    child.waitForFinished(60000);
    return ms;
  }
  if (!child.waitForFinished(60000)) return -1;
  bool ok = false;
  const double ms = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble(&ok);
  return ok ? ms : -1;
}

double medianChildMs(const QString& what, int runs) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) ms.push_back(childMs(what));
  return medianMs(ms);
}

// What a child does; returns its figure in ms.
double runChild(const QString& what) {
  if (what.startsWith(u"first:") || what.startsWith(u"shownfirst:") || what.startsWith(u"sqlitefirst:")) {
    const QString name = what.section(u':', 1);
    for (const BenchCase& c : kCases) {
      if (QString::fromUtf8(c.name) != name) continue;
      if (what.startsWith(u"sqlitefirst:")) {
        const std::vector<QueryText> q = queriesOf(c);
        const auto t0 = Clock::now();
        sqliteReadAll(databasePathOf(c), q);
        return msSince(t0);
      }
      // The window as the user meets it: shown and painted before the first search. The first
      // Search/ case then lays its rows out unseen, as its medians do.
      Window window(true, databasePathOf(c), false);
      window.prepare(c);
      const bool paint = what.startsWith(u"shownfirst:");
      const auto t0 = Clock::now();
      window.search(c, paint);
      return msSince(t0);
    }
    return -1;
  }
  // Both start-ups end the same way: the window shown, then painted at once.
  if (what == u"startup:main") {
    installFontSubstitutes();
    CountingBoxes boxes;
    SettingsState settings;
    const QFileInfo file(databasePath());
    settings.gMDBpath = file.absolutePath() + QLatin1Char('/');
    settings.gMDBnme = file.fileName();
    RomaTable roma;
    frm_main w(boxes, settings, roma, [] { return false; });
    w.Form_Load();
    w.show();
    w.repaint();
    return msSince(kProcessStart);
  }
  if (what == u"startup:bare") {
    QLabel label(QStringLiteral("郵便番号の検索"));
    QFont font(QStringLiteral("IPAGothic"));
    font.setPointSize(9);
    label.setFont(font);
    label.show();
    label.repaint();
    return msSince(kProcessStart);
  }
  return -1;
}

// ---- benchmarks -----------------------------------------------------------------------------

// The windows live until main() lets them go, while the QApplication still exists.
std::unique_ptr<Window> gHidden, gOnScreen, gOlder;

Window& sharedWindow(bool shown, bool withoutKanjiIndex = false) {
  if (withoutKanjiIndex) {
    if (!gOlder) gOlder = std::make_unique<Window>(false, databaseWithoutKanjiIndex());
    return *gOlder;
  }
  std::unique_ptr<Window>& window = shown ? gOnScreen : gHidden;
  if (!window) window = std::make_unique<Window>(shown);
  return *window;
}

void search(benchmark::State& state, const BenchCase* c, bool shown) {
  const QString path = databasePathOf(*c);
  if (!haveDatabase(state, path)) return;
  Window& window = sharedWindow(shown, c->withoutKanjiIndex);
  window.prepare(*c);
  const std::vector<QueryText> q = queriesOf(*c);

  // Memory of a first search and a repeat into the idle window, and what stays after a clear;
  // measured at the case's first run (the benchmark library may run a case more than once).
  struct Memory {
    double peak, again, kept;
  };
  static std::map<std::pair<const BenchCase*, bool>, Memory> memories;
  Memory& memory = memories[{c, shown}];
  if (memory.peak == 0) {
    window.w->ListView1->rows().clearRows();
    const long idle = statusKb("VmRSS:");
    resetPeak();
    window.search(*c);
    const long peak = statusKb("VmHWM:");
    window.w->ListView1->rows().clearRows();
    resetPeak();
    window.search(*c);
    const long again = statusKb("VmHWM:");
    window.w->ListView1->rows().clearRows();
    const long kept = statusKb("VmRSS:");
    memory = {double(peak - idle) / 1024.0, double(again - idle) / 1024.0, double(kept - idle) / 1024.0};
  }

  // The search and the baseline take turns, so that both meet the same load on the machine.
  std::vector<double> ours;
  std::vector<double> theirs;
  std::vector<double> checked;
  std::size_t sqliteRows = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    window.search(*c);
    const double searchMs = msSince(t0);
    ours.push_back(searchMs);
    state.SetIterationTime(searchMs / 1000.0);

    t0 = Clock::now();
    sqliteRows = sqliteReadAll(path, q);
    theirs.push_back(msSince(t0));

    t0 = Clock::now();
    sqliteReadAll(path, q, true);
    checked.push_back(msSince(t0));
  }
  if (window.boxes.count) {
    state.SkipWithError(("the search reported: " + window.boxes.last.toStdString()).c_str());
    return;
  }
  const std::size_t rows = std::size_t(window.rows());
  if (sqliteRows != rows) state.SkipWithError("the search and SQLite disagree on the row count");

  const double first = medianChildMs(QString::fromLatin1(shown ? "shownfirst:" : "first:") + QString::fromUtf8(c->name), 3);
  const double sqliteFirst = medianChildMs(QStringLiteral("sqlitefirst:") + QString::fromUtf8(c->name), 3);
  const double oursMs = medianMs(ours);
  const double sqliteMs = medianMs(theirs);
  state.counters["rows"] = double(rows);
  state.counters["median_ms"] = oursMs;
  state.counters["sqlite_ms"] = sqliteMs;
  state.counters["x_sqlite"] = oursMs / sqliteMs;
  state.counters["checked_ms"] = medianMs(checked);
  state.counters["x_checked"] = oursMs / medianMs(checked);
  state.counters["first_ms"] = first;
  state.counters["sqlite_first_ms"] = sqliteFirst;
  state.counters["x_first"] = first / sqliteFirst;
  state.counters["peak_MB"] = memory.peak;
  state.counters["again_peak_MB"] = memory.again;
  state.counters["kept_MB"] = memory.kept;
}

void BM_Search(benchmark::State& state, const BenchCase* c) { search(state, c, false); }
void BM_ShownWindow(benchmark::State& state, const BenchCase* c) { search(state, c, true); }

void BM_SortWholeTable(benchmark::State& state) {
  if (!haveDatabase(state, databasePath())) return;
  Window& window = sharedWindow(false);
  const BenchCase& whole = kCases[std::size(kCases) - 1];
  window.prepare(whole);
  window.search(whole);
  ResultListModel& model = window.w->ListView1->rows();
  int column = 0;
  for (auto _ : state) {
    model.sortByColumn(column);
    column = column == 4 ? 0 : 4;  // each sort really moves the rows
  }
  state.counters["rows"] = double(model.rowCount());
}

void BM_Startup(benchmark::State& state) {
  if (!haveDatabase(state, databasePath())) return;
  std::vector<double> main;
  std::vector<double> bare;
  for (auto _ : state) {
    const double ms = childMs(QStringLiteral("startup:main"));
    main.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
    bare.push_back(childMs(QStringLiteral("startup:bare")));
  }
  state.counters["main_ms"] = medianMs(main);
  state.counters["bare_ms"] = medianMs(bare);
  state.counters["x_bare"] = medianMs(main) / medianMs(bare);
}

}  // namespace
}  // namespace telmaro

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (const char* child = std::getenv(telmaro::kChildVar)) {
    std::printf("%f\n", telmaro::runChild(QString::fromUtf8(child)));
    std::fflush(stdout);
    return 0;
  }
  telmaro::installFontSubstitutes();
  for (const telmaro::BenchCase& c : telmaro::kCases) {
    benchmark::RegisterBenchmark((std::string("Search/") + c.name).c_str(), telmaro::BM_Search, &c)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  }
  const telmaro::BenchCase* whole = &telmaro::kCases[std::size(telmaro::kCases) - 1];
  benchmark::RegisterBenchmark("Window/whole_table", telmaro::BM_ShownWindow, whole)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime();
  benchmark::RegisterBenchmark("Sort/whole_table", telmaro::BM_SortWholeTable)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Startup/main_window", telmaro::BM_Startup)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(11);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  telmaro::gHidden.reset();
  telmaro::gOnScreen.reset();
  telmaro::gOlder.reset();
  return 0;
}
