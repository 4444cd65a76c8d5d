// Fuzz target: a database file as the program opens and searches it. Each input is the whole
// file; it goes through the start-up probe and then one of the program's other readings of it,
// chosen by a hash of the input: the prefecture list, the city list, or one of three searches
// run by SearchRun over a window of its own, as after the file had passed (or failed) the
// probe. (One reading per input: each opens the file anew, which is most of an input's cost.) Besides not crashing, every statement must end within its bounds and every search
// must wind up (wait label hidden, nothing left running).
#include "platform/MessageBoxes.h"
#include "romaji/SearchState.h"
#include "db/DbError.h"
#include "search/PickLists.h"
#include "search/SearchRun.h"
#include "startup/SettingsState.h"
#include "startup/StartUp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace telmaro;

class CountingBoxes : public MessageBoxes {
 public:
  void ok(const QString&) override { ++shown; }
  bool yesNo(const QString&, const QString&) override { return true; }
  int shown = 0;
};

class CollectingList : public PickList {
 public:
  void clear() override { entries.clear(); }
  void add(const QString& text) override { entries.append(text); }
  void setText(const QString&) override {}
  void setFocus() override {}
  QStringList entries;
};

// The window as the fuzzed searches see it.
class FuzzView : public SearchView {
 public:
  QString searchBoxText() const override { return QStringLiteral("x"); }
  QString kanaLabelText() const override { return key; }
  void clearDetailFields() override {}
  void setWaitVisible(bool visible) override { waiting = visible; }
  void setCancelOffered(bool) override {}
  void processPendingEvents() override {}
  void focusResultList() override {}
  int matchOption() const override { return option; }
  int prefectureIndex() const override { return pref; }
  int cityIndex() const override { return city; }
  QString cityText() const override { return cityName; }
  void clearCityList() override {}
  void clearRows() override { rows = 0; }
  void addRows(ResultRows added) override { rows += added.size(); }

  QString key, cityName;
  int option = 1, pref = 0, city = -1;
  bool waiting = false;
  std::size_t rows = 0;
};

// The fuzzed file lives in memory-backed storage where there is one, so that writing it for
// every input costs little.
QString fuzzFolder() {
  static QTemporaryDir dir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/telmaro-fuzz-XXXXXX")
                                                     : QDir::tempPath() + QStringLiteral("/telmaro-fuzz-XXXXXX"));
  return dir.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SettingsState settings{QStringLiteral("TELMARO"), fuzzFolder() + u'/', QStringLiteral("TELMARO.MDB"),
                         QStringLiteral("ZIPDATA")};
  {
    QFile f(settings.databasePath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  const auto began = std::chrono::steady_clock::now();
  (void)mdbUnusableReason(settings);

  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;

  CountingBoxes boxes;
  CollectingList list;
  FuzzView view;
  SearchState state;
  SearchRun run(view, boxes, settings, state);
  run.setLimits({std::chrono::seconds(2), std::chrono::milliseconds(50), std::chrono::milliseconds(300)});
  const struct {
    const char* mode;
    const char* key;
    int option, pref, city;
    const char* cityName;
  } searches[] = {
      {"KANA", "ｷﾀ", 2, 1, 1, "札幌市中央区"},
      {"ZIP", "060", 1, 0, -1, ""},
      {"CIPYPULL", "", 1, 0, -1, ""},  // the whole table
  };
  const std::uint32_t reading = hash % 5;
  if (reading == 0) {
    F_setKEN(list, settings.databasePath(), boxes);
  } else if (reading == 1) {
    F_setCITY(list, 1, settings.databasePath(), boxes);
  } else {
    const auto& s = searches[reading - 2];
    state.gSrchMode = QString::fromUtf8(s.mode);
    view.key = QString::fromUtf8(s.key);
    view.option = s.option;
    view.pref = s.pref;
    view.city = s.city;
    view.cityName = QString::fromUtf8(s.cityName);
    run.F_SERTCH(view.key);
    if (view.waiting || run.isRunning()) std::abort();  // every search winds up
  }
  // A few statements, each bounded by its time limit (two to ten seconds) and its work.
  if (std::chrono::steady_clock::now() - began > std::chrono::seconds(40)) std::abort();
  return 0;
}
