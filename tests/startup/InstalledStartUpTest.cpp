// The start-up of an installed program, over a package layout made by the test (usr/bin,
// usr/share/telmaro) and XDG folders in a home of its own: where the database is looked for,
// where the settings go, and that nothing is written into the install tree.
#include "startup/StartUp.h"
#include "support/Fixtures.h"
#include "support/ScriptedServices.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

namespace telmaro {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

QByteArray iniBytes(const QString& path, const QString& name) {
  return ("[TELMARO Section]\r\nMDBpath=" + path + "\r\nMDBnme=" + name + "\r\nTBLnme=ZIPDATA\r\n").toUtf8();
}

// Every file under dir with its bytes, to show that a start-up left a tree as it was.
std::map<QString, QByteArray> snapshot(const QString& dir) {
  std::map<QString, QByteArray> files;
  QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    files[path] = QFileInfo(path).isFile() ? readFile(path) : QByteArray("<dir>");
  }
  return files;
}

// A package unpacked under root: the program in usr/bin, its database in usr/share/telmaro,
// and a home whose XDG folders do not exist yet.
struct Installed {
  Installed() {
    EXPECT_TRUE(QDir().mkpath(bin()));
    EXPECT_TRUE(QDir().mkpath(shared()));
    EXPECT_TRUE(QDir().mkpath(root.file("home")));
    test::makeDatabase(shared() + "/TELMARO.MDB", test::smallPostalData());
    environment.insert("HOME", root.file("home"));
    environment.insert("XDG_CONFIG_HOME", root.file("home/config"));
    environment.insert("XDG_DATA_HOME", root.file("home/data"));
  }
  QString bin() const { return root.file("usr/bin"); }
  QString shared() const { return root.file("usr/share/telmaro"); }
  QString config() const { return root.file("home/config/telmaro"); }
  QString userData() const { return root.file("home/data/telmaro"); }
  QString ini() const { return config() + "/TELMARO.INI"; }

  TempDir root;
  QProcessEnvironment environment;
};

class InstalledServices : public test::ScriptedServices {
 public:
  InstalledServices(const QString& programDir, const QProcessEnvironment& environment)
      : ScriptedServices(programDir), where_(locateApp(programDir, environment)) {}
  AppLocations locations() const override { return where_; }

 private:
  AppLocations where_;
};

struct StartRun {
  explicit StartRun(const Installed& package) : services(package.bin(), package.environment) {}
  bool start() { return F_StartUp(state, table, services); }

  InstalledServices services;
  SettingsState state;
  RomaTable table;
};

TEST(InstalledStartUp, FirstStartUsesTheSharedDatabaseAndWritesTheSettingsIntoTheXdgFolder) {
  Installed package;
  const auto tree = snapshot(package.root.file("usr"));
  StartRun run(package);
  ASSERT_TRUE(run.services.locations().installed);
  EXPECT_FALSE(run.start());
  EXPECT_TRUE(run.services.boxes.empty());
  EXPECT_EQ(run.state.databasePath(), package.shared() + "/TELMARO.MDB");
  EXPECT_EQ(readFile(package.ini()), iniBytes(package.shared() + "/", "TELMARO.MDB"));
  struct stat st {};
  ASSERT_EQ(::stat(package.config().toUtf8().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(snapshot(package.root.file("usr")), tree);  // nothing written into the install tree
  EXPECT_FALSE(QFile::exists(package.bin() + "/TELMARO.INI"));
}

TEST(InstalledStartUp, TheUsersOwnDatabaseComesBeforeTheSharedOne) {
  Installed package;
  ASSERT_TRUE(QDir().mkpath(package.userData()));
  test::makeDatabase(package.userData() + "/TELMARO.MDB", test::smallPostalData());
  StartRun run(package);
  EXPECT_FALSE(run.start());
  EXPECT_TRUE(run.services.boxes.empty());
  EXPECT_EQ(run.state.databasePath(), package.userData() + "/TELMARO.MDB");
  EXPECT_EQ(readFile(package.ini()), iniBytes(package.userData() + "/", "TELMARO.MDB"));
}

TEST(InstalledStartUp, ASecondStartReadsTheSettingsFromTheXdgFolder) {
  Installed package;
  TempDir elsewhere;
  test::makeDatabase(elsewhere.file("TELMARO.MDB"), test::smallPostalData());
  {
    StartRun first(package);
    ASSERT_FALSE(first.start());
  }
  // The user moves to a database of their own; the next start must go there without asking.
  const QByteArray ini = iniBytes(elsewhere.path() + "/", "TELMARO.MDB");
  writeFile(package.ini(), ini);
  StartRun second(package);
  EXPECT_FALSE(second.start());
  EXPECT_TRUE(second.services.boxes.empty());
  EXPECT_EQ(second.state.databasePath(), elsewhere.file("TELMARO.MDB"));
  EXPECT_EQ(readFile(package.ini()), ini);
}

TEST(InstalledStartUp, SettingsNamingAMissingDatabaseAsk) {
  Installed package;
  ASSERT_TRUE(QDir().mkpath(package.config()));
  const QByteArray ini = iniBytes("/nowhere/", "TELMARO.MDB");
  writeFile(package.ini(), ini);
  StartRun run(package);
  run.services.answers = {false};
  EXPECT_TRUE(run.start());
  ASSERT_EQ(run.services.questions().size(), 1u);
  EXPECT_TRUE(run.services.questions()[0].text.startsWith(QStringLiteral("TELMARO.MDBが見つかりません。")));
  EXPECT_EQ(readFile(package.ini()), ini);
}

// A relative directory is taken from the program's folder here too, and recorded as given.
TEST(InstalledStartUp, ARelativeDirectoryIsTakenFromTheProgramFolder) {
  Installed package;
  ASSERT_TRUE(QDir().mkpath(package.config()));
  const QByteArray ini = iniBytes("../share/telmaro/", "TELMARO.MDB");
  writeFile(package.ini(), ini);
  StartRun run(package);
  EXPECT_FALSE(run.start());
  EXPECT_TRUE(run.services.boxes.empty());
  EXPECT_EQ(run.state.databasePath(), package.bin() + "/../share/telmaro/TELMARO.MDB");
  EXPECT_EQ(readFile(package.ini()), ini);
}

TEST(InstalledStartUp, NoDatabaseAnywhereAsksAndNoWritesNothing) {
  Installed package;
  ASSERT_TRUE(QFile::remove(package.shared() + "/TELMARO.MDB"));
  StartRun run(package);
  run.services.answers = {false};
  EXPECT_TRUE(run.start());
  EXPECT_EQ(run.services.questions().size(), 1u);
  EXPECT_FALSE(QFile::exists(package.root.file("home/config")));
}

TEST(InstalledStartUp, WithoutAHomeTheStartStillSucceedsAndWritesNothing) {
  Installed package;
  // Without HOME the user database still gives a home; a program with no home at all is what
  // is tested here.
  class Homeless : public InstalledServices {
   public:
    using InstalledServices::InstalledServices;
    AppLocations locations() const override {
      AppLocations w = InstalledServices::locations();
      w.configDir.clear();
      w.userDataDir.clear();
      return w;
    }
  } homeless(package.bin(), QProcessEnvironment());
  SettingsState state;
  RomaTable table;
  const auto tree = snapshot(package.root.path());
  EXPECT_FALSE(F_StartUp(state, table, homeless));
  EXPECT_TRUE(homeless.boxes.empty());
  EXPECT_EQ(state.databasePath(), package.shared() + "/TELMARO.MDB");
  EXPECT_EQ(snapshot(package.root.path()), tree);
}

}  // namespace
}  // namespace telmaro
