// The database telmaro-lookup reads: the one named on the command line, or the one the window
// would use, found by the window's own rules without asking anyone and without writing the
// settings file; then proved and read into the address engine.
#pragma once

#include "startup/AppLocations.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>

namespace telmaro {
class AddressIndex;
}

namespace telmaro::lookup {

// The path of the database, or why there is none.
struct DatabaseChoice {
  QString path;
  QString error;  // "" when path is set
};

// Without a given path: the place the settings file of where records (when it reads and names
// one and a file is there), else TELMARO.MDB where the window looks when the settings name none
// (beside the program; installed, the per-user data folder, then the shared one). The error
// names every place looked at. A given path is taken as it is.
DatabaseChoice chooseDatabase(const std::optional<QString>& given, const AppLocations& where);

// The engine built from the database at path, or the message that names path and says why it
// cannot be used: no ordinary file there, or it fails the start-up's probe (not a database, no
// rows, a table that is a view, ...), or reading its records failed. The file is opened
// read-only with the database layer's safeguards and closed again before this returns.
struct OpenedEngine {
  std::shared_ptr<const AddressIndex> index;
  QString error;  // "" when index is set
  QString path;   // the database read, when index is set
};
OpenedEngine openEngine(const QString& path);

// chooseDatabase, then openEngine: the engine of the database db names (--db, as UTF-8 bytes),
// or without db of the one the window would use, or the message that says why there is none.
OpenedEngine engineFor(const std::optional<std::string>& db, const AppLocations& where);

}  // namespace telmaro::lookup
