// Where the database lives: the values that the start-up settles and the settings file records.
#pragma once

#include <QString>

namespace telmaro {

struct SettingsState {
  QString gAppName;  // "TELMARO": stem of the settings file, its section, the default database name
  QString gMDBpath;  // directory of the database file, ending in "/"
  QString gMDBnme;   // file name of the database file
  QString gTBLnme;   // table name; stored and written back, used by no query

  // gMDBpath + gMDBnme: the file every database operation opens once the start-up succeeded.
  QString databasePath() const { return gMDBpath + gMDBnme; }
};

}  // namespace telmaro
