// The installed-or-portable decision and the folders that follow from it.
#include "startup/AppLocations.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace telmaro {
namespace {

const QString kStem = QStringLiteral("telmaro");

bool isDirectory(const QString& path) {
  struct stat st {};
  return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool inGroup(gid_t gid) {
  if (gid == ::getegid()) return true;
  const int n = ::getgroups(0, nullptr);
  if (n <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(n));
  const int got = ::getgroups(n, groups.data());
  for (int i = 0; i < got; ++i)
    if (groups[static_cast<std::size_t>(i)] == gid) return true;
  return false;
}

// Whether the effective user may create files in dir. The kernel's answer (which also knows
// about read-only mounts) comes first; root, whom the kernel lets through everywhere, must
// further be granted write by the mode bits that apply to it as owner, group member or other.
bool userCanWrite(const QString& dir) {
  const QByteArray path = QFile::encodeName(dir);
  if (dir.isEmpty() || ::faccessat(AT_FDCWD, path.constData(), W_OK | X_OK, AT_EACCESS) != 0) return false;
  if (::geteuid() != 0) return true;
  struct stat st {};
  if (::stat(path.constData(), &st) != 0) return false;
  if (st.st_uid == ::geteuid()) return (st.st_mode & S_IWUSR) != 0;
  if (inGroup(st.st_gid)) return (st.st_mode & S_IWGRP) != 0;
  return (st.st_mode & S_IWOTH) != 0;
}

QString sharedDirBeside(const QString& programDir) {
  return QDir::cleanPath(programDir + QStringLiteral("/../share/") + kStem);
}

QString homeDirectory(const QProcessEnvironment& environment) {
  const QString home = environment.value(QStringLiteral("HOME"));
  if (!home.isEmpty()) return home;
  if (const passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] != '\0') {
    return QFile::decodeName(pw->pw_dir);
  }
  return QString();
}

// $variable when it holds an absolute path (the XDG rules ignore a relative one), else
// home + fallback; "" when neither is known.
QString xdgBase(const QProcessEnvironment& environment, const QString& variable, const QString& fallback) {
  const QString value = environment.value(variable);
  if (value.startsWith(u'/')) return value;
  const QString home = homeDirectory(environment);
  return home.isEmpty() ? QString() : home + fallback;
}

QString under(const QString& base) { return base.isEmpty() ? QString() : QDir::cleanPath(base + u'/' + kStem); }

}  // namespace

AppLocations portableLocations(const QString& programDir) {
  return AppLocations{false, programDir, programDir, programDir, programDir};
}

bool isInstalledProgramDir(const QString& programDir) {
  if (QDir(programDir).dirName() == QStringLiteral("bin") && isDirectory(sharedDirBeside(programDir))) return true;
  return !userCanWrite(programDir);
}

AppLocations locateApp(const QString& programDir, const QProcessEnvironment& environment) {
  if (!isInstalledProgramDir(programDir)) return portableLocations(programDir);
  AppLocations where;
  where.installed = true;
  where.programDir = programDir;
  where.configDir = under(xdgBase(environment, QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("/.config")));
  where.userDataDir = under(xdgBase(environment, QStringLiteral("XDG_DATA_HOME"), QStringLiteral("/.local/share")));
  const QString shared = sharedDirBeside(programDir);
  where.sharedDataDir = isDirectory(shared) ? shared : programDir;
  return where;
}

QString pickerDirectory(const AppLocations& where) {
  if (!where.installed) return where.programDir;
  return isDirectory(where.userDataDir) ? where.userDataDir : where.sharedDataDir;
}

bool makeUserDirectory(const QString& dir) {
  if (dir.isEmpty() || !dir.startsWith(u'/')) return false;
  if (isDirectory(dir)) return true;
  const QStringList parts = dir.split(u'/', Qt::SkipEmptyParts);
  QString path;
  for (const QString& part : parts) {
    path += u'/' + part;
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST) return false;
  }
  return isDirectory(dir);
}

}  // namespace telmaro
