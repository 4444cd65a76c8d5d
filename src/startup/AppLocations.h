// Where the program keeps its settings and looks for its database: beside itself when it runs
// from a folder of its own (the build tree, a copied folder), or in the user's XDG folders when it
// is installed. Plain file-system logic, no windows.
#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace telmaro {

struct AppLocations {
  bool installed = false;
  QString programDir;     // the folder of the executable, without a trailing "/"
  QString configDir;      // the folder of TELMARO.INI; "" when there is no home folder to use
  QString userDataDir;    // per-user data: $XDG_DATA_HOME/telmaro installed, programDir portable
  QString sharedDataDir;  // data shipped with the program: bin/../share/telmaro, else programDir
};

// Everything beside the program: the layout of a program run from its own folder.
AppLocations portableLocations(const QString& programDir);

// True when the program in programDir counts as installed: programDir is named "bin" and
// programDir/../share/telmaro is a folder, or the user cannot create files in programDir.
// Root is judged by the folder's mode bits as any other owner would be, so that root and an
// ordinary user decide alike (root may write into /usr/bin, yet the program there is installed).
bool isInstalledProgramDir(const QString& programDir);

// The locations for a program in programDir. Installed, configDir is $XDG_CONFIG_HOME/telmaro
// and userDataDir $XDG_DATA_HOME/telmaro (each variable only when set to an absolute path;
// otherwise ~/.config and ~/.local/share, with ~ from $HOME or else the user database). Neither
// folder is created here. The shared data folder is found relative to programDir, never by a
// compiled-in prefix, so a package unpacked anywhere works.
AppLocations locateApp(const QString& programDir, const QProcessEnvironment& environment);

// The folder the database picker opens in: installed, the per-user data folder when it exists,
// else the shared one; portable, the program folder.
QString pickerDirectory(const AppLocations& where);

// Creates dir and any missing parents with mode 0700, as the XDG rules ask for per-user folders.
// True when dir is a folder afterwards.
bool makeUserDirectory(const QString& dir);

}  // namespace telmaro
