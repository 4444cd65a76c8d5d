// TELMARO.INI: the exact bytes written, values surviving a write and a read, the reader's rules
// (absent keys, the "@@@" default, the 511-byte cut) and files that are not what they should be.
#include "startup/SettingsFile.h"
#include "support/Fixtures.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

namespace telmaro {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// Puts F_WriteINI and F_ReadINI to work on real files in temporary folders and compares bytes,
// values and folder listings with what is expected. stateOf builds the state to write; freshState
// gives a read stale values, so a value that was cleared, set or left alone can be told apart.
// F_ReadINI returns true on failure. No result of F_WriteINI is looked at, so a failed write is
// judged by the old file's bytes and by the folder holding no extra entry. readSettingsText takes
// the same format from memory and is held to the file reader's results.
SettingsState stateOf(const QString& path, const QString& name, const QString& table) {
  return SettingsState{QStringLiteral("TELMARO"), path, name, table};
}

// The state a read starts from: the name set, the three values holding something to overwrite.
SettingsState freshState() { return stateOf("old-path/", "old-name", "old-table"); }

TEST(SettingsFile, WritesExactlyFourLinesWithCrLf) {
  TempDir dir;
  const QString ini = dir.file("TELMARO.INI");
  F_WriteINI(stateOf("/data/", "TELMARO.MDB", "ZIPDATA"), ini);
  EXPECT_EQ(readFile(ini), QByteArray("[TELMARO Section]\r\nMDBpath=/data/\r\nMDBnme=TELMARO.MDB\r\nTBLnme=ZIPDATA\r\n"));

  // The second write goes to the same path, so it also shows that the shorter text fully replaces
  // the longer one.
  F_WriteINI(stateOf("", "", ""), ini);  // empty values leave the bare key and "="
  EXPECT_EQ(readFile(ini), QByteArray("[TELMARO Section]\r\nMDBpath=\r\nMDBnme=\r\nTBLnme=\r\n"));
}

TEST(SettingsFile, WritingOverALongerFileLeavesOnlyTheNewLinesAndNoTemporaryFile) {
  TempDir dir;
  const QString ini = dir.file("TELMARO.INI");
  // The old file is far longer than the new text, so a write in place without truncation would
  // leave its tail, another section included, behind the four new lines.
  writeFile(ini, QByteArray(100000, 'x') + "\r\n[Other]\r\nkey=value\r\n");
  F_WriteINI(stateOf("/d/", "TELMARO.MDB", ""), ini);
  EXPECT_EQ(readFile(ini), QByteArray("[TELMARO Section]\r\nMDBpath=/d/\r\nMDBnme=TELMARO.MDB\r\nTBLnme=\r\n"));
  // Hidden entries are listed too, so a leftover temporary file would show even if its name began
  // with a dot.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"TELMARO.INI"});
}

TEST(SettingsFile, ValuesSurviveAWriteAndARead) {
  // Both long values lie within the 511-byte limit of the reader, 511 bytes of ASCII and 170 times
  // 3 = 510 bytes of kana, so they must come back uncut.
  const QString longAscii(511, u'p');
  const QString longKana = QString(170, u'あ');  // 510 bytes in UTF-8
  const struct {
    QString path, name, table;
  } cases[] = {
      {"/data/", "TELMARO.MDB", "ZIPDATA"},
      {"/home/山田 太郎/郵便 番号/", "telmaro.mdb", "ZIPDATA"},
      {"/a b/ c /", "Telmaro.Mdb", "郵便 テーブル"},
      {"", "", ""},
      {"/x=y/;z/[w]/", "@@@x", "@@@.MDB"},
      {"/with\ttab/\u3000全角空白\u3000/", "TELMARO.MDB", " lead and trail "},
      {"//srv/share/", "TELMARO.MDB", "ZIPDATA"},
      {longAscii, longKana, "ZIPDATA"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const QString ini = dir.file("TELMARO.INI");
    F_WriteINI(stateOf(c.path, c.name, c.table), ini);
    // Reading into stale values proves that an empty value in the file really overwrites the old
    // one. In the case of three empty strings nothing else would show the difference.
    SettingsState read = freshState();
    EXPECT_FALSE(F_ReadINI(read, ini)) << c.path.toStdString();
    EXPECT_EQ(read.gMDBpath, c.path);
    EXPECT_EQ(read.gMDBnme, c.name) << c.path.toStdString();
    EXPECT_EQ(read.gTBLnme, c.table) << c.path.toStdString();
  }
}

// Each case fixes one rule of the reader. Blanks are dropped around section and key names but kept
// in values: "  MDBpath =  /p q/ " gives "  /p q/ ". Only the first section of the name counts, so
// the TBLnme in a repeated section is ignored and the table stays empty. The absent marker must be
// the whole value: "@@@" reads as empty, while "@@@x" and "@@@@" are kept.
TEST(SettingsFile, ReaderRules) {
  const struct {
    const char* what;
    QByteArray content;
    QString path, name, table;
  } cases[] = {
      {"section line only", "[TELMARO Section]\r\n", "", "", ""},
      {"empty value is not absent", "[TELMARO Section]\r\nMDBpath=\r\nMDBnme=X\r\nTBLnme=T\r\n", "", "X", "T"},
      {"exactly @@@ is absent", "[TELMARO Section]\r\nMDBpath=/p/\r\nMDBnme=@@@\r\nTBLnme=@@@\r\n", "/p/", "", ""},
      {"longer than @@@ is kept", "[TELMARO Section]\r\nMDBpath=@@@x\r\nMDBnme=@@@.MDB\r\nTBLnme=@@@@\r\n", "@@@x", "@@@.MDB",
       "@@@@"},
      {"other sections and keys ignored",
       "[Other]\r\nMDBpath=/wrong/\r\n[TELMARO Section]\r\nColour=red\r\nMDBnme=N\r\n[Next]\r\nTBLnme=wrong\r\n", "", "N", ""},
      {"keys in any order", "[TELMARO Section]\r\nTBLnme=T\r\nMDBnme=N\r\nMDBpath=/p/\r\n", "/p/", "N", "T"},
      {"names in any letter case", "[telmaro section]\r\nmdbpath=/p/\r\nMDBNME=N\r\n", "/p/", "N", ""},
      {"LF line ends and no final line end", "[TELMARO Section]\nMDBpath=/p/\nMDBnme=N", "/p/", "N", ""},
      {"blanks around names, not values", "  [ TELMARO Section ]\r\n  MDBpath =  /p q/ \r\n", "  /p q/ ", "", ""},
      {"first of a repeated key", "[TELMARO Section]\r\nMDBnme=first\r\nMDBnme=second\r\n", "", "first", ""},
      {"first of a repeated section", "[TELMARO Section]\r\nMDBnme=first\r\n[TELMARO Section]\r\nMDBnme=second\r\nTBLnme=T\r\n",
       "", "first", ""},
      {"value up to a NUL byte", QByteArray("[TELMARO Section]\r\nMDBnme=AB\0CD\r\nTBLnme=@@@\0x\r\n", 40), "", "AB", ""},
      {"byte-order mark", "\xEF\xBB\xBF[TELMARO Section]\r\nMDBnme=N\r\n", "", "N", ""},
      {"a value's own byte-order mark is kept", "[TELMARO Section]\r\nMDBnme=\xEF\xBB\xBF@@@\r\n", "", QStringLiteral("\uFEFF@@@"), ""},
      {"lone CR inside a value is kept", "[TELMARO Section]\r\nMDBnme=a\rb\r\n", "", "a\rb", ""},
      {"invalid UTF-8 does not stop the read", "[TELMARO Section]\r\nMDBpath=\xff\xfe/\r\nMDBnme=N\r\n", "\uFFFD\uFFFD/", "N",
       ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const QString ini = dir.file("TELMARO.INI");
    writeFile(ini, c.content);
    // The stale values matter here: a key that is absent must come out empty, not keep what the
    // state held before the read.
    SettingsState read = freshState();
    EXPECT_FALSE(F_ReadINI(read, ini)) << c.what;
    EXPECT_EQ(read.gMDBpath, c.path) << c.what;
    EXPECT_EQ(read.gMDBnme, c.name) << c.what;
    EXPECT_EQ(read.gTBLnme, c.table) << c.what;
  }
}

// A file without the section tells no location at all: its read fails and leaves the values, so
// that the start-up takes its defaults as for a missing file.
TEST(SettingsFile, AFileWithoutTheSectionFailsTheRead) {
  const QByteArray section = "[TELMARO Section]\r\nMDBpath=/p/\r\nMDBnme=TELMARO.MDB\r\nTBLnme=ZIPDATA\r\n";
  QByteArray junk;
  // 7 shares no factor with 256, so the 4096 bytes run through every byte value 16 times, line
  // feeds and NULs included, and are the same on every run.
  for (int i = 0; i < 4096; ++i) junk.append(static_cast<char>(i * 7 % 256));
  const struct {
    const char* what;
    QByteArray content;
  } cases[] = {
      {"empty file", ""},
      {"keys without the section", "MDBpath=/a/\r\nMDBnme=TELMARO.MDB\r\n"},
      {"another program's section", "[Other Section]\r\nMDBpath=/a/\r\nMDBnme=TELMARO.MDB\r\n"},
      {"UTF-16 with a byte-order mark", "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(QString(section).utf16()),
                                                          section.size() * 2)},
      {"UTF-16 big-endian with a byte-order mark", [&] {
         // Built by hand, a zero byte before each ASCII byte, so the byte order is big-endian
         // whatever the machine's own order is.
         QByteArray be = "\xFE\xFF";
         for (char c : section) be.append('\0').append(c);
         return be;
       }()},
      {"binary junk", junk},
      {"one 10 MB line", QByteArray(10 * 1024 * 1024, 'x')},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const QString ini = dir.file("TELMARO.INI");
    writeFile(ini, c.content);
    SettingsState read = freshState();
    EXPECT_TRUE(F_ReadINI(read, ini)) << c.what;
    EXPECT_EQ(read.gMDBpath, "old-path/") << c.what << ": nothing assigned";
    EXPECT_EQ(read.gMDBnme, "old-name") << c.what;
    // The two readers differ on failure: both return true, but F_ReadINI leaves the caller's
    // values alone while readSettingsText has already emptied the name. A caller of the latter
    // must not count on its old values.
    SettingsState text = freshState();
    EXPECT_TRUE(readSettingsText(text, c.content)) << c.what;
    EXPECT_EQ(text.gMDBnme, "") << c.what;
  }
}

// The limit counts UTF-8 bytes, not characters, and the cut moves back to the last whole
// character. 171 kana take 513 bytes; 511 would fall inside the last one, so 170 remain, 510
// bytes. With 508 letters and one kana the character ends exactly at 511 and stays, and only the
// "b" after it is dropped.
TEST(SettingsFile, LongValuesAreCutTo511BytesNeverInsideACharacter) {
  const struct {
    const char* what;
    QString value;
    QString expected;
  } cases[] = {
      {"ASCII", QString(600, u'a'), QString(511, u'a')},
      {"exactly 511", QString(511, u'a'), QString(511, u'a')},
      {"3-byte characters", QString(171, u'あ'), QString(170, u'あ')},            // 513 bytes -> 510
      {"2-byte characters", QString(256, u'é'), QString(255, u'é')},              // 512 bytes -> 510
      {"4-byte characters", QString("😀").repeated(128), QString("😀").repeated(127)},  // 512 -> 508
      {"character ending at 511", QString(508, u'a') + "あ" + "b", QString(508, u'a') + "あ"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const QString ini = dir.file("TELMARO.INI");
    writeFile(ini, "[TELMARO Section]\r\nMDBpath=" + c.value.toUtf8() + "\r\nMDBnme=N\r\n");
    SettingsState read = freshState();
    EXPECT_FALSE(F_ReadINI(read, ini)) << c.what;
    EXPECT_EQ(read.gMDBpath, c.expected) << c.what;
    EXPECT_LE(read.gMDBpath.toUtf8().size(), 511) << c.what;
    // The key after the cut value must still be found, so the reader has to skip the rest of the
    // long line instead of taking it for a new one.
    EXPECT_EQ(read.gMDBnme, "N") << c.what;
  }
}

// One huge line has no "=" and is passed over, the next is a key with a huge value. Both must be
// consumed up to their line end, or the two short keys after them would be lost.
TEST(SettingsFile, TenMegabyteLinesAreReadPastAndCut) {
  TempDir dir;
  const QString ini = dir.file("TELMARO.INI");
  const QByteArray huge(10 * 1024 * 1024, 'x');
  writeFile(ini, "[TELMARO Section]\r\n" + huge + "\r\nMDBpath=" + huge + "\r\nMDBnme=TELMARO.MDB\r\nTBLnme=ZIPDATA\r\n");
  SettingsState read = freshState();
  EXPECT_FALSE(F_ReadINI(read, ini));
  EXPECT_EQ(read.gMDBpath, QString(511, u'x'));
  EXPECT_EQ(read.gMDBnme, "TELMARO.MDB");
  EXPECT_EQ(read.gTBLnme, "ZIPDATA");

}

TEST(SettingsFile, BinaryJunkAroundTheSectionIsReadPast) {
  TempDir dir;
  const QString ini = dir.file("TELMARO.INI");
  SettingsState read;
  // Random bytes around a real section: whatever they hold, the read ends and no value passes
  // the cut.
  std::mt19937 random(20240601);
  // The generator has a fixed seed and a sequence set by the C++ standard, so a failing round
  // number can be reproduced.
  for (int round = 0; round < 50; ++round) {
    QByteArray junk;
    for (int i = 0; i < 3000; ++i) junk.append(static_cast<char>(random() % 256));
    // The line feed before the section puts it at the start of a line whatever the junk ends with.
    // The junk may itself hold line feeds, so the values can end early; that is why only upper
    // bounds are checked below.
    writeFile(ini, junk + "\n[TELMARO Section]\nMDBpath=" + junk + "\nMDBnme=" + junk.right(700));
    read = freshState();
    EXPECT_FALSE(F_ReadINI(read, ini)) << "round " << round;
    // Each invalid byte may become one U+FFFD when decoded, so 511 kept bytes can grow to at most
    // 1533 once encoded again.
    EXPECT_LE(read.gMDBpath.toUtf8().size(), 511 * 3) << "round " << round;  // U+FFFD takes 3 bytes
    EXPECT_LE(read.gMDBnme.toUtf8().size(), 511 * 3) << "round " << round;
  }
}

TEST(SettingsFile, TextInMemoryReadsAsTheFileDoesInPiecesOfAnySize) {
  const QByteArray longLine = QByteArray(5000, 'k') + "=MDBnme=wrong";  // its kept start holds no "="
  // The texts put awkward spots where a piece may end: a byte-order mark, a CR LF pair, multi-byte
  // characters, lines of thousands of bytes, a CR before CR LF, and a last line ending in a lone
  // CR.
  const QByteArray contents[] = {
      "\xEF\xBB\xBF[TELMARO Section]\r\nMDBpath=/p/\r\nMDBnme=N\r\nTBLnme=T",
      "[Other]\n" + longLine + "\n[TELMARO Section]\r\n" + longLine + "\r\nMDBnme=" + QByteArray(700, 'v') + "\r\n" +
          "MDBpath=" + QString(300, u'あ').toUtf8() + "\r\nTBLnme=@@@\r\n[Next]\nMDBnme=late\n",
      "[TELMARO Section]\r\nMDBnme=" + QByteArray(4100, 'x') + "\r\r\n\r\nMDBpath=\r\n",
      "\r\n\n\n[TELMARO Section]\r\nTBLnme=T\r",
  };
  TempDir dir;
  const QString ini = dir.file("TELMARO.INI");
  for (const QByteArray& content : contents) {
    writeFile(ini, content);
    SettingsState fromFile = freshState();
    ASSERT_FALSE(F_ReadINI(fromFile, ini));
    // Small pieces split the mark, the line ends and the characters at every possible place; 65536
    // is longer than any of the texts, so each then arrives whole.
    for (std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{4095},
                              std::size_t{4096}, std::size_t{4097}, std::size_t{1} << 16}) {
      SettingsState fromText = freshState();
      readSettingsText(fromText, content, piece);
      const std::string where = content.left(30).toStdString() + " in pieces of " + std::to_string(piece);
      // This loop only requires the two readers to agree. It does not say what the values should
      // be, which is why one text is checked against fixed values afterwards.
      EXPECT_EQ(fromText.gMDBpath, fromFile.gMDBpath) << where;
      EXPECT_EQ(fromText.gMDBnme, fromFile.gMDBnme) << where;
      EXPECT_EQ(fromText.gTBLnme, fromFile.gTBLnme) << where;
    }
  }
  // The file's reading as the other side of the comparison: what the second text holds.
  writeFile(ini, contents[1]);
  // Guards against both readers being wrong in the same way. The 700 letters are cut to 511, the
  // 300 kana (900 bytes) to 170, "@@@" reads as empty, and the MDBnme under [Next] is ignored.
  SettingsState read = freshState();
  ASSERT_FALSE(F_ReadINI(read, ini));
  EXPECT_EQ(read.gMDBnme, QString(511, u'v'));
  EXPECT_EQ(read.gMDBpath, QString(170, u'あ'));
  EXPECT_EQ(read.gTBLnme, "");
}

TEST(SettingsFile, AFileThatCannotBeReadAsAWholeFails) {
  TempDir dir;
  // One state goes through all the reads of this test, so the check at its end covers every one of
  // them.
  SettingsState read = freshState();
  EXPECT_TRUE(F_ReadINI(read, dir.file("missing.INI")));
  EXPECT_TRUE(F_ReadINI(read, ""));

  ASSERT_TRUE(QDir(dir.path()).mkdir("TELMARO.INI"));
  EXPECT_TRUE(F_ReadINI(read, dir.file("TELMARO.INI")));

  // Opening a FIFO for reading normally blocks until a writer appears, so a reader that opened it
  // in the ordinary way would hang here.
  const QString fifo = dir.file("fifo.INI");
  ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
  EXPECT_TRUE(F_ReadINI(read, fifo));  // refused at once: no writer is ever waited for
  EXPECT_EQ(read.gMDBpath, "old-path/");  // nothing assigned by a failed read
}

TEST(SettingsFile, AnUnreadableFileFails) {
  TempDir dir;
  const QString ini = dir.file("TELMARO.INI");
  writeFile(ini, "[TELMARO Section]\r\nMDBnme=N\r\n");
  // Mode 0 does not stop root, so the read is done under another effective user. The file, its
  // mode and the opened folder are prepared before that change, while the test still has its own
  // rights.
  ASSERT_EQ(::chmod(ini.toUtf8().constData(), 0), 0);
  ASSERT_TRUE(test::openToOthers(dir.path()));
  SettingsState read = freshState();
  test::Unprivileged user;
  if (!user.ok()) GTEST_SKIP() << "running as root, and the effective user id cannot be changed";
  EXPECT_TRUE(F_ReadINI(read, ini));
}

TEST(SettingsFile, AFailedWriteLeavesWhatWasThereAndNoTemporaryFile) {
  TempDir dir;
  // The settings path is taken by a directory: nothing can replace it.
  ASSERT_TRUE(QDir(dir.path()).mkdir("TELMARO.INI"));
  // The old entry here is a directory, which a renamed file cannot replace, so the failure comes
  // at the last step, when the new text may already lie in a temporary file that has to be
  // removed.
  F_WriteINI(stateOf("/d/", "TELMARO.MDB", "ZIPDATA"), dir.file("TELMARO.INI"));
  EXPECT_TRUE(QFileInfo(dir.file("TELMARO.INI")).isDir());
  // The settings path lies in a directory that does not exist.
  F_WriteINI(stateOf("/d/", "TELMARO.MDB", "ZIPDATA"), dir.file("none/TELMARO.INI"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"TELMARO.INI"});
}

TEST(SettingsFile, AWriteInAReadOnlyDirectoryLeavesTheOldFile) {
  TempDir dir;
  const QString sub = dir.file("ro");
  ASSERT_TRUE(QDir().mkdir(sub));
  const QString ini = sub + "/TELMARO.INI";
  const QByteArray old = "[TELMARO Section]\r\nMDBpath=/old/\r\nMDBnme=TELMARO.MDB\r\nTBLnme=ZIPDATA\r\n";
  writeFile(ini, old);
  // Creating or renaming an entry needs write permission on the folder, so mode 0555 blocks the
  // replacement even though the old file itself has not been made read-only.
  ASSERT_EQ(::chmod(sub.toUtf8().constData(), 0555), 0);
  ASSERT_TRUE(test::openToOthers(dir.path()));
  {
    // The other user's rights are confined to this block, so the checks and the final chmod run
    // after the object has gone out of scope.
    test::Unprivileged user;
    if (!user.ok()) GTEST_SKIP() << "running as root, and the effective user id cannot be changed";
    F_WriteINI(stateOf("/new/", "TELMARO.MDB", "ZIPDATA"), ini);
  }
  EXPECT_EQ(readFile(ini), old);
  EXPECT_EQ(QDir(sub).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"TELMARO.INI"});
  ::chmod(sub.toUtf8().constData(), 0755);
}

TEST(SettingsFile, AWriteThatRunsOutOfSpaceLeavesTheOldFile) {
  TempDir dir;
  const QString ini = dir.file("TELMARO.INI");
  const QByteArray old = "[TELMARO Section]\r\nMDBpath=/old/\r\nMDBnme=TELMARO.MDB\r\nTBLnme=ZIPDATA\r\n";
  writeFile(ini, old);
  // A file-size limit below the new content makes the write fail as a full disk would.
  rlimit saved{};
  // The limit is saved first and only its soft value is lowered, because an unprivileged process
  // may raise that again as far as the hard one.
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // The section line alone has 17 characters, so 16 bytes are too few for even the first line.
  small.rlim_cur = 16;
  // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored the write fails with an error instead. It must be ignored before the limit is set and
  // restored after the limit is lifted.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  F_WriteINI(stateOf("/a/much/longer/new/path/", "TELMARO.MDB", "ZIPDATA"), ini);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(readFile(ini), old);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"TELMARO.INI"});
}

// A value that cannot stay on its one line is not written at all: the old file stays, whole.
TEST(SettingsFile, AValueWithALineBreakOrNulIsNotWritten) {
  const QByteArray old = "[TELMARO Section]\r\nMDBpath=/old/\r\nMDBnme=TELMARO.MDB\r\nTBLnme=ZIPDATA\r\n";
  // Built from a single QChar because a NUL inside a plain literal would end the string there.
  const QString nul(1, QChar(u'\0'));
  const struct {
    const char* what;
    SettingsState state;
  } cases[] = {
      {"LF in the directory", stateOf("/home/a\nb/", "TELMARO.MDB", "ZIPDATA")},
      {"CR in the directory", stateOf("/home/a\rb/", "TELMARO.MDB", "ZIPDATA")},
      {"CR LF ending the directory", stateOf("/home/ab/\r\n", "TELMARO.MDB", "ZIPDATA")},
      {"LF in the file name", stateOf("/d/", "TELMARO\n.MDB", "ZIPDATA")},
      {"CR in the table name", stateOf("/d/", "TELMARO.MDB", "ZIP\rDATA")},
      {"NUL in the directory", stateOf("/d" + nul + "x/", "TELMARO.MDB", "ZIPDATA")},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const QString ini = dir.file("TELMARO.INI");
    writeFile(ini, old);
    F_WriteINI(c.state, ini);
    EXPECT_EQ(readFile(ini), old) << c.what;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"TELMARO.INI"})
        << c.what;
    // The second half repeats the refused write with no old file: it must not create one, not even
    // an empty or partial file.
    QFile::remove(ini);
    F_WriteINI(c.state, ini);
    EXPECT_FALSE(QFile::exists(ini)) << c.what;
  }
}

}  // namespace
}  // namespace telmaro
