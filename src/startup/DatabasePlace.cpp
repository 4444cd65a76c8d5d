// The places of the settings file and of the database.
#include "startup/DatabasePlace.h"

#include <sys/stat.h>

namespace telmaro {

bool isOrdinaryFile(const QString& path) {
  // A NUL would end the C string early, and stat would test a shorter path than the one given.
  if (path.isEmpty() || path.contains(QChar(u'\0'))) return false;
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file passes.
  return ::stat(path.toUtf8().constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QString settingsFilePath(const AppLocations& where, const QString& appName) {
  // Without the empty check the path would land in the root folder, as "/" + appName + ".INI".
  return where.configDir.isEmpty() ? QString() : where.configDir + u'/' + appName + QStringLiteral(".INI");
}

QString settingsDatabaseDir(const QString& given, const QString& programDir) {
  if (given.isEmpty() || given.startsWith(u'/')) return given;
  return programDir + u'/' + given;
}

QString defaultDatabaseDir(const AppLocations& where, const QString& fileName,
                           const std::function<bool(const QString&)>& isOrdinaryFile) {
  // The parameter hides the free function of the same name, so the caller's test decides.
  if (where.installed && isOrdinaryFile(where.userDataDir + u'/' + fileName)) return where.userDataDir + u'/';
  return (where.installed ? where.sharedDataDir : where.programDir) + u'/';
}

}  // namespace telmaro
