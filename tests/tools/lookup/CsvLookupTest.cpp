// telmaro-lookup --csv in-process: every record written back byte for byte in its own encoding
// and line ending with the cells added, the header's names, records that cannot be read named
// by number and written back as they were (and --strict stopping there), a column past the
// records, an empty list, and the streams failing.
// The cells read are texts that no database reads as an address, so that the added cells are
// those of an undecided record whatever the engine knows.
#include "batch/BatchFields.h"
#include "csv/TextCodec.h"
#include "lookup/LookupRun.h"
#include "tools/lookup/LookupFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telmaro::lookup {
namespace {

using scripted::Beside;
using scripted::run;
using scripted::RunResult;
using scripted::RunSetup;

LookupCommand csvCommand(std::optional<int> column = 2) {
  LookupCommand command;
  command.csv = true;
  command.column = column;
  return command;
}

// input delivered in reads of at most seven bytes, as a slow pipe would.
RunSetup inPieces(const std::string& input) {
  RunSetup setup;
  for (std::size_t at = 0; at < input.size(); at += 7) setup.input.push_back(input.substr(at, 7));
  return setup;
}

std::string headerNames(const std::vector<BatchField>& fields) {
  std::string names;
  for (BatchField field : fields) names += "," + batchFieldHeader(field).toStdString();
  return names;
}

std::string cp932(const std::string& utf8) {
  std::string out;
  EXPECT_EQ(codec::appendCp932(out, utf8), 0) << utf8;
  return out;
}

TEST(CsvLookup, WritesEveryRecordBackByteForByteWithTheCellsAdded) {
  Beside beside;
  LookupCommand command = csvCommand();
  command.header = true;
  command.fields = {BatchField::Code, BatchField::Level, BatchField::Candidates};
  const std::vector<std::pair<std::string, std::string>> records = {
      {"id,addr,memo", "\r\n"},
      {"1,xyz,\"a, \"\"quoted\"\" memo\"", "\r\n"},
      {"2,\"ab\r\nc\",\"two\nlines\"", "\n"},
      {"3,  spaced  ,trailing ", "\r\n"},
      {"4,def,", "\r"},
      {"5,\"\",\xE3\x80\x80", "\r\n"},
      {"6,ghi,last", ""},
  };
  std::string input = "\xEF\xBB\xBF", expected = "\xEF\xBB\xBF";
  for (std::size_t i = 0; i < records.size(); ++i) {
    input += records[i].first + records[i].second;
    expected += records[i].first + (i == 0 ? headerNames(command.fields) : ",,none,0") + records[i].second;
  }
  const RunResult r = run(command, beside.dir.path(), inPieces(input));
  EXPECT_EQ(r.status, kExitAnswered);
  EXPECT_EQ(r.out, expected);
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();
}

TEST(CsvLookup, KeepsTheListsCodePage) {
  Beside beside;
  LookupCommand command = csvCommand();
  command.header = true;
  command.fields = {BatchField::Address, BatchField::Level};
  const std::string input = cp932("名前,住所\r\n山田,どこか\r\n\"佐藤, 花子\",ｱｲｳ\r\n");
  const std::string expected = cp932("名前,住所" + headerNames(command.fields) + "\r\n山田,どこか,,none\r\n\"佐藤, 花子\",ｱｲｳ,,none\r\n");
  for (const std::optional<TextEncoding> encoding : {std::optional<TextEncoding>(), std::optional(TextEncoding::Cp932)}) {
    command.encoding = encoding;
    const RunResult r = run(command, beside.dir.path(), inPieces(input));
    EXPECT_EQ(r.status, kExitAnswered) << (encoding ? "cp932" : "auto");
    EXPECT_EQ(r.out, expected) << (encoding ? "cp932" : "auto");
  }
  // Named as UTF-8, the code page's bytes are no text: every record is named and written back
  // as it was.
  command.encoding = TextEncoding::Utf8;
  const RunResult wrong = run(command, beside.dir.path(), {{input}});
  EXPECT_EQ(wrong.status, kExitFailed);
  EXPECT_EQ(wrong.out, input);
  ASSERT_EQ(wrong.errors.size(), 3u);
  EXPECT_EQ(wrong.errors[0], "standard input: record 1: cell 1 is not valid UTF-8");
}

TEST(CsvLookup, NamesTheRecordsItCannotReadWritesThemBackAndGoesOnUnlessStrict) {
  Beside beside;
  // The first record takes two lines, so that record and line numbers differ after it.
  const std::string input = "a,\"x\r\nx\"\r\nb,y,extra\r\nc,z\r\n\"open,w\r\nd,v\r\n";
  LookupCommand command = csvCommand();
  command.fields = {BatchField::Level};
  const RunResult r = run(command, beside.dir.path(), inPieces(input));
  EXPECT_EQ(r.status, kExitFailed);
  EXPECT_EQ(r.out, "a,\"x\r\nx\",none\r\nb,y,extra\r\nc,z,none\r\n\"open,w\r\nd,v,none\r\n");
  EXPECT_EQ(r.errors, (std::vector<std::string>{
                          "standard input: record 2 (line 3): 3 cells where the first record has 2",
                          "standard input: record 4 (line 5): a quoted cell is not closed before the end of the input"}));

  command.strict = true;
  const RunResult strict = run(command, beside.dir.path(), inPieces(input));
  EXPECT_EQ(strict.status, kExitFailed);
  EXPECT_EQ(strict.out, "a,\"x\r\nx\",none\r\n");
  EXPECT_EQ(strict.errors, (std::vector<std::string>{r.errors[0]}));
}

TEST(CsvLookup, AColumnPastTheRecordsWritesNothing) {
  struct Case {
    std::optional<int> column, nameColumn;
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      {3, std::nullopt, {"standard input: no cell 3 (the records have fewer)"}},
      {2, 3, {"standard input: no cell 3 for --name-column (the records have fewer)"}},
      {std::nullopt, 7, {"standard input: no cell 7 for --name-column (the records have fewer)"}},
      {4, 3,
       {"standard input: no cell 4 (the records have fewer)",
        "standard input: no cell 3 for --name-column (the records have fewer)"}},
  };
  for (const Case& c : cases) {
    Beside beside;
    LookupCommand command = csvCommand(c.column);
    command.nameColumn = c.nameColumn;
    const RunResult r = run(command, beside.dir.path(), {{"a,b\r\nc,d\r\n"}});
    EXPECT_EQ(r.status, kExitFailed) << c.errors.back();
    EXPECT_EQ(r.out, "") << c.errors.back();
    EXPECT_EQ(r.errors, c.errors);
  }
}

TEST(CsvLookup, WithoutAColumnThatReadsTheFirstCellIsReadAndSaidSo) {
  Beside beside;
  LookupCommand command = csvCommand(std::nullopt);
  command.fields = {BatchField::Level};
  const RunResult r = run(command, beside.dir.path(), {{"a,b\nc,d\n"}});
  EXPECT_EQ(r.status, kExitAnswered);
  EXPECT_EQ(r.out, "a,b,none\nc,d,none\n");
  EXPECT_EQ(r.errors, (std::vector<std::string>{
                          "standard input: no cell reads as an address or a postal code; cell 1 was read (--column names one)"}));
}

TEST(CsvLookup, ReadsAFileAsItReadsStandardInput) {
  Beside beside;
  const std::string list = "a,x\r\nb,y\r\n";
  telmaro::test::writeFile(beside.dir.file("list.csv"), QByteArray::fromStdString(list));
  LookupCommand command = csvCommand();
  command.texts = {beside.dir.file("list.csv").toStdString()};
  const RunResult file = run(command, beside.dir.path());
  EXPECT_EQ(file.status, kExitAnswered);
  EXPECT_EQ(file.reads, 0u);
  EXPECT_EQ(file.out, run(csvCommand(), beside.dir.path(), {{list}}).out);
  command.texts = {"-"};
  EXPECT_EQ(run(command, beside.dir.path(), {{list}}).out, file.out);

  command.texts = {beside.dir.file("missing.csv").toStdString()};
  const RunResult missing = run(command, beside.dir.path());
  EXPECT_EQ(missing.status, kExitFailed);
  EXPECT_EQ(missing.errors, (std::vector<std::string>{command.texts[0] + ": No such file or directory"}));
}

TEST(CsvLookup, FailingStreamsEndTheRunWithOne) {
  Beside beside;
  std::string list;
  for (int i = 0; i < 20000; ++i) list += "a,x\r\n";
  const RunResult output = run(csvCommand(), beside.dir.path(), {{list}, -1, 0});
  EXPECT_EQ(output.status, kExitFailed);
  EXPECT_EQ(output.errors, (std::vector<std::string>{"standard output: No space left on device"}));

  const RunResult input = run(csvCommand(), beside.dir.path(), {{"a,x\r\n"}, 1});
  EXPECT_EQ(input.status, kExitFailed);
  EXPECT_EQ(input.errors, (std::vector<std::string>{"standard input: Input/output error"}));
}

}  // namespace
}  // namespace telmaro::lookup
