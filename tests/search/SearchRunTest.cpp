// The search procedure and the two search buttons over a scripted window: the order of the
// steps, the early stop, the failure rule, a second search started during the first, hostile
// keys, and a database that goes away, turns to junk or is locked after start-up.
#include "search/SearchRun.h"

#include "search/AddressLookup.h"

#include "romaji/SearchState.h"
#include "search/ScriptedBoxes.h"
#include "search/TextPrint.h"
#include "startup/SettingsState.h"
#include "support/Fixtures.h"
#include "support/HostileDatabases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>

namespace telmaro {
namespace {

// The window as a script: inputs set by the test, every call written to a log.
class ScriptedView : public SearchView {
 public:
  QString searchBoxText() const override { return box; }
  QString kanaLabelText() const override { return label; }
  void clearDetailFields() override { log.append("clrclip"); }
  void setWaitVisible(bool visible) override {
    waitVisible = visible;
    log.append(visible ? "wait+" : "wait-");
  }
  void setCancelOffered(bool offered) override {
    if (offered != cancelOffered) log.append(offered ? "offer+" : "offer-");
    cancelOffered = offered;
  }
  void processPendingEvents() override {
    log.append("events");
    ++eventPasses;
    if (onEachEvents) onEachEvents(eventPasses);
    if (onEvents) {
      auto run = std::move(onEvents);  // one pass; a nested search sees no handler
      run();
    }
  }
  void focusResultList() override { log.append("focus"); }
  int matchOption() const override { return option; }
  int prefectureIndex() const override { return pref; }
  int cityIndex() const override { return city; }
  QString cityText() const override { return cityBox; }
  void clearCityList() override {
    log.append("clearcity");
    city = -1;
    cityBox.clear();
  }
  void clearRows() override {
    log.append("clear");
    rows.clear();
  }
  void addRows(ResultRows added) override {
    log.append(QStringLiteral("rows %1").arg(added.size()));
    for (std::size_t r = 0; r < added.size(); ++r) rows.push_back(added.row(r));
  }

  void showReading(const QString& reading) override { log.append("reading " + reading); }
  void showReasons(const QString& said) override { reasons = said; }
  void pickFirstRow() override { log.append("pick"); }

  QStringList ids() const {
    QStringList out;
    for (const auto& r : rows) out.append(r.text.trimmed());
    return out;
  }

  QString box, label, cityBox;
  QString reasons;  // as the last search said them
  int option = 1, pref = 0, city = -1;
  bool waitVisible = false;
  bool cancelOffered = false;
  std::function<void()> onEvents;
  std::function<void(int)> onEachEvents;  // every pass, with its number (1 = the pass before the query)
  int eventPasses = 0;
  QStringList log;
  std::vector<ResultRow> rows;
};

// How many descriptors of this process point at path.
int openDescriptors(const QString& path) {
  const QString target = QFileInfo(path).canonicalFilePath();
  int n = 0;
  for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
    if (fd.symLinkTarget() == target) ++n;
  }
  return n;
}

class SearchRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.gMDBpath = dir.path() + "/";
    settings.gMDBnme = "TELMARO.MDB";
    test::makeDatabase(path(), test::smallPostalData());
    // Events run only at the pass before the query, however slow the machine, so that the logs
    // below are the steps' own; the tests of long searches set their own rate.
    run.setLimits({std::chrono::seconds(30), std::chrono::hours(1), std::chrono::hours(1)});
  }
  QString path() const { return settings.databasePath(); }

  void typed(const QString& box, const QString& label) {
    view.box = box;
    view.label = label;
  }

  test::TempDir dir;
  SettingsState settings;
  SearchState state;
  ScriptedView view;
  test::ScriptedBoxes boxes;
  SearchRun run{view, boxes, settings, state};
};

TEST_F(SearchRunTest, StepsInOrder) {
  typed("shinjuku", "ｼﾝｼﾞｭｸ");
  state.gSrchMode = "KANA";
  view.onEvents = [&] { EXPECT_TRUE(view.waitVisible) << "the label is up while events run"; };
  run.F_SERTCH("ｼﾝｼﾞｭｸ");
  EXPECT_EQ(view.log, QStringList({"clrclip", "clear", "wait+", "events", "rows 1", "wait-", "focus"}));
  EXPECT_EQ(view.ids(), QStringList({"5"}));
  EXPECT_EQ(state.gSrchMode, "KANA");  // the search never changes the mode
  EXPECT_TRUE(boxes.oks.isEmpty());
  EXPECT_EQ(openDescriptors(path()), 0);
}

// The query runs after the pending events: a record written while the label is up is found.
TEST_F(SearchRunTest, QueryRunsAfterThePendingEvents) {
  typed("160", "160");
  state.gSrchMode = "ZIP";
  view.onEvents = [&] {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO ZIPDATA (id,新郵便番号,都道府県名漢字,市区町村名漢字,地方自治体コード)"
                               " VALUES (99,'1600099','東京都','新宿区',13104)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  };
  run.F_SERTCH("160");
  EXPECT_EQ(view.ids(), QStringList({"5", "99"}));
}

TEST_F(SearchRunTest, EmptySearchBoxStopsAtOnceUnlessCitySearch) {
  view.rows.resize(3);
  for (const char* mode : {"KANA", "ZIP", ""}) {
    state.gSrchMode = mode;
    run.F_SERTCH("ｼﾝ");
    EXPECT_TRUE(view.log.isEmpty()) << mode;
    EXPECT_EQ(view.rows.size(), 3u) << mode;
  }
  state.gSrchMode = "CIPYPULL";
  run.F_SERTCH("新宿区");
  EXPECT_EQ(view.ids(), QStringList({"5", "6"}));
}

TEST_F(SearchRunTest, NoRecordsEndWithAnEmptyListAndNoMessage) {
  typed("zzz", "ｽﾞｽﾞ");
  state.gSrchMode = "KANA";
  view.rows.resize(2);
  run.F_SERTCH("ｽﾞｽﾞ");
  EXPECT_TRUE(view.rows.empty());
  EXPECT_EQ(view.log, QStringList({"clrclip", "clear", "wait+", "events", "rows 0", "wait-", "focus"}));
  EXPECT_TRUE(boxes.oks.isEmpty());
}

TEST_F(SearchRunTest, InputsComeFromTheWindow) {
  typed("s", "ｼ");
  state.gSrchMode = "KANA";
  view.option = 2;  // partial
  view.pref = 2;
  run.F_SERTCH("ﾏﾁ");
  EXPECT_EQ(view.ids(), QStringList({"4"}));
  view.option = 0;  // exact
  view.pref = 0;
  run.F_SERTCH("ﾏﾁ");
  EXPECT_TRUE(view.ids().isEmpty());
  view.option = -1;  // nothing selected: partial
  view.pref = 1;
  view.city = 1;
  view.cityBox = "札幌市中央区";
  run.F_SERTCH("ｵｳｸ");  // matches the municipality kana of every Sapporo row
  EXPECT_EQ(view.ids(), QStringList({"1", "2", "3"}));
}

// A search started while the first lets events run wins; the first, when control returns,
// loads nothing, leaves the window to the second and closes its connection.
TEST_F(SearchRunTest, SecondSearchDuringTheFirstWins) {
  typed("shinjuku", "ｼﾝｼﾞｭｸ");
  state.gSrchMode = "KANA";
  int descriptorsDuringSecond = -1;
  view.onEvents = [&] {
    descriptorsDuringSecond = openDescriptors(path());
    typed("060", "060");
    state.gSrchMode = "ZIP";
    run.F_SERTCH("060");
  };
  run.F_SERTCH("ｼﾝｼﾞｭｸ");
  EXPECT_EQ(view.ids(), QStringList({"1", "3"}));
  EXPECT_EQ(view.log, QStringList({"clrclip", "clear", "wait+", "events",                         // first
                                   "clrclip", "clear", "wait+", "events", "rows 2", "wait-", "focus"}));  // second
  EXPECT_FALSE(view.waitVisible);
  EXPECT_GE(descriptorsDuringSecond, 1);
  EXPECT_EQ(openDescriptors(path()), 0);

  // The same search twice (Enter pressed twice): its rows once.
  view.log.clear();
  view.onEvents = [&] { run.F_SERTCH("060"); };
  run.F_SERTCH("060");
  EXPECT_EQ(view.ids(), QStringList({"1", "3"}));
  EXPECT_EQ(view.log.filter("rows").size(), 1);
}

// A message box of the loader runs its own event loop; a search started there wins too.
TEST_F(SearchRunTest, SearchDuringALoaderMessageWins) {
  test::makeDatabase(path(), test::zipdataSchema().replace("都道府県名漢字 TEXT NOT NULL", "都道府県名漢字 TEXT") +
                                 "INSERT INTO ZIPDATA VALUES (1,'0600000',NULL,'札幌市',NULL,1101,NULL,NULL,'ｷﾀ',NULL,NULL,NULL,NULL),"
                                 " (2,'0600001','北海道','札幌市',NULL,1101,NULL,NULL,'ﾐﾅﾐ',NULL,NULL,NULL,NULL);");
  typed("kita", "ｷﾀ");
  state.gSrchMode = "KANA";
  boxes.onOk = [&](const QString&) {
    boxes.onOk = nullptr;
    run.F_SERTCH("ﾐﾅﾐ");
  };
  run.F_SERTCH("ｷﾀ");
  EXPECT_EQ(view.ids(), QStringList({"2"}));
  EXPECT_EQ(boxes.oks.size(), 1);
}

// Records with a Null in a field shown unchanged are left out, and one box for the whole search
// names the field and how many were left out, however many there are.
TEST_F(SearchRunTest, NullRowsAreLeftOutWithOneBoxPerSearch) {
  test::makeDatabase(path(), test::zipdataSchema().replace("市区町村名漢字 TEXT NOT NULL", "市区町村名漢字 TEXT") +
                                 "INSERT INTO ZIPDATA VALUES (1,'0600000','北海道','札幌市',NULL,1101,NULL,NULL,'ｷﾀ',NULL,NULL,NULL,NULL);"
                                 "INSERT INTO ZIPDATA WITH RECURSIVE n(v) AS (SELECT 2 UNION ALL SELECT v + 1 FROM n WHERE v < 5001)"
                                 " SELECT v, '0600001', '北海道', NULL, NULL, 1101, NULL, NULL, 'ｷﾀｸ', NULL, NULL, NULL, NULL FROM n;");
  typed("kita", "ｷﾀ");
  state.gSrchMode = "KANA";
  run.F_SERTCH("ｷﾀ");
  EXPECT_EQ(view.ids(), QStringList({"1"}));
  ASSERT_EQ(boxes.oks.size(), 1);
  EXPECT_EQ(boxes.oks[0], "Invalid use of Null: 市区町村名漢字\r5000 件のレコードを表示していません。");
  // The rows once, then the search ends as every search does (a slow run lets events run more
  // than once while the query steps).
  EXPECT_EQ(view.log.filter("rows"), QStringList({"rows 1"}));
  EXPECT_EQ(view.log.mid(view.log.size() - 2), QStringList({"wait-", "focus"}));
}

// A record set that fails part way (a damaged page met after the first rows) shows the engine's
// text and leaves no rows at all.
TEST_F(SearchRunTest, AFailingStepLeavesNoRows) {
  test::makeDatabase(path(), "PRAGMA page_size = 1024;" + test::zipdataSchema() +
                                 "INSERT INTO ZIPDATA WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 3000)"
                                 " SELECT v, '0600001', '北海道', '札幌市', '北一条西', 1101, 'ﾎｯｶｲﾄﾞｳ', 'ｻｯﾎﾟﾛｼ', 'ｷﾀ', NULL, NULL,"
                                 " NULL, NULL FROM n;");
  QByteArray bytes = test::readFile(path());
  ASSERT_GT(bytes.size(), 40 * 1024);
  bytes.replace(bytes.size() - 8 * 1024, 8 * 1024, QByteArray(8 * 1024, '\xff'));  // the last leaves
  test::writeFile(path(), bytes);
  typed("kita", "ｷﾀ");
  state.gSrchMode = "KANA";
  view.rows.resize(2);
  run.F_SERTCH("ｷﾀ");
  EXPECT_TRUE(view.rows.empty());
  EXPECT_TRUE(view.log.filter("rows").isEmpty());
  ASSERT_EQ(boxes.oks.size(), 1);
  EXPECT_TRUE(boxes.oks[0].contains("malformed")) << boxes.oks[0].toStdString();
  EXPECT_EQ(view.log.last(), "focus");
  EXPECT_FALSE(view.waitVisible);
}

// Keys that would break a hand-written query are plain values: no message, no rows, no change.
TEST_F(SearchRunTest, HostileKeysFindNothingAndChangeNothing) {
  const QStringList keys = {"'", "\"", ";", "--", "[", "]", "ｼﾝ' OR '1'='1", "'; DROP TABLE ZIPDATA; --",
                            "] or 1=1 or [", QString(10000, u'ｱ'), QString(10000, u'\'')};
  const QByteArray before = test::readFile(path());
  for (const char* mode : {"KANA", "ZIP", "CIPYPULL"}) {
    for (int option : {0, 1, 2}) {
      for (const QString& key : keys) {
        typed(key, key);
        state.gSrchMode = mode;
        view.option = option;
        view.pref = 13;
        view.city = 1;
        view.cityBox = key;
        run.F_SERTCH(key);
        EXPECT_TRUE(view.rows.empty()) << mode << " " << key.left(20).toStdString();
        EXPECT_EQ(view.log.last(), "focus");
      }
    }
  }
  EXPECT_TRUE(boxes.oks.isEmpty()) << boxes.oks.value(0).toStdString();
  EXPECT_EQ(test::readFile(path()), before);
}

// Open or execute failing: the engine's text in an OK box, no rows, the label down, the focus on
// the list; the next search after the file is back works.
TEST_F(SearchRunTest, DatabaseGoneJunkOrLockedAfterStartUp) {
  const QByteArray good = test::readFile(path());
  sqlite3* locker = nullptr;
  typed("060", "060");
  state.gSrchMode = "ZIP";
  const auto expectFailure = [&](const char* what, const char* text) {
    view.log.clear();
    view.rows.resize(4);
    boxes.oks.clear();
    run.F_SERTCH("060");
    EXPECT_TRUE(view.rows.empty()) << what;
    ASSERT_EQ(boxes.oks.size(), 1) << what;
    EXPECT_TRUE(boxes.oks[0].contains(text)) << what << ": " << boxes.oks[0].toStdString();
    EXPECT_FALSE(view.waitVisible) << what;
    EXPECT_EQ(view.log.last(), "focus") << what;
    EXPECT_TRUE(view.log.filter("rows").isEmpty()) << what;
    if (!locker) {
      EXPECT_EQ(openDescriptors(path()), 0) << what;
    }
  };
  const auto expectWorks = [&](const char* what) {
    boxes.oks.clear();
    run.F_SERTCH("060");
    EXPECT_EQ(view.ids(), QStringList({"1", "3"})) << what;
    EXPECT_TRUE(boxes.oks.isEmpty()) << what;
  };

  QFile::remove(path());
  expectFailure("deleted", "unable to open");
  test::writeFile(path(), good);
  expectWorks("restored after deletion");

  test::writeFile(path(), QByteArray(8192, '\x5a'));
  expectFailure("junk", "not a database");
  test::writeFile(path(), good);
  expectWorks("restored after junk");

  ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &locker), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  expectFailure("locked", "locked");
  sqlite3_exec(locker, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(locker);
  // SQLite keeps a closed connection's descriptor while another connection of the process
  // holds a lock on the file; with the lock gone nothing may stay open.
  locker = nullptr;
  EXPECT_EQ(openDescriptors(path()), 0);
  expectWorks("unlocked");

  // The file going away while the label is up: the open connection still reads it.
  view.onEvents = [&] { QFile::remove(path()); };
  expectWorks("deleted during the pending events");
}

// A search long enough to let events run several times: 20,000 rows whose town-area kana all
// begin with ｷﾀ.
class LongSearchTest : public SearchRunTest {
 protected:
  void SetUp() override {
    SearchRunTest::SetUp();
    test::makeDatabase(path(), test::zipdataSchema() +
                                   "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 20000)"
                                   " INSERT INTO ZIPDATA SELECT i, '0600000', '北海道', '札幌市', NULL, 1101, NULL, NULL,"
                                   " 'ｷﾀ' || i, NULL, NULL, NULL, NULL FROM c;");
    typed("kita", "ｷﾀ");
    state.gSrchMode = "KANA";
    // Events on every chance, the offer at once: the test decides at which pass to act.
    run.setLimits({std::chrono::seconds(30), std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
  }
  // The log ends as every search does, with nothing added to the list.
  void expectEndedEmpty(const char* what) {
    EXPECT_TRUE(view.rows.empty()) << what;
    EXPECT_TRUE(view.log.filter("rows").isEmpty()) << what;
    EXPECT_FALSE(view.waitVisible) << what;
    EXPECT_FALSE(view.cancelOffered) << what;
    EXPECT_EQ(view.log.last(), "focus") << what;
    EXPECT_FALSE(run.isRunning()) << what;
    EXPECT_EQ(openDescriptors(path()), 0) << what;
  }
};

// Cancelled before the query, while it runs, or while the rows load: an empty list and no box.
TEST_F(LongSearchTest, ACancelledSearchEndsEmptyAndSilent) {
  for (int pass : {1, 2, 5, 40}) {
    view.log.clear();
    view.eventPasses = 0;
    view.onEachEvents = [&](int n) {
      if (n == pass) run.cancel();
    };
    run.F_SERTCH("ｷﾀ");
    expectEndedEmpty(("pass " + std::to_string(pass)).c_str());
    EXPECT_EQ(view.eventPasses, pass) << pass;
    EXPECT_EQ(view.log.contains("offer+"), pass > 1) << pass;
    EXPECT_TRUE(boxes.oks.isEmpty()) << pass;
  }
  // A cancel with no search running is forgotten: the next search is whole.
  view.onEachEvents = nullptr;
  run.cancel();
  run.F_SERTCH("ｷﾀ");
  EXPECT_EQ(view.rows.size(), 20000u);
}

TEST_F(LongSearchTest, TheTimeLimitStopsASearchWithAMessage) {
  run.setLimits({std::chrono::milliseconds(1), std::chrono::hours(1), std::chrono::hours(1)});
  view.rows.resize(2);
  boxes.onOk = [&](const QString&) { EXPECT_EQ(view.log.last(), "focus") << "the focus moves before the box"; };
  run.F_SERTCH("ｷﾀ");
  expectEndedEmpty("time limit");
  ASSERT_EQ(boxes.oks.size(), 1);
  EXPECT_EQ(boxes.oks[0], kSearchTimeLimitText.arg(0.001));
}

// A newer search started while the first lets events run mid-query wins, as at the first pass.
TEST_F(LongSearchTest, ANewerSearchStartedMidQueryWins) {
  view.onEachEvents = [&](int n) {
    if (n != 3) return;
    typed("060", "060");
    state.gSrchMode = "ZIP";
    run.F_SERTCH("060000");
  };
  run.F_SERTCH("ｷﾀ");
  EXPECT_EQ(view.rows.size(), 20000u);  // the newer search: every row has postal code 0600000
  EXPECT_EQ(view.log.filter("rows").size(), 1);
  EXPECT_EQ(view.log.last(), "focus");
  EXPECT_FALSE(view.waitVisible);
  EXPECT_TRUE(boxes.oks.isEmpty());
  EXPECT_EQ(openDescriptors(path()), 0);
}

// Hostile files: refused with a message naming the fault before anything of theirs runs, the
// focus on the list before the box, in bounded time, the file unchanged.
TEST_F(SearchRunTest, HostileDatabasesAreRefusedBeforeTheyRun) {
  typed("kita", "ｷﾀ");
  state.gSrchMode = "KANA";
  for (const test::HostileDatabase& hostile : test::hostileDatabases()) {
    test::makeDatabase(path(), hostile.sql);
    const QByteArray before = test::readFile(path());
    boxes.oks.clear();
    view.log.clear();
    boxes.onOk = [&](const QString&) { EXPECT_EQ(view.log.last(), "focus") << hostile.what; };
    const auto began = std::chrono::steady_clock::now();
    run.F_SERTCH("ｷﾀ");
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5)) << hostile.what;
    if (hostile.searchable) {
      EXPECT_EQ(view.ids(), QStringList({"1"})) << hostile.what;
      EXPECT_TRUE(boxes.oks.isEmpty()) << hostile.what;
    } else {
      EXPECT_TRUE(view.rows.empty()) << hostile.what;
      ASSERT_EQ(boxes.oks.size(), 1) << hostile.what;
      EXPECT_TRUE(boxes.oks[0].contains(hostile.refusal)) << hostile.what << ": " << boxes.oks[0].toStdString();
    }
    EXPECT_EQ(view.log.last(), "focus") << hostile.what;
    EXPECT_FALSE(view.waitVisible) << hostile.what;
    EXPECT_EQ(test::readFile(path()), before) << hostile.what;
  }
}

TEST_F(SearchRunTest, SearchButton) {
  const struct {
    const char* box;
    const char* label;
    const char* mode;
    QStringList ids;
  } cases[] = {
      {"160", "160", "ZIP", {"5"}},
      {"160-0022", "1600022", "ZIP", {"5"}},
      {"16", "16", "ZIP", {"5", "6"}},
      {"1a2", "ｱ", "KANA", {"2"}},
      {"shinjuku", "ｼﾝｼﾞｭｸ", "KANA", {"5"}},
      {"ａ１２３", "ｱ", "KANA", {"2"}},  // full-width digits are not digits here
  };
  for (const auto& c : cases) {
    typed(QString::fromUtf8(c.box), QString::fromUtf8(c.label));
    state.gSrchMode = "CIPYPULL";
    state.gSrchKey = "unchanged";
    run.BtnSERCH_Click();
    EXPECT_EQ(state.gSrchMode, c.mode) << c.box;
    EXPECT_EQ(state.gSrchKey, "unchanged") << c.box;
    EXPECT_EQ(view.ids(), c.ids) << c.box;
  }
  // An empty box: nothing at all.
  typed("", "ｼﾝ");
  state.gSrchMode = "KANA";
  view.log.clear();
  run.BtnSERCH_Click();
  EXPECT_TRUE(view.log.isEmpty());
  EXPECT_EQ(state.gSrchMode, "KANA");
}

TEST_F(SearchRunTest, CitySearchButton) {
  typed("", "");
  // The placeholder selected: the city list is emptied, nothing searched, the mode set anyway.
  state.gSrchMode = "KANA";
  view.pref = 13;
  view.city = 0;
  view.cityBox = "市町村を選択してください";
  run.BtnCITY_Click();
  EXPECT_EQ(state.gSrchMode, "CIPYPULL");
  EXPECT_EQ(view.log, QStringList({"clearcity"}));
  EXPECT_TRUE(view.cityBox.isEmpty());

  // Pressed again: an empty city text asks first; No stops.
  view.log.clear();
  boxes.answers = {false};
  run.BtnCITY_Click();
  EXPECT_EQ(boxes.questions, QStringList({"全県の検索になります。時間がかかりますがよろしいですか？"}));
  EXPECT_EQ(boxes.captions, QStringList({"telmaro"}));
  EXPECT_TRUE(view.log.isEmpty());

  // Yes searches with the empty key: the whole chosen prefecture, then the whole table.
  boxes.answers = {true};
  run.BtnCITY_Click();
  EXPECT_EQ(view.ids(), QStringList({"5", "6"}));
  boxes.answers = {true};
  view.pref = 0;
  run.BtnCITY_Click();
  EXPECT_EQ(view.ids(), QStringList({"1", "2", "3", "4", "5", "6"}));

  // A city chosen: no question, its name is the key.
  boxes.questions.clear();
  view.pref = 1;
  view.city = 1;
  view.cityBox = "札幌市中央区";
  run.BtnCITY_Click();
  EXPECT_EQ(view.ids(), QStringList({"1", "2", "3"}));
  EXPECT_TRUE(boxes.questions.isEmpty());

  // Enter right after a city search keeps "CIPYPULL": the label's text is tested as a city name.
  view.label = "新宿区";
  view.box = "x";
  view.pref = 0;
  view.city = -1;
  view.cityBox.clear();
  run.F_SERTCH(view.label);
  EXPECT_EQ(view.ids(), QStringList({"5", "6"}));
}

}  // namespace
}  // namespace telmaro

namespace telmaro {
namespace {

// The address engine as a script: the answer it gives, and what it was asked.
class ScriptedLookup : public AddressLookup {
 public:
  std::optional<AddressFinding> find(const QString& path, const QString& key) override {
    asked.append(key);
    EXPECT_FALSE(path.isEmpty());
    return answer;
  }
  std::optional<AddressFinding> answer;
  QStringList asked;
};

class SearchRunAddressTest : public SearchRunTest {
 protected:
  void SetUp() override {
    SearchRunTest::SetUp();
    run.setAddressLookup(&lookup);
    state.gSrchMode = "KANA";
  }
  ScriptedLookup lookup;
};

// The engine's records first, in its order, then the name search's without them; the decided
// one picked; the reading shown. The engine reads the box's text, blanks and all.
TEST_F(SearchRunAddressTest, EnginesRecordsFirstThenTheNameSearchsOnce) {
  typed("札幌市中央区 大通西3-7", "札幌市中央区大通西３－７");
  lookup.answer = AddressFinding{{3, 1}, true, "札幌市中央区 大通西 ３丁目 7"};
  run.F_SERTCH("札幌市中央区");
  EXPECT_EQ(lookup.asked, QStringList({"札幌市中央区 大通西3-7"}));
  EXPECT_EQ(view.ids(), QStringList({"3", "1", "2"}));  // then 旭ケ丘 of the name search, 大通西 once
  EXPECT_EQ(view.log, QStringList({"clrclip", "clear", "wait+", "events", "rows 2", "rows 1", "wait-", "focus",
                                   "reading 札幌市中央区 大通西 ３丁目 7", "pick"}));
  EXPECT_TRUE(boxes.oks.isEmpty());
}

TEST_F(SearchRunAddressTest, NothingIsPickedUnlessTheFirstRowIsTheDecidedOne) {
  typed("札幌市中央区大通西", "札幌市中央区大通西");
  lookup.answer = AddressFinding{{3, 2}, false, ""};
  run.F_SERTCH("札幌市中央区大通西");
  EXPECT_EQ(view.ids(), QStringList({"3", "2"}));
  EXPECT_FALSE(view.log.contains("pick"));
  EXPECT_FALSE(view.log.join(' ').contains("reading"));
  // The decided record left out by the prefecture list: neither listed nor picked.
  view.log.clear();
  view.pref = 13;  // 東京都
  lookup.answer = AddressFinding{{3}, true, "札幌市中央区 大通西 ３丁目"};
  run.F_SERTCH("札幌市中央区大通西");
  EXPECT_TRUE(view.ids().isEmpty());
  EXPECT_FALSE(view.log.contains("pick"));
}

TEST_F(SearchRunAddressTest, WithoutAnAnswerTheNameSearchAlone) {
  typed("大通西", "大通西");
  lookup.answer = std::nullopt;
  run.F_SERTCH("大通西");
  EXPECT_EQ(view.ids(), QStringList({"3"}));
  // Ids the table lacks give no rows; kana searches and code prefixes never ask the engine.
  lookup.answer = AddressFinding{{99, 3}, true, ""};
  run.F_SERTCH("大通西");
  EXPECT_EQ(view.ids(), QStringList({"3"}));
  lookup.asked.clear();
  typed("shinjuku", "ｼﾝｼﾞｭｸ");
  run.F_SERTCH("ｼﾝｼﾞｭｸ");
  state.gSrchMode = "ZIP";
  typed("160", "160");
  run.F_SERTCH("160");
  EXPECT_TRUE(lookup.asked.isEmpty());
  EXPECT_TRUE(boxes.oks.isEmpty());
}

// A whole code the database has no record of is asked of the engine (a code an earlier edition
// had): the records it offers are listed, the decided one picked, its reading and reasons shown.
// A code the data has, a prefix, a longer number and every other search never ask.
TEST_F(SearchRunAddressTest, AWholeCodeTheDataLacksIsAskedOfTheEngine) {
  const AddressFinding retired{{3}, true, "この郵便番号は2025年11月版まで使われていました: 北海道札幌市中央区大通西",
                               "この郵便番号は2025年11月版まで使われていました: 北海道札幌市中央区大通西"};
  const AddressFinding open{{2, 3}, false, "二つの候補", "今の郵便番号は決まりません"};
  const AddressFinding nowhere{{}, false, "今のデータにない住所", "今のデータにない住所"};
  const struct {
    const char* name;
    const char* key;
    std::optional<AddressFinding> answer;
    int pref;
    bool asked;
    QStringList ids;
    bool picked;
  } cases[] = {
      {"retired, decided", "0038577", retired, 0, true, {"3"}, true},
      {"retired, several records", "0038577", open, 0, true, {"2", "3"}, false},
      {"retired, no record today", "0038577", nowhere, 0, true, {}, false},
      {"no edition had it", "0038577", std::nullopt, 0, true, {}, false},
      {"an id the table lacks", "0038577", AddressFinding{{99}, true, "", ""}, 0, true, {}, false},
      {"the prefecture list leaves it out", "0038577", retired, 13, true, {}, false},
      {"a code the data has", "1600022", retired, 0, false, {"5"}, true},
      // the engine's records of it are left out as well
      {"a code the prefecture list leaves out", "1600022", AddressFinding{{5}, true, "", ""}, 1, true, {}, false},
      {"a prefix", "0600", retired, 0, false, {"1", "3"}, false},
      {"a prefix of none", "0038", retired, 0, false, {}, false},
      {"eight digits", "00385770", retired, 0, false, {}, false},
  };
  state.gSrchMode = "ZIP";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    typed(c.key, c.key);
    view.log.clear();
    view.pref = c.pref;
    lookup.asked.clear();
    lookup.answer = c.answer;
    run.F_SERTCH(c.key);
    EXPECT_EQ(lookup.asked, c.asked ? QStringList{c.key} : QStringList{});
    EXPECT_EQ(view.ids(), c.ids);
    EXPECT_EQ(view.log.contains("pick"), c.picked);
    const bool said = c.asked && c.answer;
    EXPECT_EQ(view.log.contains("reading " + (said ? c.answer->reading : QString())), said && !c.answer->reading.isEmpty());
    EXPECT_EQ(view.reasons, said ? c.answer->reasons : QString());
    EXPECT_FALSE(view.waitVisible);
    EXPECT_TRUE(boxes.oks.isEmpty());
  }
}

// A code whose records are all left out for a Null says so in its box, and asks nothing more.
TEST_F(SearchRunAddressTest, ACodeWhoseRecordsAreLeftOutAsksNothing) {
  test::makeDatabase(path(), test::zipdataSchema().replace("市区町村名漢字 TEXT NOT NULL", "市区町村名漢字 TEXT") +
                                 "INSERT INTO ZIPDATA VALUES (1,'0600001','北海道',NULL,NULL,1101,NULL,NULL,NULL,NULL,NULL,NULL,NULL);");
  state.gSrchMode = "ZIP";
  typed("0600001", "0600001");
  lookup.answer = AddressFinding{{1}, true, "読み", ""};
  run.F_SERTCH("0600001");
  EXPECT_TRUE(lookup.asked.isEmpty());
  EXPECT_TRUE(view.ids().isEmpty());
  ASSERT_EQ(boxes.oks.size(), 1);
  EXPECT_EQ(boxes.oks[0], "Invalid use of Null: 市区町村名漢字\r1 件のレコードを表示していません。");
}

}  // namespace
}  // namespace telmaro
