// The installed-or-portable decision on folders made by the test, for root and an ordinary user
// alike, and the XDG folders that an installed program uses.
#include "startup/AppLocations.h"
#include "support/Fixtures.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telmaro {
namespace {

using test::TempDir;

// Unlike the mode given to mkdir, the one given to chmod is not narrowed by the umask, so the
// folder ends up with exactly these bits.
bool chmodPath(const QString& path, mode_t mode) { return ::chmod(path.toUtf8().constData(), mode) == 0; }

// Starts from an empty environment, not the process's own, so the HOME and XDG variables of
// whoever runs the tests cannot reach the expected paths. A name given twice keeps its last value.
QProcessEnvironment environmentOf(std::initializer_list<std::pair<const char*, QString>> values) {
  QProcessEnvironment environment;
  for (const auto& [name, value] : values) environment.insert(QString::fromLatin1(name), value);
  return environment;
}

// Program folders as a package, a build tree or a copied folder leave them. Each case makes
// root/<program> and whatever else it lists; a mode of 0 leaves the folder's mode alone.
TEST(AppLocations, InstalledOrPortable) {
  // All paths are relative to the root. The rows come in near-miss pairs: usr/bin counts as
  // installed with a folder usr/share/telmaro, but not when that name is a plain file, nor when
  // the program folder is called app.
  const struct {
    const char* what;
    QString program;        // the program folder, under the test's root
    QStringList folders;    // further folders to make
    QStringList files;      // files to make
    mode_t programMode;     // mode of the program folder, 0: as made
    bool installed;
    QString shared;         // expected shared data folder, under the root
  } cases[] = {
      {"a build tree", "build", {}, {"build/TELMARO.MDB"}, 0, false, "build"},
      {"bin without share/telmaro", "x/bin", {}, {}, 0, false, "x/bin"},
      {"bin with share/telmaro", "usr/bin", {"usr/share/telmaro"}, {}, 0, true, "usr/share/telmaro"},
      {"bin with share/telmaro as a file", "usr/bin", {"usr/share"}, {"usr/share/telmaro"}, 0, false, "usr/bin"},
      {"share/telmaro beside a folder not named bin", "opt/app", {"opt/share/telmaro"}, {}, 0, false, "opt/app"},
      {"a read-only program folder", "ro", {}, {"ro/TELMARO.MDB"}, 0555, true, "ro"},
      {"a read-only bin with share/telmaro", "usr/bin", {"usr/share/telmaro"}, {}, 0555, true, "usr/share/telmaro"},
      {"a folder without write for its owner", "no-w", {}, {}, 0577, true, "no-w"},
  };
  const QProcessEnvironment environment = environmentOf({{"HOME", "/home/someone"}});
  for (const auto& c : cases) {
    // A new root for each row, so that several rows can use usr/bin without seeing each other's
    // share folder.
    TempDir root;
    const QString program = root.file(c.program);
    ASSERT_TRUE(QDir().mkpath(program)) << c.what;
    for (const QString& f : c.folders) {
      ASSERT_TRUE(QDir().mkpath(root.file(f))) << c.what;
    }
    for (const QString& f : c.files) test::writeFile(root.file(f), "x");
    // The mode comes last: an ordinary user could no longer create ro/TELMARO.MDB once the folder
    // is 0555. In 0577 the owner has r-x while group and others have rwx, and the row expects the
    // owner's missing write bit to decide.
    if (c.programMode != 0) {
      ASSERT_TRUE(chmodPath(program, c.programMode)) << c.what;
    }

    const AppLocations where = locateApp(program, environment);
    // The decision is asked for directly and through locateApp, and both must agree.
    EXPECT_EQ(isInstalledProgramDir(program), c.installed) << c.what;
    EXPECT_EQ(where.installed, c.installed) << c.what;
    EXPECT_EQ(where.programDir, program) << c.what;
    EXPECT_EQ(where.sharedDataDir, root.file(c.shared)) << c.what;
    if (c.installed) {
      EXPECT_EQ(where.configDir, "/home/someone/.config/telmaro") << c.what;
      EXPECT_EQ(where.userDataDir, "/home/someone/.local/share/telmaro") << c.what;
    } else {
      EXPECT_EQ(where.configDir, program) << c.what;
      EXPECT_EQ(where.userDataDir, program) << c.what;
    }
    // Deleting a file needs write permission on its folder, so the mode is put back before the
    // temporary root goes away.
    chmodPath(program, 0755);
  }
}

// Root may write anywhere, yet must decide as the folder's mode bits say; an ordinary user
// decides the same for the same read-only folders.
TEST(AppLocations, RootAndAnOrdinaryUserDecideAlike) {
  TempDir root;
  ASSERT_TRUE(test::openToOthers(root.path()));
  const QString readOnly = root.file("ro");
  const QString package = root.file("pkg/usr/bin");
  ASSERT_TRUE(QDir().mkpath(readOnly));
  ASSERT_TRUE(QDir().mkpath(package));
  ASSERT_TRUE(QDir().mkpath(root.file("pkg/usr/share/telmaro")));
  // Reaching a folder takes search permission on every folder above it, so each level is opened,
  // not just the last; mkpath leaves them with modes that depend on the umask.
  for (const QString& dir : {root.file("pkg"), root.file("pkg/usr"), root.file("pkg/usr/share"),
                             root.file("pkg/usr/share/telmaro")}) {
    ASSERT_TRUE(test::openToOthers(dir));
  }
  ASSERT_TRUE(chmodPath(readOnly, 0555));
  ASSERT_TRUE(chmodPath(package, 0555));
  // Taken before the change of user: under root these are root's answers, which the ordinary
  // user's are compared with below.
  const bool asIs[] = {isInstalledProgramDir(readOnly), isInstalledProgramDir(package)};
  EXPECT_TRUE(asIs[0]);
  EXPECT_TRUE(asIs[1]);
  {
    // The block ends this object's life before the modes are restored, since only a folder's owner
    // or root may change its mode.
    test::Unprivileged user;
    if (!user.ok()) GTEST_SKIP() << "running as root, and the effective user id cannot be changed";
    EXPECT_EQ(isInstalledProgramDir(readOnly), asIs[0]);
    EXPECT_EQ(isInstalledProgramDir(package), asIs[1]);
    // A folder open to its owner only is not the ordinary user's to write: installed for them.
    EXPECT_TRUE(isInstalledProgramDir(root.path()));
  }
  chmodPath(readOnly, 0755);
  chmodPath(package, 0755);
}

TEST(AppLocations, XdgFoldersOfAnInstalledProgram) {
  TempDir root;
  const QString program = root.file("usr/bin");
  ASSERT_TRUE(QDir().mkpath(program));
  ASSERT_TRUE(QDir().mkpath(root.file("usr/share/telmaro")));
  // The entry lies in storage that later lookups may overwrite, so the home is copied at once. A
  // user id without an entry gives null, and then an empty home.
  const passwd* pw = ::getpwuid(::geteuid());
  const QString userHome = pw != nullptr ? QString::fromUtf8(pw->pw_dir) : QString();
  // An XDG value replaces .config or .local/share, and telmaro is appended: "/d/" must give
  // "/d/telmaro", without a doubled slash. Likewise cleanPath turns a home of "/" into
  // "/.config/telmaro" in the last row.
  const struct {
    const char* what;
    QProcessEnvironment environment;
    QString config, data;
  } cases[] = {
      {"HOME only", environmentOf({{"HOME", "/h"}}), "/h/.config/telmaro", "/h/.local/share/telmaro"},
      {"XDG folders set",
       environmentOf({{"HOME", "/h"}, {"XDG_CONFIG_HOME", "/c"}, {"XDG_DATA_HOME", "/d/"}}),
       "/c/telmaro", "/d/telmaro"},
      {"relative XDG folders are ignored",
       environmentOf({{"HOME", "/h"}, {"XDG_CONFIG_HOME", "c"}, {"XDG_DATA_HOME", "./d"}}),
       "/h/.config/telmaro", "/h/.local/share/telmaro"},
      {"empty XDG folders are ignored",
       environmentOf({{"HOME", "/h"}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", ""}}),
       "/h/.config/telmaro", "/h/.local/share/telmaro"},
      {"Japanese and blanks", environmentOf({{"HOME", "/home/山田 太郎"}}), "/home/山田 太郎/.config/telmaro",
       "/home/山田 太郎/.local/share/telmaro"},
      {"no HOME: the user database's home", QProcessEnvironment(), QDir::cleanPath(userHome + "/.config/telmaro"),
       QDir::cleanPath(userHome + "/.local/share/telmaro")},
  };
  for (const auto& c : cases) {
    const AppLocations where = locateApp(program, c.environment);
    EXPECT_TRUE(where.installed) << c.what;
    EXPECT_EQ(where.configDir, c.config) << c.what;
    EXPECT_EQ(where.userDataDir, c.data) << c.what;
    // The shared folder follows from the program folder alone, whatever the environment says.
    EXPECT_EQ(where.sharedDataDir, root.file("usr/share/telmaro")) << c.what;
  }
}

TEST(AppLocations, ThePickerOpensWhereTheDatabaseIsLookedFor) {
  TempDir root;
  const QString program = root.file("usr/bin");
  ASSERT_TRUE(QDir().mkpath(program));
  ASSERT_TRUE(QDir().mkpath(root.file("usr/share/telmaro")));
  // Computed once, before data/telmaro exists. The two answers below differ for the same value, so
  // pickerDirectory has to look at the disk on each call.
  const AppLocations where =
      locateApp(program, environmentOf({{"HOME", root.path()}, {"XDG_DATA_HOME", root.file("data")}}));
  EXPECT_EQ(pickerDirectory(where), root.file("usr/share/telmaro"));  // no per-user folder yet
  ASSERT_TRUE(QDir().mkpath(root.file("data/telmaro")));
  EXPECT_EQ(pickerDirectory(where), root.file("data/telmaro"));
  // The build folder is never made here, yet a portable program still gets it as the answer.
  EXPECT_EQ(pickerDirectory(portableLocations(root.file("build"))), root.file("build"));
}

TEST(AppLocations, UserFoldersAreMadeOpenToTheUserOnly) {
  TempDir root;
  // None of the parents exist, so the whole chain has to be created, including a name with a
  // blank.
  const QString dir = root.file("a/b c/telmaro");
  EXPECT_TRUE(makeUserDirectory(dir));
  EXPECT_TRUE(QFileInfo(dir).isDir());
  struct stat st {};
  ASSERT_EQ(::stat(dir.toUtf8().constData(), &st), 0);
  // The mask drops the file type and keeps the permission, set-id and sticky bits, so none of
  // those may be set beyond the owner's rwx.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_TRUE(makeUserDirectory(dir));  // already there

  // A plain file is no folder, and nothing can be created beneath it, even by root.
  test::writeFile(root.file("file"), "x");
  EXPECT_FALSE(makeUserDirectory(root.file("file")));
  EXPECT_FALSE(makeUserDirectory(root.file("file/telmaro")));
  EXPECT_FALSE(makeUserDirectory(QString()));
  // A relative path would depend on the current directory, so it is refused.
  EXPECT_FALSE(makeUserDirectory("relative/telmaro"));
}

}  // namespace
}  // namespace telmaro
