// The refresh target and the settings that follow it.
#include "refresh/RefreshTarget.h"

#include "startup/SettingsFile.h"

#include <QFileInfo>

namespace telmaro {
namespace {

const QString kDatabaseName = QStringLiteral("TELMARO.MDB");

}  // namespace

RefreshTarget refreshTarget(const SettingsState& settings, const AppLocations& where) {
  if (!where.installed) return {settings.databasePath(), false};
  const QString own = where.userDataDir + u'/' + kDatabaseName;
  // The same file, however the two paths are spelled.
  const QFileInfo inUse(settings.databasePath());
  const QFileInfo target(own);
  const bool same = settings.databasePath() == own ||
                    (inUse.exists() && target.exists() && inUse.canonicalFilePath() == target.canonicalFilePath());
  return {own, !same};
}

bool prepareRefreshTarget(const RefreshTarget& target, const AppLocations& where) {
  if (!where.installed) return true;
  return makeUserDirectory(QFileInfo(target.database).path());
}

void followRefreshTarget(SettingsState& settings, const AppLocations& where, const RefreshTarget& target) {
  if (!target.moves) return;
  const QFileInfo file(target.database);
  settings.gMDBpath = file.path() + u'/';
  settings.gMDBnme = file.fileName();
  if (where.configDir.isEmpty()) return;
  makeUserDirectory(where.configDir);
  F_WriteINI(settings, where.configDir + u'/' + settings.gAppName + QStringLiteral(".INI"));
}

}  // namespace telmaro
