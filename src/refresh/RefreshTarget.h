// Which database file a refresh from the window replaces.
#pragma once

#include "startup/SettingsState.h"

#include <QString>

namespace telmaro {

// The full path of the file that telmaro-mkdb --download writes: the database in use,
// gMDBpath + gMDBnme, settled by the start-up. The file is replaced as a whole, so searches that
// already opened the old one finish on it and later ones open the new one.
QString refreshTarget(const SettingsState& settings);

}  // namespace telmaro
