// Reading a database into a snapshot, and the watch that reads it again when it is replaced.
#include "server/ServedDatabase.h"

#include "address/AddressIndex.h"
#include "db/Database.h"
#include "db/HistoryTables.h"
#include "lookup/DatabaseChoice.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <vector>

namespace telmaro::server {
namespace {

// TELMARO_INFO's keys and values in the order they were written; none when the file has no
// such table (a database made by hand or by an early builder).
std::vector<std::pair<QString, QString>> infoEntries(const QString& path) {
  std::vector<std::pair<QString, QString>> entries;
  Connection connection;
  if (connection.open(path)) return entries;
  if (connection.requireOrdinaryTable(QStringLiteral("TELMARO_INFO"))) return entries;
  DbResult<Recordset> rs =
      connection.execute(QStringLiteral("SELECT CAST(key AS TEXT), CAST(value AS TEXT) FROM TELMARO_INFO ORDER BY rowid"));
  if (!rs) return entries;
  while (!rs->eof()) {
    entries.emplace_back(rs->value(0).value_or(QString()), rs->value(1).value_or(QString()));
    if (rs->moveNext()) break;
  }
  return entries;
}

// The earlier editions the database's history was made from, oldest first; none when the file
// has no history or it cannot be read (the look-ups do not depend on it).
QJsonArray historyEditions(const QString& path) {
  QJsonArray list;
  Connection connection;
  if (connection.open(path)) return list;
  const DbResult<History> history = readHistory(connection);
  if (!history) return list;
  for (const HistoryEdition& e : history->editions) {
    QJsonObject o;
    o.insert(QStringLiteral("edition"), e.edition);
    o.insert(QStringLiteral("kind"), historyKindName(e.kind));
    o.insert(QStringLiteral("file"), e.file);
    o.insert(QStringLiteral("size"), e.size);
    o.insert(QStringLiteral("sha256"), e.sha256);
    o.insert(QStringLiteral("records"), e.records);
    list.append(o);
  }
  return list;
}

bool isEditionDate(const QString& text) {
  return text.size() == 10 && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

// The body of /api/v1/info: the edition, the records, the history's editions, the build and
// each source file (ken_all.file, ken_all.size, ken_all.sha256, ... grouped by their prefix).
std::string infoJson(const DataSnapshot& snapshot, const std::vector<std::pair<QString, QString>>& entries) {
  QJsonObject info;
  info.insert(QStringLiteral("edition"), snapshot.edition ? QJsonValue(*snapshot.edition) : QJsonValue());
  info.insert(QStringLiteral("records"), qint64(snapshot.index->recordCount()));
  info.insert(QStringLiteral("history"), historyEditions(snapshot.path));
  std::map<QString, QJsonObject> sources;
  std::vector<QString> order;
  for (const auto& [key, value] : entries) {
    if (key == u"built" || key == u"builder") {
      info.insert(key, value);
      continue;
    }
    const qsizetype dot = key.indexOf(u'.');
    if (dot <= 0) continue;
    const QString source = key.left(dot), field = key.mid(dot + 1);
    if (field != u"file" && field != u"entry" && field != u"size" && field != u"sha256") continue;
    if (!sources.count(source)) order.push_back(source);
    QJsonObject& o = sources[source];
    o.insert(QStringLiteral("source"), source);
    if (field == u"size") {
      bool ok = false;
      const qint64 n = value.toLongLong(&ok);
      o.insert(field, ok ? QJsonValue(n) : QJsonValue(value));
    } else {
      o.insert(field, value);
    }
  }
  QJsonArray list;
  for (const QString& source : order) list.append(sources[source]);
  info.insert(QStringLiteral("sources"), list);
  info.insert(QStringLiteral("loaded"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
  std::string json = QJsonDocument(info).toJson(QJsonDocument::Compact).toStdString();
  json += '\n';
  return json;
}

}  // namespace

std::shared_ptr<const DataSnapshot> readSnapshot(const QString& path, QString& error) {
  auto snapshot = std::make_shared<DataSnapshot>();
  snapshot->path = path;
  snapshot->identity = fileIdentity(path);
  lookup::OpenedEngine engine = lookup::openEngine(path);
  if (!engine.index) {
    error = engine.error;
    return nullptr;
  }
  snapshot->index = engine.index;
  const std::vector<std::pair<QString, QString>> entries = infoEntries(path);
  for (const auto& [key, value] : entries) {
    if (key == u"edition" && isEditionDate(value)) snapshot->edition = value;
  }
  snapshot->infoJson = infoJson(*snapshot, entries);
  return snapshot;
}

ServedDatabase::ServedDatabase(std::shared_ptr<const DataSnapshot> first, Log log)
    : current_(std::move(first)), log_(std::move(log)) {}

ServedDatabase::~ServedDatabase() {
  {
    std::lock_guard lock(stopMutex_);
    stopping_ = true;
  }
  stopSignal_.notify_all();
  if (watcher_.joinable()) watcher_.join();
}

ServedDatabase::Look ServedDatabase::look() {
  std::lock_guard lock(lookMutex_);
  const std::shared_ptr<const DataSnapshot> now = current();
  const std::optional<FileIdentity> identity = fileIdentity(now->path);
  if (identity == now->identity) return Look::Same;
  if (failedKnown_ && identity == failedIdentity_) return Look::Failed;  // already tried as it is
  QString error;
  std::shared_ptr<const DataSnapshot> next = identity ? readSnapshot(now->path, error) : nullptr;
  if (!next) {
    failedKnown_ = true;
    failedIdentity_ = identity;
    if (log_) {
      log_(identity ? QStringLiteral("cannot read the replaced database, still answering from the old one: %1").arg(error)
                    : QStringLiteral("%1: the database is gone, still answering from the one read before").arg(now->path));
    }
    return Look::Failed;
  }
  failedKnown_ = false;
  current_.store(next);
  if (log_) {
    log_(QStringLiteral("%1: read again (edition %2)").arg(now->path, next->edition.value_or(QStringLiteral("unknown"))));
  }
  return Look::Reloaded;
}

void ServedDatabase::watch(std::chrono::milliseconds interval) {
  watcher_ = std::thread([this, interval] {
    std::unique_lock lock(stopMutex_);
    while (!stopSignal_.wait_for(lock, interval, [this] { return stopping_; })) {
      lock.unlock();
      look();
      lock.lock();
    }
  });
}

}  // namespace telmaro::server
