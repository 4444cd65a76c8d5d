// Which database file a refresh from the window replaces, and the settings that follow it.
#pragma once

#include "startup/AppLocations.h"
#include "startup/SettingsState.h"

#include <QString>

namespace telmaro {

struct RefreshTarget {
  QString database;    // the full path that telmaro-mkdb --download writes
  bool moves = false;  // not the database in use: once written, the settings are to point at it
};

// Run from the program's own folder: the database in use, gMDBpath + gMDBnme, replaced in place.
// Installed: TELMARO.MDB in the per-user data folder, since the shipped data and any file the
// user picked are not the program's to overwrite; when that is the database in use already, it
// is replaced in place. The file is replaced as a whole, so searches that opened the old one
// finish on it and later ones open the new one.
RefreshTarget refreshTarget(const SettingsState& settings, const AppLocations& where);

// Prepares the target's folder: installed, the per-user data folder is created (mode 0700) when
// missing. True when the folder exists afterwards.
bool prepareRefreshTarget(const RefreshTarget& target, const AppLocations& where);

// After a refresh that wrote a moving target: points gMDBpath and gMDBnme at it and records them
// in the settings file of the settings folder, as the start-up would (the folder created when
// missing; writing is silent on failure). Does nothing for a target replaced in place.
void followRefreshTarget(SettingsState& settings, const AppLocations& where, const RefreshTarget& target);

}  // namespace telmaro
