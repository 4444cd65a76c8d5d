// The start-up sequence over scripted answers: the questions and their texts, the picker loop,
// the settings written on success only, and database files that are missing, odd or damaged,
// which the probe must refuse without changing or creating anything.
#include "startup/StartUp.h"
#include "support/Fixtures.h"
#include "support/HostileDatabases.h"
#include "support/Unprivileged.h"
#include "support/ScriptedServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace telmaro {
namespace {

using test::readFile;
using test::ScriptedServices;
using test::TempDir;
using test::writeFile;

// The two complete questions, spelled out here on their own.
const QString kNotFoundQuestion = QStringLiteral(
    "TELMARO.MDB\u304C\u898B\u3064\u304B\u308A\u307E\u305B\u3093\u3002\u5834\u6240\u3092\u8A2D\u5B9A\u3057\u307E\u3059\u304B\uFF1F"
    "\r\r"
    "\u300C\u306F\u3044\u300D\u3000\uFF1ATELMARO.MDB\u306E\u5834\u6240\u3092\u8A2D\u5B9A\u3057\u307E\u3059\uFF61 "
    "\r"
    "\u300C\u3044\u3044\u3048\u300D\uFF1A\u5B58\u5728\u3057\u306A\u3044\u306E\u3067\u300CVORNESK\u300D\u306E\u300C\u90F5\u4FBF"
    "\u756A\u53F7MDB\u300D\u3067\u4F5C\u6210\u3057\u3066\u304F\u3060\u3055\u3044\u3002\u51E6\u7406\u3092\u4E2D\u6B62\u3057\u307E"
    "\u3059\u3002");
// Asked when a file was found but the probe refused it. Only the opening differs from the Not
// found question; the lines explaining Yes and No are the same. Lines break with a lone CR, so a
// change to LF or CR LF in the program's text would fail the comparison.
const QString kUnusableQuestion = QStringLiteral(
    "TELMARO.MDB\u304C\u898B\u3064\u304B\u308A\u307E\u3057\u305F\u304C\u3000\u90F5\u4FBF\u756A\u53F7MDB\u3068\u3057\u3066\u51E6"
    "\u7406\u3067\u304D\u307E\u305B\u3093\u3002"
    "\r"
    "\u4ED6\u306E\u5834\u6240\u3092\u8A2D\u5B9A\u3057\u307E\u3059\u304B\uFF1F"
    "\r\r"
    "\u300C\u306F\u3044\u300D\u3000\uFF1ATELMARO.MDB\u306E\u5834\u6240\u3092\u8A2D\u5B9A\u3057\u307E\u3059\uFF61 "
    "\r"
    "\u300C\u3044\u3044\u3048\u300D\uFF1A\u5B58\u5728\u3057\u306A\u3044\u306E\u3067\u300CVORNESK\u300D\u306E\u300C\u90F5\u4FBF"
    "\u756A\u53F7MDB\u300D\u3067\u4F5C\u6210\u3057\u3066\u304F\u3060\u3055\u3044\u3002\u51E6\u7406\u3092\u4E2D\u6B62\u3057\u307E"
    "\u3059\u3002");
const QString kCaption = QStringLiteral("\u90F5\u4FBF\u756A\u53F7MDB\u306E\u8A2D\u5B9A");

// Spells out the expected file without using F_WriteINI, so a mistake in the writer cannot hide in
// the expectation. The text is converted to UTF-8 because the folders may have Japanese names.
QByteArray iniBytes(const QString& path, const QString& name, const QString& table) {
  return ("[TELMARO Section]\r\nMDBpath=" + path + "\r\nMDBnme=" + name + "\r\nTBLnme=" + table + "\r\n").toUtf8();
}

// QDir::System makes FIFOs appear and QDir::Hidden dot files, so anything left behind by a probe
// or a write shows up in the list. Sorting by name puts capitals before small letters, which the
// expected lists rely on.
QStringList entries(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// One start-up in a program directory of its own.
struct StartRun {
  // The folder given here plays the program's own folder: the settings file and the default
  // database are looked for in it. Answers and picks are filled in before start().
  explicit StartRun(const QString& programDir) : services(programDir) {}
  // Follows F_StartUp's convention: false means the program may go on, true means the start has
  // ended.
  bool start() { return F_StartUp(state, table, services); }

  ScriptedServices services;
  SettingsState state;
  RomaTable table;
};

// The texts of the questions asked, in order; the test fails on any OK box or caption other
// than the question's.
QStringList questionsOf(const ScriptedServices& services) {
  // The checks are non-fatal, so the text of an unexpected box is still collected and the caller's
  // comparison shows the whole sequence.
  QStringList texts;
  for (const auto& box : services.boxes) {
    EXPECT_TRUE(box.question) << "OK box: " << box.text.toStdString();
    if (box.question) {
      EXPECT_EQ(box.caption, kCaption);
    }
    texts.append(box.text);
  }
  return texts;
}

TEST(StartUp, FirstRunWithAValidDatabaseAsksNothingAndWritesTheSettings) {
  TempDir dir;
  test::makeDatabase(dir.file("TELMARO.MDB"), test::smallPostalData());
  // No answers are scripted and no settings file exists, so the location can only come from the
  // defaults: the program's folder, TELMARO.MDB and ZIPDATA.
  StartRun run(dir.path());
  EXPECT_FALSE(run.start());
  EXPECT_TRUE(run.services.boxes.empty());
  EXPECT_TRUE(run.services.offeredNames.isEmpty());
  EXPECT_EQ(run.state.gAppName, "TELMARO");
  EXPECT_EQ(run.state.gMDBpath, dir.path() + "/");
  EXPECT_EQ(run.state.gMDBnme, "TELMARO.MDB");
  EXPECT_EQ(run.state.gTBLnme, "ZIPDATA");
  EXPECT_EQ(readFile(dir.file("TELMARO.INI")), iniBytes(dir.path() + "/", "TELMARO.MDB", "ZIPDATA"));
  EXPECT_NE(run.table.gRomaCode[1], 0);  // the romaji table was built first
}

TEST(StartUp, NoDatabaseAsksNotFoundAndNoEndsWithoutWritingAnything) {
  TempDir dir;
  StartRun run(dir.path());
  // A false answer stands for No. One answer is all that is scripted, and the check of unscripted
  // below shows that nothing more was asked for.
  run.services.answers = {false};
  EXPECT_TRUE(run.start());
  EXPECT_EQ(questionsOf(run.services), QStringList{kNotFoundQuestion});
  EXPECT_TRUE(run.services.offeredNames.isEmpty());
  EXPECT_FALSE(run.services.unscripted);
  // SQLite creates a missing file when it opens one in its default mode, so the empty folder also
  // shows that looking for the database did not do that.
  EXPECT_TRUE(entries(dir.path()).isEmpty());  // no TELMARO.INI, no TELMARO.MDB created
}

TEST(StartUp, NoKeepsTheOldSettingsFile) {
  TempDir dir;
  // The directory named here does not exist, so the settings are read well but the database is not
  // found. Giving up must leave even such useless settings as they were.
  const QByteArray old = iniBytes("/nowhere/", "TELMARO.MDB", "ZIPDATA");
  writeFile(dir.file("TELMARO.INI"), old);
  StartRun run(dir.path());
  run.services.answers = {false};
  EXPECT_TRUE(run.start());
  EXPECT_EQ(questionsOf(run.services), QStringList{kNotFoundQuestion});
  EXPECT_EQ(readFile(dir.file("TELMARO.INI")), old);
}

TEST(StartUp, YesThenCancelAsksTheSameQuestionAgainForAsLongAsItGoesOn) {
  TempDir dir;
  StartRun run(dir.path());
  // Each Yes opens the picker and each empty pick is a cancel, which leads back to the question.
  // Four rounds and a final No make five questions but only four picker calls.
  run.services.answers = {true, true, true, true, false};
  run.services.picks = {"", "", "", ""};
  EXPECT_TRUE(run.start());
  EXPECT_EQ(questionsOf(run.services), QStringList(5, kNotFoundQuestion));
  EXPECT_EQ(run.services.offeredNames, QStringList(4, "TELMARO.MDB"));
  EXPECT_FALSE(run.services.unscripted);
  EXPECT_FALSE(QFile::exists(dir.file("TELMARO.INI")));
}

TEST(StartUp, AFileOfAnotherNameCountsAsCancel) {
  TempDir dir;
  TempDir elsewhere;
  // Both files are valid databases, so only their names can be the reason for the refusal. No
  // probe result comes into play, and the question stays the Not found one.
  test::makeDatabase(elsewhere.file("other.mdb"), test::smallPostalData());
  test::makeDatabase(elsewhere.file("TELMARO.MDB.BAK"), test::smallPostalData());
  StartRun run(dir.path());
  run.services.answers = {true, true, false};
  run.services.picks = {elsewhere.file("other.mdb"), elsewhere.file("TELMARO.MDB.BAK")};
  EXPECT_TRUE(run.start());
  EXPECT_EQ(questionsOf(run.services), QStringList(3, kNotFoundQuestion));
  EXPECT_FALSE(QFile::exists(dir.file("TELMARO.INI")));
}

TEST(StartUp, APickedFileIsSplitIntoDirectoryAndNameInItsOwnLetterCase) {
  TempDir dir;
  TempDir elsewhere;
  const QString folder = elsewhere.file("郵便 番号 data");
  ASSERT_TRUE(QDir().mkdir(folder));
  // The name is in small letters: the picker accepts it in any case, but it must be stored as
  // found, since "TELMARO.MDB" would be a different file on a case-sensitive file system.
  test::makeDatabase(folder + "/telmaro.mdb", test::smallPostalData());
  StartRun run(dir.path());
  run.services.answers = {true};
  run.services.picks = {folder + "/telmaro.mdb"};
  EXPECT_FALSE(run.start());
  EXPECT_EQ(questionsOf(run.services), QStringList{kNotFoundQuestion});
  EXPECT_EQ(run.state.gMDBpath, folder + "/");
  EXPECT_EQ(run.state.gMDBnme, "telmaro.mdb");
  EXPECT_EQ(readFile(dir.file("TELMARO.INI")), iniBytes(folder + "/", "telmaro.mdb", "ZIPDATA"));
}

TEST(StartUp, APathWithTwoLeadingSlashesKeepsThemInTheDirectory) {
  TempDir dir;
  TempDir elsewhere;
  test::makeDatabase(elsewhere.file("TELMARO.MDB"), test::smallPostalData());
  StartRun run(dir.path());
  run.services.answers = {true};
  run.services.picks = {"/" + elsewhere.file("TELMARO.MDB")};  // "//tmp/..." names the same file here
  EXPECT_FALSE(run.start());
  // The path is split at its last slash and not tidied up. Collapsing the leading pair would
  // change the meaning of a path such as "//srv/share/".
  EXPECT_EQ(run.state.gMDBpath, "/" + elsewhere.path() + "/");
  EXPECT_EQ(run.state.gMDBnme, "TELMARO.MDB");
}

TEST(StartUp, AnUnusablePickAsksFoundButUnusableThenAGoodPickSucceeds) {
  TempDir dir;
  TempDir bad;
  TempDir good;
  test::makeDatabase(bad.file("TELMARO.MDB"), test::zipdataSchema());  // ZIPDATA without rows
  test::makeDatabase(good.file("Telmaro.Mdb"), test::smallPostalData());
  StartRun run(dir.path());
  run.services.answers = {true, true};
  // The first pick has an accepted name but fails the probe, so the next question says found but
  // unusable. The second pick passes, and only its location reaches the settings file.
  run.services.picks = {bad.file("TELMARO.MDB"), good.file("Telmaro.Mdb")};
  EXPECT_FALSE(run.start());
  EXPECT_EQ(questionsOf(run.services), (QStringList{kNotFoundQuestion, kUnusableQuestion}));
  EXPECT_EQ(readFile(dir.file("TELMARO.INI")), iniBytes(good.path() + "/", "Telmaro.Mdb", "ZIPDATA"));
}

TEST(StartUp, SettingsNamingAValidDatabaseElsewhereAskNothingAndAreWrittenAgain) {
  TempDir dir;
  TempDir elsewhere;
  test::makeDatabase(elsewhere.file("TELMARO.MDB"), test::smallPostalData());
  // The table name differs from the default so that the test can tell a value carried over from
  // the file from one filled in afresh.
  const QByteArray ini = iniBytes(elsewhere.path() + "/", "TELMARO.MDB", "OTHERTABLE");
  writeFile(dir.file("TELMARO.INI"), ini);
  StartRun run(dir.path());
  EXPECT_FALSE(run.start());
  EXPECT_TRUE(run.services.boxes.empty());
  EXPECT_EQ(run.state.gTBLnme, "OTHERTABLE");  // read and written back, never queried
  EXPECT_EQ(readFile(dir.file("TELMARO.INI")), ini);
}

// A settings file that names a location the program's own way keeps it, even a bad one (the
// question follows); one that tells no location at all (no section of the program's: empty, junk,
// in an encoding the reader does not know; the section without a directory or a file name; or
// no file but a folder) counts as none: the database beside the program is found and, for a
// file, the settings are written afresh.
TEST(StartUp, BadSettingsFilesGiveTheQuestionOrTheDefaults) {
  const QByteArray huge(10 * 1024 * 1024, 'x');
  QByteArray junk;
  // 131 is odd, so the sequence passes through every byte value and repeats after 256 bytes,
  // giving the same junk on every run.
  for (int i = 0; i < 100000; ++i) junk.append(static_cast<char>((i * 131 + 7) % 256));
  QByteArray utf16 = "\xFF\xFE";
  // Each ASCII byte is followed by a zero byte, little-endian after its mark. The directory named
  // inside does not exist, so a reader that did decode this text would end in the question and
  // fail the case.
  for (char c : QByteArray("[TELMARO Section]\r\nMDBpath=/elsewhere/\r\nMDBnme=TELMARO.MDB\r\n")) utf16.append(c).append('\0');
  // What decides is whether both a directory and a file name can be read. The 10 MB value is cut
  // but still names a place, where nothing is found, so the question comes. When the huge line is
  // not a key, MDBpath is absent and the database beside the program is used without asking.
  const struct {
    const char* what;
    QByteArray content;  // empty and folder: TELMARO.INI is a directory
    bool folder;
    bool asks;           // the Not found question (else: the defaults, and success)
  } cases[] = {
      {"a 10 MB line", "[TELMARO Section]\r\nMDBpath=" + huge + "\r\nMDBnme=TELMARO.MDB\r\n", false, true},
      {"a 10 MB line, then only the file name", "[TELMARO Section]\r\n" + huge + "\r\nMDBnme=TELMARO.MDB\r\n", false, false},
      {"the section only", "[TELMARO Section]\r\n", false, false},
      {"an empty file name", "[TELMARO Section]\r\nMDBpath=/elsewhere/\r\nMDBnme=\r\nTBLnme=ZIPDATA\r\n", false, false},
      {"the file name only", "[TELMARO Section]\r\nMDBnme=TELMARO.MDB\r\n", false, false},
      {"binary junk", junk, false, false},
      {"an empty file", "", false, false},
      {"UTF-16 with a byte-order mark", utf16, false, false},
      {"a directory", QByteArray(), true, false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // A valid database lies beside the program in every case, so a question can only mean that the
    // settings file pointed elsewhere.
    test::makeDatabase(dir.file("TELMARO.MDB"), test::smallPostalData());
    const QByteArray db = readFile(dir.file("TELMARO.MDB"));
    if (c.folder) {
      ASSERT_TRUE(QDir(dir.path()).mkdir("TELMARO.INI"));
    } else {
      writeFile(dir.file("TELMARO.INI"), c.content);
    }
    StartRun run(dir.path());
    // The No is scripted for the silent cases too: a question asked by mistake then ends the run
    // and shows up in the checks, rather than running out of answers.
    run.services.answers = {false};
    EXPECT_EQ(run.start(), c.asks) << c.what;
    EXPECT_EQ(questionsOf(run.services), c.asks ? QStringList{kNotFoundQuestion} : QStringList{}) << c.what;
    EXPECT_EQ(readFile(dir.file("TELMARO.MDB")), db) << c.what;
    // The two names are expected in every case: a refused start keeps the old settings file, a
    // successful one replaces it, and a folder of that name stays. No temporary or journal file
    // may join them.
    EXPECT_EQ(entries(dir.path()), (QStringList{"TELMARO.INI", "TELMARO.MDB"})) << c.what;
    if (c.asks) {
      EXPECT_EQ(readFile(dir.file("TELMARO.INI")), c.content) << c.what;  // the No wrote nothing
    } else if (!c.folder) {
      // The location is checked only where the defaults apply. The folder case skips this block
      // because no settings file can be written over a directory.
      EXPECT_EQ(run.state.databasePath(), dir.path() + "/TELMARO.MDB") << c.what;
      EXPECT_EQ(readFile(dir.file("TELMARO.INI")), iniBytes(dir.path() + "/", "TELMARO.MDB", "ZIPDATA")) << c.what;
    }
  }
}

TEST(StartUp, ADatabaseLocationThatIsNoOrdinaryFileAsksNotFound) {
  TempDir dir;
  TempDir elsewhere;
  ASSERT_TRUE(QDir(elsewhere.path()).mkdir("TELMARO.MDB"));
  ASSERT_EQ(::mkfifo(elsewhere.file("fifo.MDB").toUtf8().constData(), 0600), 0);
  // A directory, a FIFO and a missing name must all be treated as not found, not as unusable. The
  // FIFO would also block an ordinary open, so it has to be recognised by its type before anything
  // reads it.
  for (const char* name : {"TELMARO.MDB", "fifo.MDB", "missing.MDB"}) {
    writeFile(dir.file("TELMARO.INI"), iniBytes(elsewhere.path() + "/", name, "ZIPDATA"));
    StartRun run(dir.path());
    run.services.answers = {false};
    EXPECT_TRUE(run.start()) << name;
    EXPECT_EQ(questionsOf(run.services), QStringList{kNotFoundQuestion}) << name;
  }
  // Two entries remain: the look-up created no missing.MDB and left the other two in place.
  EXPECT_EQ(entries(elsewhere.path()), (QStringList{"TELMARO.MDB", "fifo.MDB"}));
}

// Database files the probe must refuse, each leaving the file and its folder as they were.
TEST(StartUp, UnusableDatabaseFilesAskFoundButUnusable) {
  TempDir source;
  test::makeDatabase(source.file("good"), test::smallPostalData());
  // The bytes of one good database serve as raw material, so the truncated cases are true prefixes
  // of a file that would have passed.
  const QByteArray good = readFile(source.file("good"));
  test::makeDatabase(source.file("noZipdata"), "CREATE TABLE 県TBL (県CD INTEGER, 県名 TEXT); INSERT INTO 県TBL VALUES (1,'北海道');");
  test::makeDatabase(source.file("emptyZipdata"), test::zipdataSchema());
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"empty file", QByteArray()},
      {"truncated", good.left(good.size() / 2)},
      {"first page only", good.left(100)},
      {"not SQLite", QByteArray("Standard Jet DB\0\0\0 this is no SQLite file", 42)},
      {"text", "[TELMARO Section]\r\nMDBpath=/\r\n"},
      {"SQLite without ZIPDATA", readFile(source.file("noZipdata"))},
      {"SQLite with an empty ZIPDATA", readFile(source.file("emptyZipdata"))},
  };
  for (const auto& c : cases) {
    TempDir dir;
    writeFile(dir.file("TELMARO.MDB"), c.bytes);
    StartRun run(dir.path());
    run.services.answers = {false};
    EXPECT_TRUE(run.start()) << c.what;
    EXPECT_EQ(questionsOf(run.services), QStringList{kUnusableQuestion}) << c.what;
    EXPECT_EQ(readFile(dir.file("TELMARO.MDB")), c.bytes) << c.what;
    // Only the database is left: no settings file after the No, and no journal or other side file
    // from the probe.
    EXPECT_EQ(entries(dir.path()), QStringList{"TELMARO.MDB"}) << c.what;
  }
}

// The question after a failed probe keeps its text and carries the engine's reason as its
// detail; the Not found question carries none.
TEST(StartUp, TheUnusableQuestionCarriesTheProbesReason) {
  TempDir dir;
  // Long enough to hold a full SQLite header, but filled with one repeated byte, so the engine
  // itself rejects it and its own message must reach the detail.
  writeFile(dir.file("TELMARO.MDB"), QByteArray(8192, '\x5a'));
  StartRun run(dir.path());
  // The Yes is followed by a cancelled pick, and the next question is then the Not found one,
  // although the damaged file still lies beside the program. The reason from the first probe must
  // not carry over to it.
  run.services.answers = {true, false};
  run.services.picks = {""};
  EXPECT_TRUE(run.start());
  ASSERT_EQ(questionsOf(run.services), (QStringList{kUnusableQuestion, kNotFoundQuestion}));
  EXPECT_TRUE(run.services.questions()[0].detail.contains("not a database")) << run.services.questions()[0].detail.toStdString();
  EXPECT_EQ(run.services.questions()[1].detail, "");

  // The same folder now holds a readable database whose ZIPDATA has no rows. The engine reports no
  // error for that, so the reason has to come from the program's own check and must name the
  // table.
  test::makeDatabase(dir.file("TELMARO.MDB"), test::zipdataSchema());
  StartRun empty(dir.path());
  empty.services.answers = {false};
  EXPECT_TRUE(empty.start());
  EXPECT_TRUE(empty.services.questions()[0].detail.contains("ZIPDATA")) << empty.services.questions()[0].detail.toStdString();
}

// Files made to hang or exhaust the program: each is refused by the probe, quickly, with a
// reason that names the fault, and is left as it was.
TEST(StartUp, HostileDatabasesAreRefusedByTheProbeInBoundedTime) {
  // Each case gets its own folder and is built from SQL, so the files are well-formed databases
  // whose contents cause the trouble.
  for (const test::HostileDatabase& hostile : test::hostileDatabases()) {
    TempDir dir;
    test::makeDatabase(dir.file("TELMARO.MDB"), hostile.sql);
    const QByteArray before = readFile(dir.file("TELMARO.MDB"));
    StartRun run(dir.path());
    run.services.answers = {false};
    // The steady clock is not moved by changes to the system time. The measured span covers the
    // whole start, with the probe and the question.
    const auto began = std::chrono::steady_clock::now();
    EXPECT_TRUE(run.start()) << hostile.what;
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5)) << hostile.what;
    // Fatal on purpose: the next line takes the first question by index, which needs at least one
    // to exist.
    ASSERT_EQ(questionsOf(run.services), QStringList{kUnusableQuestion}) << hostile.what;
    const QString detail = run.services.questions()[0].detail;
    EXPECT_TRUE(detail.contains(hostile.refusal)) << hostile.what << ": " << detail.toStdString();
    EXPECT_EQ(readFile(dir.file("TELMARO.MDB")), before) << hostile.what;
    EXPECT_EQ(entries(dir.path()), QStringList{"TELMARO.MDB"}) << hostile.what;
  }
}

TEST(StartUp, AnUnreadableDatabaseAsksFoundButUnusable) {
  TempDir dir;
  test::makeDatabase(dir.file("TELMARO.MDB"), test::smallPostalData());
  // The file can still be seen in its folder but not opened, so the answer must be found but
  // unusable rather than not found. Root would get past the mode, hence the change of user below.
  ASSERT_EQ(::chmod(dir.file("TELMARO.MDB").toUtf8().constData(), 0), 0);
  ASSERT_TRUE(test::openToOthers(dir.path()));
  StartRun run(dir.path());
  run.services.answers = {false};
  test::Unprivileged user;
  if (!user.ok()) GTEST_SKIP() << "running as root, and the effective user id cannot be changed";
  EXPECT_TRUE(run.start());
  EXPECT_EQ(questionsOf(run.services), QStringList{kUnusableQuestion});
}

TEST(StartUp, AFileNamedLikeTheMarkerNeverStopsTheQuestions) {
  TempDir dir;
  writeFile(dir.file("TELMARO.MDB"), "junk");
  writeFile(dir.file("@@@"), "junk");
  StartRun run(dir.path());
  // A cancel must lead to the Not found question whatever lies in the program's folder. Were "@@@"
  // looked up as a file name, the junk file would be found and the second question would be the
  // unusable one.
  run.services.answers = {true, false};
  run.services.picks = {""};
  EXPECT_TRUE(run.start());
  EXPECT_EQ(questionsOf(run.services), (QStringList{kUnusableQuestion, kNotFoundQuestion}));
}

TEST(StartUp, JapaneseAndBlankPathsSurviveTheNextStart) {
  TempDir root;
  const QString program = root.file("プログラム dir");
  const QString data = root.file("郵便 番号\u3000データ");
  ASSERT_TRUE(QDir().mkdir(program));
  ASSERT_TRUE(QDir().mkdir(data));
  test::makeDatabase(data + "/TELMARO.MDB", test::smallPostalData());
  {
    // The first start runs in its own scope, so nothing but the settings file on disk carries the
    // location to the second.
    StartRun first(program);
    first.services.answers = {true};
    first.services.picks = {data + "/TELMARO.MDB"};
    ASSERT_FALSE(first.start());
  }
  // No answers are scripted here: the full-width space, the blanks and the kana must come back
  // from the file exactly, or the database would not be found and a question would follow.
  StartRun second(program);
  EXPECT_FALSE(second.start());
  EXPECT_TRUE(second.services.boxes.empty());
  EXPECT_EQ(second.state.gMDBpath, data + "/");
  EXPECT_EQ(second.state.gMDBnme, "TELMARO.MDB");
  EXPECT_EQ(readFile(program + "/TELMARO.INI"), iniBytes(data + "/", "TELMARO.MDB", "ZIPDATA"));
}

TEST(StartUp, AnUnwritableSettingsFileStillSucceeds) {
  TempDir dir;
  test::makeDatabase(dir.file("TELMARO.MDB"), test::smallPostalData());
  // A directory in the place of the settings file makes both the read and the write fail. The read
  // falls back to the defaults, and the failed write neither stops the start nor shows a box.
  ASSERT_TRUE(QDir(dir.path()).mkdir("TELMARO.INI"));
  StartRun run(dir.path());
  EXPECT_FALSE(run.start());
  EXPECT_TRUE(run.services.boxes.empty());
  EXPECT_TRUE(QFileInfo(dir.file("TELMARO.INI")).isDir());
}

// A platform service that fails in a way nothing handles.
class FailingServices : public ScriptedServices {
 public:
  using ScriptedServices::ScriptedServices;
  // Thrown from the file check, in the middle of the sequence and before any database is opened,
  // so the exception has to travel up through F_StartUp.
  bool isOrdinaryFile(const QString&) const override { throw std::runtime_error("the file system refused the path"); }
};

TEST(StartUp, AnUnexpectedFailureIsShownAndEndsTheStart) {
  TempDir dir;
  // StartRun holds plain ScriptedServices by value, so this test sets up its own state, table and
  // services.
  FailingServices services(dir.path());
  SettingsState state;
  RomaTable table;
  // The exception must not escape: its text is shown in a box with only OK, and the start reports
  // true, the same result as a No.
  EXPECT_TRUE(F_StartUp(state, table, services));
  ASSERT_EQ(services.boxes.size(), 1u);
  EXPECT_FALSE(services.boxes[0].question);
  EXPECT_EQ(services.boxes[0].text, "the file system refused the path");
  EXPECT_FALSE(QFile::exists(dir.file("TELMARO.INI")));
}

// Runs the enclosed steps with another current directory.
class InDirectory {
 public:
  // The initializer reads the old directory before the body changes it. The current directory
  // belongs to the whole process, so the destructor has to put it back or later tests would run in
  // the wrong place.
  explicit InDirectory(const QString& dir) : saved_(QDir::currentPath()) { EXPECT_TRUE(QDir::setCurrent(dir)); }
  ~InDirectory() { QDir::setCurrent(saved_); }

 private:
  QString saved_;
};

// A relative MDBpath is taken from the program's folder, never from the current directory,
// which here holds a valid database of its own in the same places as a decoy.
TEST(StartUp, RelativeDirectoriesAreTakenFromTheProgramFolder) {
  TempDir root;
  const QString program = root.file("program");
  const QString elsewhere = root.file("started here");
  for (const QString& dir : {program, program + "/data", root.file("shared"), elsewhere, elsewhere + "/data"}) {
    ASSERT_TRUE(QDir().mkpath(dir));
  }
  test::makeDatabase(program + "/TELMARO.MDB", test::smallPostalData());
  test::makeDatabase(program + "/data/TELMARO.MDB", test::smallPostalData());
  test::makeDatabase(root.file("shared/TELMARO.MDB"), test::smallPostalData());
  // The decoys are valid, so a path resolved against the current directory would also succeed
  // without a question. Only the check of gMDBpath tells the two apart.
  test::makeDatabase(elsewhere + "/TELMARO.MDB", test::smallPostalData());
  test::makeDatabase(elsewhere + "/data/TELMARO.MDB", test::smallPostalData());
  const struct {
    QString given;     // MDBpath in the settings file
    // The given text is appended to the program's folder as it stands, so "./" and "../" stay in
    // the path and are left to the file system.
    QString resolved;  // gMDBpath after the start-up
  } cases[] = {
      {"data/", program + "/data/"},
      {"./data/", program + "/./data/"},
      {"../shared/", program + "/../shared/"},
  };
  // Declared after root, so it is destroyed first and the process leaves the folder before the
  // temporary tree goes away.
  InDirectory started(elsewhere);
  for (const auto& c : cases) {
    const QByteArray ini = iniBytes(c.given, "TELMARO.MDB", "ZIPDATA");
    writeFile(program + "/TELMARO.INI", ini);
    StartRun run(program);
    EXPECT_FALSE(run.start()) << c.given.toStdString();
    EXPECT_TRUE(run.services.boxes.empty()) << c.given.toStdString();
    EXPECT_EQ(run.state.gMDBpath, c.resolved) << c.given.toStdString();
    // Two forms are kept apart: the state holds the full path for use, while the file goes on
    // holding the relative one, so the program's folder can be moved together with its data.
    EXPECT_EQ(readFile(program + "/TELMARO.INI"), ini) << c.given.toStdString();  // recorded as given
  }
}

// An empty MDBpath names no place: the database is looked for beside the program, as without a
// settings file, never in the current directory, though both hold a valid TELMARO.MDB.
TEST(StartUp, AnEmptyDirectoryInTheSettingsLooksBesideTheProgram) {
  TempDir program;
  TempDir elsewhere;
  test::makeDatabase(program.file("TELMARO.MDB"), test::smallPostalData());
  test::makeDatabase(elsewhere.file("TELMARO.MDB"), test::smallPostalData());
  writeFile(program.file("TELMARO.INI"), iniBytes("", "TELMARO.MDB", "ZIPDATA"));
  InDirectory started(elsewhere.path());
  StartRun run(program.path());
  EXPECT_FALSE(run.start());
  EXPECT_TRUE(run.services.boxes.empty());
  EXPECT_EQ(run.state.databasePath(), program.path() + "/TELMARO.MDB");
  // Unlike a relative directory, an empty one is not written back as given: the defaults have
  // replaced it, so the file now names the program's folder in full.
  EXPECT_EQ(readFile(program.file("TELMARO.INI")), iniBytes(program.path() + "/", "TELMARO.MDB", "ZIPDATA"));
}

TEST(StartUp, ARelativeDirectoryWithNoDatabaseBesideTheProgramAsks) {
  TempDir program;
  TempDir elsewhere;
  ASSERT_TRUE(QDir(elsewhere.path()).mkdir("data"));
  // The only matching database is reachable from the current directory, so a wrong resolution
  // would start silently instead of asking.
  test::makeDatabase(elsewhere.file("data/TELMARO.MDB"), test::smallPostalData());
  const QByteArray ini = iniBytes("data/", "TELMARO.MDB", "ZIPDATA");
  writeFile(program.file("TELMARO.INI"), ini);
  InDirectory started(elsewhere.path());
  StartRun run(program.path());
  run.services.answers = {false};
  EXPECT_TRUE(run.start());
  EXPECT_EQ(questionsOf(run.services), QStringList{kNotFoundQuestion});
  EXPECT_EQ(readFile(program.file("TELMARO.INI")), ini);
}

// A picked location replaces a relative one in the file.
TEST(StartUp, APickReplacesARelativeDirectoryInTheSettings) {
  TempDir program;
  TempDir elsewhere;
  test::makeDatabase(elsewhere.file("TELMARO.MDB"), test::smallPostalData());
  writeFile(program.file("TELMARO.INI"), iniBytes("data/", "TELMARO.MDB", "ZIPDATA"));
  StartRun run(program.path());
  run.services.answers = {true};
  run.services.picks = {elsewhere.file("TELMARO.MDB")};
  EXPECT_FALSE(run.start());
  // The picked path is absolute and is recorded as such; the rule of keeping the file's own
  // relative text holds only while the location is unchanged.
  EXPECT_EQ(readFile(program.file("TELMARO.INI")), iniBytes(elsewhere.path() + "/", "TELMARO.MDB", "ZIPDATA"));
}

// A program folder whose name holds a line break cannot be recorded on one line of the file:
// the start-up still succeeds, writes nothing, and the next start succeeds the same way.
TEST(StartUp, AProgramFolderWithALineBreakStartsWithoutWritingTheSettings) {
  TempDir root;
  for (const char* name : {"line\nbreak", "carriage\rreturn", "both\r\n"}) {
    const QString program = root.file(name);
    ASSERT_TRUE(QDir().mkdir(program)) << name;
    test::makeDatabase(program + "/TELMARO.MDB", test::smallPostalData());
    // The second pass starts from the same state as the first, since no settings file was written,
    // and so takes the defaults again.
    for (int start = 0; start < 2; ++start) {
      StartRun run(program);
      EXPECT_FALSE(run.start()) << name;
      EXPECT_TRUE(run.services.boxes.empty()) << name;
      EXPECT_EQ(run.state.gMDBpath, program + "/") << name;
    }
    // The writer refuses a value with a line break as a whole, so not even a file with the other
    // two values is left.
    EXPECT_EQ(entries(program), QStringList{"TELMARO.MDB"}) << name;
  }
}

TEST(ChkMDB, ProbesReadOnlyAndNeverCreatesAFile) {
  TempDir dir;
  test::makeDatabase(dir.file("TELMARO.MDB"), test::smallPostalData());
  ASSERT_EQ(::mkfifo(dir.file("fifo").toUtf8().constData(), 0600), 0);
  ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
  const QByteArray before = readFile(dir.file("TELMARO.MDB"));
  // The members are given in order: program name, directory, file name, table. The directory keeps
  // its final slash.
  const SettingsState good{"TELMARO", dir.path() + "/", "TELMARO.MDB", "ZIPDATA"};
  EXPECT_FALSE(F_ChkMDB(good));
  // F_ChkMDB is called here without the start-up's look-up before it, so it must itself cope with
  // a missing file, a FIFO that would block, a folder, and an empty name that leaves just the
  // directory. True means refused.
  for (const char* name : {"missing.MDB", "fifo", "sub", ""}) {
    const SettingsState odd{"TELMARO", dir.path() + "/", name, "ZIPDATA"};
    EXPECT_TRUE(F_ChkMDB(odd)) << name;
  }
  EXPECT_TRUE(F_ChkMDB(SettingsState{"TELMARO", "", "", ""}));
  EXPECT_EQ(readFile(dir.file("TELMARO.MDB")), before);
  EXPECT_EQ(entries(dir.path()), (QStringList{"TELMARO.MDB", "fifo", "sub"}));
}

}  // namespace
}  // namespace telmaro
