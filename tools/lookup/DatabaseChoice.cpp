// Finding, proving and reading the database.
#include "lookup/DatabaseChoice.h"

#include "address/AddressIndex.h"
#include "db/Database.h"
#include "startup/DatabasePlace.h"
#include "startup/SettingsFile.h"
#include "startup/SettingsState.h"
#include "startup/StartUp.h"

#include <QFileInfo>
#include <QStringList>

namespace telmaro::lookup {
namespace {

const QString kAppName = QStringLiteral("TELMARO");
const QString kDatabaseName = QStringLiteral("TELMARO.MDB");

}  // namespace

DatabaseChoice chooseDatabase(const std::optional<QString>& given, const AppLocations& where) {
  if (given) return {*given, {}};
  QStringList looked;
  const auto lookAt = [&](const QString& path) {
    if (!looked.contains(path)) looked.append(path);
    return isOrdinaryFile(path);
  };

  const QString settingsPath = settingsFilePath(where, kAppName);
  SettingsState settings;
  settings.gAppName = kAppName;
  if (isOrdinaryFile(settingsPath) && !F_ReadINI(settings, settingsPath)) {
    const QString dir = settingsDatabaseDir(settings.gMDBpath, where.programDir);
    if (!dir.isEmpty() && !settings.gMDBnme.isEmpty() && lookAt(dir + settings.gMDBnme)) {
      return {dir + settings.gMDBnme, {}};
    }
  }
  const QString fallback = defaultDatabaseDir(where, kDatabaseName, lookAt) + kDatabaseName;
  if (lookAt(fallback)) return {fallback, {}};
  return {{}, QStringLiteral("no database found (looked for %1; --db names one)").arg(looked.join(QStringLiteral(", ")))};
}

OpenedEngine openEngine(const QString& path) {
  const auto fail = [&](const QString& why) { return OpenedEngine{nullptr, path + QStringLiteral(": ") + why, {}}; };
  if (!isOrdinaryFile(path)) {
    return fail(QFileInfo::exists(path) ? QStringLiteral("not an ordinary file") : QStringLiteral("no such file"));
  }
  SettingsState place;
  place.gMDBnme = path;
  if (const std::optional<QString> unusable = mdbUnusableReason(place)) return fail(*unusable);

  Connection connection;
  if (DbStatus failed = connection.open(path)) return fail(failed->description);
  DbResult<std::shared_ptr<const AddressIndex>> built = AddressIndex::build(connection);
  connection.close();
  if (!built) return fail(built.error().description);
  return {*built, {}, path};
}

OpenedEngine engineFor(const std::optional<std::string>& db, const AppLocations& where) {
  const DatabaseChoice choice =
      chooseDatabase(db ? std::optional<QString>(QString::fromUtf8(*db)) : std::nullopt, where);
  if (!choice.error.isEmpty()) return {nullptr, choice.error, {}};
  return openEngine(choice.path);
}

}  // namespace telmaro::lookup
