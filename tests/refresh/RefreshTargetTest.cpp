// The file a refresh writes, run from the program's folder and installed, and the settings that
// follow a refreshed copy into the per-user data folder.
#include "refresh/RefreshTarget.h"
#include "startup/SettingsFile.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <gtest/gtest.h>

namespace telmaro {
namespace {

using test::TempDir;

// Checks which database file a refresh writes and whether the settings move along with it. inUse()
// and installedIn() make up the settings and the folder layout, with paths below a temporary root
// in place of the real home and system folders. The tests then follow the order of a real refresh:
// refreshTarget() chooses the file, prepareRefreshTarget() readies its folder, and
// followRefreshTarget() points the settings at it.
SettingsState inUse(const QString& dir) {
  SettingsState s;
  s.gAppName = "TELMARO";
  s.gMDBpath = dir + '/';
  s.gMDBnme = "TELMARO.MDB";
  s.gTBLnme = "ZIPDATA";
  return s;
}

// Only names the folders and creates none of them, so a folder found later was made by the test or
// by the code it calls.
AppLocations installedIn(const TempDir& root) {
  AppLocations where;
  where.installed = true;
  where.programDir = root.file("usr/bin");
  where.configDir = root.file("home/.config/telmaro");
  where.userDataDir = root.file("home/.local/share/telmaro");
  where.sharedDataDir = root.file("usr/share/telmaro");
  return where;
}

TEST(RefreshTarget, ChoosesTheFileByLayout) {
  TempDir root;
  const AppLocations installed = installedIn(root);
  ASSERT_TRUE(QDir().mkpath(installed.userDataDir));
  // The user's copy exists before the cases run. The last case reaches it through
  // "telmaro/./TELMARO.MDB", which must still be recognised as the same file, so moves stays
  // false.
  test::writeFile(installed.userDataDir + "/TELMARO.MDB", "x");
  const QString own = installed.userDataDir + "/TELMARO.MDB";
  const struct {
    const char* what;
    bool installed;
    SettingsState settings;
    QString database;
    bool moves;
  } cases[] = {
      {"portable: the database in use", false, inUse(root.file("prog")), root.file("prog/TELMARO.MDB"), false},
      {"portable: a file picked elsewhere, in place", false, inUse(root.file("elsewhere")),
       root.file("elsewhere/TELMARO.MDB"), false},
      {"installed: the shipped data", true, inUse(installed.sharedDataDir), own, true},
      {"installed: a file the user picked", true, inUse(root.file("usb")), own, true},
      {"installed: the user's copy already", true, inUse(installed.userDataDir), own, false},
      {"installed: the user's copy, spelled otherwise", true, inUse(installed.userDataDir + "/."), own, false},
  };
  for (const auto& c : cases) {
    // Only the installed flag changes, so the portable cases also have a user data folder at hand
    // and must leave it alone.
    AppLocations where = installed;
    where.installed = c.installed;
    const RefreshTarget target = refreshTarget(c.settings, where);
    EXPECT_EQ(target.database, c.database) << c.what;
    EXPECT_EQ(target.moves, c.moves) << c.what;
  }
}

TEST(RefreshTarget, InstalledTheUserDataFolderIsMadeAndTheSettingsFollow) {
  TempDir root;
  const AppLocations where = installedIn(root);
  SettingsState settings = inUse(where.sharedDataDir);
  const RefreshTarget target = refreshTarget(settings, where);
  ASSERT_TRUE(target.moves);
  ASSERT_TRUE(prepareRefreshTarget(target, where));
  EXPECT_TRUE(QFileInfo(where.userDataDir).isDir());
  EXPECT_EQ(QFile::permissions(where.userDataDir) & 0x0077, 0);  // the group and others get nothing

  followRefreshTarget(settings, where, target);
  EXPECT_EQ(settings.databasePath(), where.userDataDir + "/TELMARO.MDB");
  // Read into a fresh state, so the values can come only from the INI file and not from the
  // settings changed in memory above.
  SettingsState recorded;
  recorded.gAppName = "TELMARO";
  ASSERT_FALSE(F_ReadINI(recorded, where.configDir + "/TELMARO.INI"));
  EXPECT_EQ(recorded.gMDBpath, where.userDataDir + '/');
  EXPECT_EQ(recorded.gMDBnme, "TELMARO.MDB");
  EXPECT_EQ(recorded.gTBLnme, "ZIPDATA");
}

TEST(RefreshTarget, InPlaceNothingElseIsTouched) {
  TempDir root;
  AppLocations where = installedIn(root);
  where.installed = false;
  SettingsState settings = inUse(root.file("prog"));
  const SettingsState before = settings;
  const RefreshTarget target = refreshTarget(settings, where);
  ASSERT_TRUE(prepareRefreshTarget(target, where));
  followRefreshTarget(settings, where, target);
  EXPECT_EQ(settings.databasePath(), before.databasePath());
  // Neither folder existed at the start, so finding one would mean that a refresh in place had
  // recorded settings or prepared a folder.
  EXPECT_FALSE(QFileInfo::exists(where.configDir));
  EXPECT_FALSE(QFileInfo::exists(where.userDataDir));
}

}  // namespace
}  // namespace telmaro
