// The start-up sequence: settles, proves and records the database location before any window
// is shown.
#pragma once

#include "romaji/RomaTable.h"
#include "startup/SettingsState.h"
#include "startup/StartupServices.h"

#include <QString>

#include <optional>

namespace telmaro {

// Builds the romaji table, sets gAppName to "TELMARO", reads TELMARO.INI from the settings
// folder of services.locations() (or takes the defaults: the default database folder + "/",
// "TELMARO.MDB", "ZIPDATA"), then asks the user and offers the picker for as long as no file at
// gMDBpath + gMDBnme passes F_ChkMDB; the question after a failed probe carries the probe's
// reason as its detail. The default database folder is the program's folder; installed, the per-user data folder when TELMARO.MDB is there, else the shared data folder.
// An empty MDBpath in the file names no location (the Not found question), and a relative one
// is taken from the program's folder and recorded as it was given. Returns false when the location is
// settled and proved and TELMARO.INI has been written (installed, its folder is created first);
// true when the user answered No (nothing written, nothing more shown) or an unexpected failure
// was shown in an OK box. Every question and box goes through services.
bool F_StartUp(SettingsState& state, RomaTable& table, StartupServices& services);

// The database probe: true (unusable) unless the file at gMDBpath + gMDBnme opens read-only as
// a database whose table ZIPDATA has at least one row. Shows nothing, changes nothing, never
// creates a file, and releases whatever it opened.
bool F_ChkMDB(const SettingsState& state);

// The probe with its reason: nothing when the file is usable, otherwise why not, in the engine's
// words or the program's own (ZIPDATA or 県TBL a view, ZIPDATA without rows). F_ChkMDB is
// mdbUnusableReason(state).has_value().
std::optional<QString> mdbUnusableReason(const SettingsState& state);

}  // namespace telmaro
