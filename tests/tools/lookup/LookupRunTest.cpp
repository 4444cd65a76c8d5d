// The look-up run in-process: which database it takes (the window's places, read-only), the
// databases it refuses, and the answers' flow: one line per query from arguments or input,
// written before each wait for input, in blocks otherwise, and failures of either stream.
#include "lookup/DatabaseChoice.h"
#include "lookup/LookupRun.h"
#include "tools/lookup/LookupFixtures.h"
#include "romaji/QStringPrinter.h"
#include "support/Fixtures.h"
#include "support/HostileDatabases.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace telmaro::lookup {
namespace {

using scripted::Beside;
using scripted::run;
using scripted::RunResult;
using scripted::RunSetup;

using test::TempDir;

const QString kIni = QStringLiteral("TELMARO.INI");
const QString kMdb = QStringLiteral("TELMARO.MDB");

QString settingsText(const QString& dir, const QString& name) {
  return "[TELMARO Section]\r\nMDBpath=" + dir + "\r\nMDBnme=" + name + "\r\nTBLnme=ZIPDATA\r\n";
}

void writeText(const QString& path, const QString& text) {
  QDir().mkpath(QFileInfo(path).path());
  test::writeFile(path, text.toUtf8());
}

TEST(DatabaseChoice, TakesTheWindowsPlacesInOrder) {
  struct Case {
    const char* what;
    bool installed;
    std::vector<std::pair<QString, QString>> files;  // relative path, content ("" for a database)
    QString chosen;                                  // relative path, "" for none
    QString looked;                                  // for none: the places named, relative
  };
  const QString portableIni = "prog/" + kIni;
  const QString installedIni = "config/" + kIni;
  const std::vector<Case> cases = {
      {"beside the program", false, {{"prog/TELMARO.MDB", ""}}, "prog/TELMARO.MDB", ""},
      {"where the settings say, a relative folder from the program's",
       false, {{portableIni, settingsText("db/", "OTHER.MDB")}, {"prog/db/OTHER.MDB", ""}, {"prog/TELMARO.MDB", ""}},
       "prog/db/OTHER.MDB", ""},
      {"the settings name a missing file: beside the program",
       false, {{portableIni, settingsText("db/", "OTHER.MDB")}, {"prog/TELMARO.MDB", ""}}, "prog/TELMARO.MDB", ""},
      {"the settings name no folder: beside the program",
       false, {{portableIni, settingsText("", kMdb)}, {"prog/TELMARO.MDB", ""}}, "prog/TELMARO.MDB", ""},
      {"nothing anywhere", false, {{portableIni, settingsText("db/", "OTHER.MDB")}}, "",
       "prog/db/OTHER.MDB, prog/TELMARO.MDB"},
      {"installed: the user's copy first", true, {{"data/TELMARO.MDB", ""}, {"share/TELMARO.MDB", ""}},
       "data/TELMARO.MDB", ""},
      {"installed: the shared one", true, {{"share/TELMARO.MDB", ""}, {"prog/TELMARO.MDB", ""}},
       "share/TELMARO.MDB", ""},
      {"installed: the settings in the user's folder", true,
       {{installedIni, settingsText("@ROOT@/elsewhere/", kMdb)}, {"elsewhere/TELMARO.MDB", ""}, {"share/TELMARO.MDB", ""}},
       "elsewhere/TELMARO.MDB", ""},
      {"installed, nothing anywhere", true, {}, "", "data/TELMARO.MDB, share/TELMARO.MDB"},
  };
  for (const Case& c : cases) {
    TempDir root;
    const QString r = root.path() + u'/';
    for (const auto& [path, content] : c.files) {
      if (content.isEmpty()) {
        QDir().mkpath(QFileInfo(r + path).path());
        test::makeDatabase(r + path, test::smallPostalData());
      } else {
        writeText(r + path, QString(content).replace("@ROOT@", root.path()));
      }
    }
    QDir().mkpath(r + "prog");
    const AppLocations where = c.installed ? AppLocations{true, r + "prog", r + "config", r + "data", r + "share"}
                                           : portableLocations(r + "prog");
    const DatabaseChoice choice = chooseDatabase(std::nullopt, where);
    if (!c.chosen.isEmpty()) {
      EXPECT_EQ(choice.path, r + c.chosen) << c.what;
      EXPECT_EQ(choice.error, "") << c.what;
    } else {
      EXPECT_EQ(choice.path, "") << c.what;
      EXPECT_EQ(choice.error, "no database found (looked for " + QString(r + c.looked).replace(", ", ", " + r) +
                                  "; --db names one)")
          << c.what;
    }
  }
  // --db is taken as it stands, before any place is looked at.
  EXPECT_EQ(chooseDatabase(QStringLiteral("x/none.db"), portableLocations("/nowhere")).path, "x/none.db");
}

TEST(DatabaseChoice, RefusesAFileItCannotUseNamingIt) {
  TempDir dir;
  struct Case {
    const char* what;
    QString sql;          // makes the file; "" for junk bytes
    QString because;      // the message after "path: ", or a piece of it
    bool whole = true;
  };
  std::vector<Case> cases = {
      {"junk", "", "file is not a database"},
      {"no rows", test::zipdataSchema(), "ZIPDATA に行がありません。"},
      {"no ZIPDATA", "CREATE TABLE other (x);", "no such table: ZIPDATA"},
  };
  for (const test::HostileDatabase& hostile : test::hostileDatabases())
    cases.push_back({hostile.what, hostile.sql, hostile.refusal, false});
  for (const Case& c : cases) {
    const QString path = dir.file("TELMARO.MDB");
    QFile::remove(path);
    if (c.sql.isEmpty()) {
      test::writeFile(path, "this is no database, only text\n");
    } else {
      test::makeDatabase(path, c.sql);
    }
    const OpenedEngine engine = openEngine(path);
    EXPECT_EQ(engine.index, nullptr) << c.what;
    EXPECT_TRUE(engine.error.startsWith(path + ": ")) << c.what << ": " << engine.error.toStdString();
    if (c.whole) {
      EXPECT_EQ(engine.error, path + ": " + c.because) << c.what;
    } else {
      EXPECT_TRUE(engine.error.contains(c.because)) << c.what << ": " << engine.error.toStdString();
    }
  }
  EXPECT_EQ(openEngine(dir.file("missing.MDB")).error, dir.file("missing.MDB") + ": no such file");
  EXPECT_EQ(openEngine(dir.path()).error, dir.path() + ": not an ordinary file");
}

int lineCount(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

TEST(LookupRun, AnswersArgumentsWithoutReadingTheInput) {
  Beside beside;
  LookupCommand command;
  command.texts = {"\xFF", "", "a\tb"};
  const RunResult r = run(command, beside.dir.path());
  EXPECT_EQ(r.status, kExitAnswered);
  EXPECT_EQ(r.reads, 0u);
  EXPECT_EQ(QString::fromStdString(r.out), beside.none("\uFFFD") + beside.none("") + beside.none("a b"));
  EXPECT_TRUE(r.errors.empty());
}

TEST(LookupRun, AnswersEachInputLineAsTheArgumentsWouldBe) {
  Beside beside;
  LookupCommand byLines;
  byLines.json = true;
  const RunResult lines = run(byLines, beside.dir.path(), {{"\xEF\xBB\xBF" "1600022\r\n\n東京都新宿区西新", "宿2-8-1\r\n\xFF\n", "札幌"}});
  LookupCommand byArguments = byLines;
  byArguments.texts = {"1600022", "", "東京都新宿区西新宿2-8-1", "\xFF", "札幌"};
  const RunResult arguments = run(byArguments, beside.dir.path());
  EXPECT_EQ(lines.status, kExitAnswered);
  EXPECT_EQ(lineCount(lines.out), 5);
  EXPECT_EQ(lines.out, arguments.out);
  // Nothing written beside the program: no settings file.
  EXPECT_EQ(QDir(beside.dir.path()).entryList(QDir::Files), QStringList{kMdb});
}

// Whatever the line ends, a line is answered before the next read waits, and a lone CR at the
// end of a read is not held back to see whether an LF follows.
TEST(LookupRun, WritesTheAnswersSoFarBeforeEachWaitForInput) {
  Beside beside;
  const std::size_t one = beside.none("a").toUtf8().size();
  const std::vector<std::vector<std::string>> inputs = {
      {"a\n", "b\nc\n", "d"},
      {"a\r\n", "b\r\nc\r\n", "d"},
      {"a\r", "b\rc\r", "d"},
      {"a\r", "\nb\r\nc\r", "\nd"},
  };
  for (const std::vector<std::string>& input : inputs) {
    std::string named;
    for (const std::string& piece : input) named += "[" + QByteArray::fromStdString(piece).toPercentEncoding().toStdString() + "]";
    const RunResult r = run({}, beside.dir.path(), {input});
    EXPECT_EQ(r.status, kExitAnswered) << named;
    EXPECT_EQ(QString::fromStdString(r.out), beside.none("a") + beside.none("b") + beside.none("c") + beside.none("d")) << named;
    // The last line is answered once the input's end shows that it is whole.
    EXPECT_EQ(r.writtenAtRead, (std::vector<std::size_t>{0, one, 3 * one, 3 * one})) << named;
  }
}

TEST(LookupRun, AnswersAsLateAsTheInputKeepsUp) {
  Beside beside;
  RunSetup setup{{"a\n", "b\nc\n", "d"}};
  setup.inputWaiting = true;
  const RunResult r = run({}, beside.dir.path(), setup);
  EXPECT_EQ(r.status, kExitAnswered);
  EXPECT_EQ(QString::fromStdString(r.out), beside.none("a") + beside.none("b") + beside.none("c") + beside.none("d"));
  EXPECT_EQ(r.writtenAtRead, (std::vector<std::size_t>{0, 0, 0, 0}));
  EXPECT_EQ(r.writes, 1u);
}

// Threads sharing the engine's work hand the lines on in the queries' order, the same lines as
// one thread does; a write that fails among them ends the run.
TEST(LookupRun, ThreadsKeepTheQueriesOrder) {
  Beside beside;
  const std::vector<std::string> kinds = {"1600022", "北海道", "札幌市中央区大通西5丁目", "x", "", "0300801",
                                          "東京都新宿区西新宿2-8-1", "青森市新町", std::string(20000, 'y')};
  std::string input;
  for (int i = 0; i < 20000; ++i) input += kinds[std::size_t(i * 7 + i / 13) % kinds.size()] + "\n";
  LookupCommand json;
  json.json = true;
  RunSetup setup{{input}};
  setup.inputWaiting = true;
  setup.threads = 1;
  const RunResult one = run(json, beside.dir.path(), setup);
  setup.threads = 8;
  const RunResult eight = run(json, beside.dir.path(), setup);
  EXPECT_EQ(one.status, kExitAnswered);
  EXPECT_EQ(eight.status, kExitAnswered);
  EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 20000);
  EXPECT_TRUE(one.out == eight.out) << "the lines differ";

  setup.failWriteAt = 3;
  const RunResult failed = run(json, beside.dir.path(), setup);
  EXPECT_EQ(failed.status, kExitFailed);
  EXPECT_EQ(failed.writes, 4u);
  EXPECT_TRUE(one.out.starts_with(failed.out));
}

TEST(LookupRun, WritesALongInputInBlocks) {
  Beside beside;
  std::string line = "1600022\n", block;
  for (int i = 0; i < 50000; ++i) block += line;
  // As a file delivers it: the reads filled to the buffer's size.
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < block.size(); at += 64 * 1024) pieces.push_back(block.substr(at, 64 * 1024));
  const RunResult r = run({}, beside.dir.path(), {pieces});
  EXPECT_EQ(r.status, kExitAnswered);
  EXPECT_EQ(lineCount(r.out), 50000);
  // A write for each full block, and one before each read.
  EXPECT_LE(r.writes, r.out.size() / (64 * 1024) + r.reads + 1) << "written in " << r.writes << " pieces";
}

TEST(LookupRun, StopsWhenTheOutputFails) {
  Beside beside;
  const RunResult r = run({}, beside.dir.path(), {{"a\n", "b\n", "c\n"}, -1, 1});
  EXPECT_EQ(r.status, kExitFailed);
  EXPECT_EQ(r.errors, (std::vector<std::string>{"standard output: " + std::string(std::strerror(ENOSPC))}));
  EXPECT_EQ(r.reads, 2u) << "no input read once nothing more can be written";
}

TEST(LookupRun, AFailedReadEndsTheRunAfterTheLinesBeforeIt) {
  Beside beside;
  const RunResult r = run({}, beside.dir.path(), {{"a\nb"}, 1});
  EXPECT_EQ(r.status, kExitFailed);
  EXPECT_EQ(QString::fromStdString(r.out), beside.none("a") + beside.none("b"));
  EXPECT_EQ(r.errors, (std::vector<std::string>{"standard input: " + std::string(std::strerror(EIO))}));
}

TEST(LookupRun, ADatabaseThatCannotBeUsedEndsTheRunBeforeAnyAnswer) {
  TempDir dir;
  test::writeFile(dir.file(kMdb), "not a database");
  const RunResult unusable = run({}, dir.path(), {{"a\n"}});
  EXPECT_EQ(unusable.status, kExitFailed);
  EXPECT_EQ(unusable.out, "");
  EXPECT_EQ(unusable.reads, 0u);
  EXPECT_EQ(unusable.errors, (std::vector<std::string>{(dir.file(kMdb) + ": file is not a database").toStdString()}));

  LookupCommand named;
  named.db = dir.file("none.MDB").toStdString();
  named.texts = {"a"};
  const RunResult missing = run(named, dir.path());
  EXPECT_EQ(missing.status, kExitFailed);
  EXPECT_EQ(missing.errors, (std::vector<std::string>{(dir.file("none.MDB") + ": no such file").toStdString()}));
}

}  // namespace
}  // namespace telmaro::lookup
