// telmaro-lookup's command line read in-process: the same command whatever the order of its
// options and arguments, in every form an option's value may take.
#include "lookup/LookupCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telmaro::lookup {
namespace {

// Everything the command says, in one text, so that two commands compare in one line.
std::string described(const ParsedCommand& parsed) {
  const LookupCommand& c = parsed.command;
  std::string s = parsed.usageError ? "error: " + *parsed.usageError : "";
  s += " action " + std::to_string(int(c.action)) + " db " + c.db.value_or("-") + " output " + c.output.value_or("-") +
       (c.json ? " json" : "") + (c.csv ? " csv" : "") + (c.header ? " header" : "") + (c.strict ? " strict" : "");
  s += " column " + (c.column ? std::to_string(*c.column) : "-") + " name-column " +
       (c.nameColumn ? std::to_string(*c.nameColumn) : "-") + " encoding " +
       (c.encoding ? std::to_string(int(*c.encoding)) : "auto") + " fields";
  for (BatchField f : c.fields) s += " " + std::to_string(int(f));
  s += " texts";
  for (const std::string& t : c.texts) s += " [" + t + "]";
  return s;
}

ParsedCommand parsed(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"telmaro-lookup"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return parseCommand(int(argv.size()), argv.data());
}

TEST(LookupCommand, TakesOptionsInAnyOrderAndEveryForm) {
  struct Group {
    const char* name;
    std::vector<std::vector<std::string>> orders;  // each gives the same command
  };
  const std::vector<Group> groups = {
      {"a list",
       {{"--csv", "--db", "A.MDB", "--column", "2", "--name-column", "1", "--header", "--add", "code,business",
         "--encoding", "cp932", "--strict", "-o", "out.csv", "list.csv"},
        {"list.csv", "--strict", "--encoding=cp932", "--add=code,business", "--header", "--column=2", "--db=A.MDB",
         "--output=out.csv", "--name-column=1", "--csv"},
        {"-o", "out.csv", "--header", "list.csv", "--name-column", "1", "--column", "2", "--csv", "--add",
         "code,business", "--db", "A.MDB", "--strict", "--encoding", "cp932"},
        {"--output", "out.csv", "--add", "code,business", "--encoding", "cp932", "--db", "A.MDB", "--csv", "--column",
         "2", "--strict", "--header", "--name-column", "1", "--", "list.csv"}}},
      {"lines",
       {{"--json", "--db", "A.MDB", "-o", "o.txt", "札幌", "-", "1600022"},
        {"札幌", "--db=A.MDB", "-", "--json", "1600022", "--output=o.txt"},
        {"-o", "o.txt", "札幌", "--json", "-", "--db", "A.MDB", "1600022"},
        {"--json", "--output", "o.txt", "--db", "A.MDB", "--", "札幌", "-", "1600022"}}},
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
  // After --, every argument is a text, in its order.
  EXPECT_EQ(parsed({"--", "--json", "-o", "--db", "A.MDB"}).command.texts,
            (std::vector<std::string>{"--json", "-o", "--db", "A.MDB"}));
}

}  // namespace
}  // namespace telmaro::lookup
