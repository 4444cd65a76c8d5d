// Where the answers go: standard output refused when it is the file being read or the database
// (a shell's > has emptied it before the program starts), and --output, which replaces its file,
// the input among them, only with a whole output and leaves it as it was otherwise.
#include "lookup/AnswerOutput.h"
#include "lookup/LookupRun.h"
#include "tools/lookup/LookupFixtures.h"

#include <QDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telmaro::lookup {
namespace {

using scripted::Beside;
using scripted::run;
using scripted::RunResult;
using scripted::RunSetup;
using telmaro::test::readFile;
using telmaro::test::writeFile;

constexpr char kList[] = "a,xyz\r\nb,abc\r\n";
constexpr char kConverted[] = "a,xyz,none\r\nb,abc,none\r\n";

LookupCommand csvOf(const QString& file) {
  LookupCommand command;
  command.csv = true;
  command.column = 2;
  command.fields = {BatchField::Level};
  if (!file.isEmpty()) command.texts = {file.toStdString()};
  return command;
}

FileKey keyOf(const QString& path) {
  const std::optional<FileKey> key = regularFileKey(path);
  EXPECT_TRUE(key) << path.toStdString();
  return key.value_or(FileKey{});
}

TEST(AnswerOutput, RefusesAnOutputThatIsTheInputOrTheDatabaseBeforeReading) {
  Beside beside;
  const QString list = beside.dir.file("list.csv"), emptied = beside.dir.file("emptied.csv"),
                other = beside.dir.file("other.csv"), mdb = beside.dir.file("TELMARO.MDB");
  writeFile(list, kList);
  writeFile(emptied, "");
  writeFile(other, "");
  const std::string l = list.toStdString(), e = emptied.toStdString();
  LookupCommand lines;
  LookupCommand texts;
  texts.texts = {"1600022"};
  LookupCommand toDatabase = csvOf(list);
  toDatabase.output = mdb.toStdString();
  struct Case {
    const char* name;
    LookupCommand command;
    std::optional<FileKey> input, output;
    int status;
    std::string message;  // "" for none
  };
  const std::vector<Case> cases = {
      {"--csv FILE > FILE", csvOf(list), std::nullopt, keyOf(list), kExitUsage,
       "standard output is " + l + ", the list being read; to replace the list with the result, use --output " + l +
           " instead of > " + l},
      {"--csv FILE > FILE, the shell having emptied it", csvOf(emptied), std::nullopt, keyOf(emptied), kExitUsage,
       "standard output is " + e + ", the list being read, which the shell emptied before telmaro-lookup started; to "
       "replace the list with the result, use --output " + e + " instead of > " + e},
      {"--csv < FILE > FILE", csvOf({}), keyOf(list), keyOf(list), kExitUsage,
       "standard output is the file that standard input reads; to replace a file with the result, use --output FILE "
       "instead of > FILE"},
      {"lines < FILE > FILE", lines, keyOf(emptied), keyOf(emptied), kExitUsage,
       "standard output is the file that standard input reads, which the shell emptied before telmaro-lookup "
       "started; to replace a file with the result, use --output FILE instead of > FILE"},
      {"stdout the database", lines, std::nullopt, keyOf(mdb), kExitUsage,
       "standard output is the database being read (" + mdb.toStdString() + ")"},
      {"--output the database", toDatabase, std::nullopt, std::nullopt, kExitUsage,
       "--output " + mdb.toStdString() + " is the database being read (" + mdb.toStdString() + ")"},
      {"TEXT arguments do not read standard input", texts, keyOf(other), keyOf(other), kExitAnswered, ""},
      {"--csv FILE > another file", csvOf(list), keyOf(other), keyOf(other), kExitAnswered, ""},
  };
  for (const Case& c : cases) {
    RunSetup setup{{kList}};
    setup.inputFile = c.input;
    setup.outputFile = c.output;
    const RunResult r = run(c.command, beside.dir.path(), setup);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.errors, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message}) << c.name;
    if (c.status == kExitUsage) {
      EXPECT_EQ(r.reads, 0u) << c.name;
      EXPECT_EQ(r.out, "") << c.name;
    }
    EXPECT_EQ(readFile(list), kList) << c.name;
  }
}

TEST(AnswerOutput, ReplacesItsFileOnlyWithAWholeOutput) {
  Beside beside;
  const QString list = beside.dir.file("list.csv"), answers = beside.dir.file("answers.txt");
  struct Case {
    const char* name;
    LookupCommand command;
    std::string input;      // standard input
    QByteArray before;      // the list file and the output file, before
    int status;
    QByteArray after;       // the output file after: as before when the output was not whole
    std::vector<std::string> errors;
  };
  LookupCommand self = csvOf(list);
  self.output = list.toStdString();
  LookupCommand strict = self;
  strict.strict = true;
  LookupCommand fromInput = csvOf({});
  fromInput.output = list.toStdString();
  LookupCommand lines;
  lines.output = answers.toStdString();
  LookupCommand noDatabase = self;
  noDatabase.db = beside.dir.file("missing.MDB").toStdString();
  const std::string l = list.toStdString();
  const std::vector<Case> cases = {
      {"the list replaced by its result", self, "", kList, kExitAnswered, kConverted, {}},
      {"a faulty record written back", self, "", "a,xyz\r\nb\r\n", kExitFailed, "a,xyz,none\r\nb\r\n",
       {l + ": record 2: 1 cells where the first record has 2"}},
      {"strict, stopped: the list as it was", strict, "", "a,xyz\r\nb\r\n", kExitFailed, "a,xyz\r\nb\r\n",
       {l + ": record 2: 1 cells where the first record has 2"}},
      {"an empty list leaves the file", fromInput, "", kList, kExitFailed, kList, {"standard input: the list is empty"}},
      {"no database: nothing written", noDatabase, "", kList, kExitFailed, kList,
       {beside.dir.file("missing.MDB").toStdString() + ": no such file"}},
      {"the answers of lines", lines, "xyz\rabc\r", kList, kExitAnswered,
       (beside.none("xyz") + beside.none("abc")).toUtf8(), {}},
  };
  for (const Case& c : cases) {
    writeFile(list, c.before);
    writeFile(answers, c.before);
    const RunResult r = run(c.command, beside.dir.path(), {{c.input}});
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.errors, c.errors) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(readFile(QString::fromStdString(*c.command.output)), c.after) << c.name;
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(beside.dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase),
              (QStringList{"answers.txt", "list.csv", "TELMARO.MDB"}))
        << c.name;
  }

  LookupCommand nowhere = csvOf(list);
  nowhere.output = beside.dir.file("missing/out.csv").toStdString();
  writeFile(list, kList);
  const RunResult r = run(nowhere, beside.dir.path());
  EXPECT_EQ(r.status, kExitFailed);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_TRUE(r.errors[0].starts_with(*nowhere.output + ": ")) << r.errors[0];
}

}  // namespace
}  // namespace telmaro::lookup
