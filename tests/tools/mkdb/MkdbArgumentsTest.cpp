// telmaro-mkdb's command line read in-process: each usage form with its options in any order,
// in both forms of a value, and the files in their order.
#include "mkdb/MkdbCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telmaro::mkdb {
namespace {

std::string described(const ParsedMkdbCommand& parsed) {
  const MkdbCommand& c = parsed.command;
  std::string s = parsed.usageError ? "error: " + *parsed.usageError : "";
  s += " action " + std::to_string(int(c.action)) + " edition " + c.edition.value_or("-") + " base " +
       c.baseUrl.value_or("-") + " history " + c.history.value_or("-") + " stall " + c.stallMs.value_or("-") + (c.force ? " force" : "") +
       (c.machineProgress ? " progress" : "") + " files";
  for (const std::string& f : c.files) s += " [" + f + "]";
  return s;
}

ParsedMkdbCommand parsed(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"telmaro-mkdb"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return parseMkdbCommand(int(argv.size()), argv.data());
}

TEST(MkdbArguments, TakesOptionsInAnyOrderBeforeBetweenAndAfterTheFiles) {
  struct Group {
    const char* name;
    std::vector<std::vector<std::string>> orders;  // each gives the same command
  };
  const std::vector<Group> groups = {
      {"a build",
       {{"--force", "--edition", "2026-05-26", "OUT.MDB", "ken_all.zip", "jigyosyo.zip"},
        {"OUT.MDB", "ken_all.zip", "jigyosyo.zip", "--edition=2026-05-26", "--force"},
        {"OUT.MDB", "--force", "ken_all.zip", "--edition", "2026-05-26", "jigyosyo.zip"},
        {"--edition=2026-05-26", "--force", "--", "OUT.MDB", "ken_all.zip", "jigyosyo.zip"}}},
      {"a download, as its usage line orders it and in any other",
       {{"--download", "--base-url", "https://mirror.example/zip/", "--machine-progress", "OUT.MDB"},
        {"--download", "OUT.MDB", "--base-url", "https://mirror.example/zip/", "--machine-progress"},
        {"OUT.MDB", "--machine-progress", "--base-url=https://mirror.example/zip/", "--download"},
        {"--machine-progress", "--download", "--base-url=https://mirror.example/zip/", "OUT.MDB"},
        {"--base-url", "https://mirror.example/zip/", "OUT.MDB", "--download", "--machine-progress"}}},
      {"a build with a history",
       {{"--history", "history", "OUT.MDB", "ken_all.zip"}, {"OUT.MDB", "--history=history", "ken_all.zip"},
        {"OUT.MDB", "ken_all.zip", "--history", "history"}}},
      {"a download with a history",
       {{"--download", "--history", "history", "OUT.MDB"}, {"OUT.MDB", "--download", "--history=history"}}},
      {"a download with the tests' limits",
       {{"--download", "--stall-timeout-ms", "300", "OUT.MDB"}, {"OUT.MDB", "--stall-timeout-ms=300", "--download"}}},
      {"the information", {{"--info", "A.MDB"}, {"A.MDB", "--info"}}},
  };
  for (const Group& g : groups) {
    const std::string first = described(parsed(g.orders.front()));
    EXPECT_EQ(first.find("error"), std::string::npos) << g.name << ": " << first;
    for (const std::vector<std::string>& order : g.orders) {
      std::string args;
      for (const std::string& a : order) args += " " + a;
      EXPECT_EQ(described(parsed(order)), first) << g.name << ":" << args;
    }
  }
}

TEST(MkdbArguments, RefusesWhatNoUsageFormTakes) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--download"}, "--download needs the OUTPUT database"},
      {{"--download", "OUT", "KEN"}, "--download takes one OUTPUT and neither files nor --force"},
      {{"--force", "--download", "OUT"}, "--download takes one OUTPUT and neither files nor --force"},
      {{"--download=OUT"}, "--download takes no value"},
      {{"--info", "A", "--edition", "2026-05-26"}, "--info takes one database file and no other option"},
      {{"--info", "A", "--download"}, "--info takes one database file and no other option"},
      {{"--info", "A", "--history", "H"}, "--info takes one database file and no other option"},
      {{"OUT", "KEN", "--history="}, "--history needs a folder"},
      {{"OUT", "KEN", "--base-url", "https://mirror.example/"}, "--base-url and --machine-progress go with --download"},
      {{"--machine-progress", "OUT", "KEN"}, "--base-url and --machine-progress go with --download"},
      {{"OUT", "KEN", "--forse"}, "unknown option --forse"},
  };
  for (const Case& c : cases) {
    std::string args;
    for (const std::string& a : c.args) args += " " + a;
    EXPECT_EQ(parsed(c.args).usageError.value_or(""), c.message) << args;
  }
}

}  // namespace
}  // namespace telmaro::mkdb
