// Fuzz target: a database file's history tables as readHistory reads them. Each input is the
// whole file. Besides not crashing, the reading must end within its bounds and give only rows of
// their form: no list longer than the table limit, no text longer than the text limit, every
// postal code seven digits and every edition a date.
#include "db/Database.h"
#include "db/HistoryTables.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace telmaro;

// The fuzzed file lives in memory-backed storage where there is one.
QString fuzzFile() {
  static QTemporaryDir dir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/telmaro-fuzz-XXXXXX")
                                                     : QDir::tempPath() + QStringLiteral("/telmaro-fuzz-XXXXXX"));
  return dir.path() + QStringLiteral("/TELMARO.MDB");
}

void require(bool holds) {
  if (!holds) std::abort();
}

void requireCode(const QString& code) {
  require(code.size() == 7);
  for (QChar c : code) require(c >= u'0' && c <= u'9');
}

void requireEdition(const QString& edition) {
  require(edition.size() == 10 && QDate::fromString(edition, Qt::ISODate).isValid());
}

void requireText(const QString& text) { require(text.size() <= kMaxHistoryText); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString path = fuzzFile();
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  const auto began = std::chrono::steady_clock::now();
  Connection conn;
  if (conn.open(path)) return 0;
  const DbResult<History> history = readHistory(conn);
  if (history) {
    const History& h = *history;
    require(qint64(h.editions.size()) <= kMaxHistoryRows && qint64(h.municipalities.size()) <= kMaxHistoryRows &&
            qint64(h.towns.size()) <= kMaxHistoryRows && qint64(h.codes.size()) <= kMaxHistoryRows);
    for (const auto& e : h.editions) {
      requireEdition(e.edition);
      requireText(e.file);
      require(!e.file.isEmpty() && e.size >= 0 && e.records >= 0);
    }
    for (const auto& m : h.municipalities) {
      requireEdition(m.lastEdition);
      for (const QString* t : {&m.prefecture, &m.oldName, &m.oldKana, &m.todayName}) requireText(*t);
      require(!m.oldName.isEmpty() && m.records >= 0);
    }
    for (const auto& t : h.towns) {
      requireEdition(t.lastEdition);
      requireCode(t.code);
      for (const QString* s : {&t.prefecture, &t.municipality, &t.municipalityThen, &t.town, &t.townKana}) requireText(*s);
      for (const auto& today : t.today) {
        requireCode(today.code);
        requireText(today.town);
        requireText(today.municipality);
      }
    }
    for (const auto& c : h.codes) {
      requireEdition(c.lastEdition);
      requireCode(c.code);
      if (c.todayCode) requireCode(*c.todayCode);
      for (const QString* s : {&c.prefecture, &c.municipality, &c.town, &c.note, &c.business}) requireText(*s);
    }
  }
  // Five statements, each bounded by the connection's time limit (ten seconds) and its work.
  require(std::chrono::steady_clock::now() - began < std::chrono::seconds(60));
  return 0;
}
