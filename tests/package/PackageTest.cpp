// The Debian package as built by CPack (the fixture test package_build): its file list and
// fields, its desktop entry and AppStream metadata through their validators, lintian, and the
// programs unpacked into a read-only tree and started off-screen, as root and as an ordinary
// user, with a home of their own: settings in the XDG folder, nothing written into the tree.
#include "support/Fixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>

namespace telmaro {
namespace {

using test::readFile;
using test::TempDir;

constexpr uid_t kNobody = 65534;

QString packageFile() {
  const QStringList debs = QDir(QStringLiteral(TELMARO_PACKAGE_DIR)).entryList({"telmaro_*.deb"}, QDir::Files);
  return debs.size() == 1 ? QStringLiteral(TELMARO_PACKAGE_DIR "/") + debs.first() : QString();
}

struct ToolRun {
  int status = -1;
  QString out;  // standard output and error together
};

ToolRun run(const QString& program, const QStringList& arguments, int timeoutMs = 120000) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  ToolRun result;
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    result.out = program + QStringLiteral(" did not finish");
    return result;
  }
  result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.out = QString::fromUtf8(process.readAll());
  return result;
}

// The package unpacked with dpkg-deb -x, once per test program.
class Unpacked {
 public:
  static const Unpacked& get() {
    static Unpacked unpacked;
    return unpacked;
  }
  QString root() const { return dir_.file("root"); }
  bool ok() const { return ok_; }

 private:
  Unpacked() {
    ok_ = !packageFile().isEmpty() && run("dpkg-deb", {"-x", packageFile(), root()}).status == 0;
  }
  TempDir dir_;
  bool ok_ = false;
};

class Package : public ::testing::Test {
 protected:
  void SetUp() override {
    deb_ = packageFile();
    ASSERT_FALSE(deb_.isEmpty()) << "no single telmaro_*.deb in " TELMARO_PACKAGE_DIR;
  }
  QString deb_;
};

TEST_F(Package, HoldsTheProgramsDataMenuEntryIconsAndManualPages) {
  EXPECT_TRUE(QFileInfo(deb_).fileName().contains(QRegularExpression("^telmaro_1\\.0\\.0_[a-z0-9]+\\.deb$")))
      << deb_.toStdString();
  const ToolRun list = run("dpkg-deb", {"-c", deb_});
  ASSERT_EQ(list.status, 0) << list.out.toStdString();
  QStringList files;
  for (const QString& line : list.out.split(u'\n', Qt::SkipEmptyParts)) {
    const QString path = line.section(u' ', -1);
    EXPECT_TRUE(path.startsWith("./usr/")) << path.toStdString();
    if (!path.endsWith(u'/')) files.append(path.mid(1));
  }
  QStringList expected = {
      "/usr/bin/telmaro",
      "/usr/bin/telmaro-mkdb",
      "/usr/bin/telmaro-lookup",
      "/usr/bin/telmaro-server",
      "/usr/lib/systemd/system/telmaro-server.service",
      "/usr/share/telmaro/TELMARO.MDB",
      "/usr/share/applications/jp.vornesk.telmaro.desktop",
      "/usr/share/metainfo/jp.vornesk.telmaro.metainfo.xml",
      "/usr/share/icons/hicolor/scalable/apps/jp.vornesk.telmaro.svg",
      "/usr/share/man/man1/telmaro.1.gz",
      "/usr/share/man/man1/telmaro-mkdb.1.gz",
      "/usr/share/man/ja/man1/telmaro.1.gz",
      "/usr/share/man/ja/man1/telmaro-mkdb.1.gz",
      "/usr/share/man/man1/telmaro-lookup.1.gz",
      "/usr/share/man/ja/man1/telmaro-lookup.1.gz",
      "/usr/share/man/man1/telmaro-server.1.gz",
      "/usr/share/man/ja/man1/telmaro-server.1.gz",
      "/usr/share/doc/telmaro/copyright",
      "/usr/share/doc/telmaro/changelog.gz",
  };
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    expected.append(QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/jp.vornesk.telmaro.png").arg(size));
  }
  files.sort();
  expected.sort();
  EXPECT_EQ(files, expected);

  const ToolRun fields = run("dpkg-deb", {"-f", deb_, "Package", "Version", "Section", "Depends"});
  ASSERT_EQ(fields.status, 0) << fields.out.toStdString();
  EXPECT_TRUE(fields.out.contains("Package: telmaro\n")) << fields.out.toStdString();
  EXPECT_TRUE(fields.out.contains("Version: 1.0.0\n")) << fields.out.toStdString();
  EXPECT_TRUE(fields.out.contains("Section: utils\n")) << fields.out.toStdString();
  // What dpkg-shlibdeps finds beside what only loads at run time.
  for (const char* dependency : {"fonts-ipafont-gothic", "qt6-qpa-plugins", "libqt6widgets6", "libsqlite3-0", "libzip4"}) {
    EXPECT_TRUE(fields.out.contains(QRegularExpression(QStringLiteral("Depends:.*\\b%1\\b").arg(dependency))))
        << dependency << "\n" << fields.out.toStdString();
  }
}

TEST_F(Package, ItsMenuEntryAndMetadataValidateAndNameTheInstalledIcon) {
  const Unpacked& unpacked = Unpacked::get();
  ASSERT_TRUE(unpacked.ok());
  const QString share = unpacked.root() + "/usr/share";
  const QString desktop = share + "/applications/jp.vornesk.telmaro.desktop";
  const ToolRun entry = run("desktop-file-validate", {desktop});
  EXPECT_EQ(entry.status, 0) << entry.out.toStdString();
  // Not even a hint: one main category, so that menus list the entry once.
  EXPECT_FALSE(entry.out.contains("error:") || entry.out.contains("warning:") || entry.out.contains("hint:"))
      << entry.out.toStdString();
  const ToolRun metainfo = run("appstreamcli", {"validate", "--no-net", share + "/metainfo/jp.vornesk.telmaro.metainfo.xml"});
  EXPECT_EQ(metainfo.status, 0) << metainfo.out.toStdString();  // a warning fails too

  // The entry's icon and the metadata's launchable name files that the package holds.
  const QString entryText = QString::fromUtf8(readFile(desktop));
  const QString icon = QRegularExpression("\nIcon=([^\n]*)").match(entryText).captured(1);
  EXPECT_TRUE(QFile::exists(share + "/icons/hicolor/48x48/apps/" + icon + ".png")) << icon.toStdString();
  const QString metaText = QString::fromUtf8(readFile(share + "/metainfo/jp.vornesk.telmaro.metainfo.xml"));
  const QString launchable = QRegularExpression("<launchable type=\"desktop-id\">([^<]*)<").match(metaText).captured(1);
  EXPECT_TRUE(QFile::exists(share + "/applications/" + launchable)) << launchable.toStdString();
  EXPECT_TRUE(entryText.contains(QRegularExpression("\nExec=telmaro\\s*\n")));
}

TEST_F(Package, LintianFindsNoErrors) {
  const ToolRun lint = run("lintian", {"--tag-display-limit", "0", deb_});
  const QStringList errors = lint.out.split(u'\n').filter(QRegularExpression("^E: "));
  EXPECT_TRUE(errors.isEmpty()) << lint.out.toStdString();
  EXPECT_EQ(lint.status, 0) << lint.out.toStdString();
  if (!lint.out.trimmed().isEmpty()) std::printf("lintian:\n%s\n", qPrintable(lint.out));
}

// --help in the locale's language: Japanese under a Japanese UTF-8 locale, English otherwise.
TEST_F(Package, TheProgramsAnswerHelpAndVersionWithoutADisplayInTheLocalesLanguage) {
  const Unpacked& unpacked = Unpacked::get();
  ASSERT_TRUE(unpacked.ok());
  struct Case {
    const char* program;
    const char* argument;
    std::vector<std::pair<QString, QString>> locale;
    const char* start;
  };
  const std::vector<std::pair<QString, QString>> japanese = {{"LANG", "ja_JP.UTF-8"}};
  const std::vector<std::pair<QString, QString>> english = {{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
  const std::vector<Case> cases = {
      {"telmaro", "--version", {}, "telmaro 1.0.0\n"},
      {"telmaro", "--version", japanese, "telmaro 1.0.0\n"},
      {"telmaro-lookup", "--version", japanese, "telmaro-lookup 1.0.0\n"},
      {"telmaro", "--help", {}, "Usage: telmaro"},
      {"telmaro-mkdb", "--help", {}, "Usage: telmaro-mkdb"},
      {"telmaro-lookup", "--help", {}, "Usage: telmaro-lookup"},
      {"telmaro", "--help", japanese, "使い方: telmaro"},
      {"telmaro-mkdb", "--help", japanese, "使い方: telmaro-mkdb"},
      {"telmaro-lookup", "--help", japanese, "使い方: telmaro-lookup"},
      {"telmaro", "--help", english, "Usage: telmaro"},
      {"telmaro-mkdb", "--help", english, "Usage: telmaro-mkdb"},
      {"telmaro-lookup", "--help", english, "Usage: telmaro-lookup"},
      {"telmaro-server", "--version", japanese, "telmaro-server 1.0.0\n"},
      {"telmaro-server", "--help", {}, "Usage: telmaro-server"},
      {"telmaro-server", "--help", japanese, "使い方: telmaro-server"},
      {"telmaro-server", "--help", english, "Usage: telmaro-server"},
  };
  for (const Case& c : cases) {
    QProcess process;
    QProcessEnvironment env;  // no DISPLAY, no platform
    env.insert("PATH", "/usr/bin:/bin");
    QString named;
    for (const auto& [name, value] : c.locale) {
      env.insert(name, value);
      named += " " + name + "=" + value;
    }
    process.setProcessEnvironment(env);
    process.start(unpacked.root() + "/usr/bin/" + c.program, {c.argument});
    const std::string what = std::string(c.program) + " " + c.argument + named.toStdString();
    ASSERT_TRUE(process.waitForFinished(30000)) << what;
    EXPECT_EQ(process.exitCode(), 0) << what;
    const QByteArray out = process.readAllStandardOutput();
    EXPECT_TRUE(out.startsWith(c.start)) << what << ": " << out.left(80).toStdString();
  }
}

// A Japanese page as man shows it in a UTF-8 locale: without the engine's complaints, within the
// width, not justified (no run of blanks inside a line) and without a blank between two Japanese
// characters, which a line break inside a sentence of the source would leave.
TEST_F(Package, JapaneseManualPagesReadAsWholeSentences) {
  const Unpacked& unpacked = Unpacked::get();
  ASSERT_TRUE(unpacked.ok());
  const QRegularExpression japanese(u"[\\x{3041}-\\x{30FF}\\x{4E00}-\\x{9FFF}] (?=[\\x{3041}-\\x{30FF}\\x{4E00}-\\x{9FFF}])"_qs);
  const auto columns = [](const QString& line) {
    int n = 0;
    for (const QChar c : line) n += c.unicode() >= 0x1100 && !(c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F) ? 2 : 1;
    return n;
  };
  for (const QString program : {"telmaro", "telmaro-mkdb", "telmaro-lookup", "telmaro-server"}) {
    const QString page = unpacked.root() + "/usr/share/man/ja/man1/" + program + ".1.gz";
    QProcess man;
    QProcessEnvironment env;
    env.insert("PATH", "/usr/bin:/bin");
    env.insert("LANG", "C.UTF-8");
    env.insert("MANWIDTH", "80");
    man.setProcessEnvironment(env);
    man.start("man", {"-l", page});
    ASSERT_TRUE(man.waitForFinished(30000)) << page.toStdString();
    EXPECT_EQ(man.exitCode(), 0) << page.toStdString();
    EXPECT_EQ(QString::fromUtf8(man.readAllStandardError()), "") << page.toStdString();
    const QStringList lines = QString::fromUtf8(man.readAllStandardOutput()).split(u'\n');
    EXPECT_GT(lines.size(), 20) << page.toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const QString line = lines[i];
      const QString text = line.trimmed();
      const std::string where = page.toStdString() + " line " + std::to_string(i + 1) + ": " + line.toStdString();
      EXPECT_LE(columns(line), 80) << where;
      // The header and footer lines, and the JSON example, are set out with blanks.
      if (i == 0 || text.endsWith(u"(1)"_qs) || text.startsWith(u'{') || text.startsWith(u'"')) continue;
      // A short option tag is padded to its description's indent.
      const QString body = line.startsWith(u"       -"_qs) ? text.section(QRegularExpression(" +"), 1) : text;
      EXPECT_FALSE(body.contains(u"  "_qs)) << where;
      EXPECT_FALSE(line.contains(japanese)) << where;
    }
  }
}

// Each manual page, the English one and the Japanese one where there is one, gives in its SYNOPSIS
// every usage form of its program's --help, the options in bold, and leaves none of them in the
// text after it.
TEST_F(Package, ManualPagesGiveEveryUsageFormInTheirSynopsis) {
  const Unpacked& unpacked = Unpacked::get();
  ASSERT_TRUE(unpacked.ok());
  const QString usr = unpacked.root() + "/usr";
  for (const QString program : {"telmaro", "telmaro-mkdb", "telmaro-lookup", "telmaro-server"}) {
    QProcess process;
    QProcessEnvironment env;  // no display: --help answers before a window is needed
    env.insert("PATH", "/usr/bin:/bin");
    process.setProcessEnvironment(env);
    process.start(usr + "/bin/" + program, {"--help"});
    ASSERT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    const qsizetype forms =
        help.section(u"\n\n"_qs, 0, 0).split(u'\n').filter(QRegularExpression("^(Usage:|  or:  )")).size();
    ASSERT_GE(forms, 1) << program.toStdString();
    QString escaped = program;
    escaped.replace("-", "\\-");
    for (const QString& page : {usr + "/share/man/man1/" + program + ".1.gz", usr + "/share/man/ja/man1/" + program + ".1.gz"}) {
      if (page.contains("/ja/") && !QFile::exists(page)) continue;  // not every program has a Japanese page
      const ToolRun text = run("gzip", {"-dc", page});
      ASSERT_EQ(text.status, 0) << page.toStdString();
      const QRegularExpressionMatch synopsis =
          QRegularExpression("\n\\.SH (SYNOPSIS|書式)\n(.*?)\n\\.SH ", QRegularExpression::DotMatchesEverythingOption)
              .match(text.out);
      ASSERT_TRUE(synopsis.hasMatch()) << page.toStdString();
      EXPECT_EQ(synopsis.captured(2).count(QRegularExpression("^\\.B " + QRegularExpression::escape(escaped) + "$",
                                                              QRegularExpression::MultilineOption)),
                forms)
          << page.toStdString() << "\n" << synopsis.captured(2).toStdString();
      EXPECT_TRUE(synopsis.captured(2).contains("\\fB\\-")) << page.toStdString();
      const QString after = text.out.mid(synopsis.capturedEnd(2));
      EXPECT_FALSE(after.contains(QRegularExpression("^" + QRegularExpression::escape(escaped) + " +(\\\\fB)?\\\\-",
                                                     QRegularExpression::MultilineOption)))
          << page.toStdString();
    }
  }
}

// The server's unit passes systemd-analyze verify. The analyzer checks that the program it starts
// is there, so the unpacked unit is verified with its program's path in the unpacked tree (the
// rest of its text as the package has it), and without looking for a manual page that is not
// installed. It is not enabled: the package holds no link to it and no maintainer script.
TEST_F(Package, TheServersUnitVerifiesAndIsNotEnabled) {
  const Unpacked& unpacked = Unpacked::get();
  ASSERT_TRUE(unpacked.ok());
  const QString unit = unpacked.root() + "/usr/lib/systemd/system/telmaro-server.service";
  const QString text = QString::fromUtf8(readFile(unit));
  ASSERT_TRUE(text.contains("\nExecStart=/usr/bin/telmaro-server --db /usr/share/telmaro/TELMARO.MDB --listen 127.0.0.1:8080\n"))
      << text.toStdString();
  for (const char* line : {"DynamicUser=yes", "ProtectSystem=strict", "NoNewPrivileges=yes", "PrivateTmp=yes",
                           "RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX", "WantedBy=multi-user.target"}) {
    EXPECT_TRUE(text.contains(QStringLiteral("\n%1\n").arg(QString::fromLatin1(line)))) << line;
  }
  test::TempDir dir;
  QString local = text;
  local.replace("ExecStart=/usr/bin/telmaro-server", "ExecStart=" + unpacked.root() + "/usr/bin/telmaro-server");
  test::writeFile(dir.file("telmaro-server.service"), local.toUtf8());
  const ToolRun verify = run("systemd-analyze", {"verify", "--man=no", dir.file("telmaro-server.service")});
  EXPECT_EQ(verify.status, 0) << verify.out.toStdString();
  EXPECT_EQ(verify.out.trimmed(), "") << verify.out.toStdString();
  const ToolRun control = run("dpkg-deb", {"-I", deb_});
  EXPECT_FALSE(control.out.contains("postinst")) << control.out.toStdString();
}

// Every entry under dir with its size and modification time.
std::map<QString, QString> snapshot(const QString& dir) {
  std::map<QString, QString> entries;
  QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo info(it.next());
    entries[info.filePath()] =
        QString::number(info.size()) + " " + QString::number(info.lastModified().toMSecsSinceEpoch());
  }
  return entries;
}

bool setModes(const QString& root, bool writable) {
  return run("chmod", {"-R", writable ? "u+w" : "a-w", root}).status == 0;
}

std::optional<ino_t> inodeOf(const QString& path) {
  struct stat st {};
  if (::stat(path.toUtf8().constData(), &st) != 0) return std::nullopt;
  return st.st_ino;
}

// One user's runs of the unpacked program: a home with its XDG folders, the program started
// with that environment and, for the ordinary user, that user's ids.
class UserRuns {
 public:
  UserRuns(const QString& program, const QString& home, std::optional<uid_t> user)
      : program_(program), home_(home), user_(user) {
    env_.insert("PATH", "/usr/bin:/bin");
    env_.insert("QT_QPA_PLATFORM", "offscreen");
    env_.insert("HOME", home);
    env_.insert("XDG_CONFIG_HOME", home + "/config");
    env_.insert("XDG_DATA_HOME", home + "/data");
    env_.insert("XDG_CACHE_HOME", home + "/cache");
    env_.insert("XDG_RUNTIME_DIR", home + "/runtime");
  }
  QString ini() const { return home_ + "/config/telmaro/TELMARO.INI"; }
  uid_t uid() const { return user_.value_or(::geteuid()); }

  // Starts the program and waits for TELMARO.INI to be replaced (a new file: the settings are
  // renamed into place, complete, only at the end of a successful start-up) or for waitMs.
  // Returns whether it was replaced while the program was still running, then ends the program.
  bool startAndWaitForSettings(int waitMs, bool* stillRunning) {
    const std::optional<ino_t> before = inodeOf(ini());
    QProcess process;
    process.setProcessEnvironment(env_);
    process.setWorkingDirectory(home_);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    if (user_) {
      const uid_t id = *user_;
      process.setChildProcessModifier([id] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0) ::_exit(127);
      });
    }
    process.start(program_, {});
    if (!process.waitForStarted(10000)) return false;
    QElapsedTimer clock;
    clock.start();
    bool replaced = false;
    while (process.state() == QProcess::Running && clock.elapsed() < waitMs) {
      const std::optional<ino_t> now = inodeOf(ini());
      if (now && now != before) {
        replaced = true;
        break;
      }
      QThread::msleep(25);
    }
    *stillRunning = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished(10000);
    return replaced;
  }

 private:
  QString program_;
  QString home_;
  std::optional<uid_t> user_;
  QProcessEnvironment env_;
};

QByteArray iniBytes(const QString& path) {
  return ("[TELMARO Section]\r\nMDBpath=" + path + "\r\nMDBnme=TELMARO.MDB\r\nTBLnme=ZIPDATA\r\n").toUtf8();
}

void runsLikeAnInstalledProgram(UserRuns& runs, const QString& root, const QString& elsewhere) {
  const auto tree = snapshot(root);
  const QString shared = root + "/usr/share/telmaro/";

  // First start: no settings yet, the shared database, no question.
  bool running = false;
  EXPECT_TRUE(runs.startAndWaitForSettings(60000, &running)) << "no settings written on the first start";
  EXPECT_TRUE(running) << "the program ended instead of showing its window";
  EXPECT_EQ(readFile(runs.ini()), iniBytes(shared));
  struct stat st {};
  ASSERT_EQ(::stat(runs.ini().toUtf8().constData(), &st), 0);
  EXPECT_EQ(st.st_uid, runs.uid()) << "the settings were not written by the user the program ran as";

  // Second start: the settings are read (they name another copy of the database) and written
  // again as they were.
  test::writeFile(runs.ini(), iniBytes(elsewhere + "/"));
  EXPECT_TRUE(runs.startAndWaitForSettings(60000, &running)) << "no settings written on the second start";
  EXPECT_TRUE(running);
  EXPECT_EQ(readFile(runs.ini()), iniBytes(elsewhere + "/"));

  // Settings naming a missing database: the question, which waits for an answer; the settings
  // stay as they were. A successful start takes well under the time given here.
  const QByteArray missing = iniBytes("/nowhere/");
  test::writeFile(runs.ini(), missing);
  EXPECT_FALSE(runs.startAndWaitForSettings(3000, &running));
  EXPECT_TRUE(running) << "the program ended instead of asking";
  EXPECT_EQ(readFile(runs.ini()), missing);

  EXPECT_EQ(snapshot(root), tree) << "something was written into the install tree";
  EXPECT_FALSE(QFile::exists(root + "/usr/bin/TELMARO.INI"));
}

// The unpacked tree made read-only; homes and the second database copy in a folder of their own.
class InstalledRun : public Package {
 protected:
  void SetUp() override {
    Package::SetUp();
    ASSERT_TRUE(Unpacked::get().ok());
    root_ = Unpacked::get().root();
    ASSERT_TRUE(setModes(root_, false));
    ASSERT_TRUE(QDir().mkpath(work_.file("elsewhere")));
    ASSERT_TRUE(QFile::copy(root_ + "/usr/share/telmaro/TELMARO.MDB", work_.file("elsewhere/TELMARO.MDB")));
  }
  void TearDown() override { setModes(root_, true); }

  QString root_;
  TempDir work_;
};

TEST_F(InstalledRun, AsTheCurrentUser) {
  const QString home = work_.file("home");
  ASSERT_TRUE(QDir().mkpath(home + "/runtime"));
  ASSERT_EQ(::chmod((home + "/runtime").toUtf8().constData(), 0700), 0);
  UserRuns runs(root_ + "/usr/bin/telmaro", home, std::nullopt);
  runsLikeAnInstalledProgram(runs, root_, work_.file("elsewhere"));
}

TEST_F(InstalledRun, AsAnOrdinaryUserWhenRunByRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "not running as root: the test above ran as an ordinary user";
  // The ordinary user must reach the tree, the homes and the second copy.
  for (QString dir = QFileInfo(root_).absolutePath(); dir != "/" && !dir.isEmpty(); dir = QFileInfo(dir).absolutePath()) {
    struct stat st {};
    if (::stat(dir.toUtf8().constData(), &st) == 0 && (st.st_mode & 0005) != 0005) {
      ASSERT_EQ(::chmod(dir.toUtf8().constData(), st.st_mode | 0005), 0) << dir.toStdString();
    }
  }
  ASSERT_EQ(::chmod(work_.path().toUtf8().constData(), 0755), 0);
  const QString home = work_.file("nobody");
  ASSERT_TRUE(QDir().mkpath(home + "/runtime"));
  for (const QString& path : {home, home + "/runtime"}) {
    ASSERT_EQ(::chown(path.toUtf8().constData(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(path.toUtf8().constData(), 0700), 0);
  }
  ASSERT_EQ(::chmod(work_.file("elsewhere").toUtf8().constData(), 0755), 0);
  UserRuns runs(root_ + "/usr/bin/telmaro", home, kNobody);
  runsLikeAnInstalledProgram(runs, root_, work_.file("elsewhere"));
}

// The look-up finds the database as the window does (the shared one, or where the user's
// settings say) and writes nothing: neither settings nor anything in the tree.
TEST_F(InstalledRun, TheLookupReadsTheWindowsDatabaseAndWritesNothing) {
  const QString home = work_.file("home");
  ASSERT_TRUE(QDir().mkpath(home));
  const auto tree = snapshot(root_);
  QProcessEnvironment env;
  env.insert("PATH", "/usr/bin:/bin");
  env.insert("HOME", home);
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(root_ + "/usr/bin/telmaro-lookup", {"--json", "1600022"});
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  EXPECT_TRUE(process.readAllStandardOutput().startsWith("{\"input\": \"1600022\""));
  EXPECT_FALSE(QFile::exists(home + "/.config")) << "settings written";

  // Settings that name a damaged copy: that copy is the one refused.
  const QString ini = home + "/.config/telmaro/TELMARO.INI";
  ASSERT_TRUE(QDir().mkpath(QFileInfo(ini).path()));
  ASSERT_TRUE(QDir().mkpath(work_.file("damaged")));
  test::writeFile(work_.file("damaged/TELMARO.MDB"), "no database");
  test::writeFile(ini, iniBytes(work_.file("damaged") + "/"));
  process.start(root_ + "/usr/bin/telmaro-lookup", {"1600022"});
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 1);
  EXPECT_EQ(process.readAllStandardError(),
            "telmaro-lookup: " + work_.file("damaged/TELMARO.MDB").toUtf8() + ": file is not a database\n");
  EXPECT_EQ(readFile(ini), iniBytes(work_.file("damaged") + "/"));
  EXPECT_EQ(snapshot(root_), tree) << "something was written into the install tree";
}

}  // namespace
}  // namespace telmaro
