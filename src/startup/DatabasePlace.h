// Where the database is looked for: the settings file's path, the folder a settings file's
// MDBpath names, and the folder taken when the settings name none. The start-up and the
// command-line look-up share these rules, so that both find the same file.
#pragma once

#include "startup/AppLocations.h"

#include <QString>

#include <functional>

namespace telmaro {

// True when an ordinary file (not a folder, FIFO or device) is at path.
bool isOrdinaryFile(const QString& path);

// configDir + "/" + appName + ".INI"; "" when where has no folder for the settings.
QString settingsFilePath(const AppLocations& where, const QString& appName);

// MDBpath as a settings file gives it, made absolute: a relative folder is taken from
// programDir (never from the current directory); an absolute one and "" (which names no place)
// come back unchanged.
QString settingsDatabaseDir(const QString& given, const QString& programDir);

// The folder, ending in "/", of the database fileName when the settings name none: beside the
// program when it runs from its own folder; installed, the per-user data folder when
// isOrdinaryFile says fileName is there (a refreshed copy), else the shared data folder.
QString defaultDatabaseDir(const AppLocations& where, const QString& fileName,
                           const std::function<bool(const QString&)>& isOrdinaryFile);

}  // namespace telmaro
