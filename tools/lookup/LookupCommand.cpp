// Reading telmaro-lookup's arguments, and its --version text.
#include "lookup/LookupCommand.h"

#include <string_view>

namespace telmaro::lookup {
namespace {

// One option of the command line: its names, whether it takes a value, the mode it belongs to,
// and what it sets. A new option is one more row of kOptions.
enum class Scope { Any, Lines, Csv };
struct Option {
  const char* name;
  const char* shortName;  // nullptr when it has none
  Scope scope;
  bool LookupCommand::*flag;  // a flag: what it sets; nullptr for an option that takes a value
  // An option with a value: sets what it says (value is nullopt when none was given). Returns
  // the message when the value is wrong.
  std::optional<std::string> (*set)(LookupCommand& cmd, const std::optional<std::string>& value);
  bool takesValue() const { return flag == nullptr; }
};

std::string knownFields() {
  std::string known;
  for (const BatchFieldName& f : batchFieldNames()) known += std::string(known.empty() ? "" : ", ") + f.option;
  return known;
}

using Value = std::optional<std::string>;
using Fault = std::optional<std::string>;

// A cell's number (from 1) as --column and --name-column take it, into cell.
Fault readCellNumber(const char* option, const Value& n, std::optional<int>& cell) {
  const bool digits = n && !n->empty() && n->size() <= 5 && n->find_first_not_of("0123456789") == std::string::npos;
  const int number = digits ? std::stoi(*n) : 0;
  if (number < 1 || number > kMaxCells)
    return std::string(option) + " needs a cell number from 1 to " + std::to_string(kMaxCells) + ", not \"" +
           n.value_or("") + "\"";
  cell = number;
  return std::nullopt;
}

const Option kOptions[] = {
    {"--db", nullptr, Scope::Any, nullptr,
     [](LookupCommand& cmd, const Value& file) -> Fault {
       if (!file || file->empty()) return "--db needs a database file";
       if (cmd.db) return "--db is given twice";
       cmd.db = *file;
       return std::nullopt;
     }},
    {"--output", "-o", Scope::Any, nullptr,
     [](LookupCommand& cmd, const Value& file) -> Fault {
       if (!file || file->empty()) return "--output needs a file";
       if (cmd.output) return "--output is given twice";
       cmd.output = *file;
       return std::nullopt;
     }},
    {"--json", nullptr, Scope::Lines, &LookupCommand::json, nullptr},
    {"--numbers", nullptr, Scope::Any, nullptr,
     [](LookupCommand& cmd, const Value& form) -> Fault {
       if (form == "ascii") {
         cmd.asciiNumbers = true;
       } else if (form == "wide") {
         cmd.asciiNumbers = false;
       } else {
         return "--numbers needs ascii or wide, not \"" + form.value_or("") + "\"";
       }
       return std::nullopt;
     }},
    {"--csv", nullptr, Scope::Any, &LookupCommand::csv, nullptr},
    {"--header", nullptr, Scope::Csv, &LookupCommand::header, nullptr},
    {"--strict", nullptr, Scope::Csv, &LookupCommand::strict, nullptr},
    {"--column", nullptr, Scope::Csv, nullptr,
     [](LookupCommand& cmd, const Value& n) -> Fault { return readCellNumber("--column", n, cmd.column); }},
    {"--name-column", nullptr, Scope::Csv, nullptr,
     [](LookupCommand& cmd, const Value& n) -> Fault { return readCellNumber("--name-column", n, cmd.nameColumn); }},
    {"--add", nullptr, Scope::Csv, nullptr,
     [](LookupCommand& cmd, const Value& list) -> Fault {
       QString unknown;
       const auto fields = parseBatchFields(QString::fromUtf8(list.value_or("")), &unknown);
       if (!fields) {
         return unknown.isEmpty() ? "--add needs a list of fields (" + knownFields() + ")"
                                  : "--add: no field " + unknown.toStdString() + " (" + knownFields() + ")";
       }
       cmd.fields = *fields;
       return std::nullopt;
     }},
    {"--encoding", nullptr, Scope::Csv, nullptr,
     [](LookupCommand& cmd, const Value& value) -> Fault {
       const std::string e = value.value_or("");
       if (e == "auto") {
         cmd.encoding.reset();
       } else if (e == "utf-8") {
         cmd.encoding = TextEncoding::Utf8;
       } else if (e == "cp932") {
         cmd.encoding = TextEncoding::Cp932;
       } else {
         return "--encoding needs auto, utf-8 or cp932, not \"" + e + "\"";
       }
       return std::nullopt;
     }},
};

const Option* optionNamed(std::string_view name) {
  for (const Option& option : kOptions) {
    if (name == option.name || (option.shortName && name == option.shortName)) return &option;
  }
  return nullptr;
}

}  // namespace

ParsedCommand parseCommand(int argc, const char* const* argv) {
  ParsedCommand parsed;
  LookupCommand& cmd = parsed.command;
  const auto fail = [&](std::string message) {
    parsed.usageError = std::move(message);
    return parsed;
  };
  std::vector<std::string> csvOnly, linesOnly;  // the options given that belong to one mode
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
      cmd.texts.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const std::string name = arg.substr(0, arg.find('='));
    const bool joined = name.size() < arg.size();
    if (name == "--help" || name == "-h") {
      cmd.action = LookupCommand::Action::Help;
      return parsed;
    }
    if (name == "--version") {
      cmd.action = LookupCommand::Action::Version;
      return parsed;
    }
    const Option* option = optionNamed(name);
    if (!option) return fail("unknown option " + arg);
    if (!option->takesValue()) {
      if (joined) return fail(name + " takes no value");
      cmd.*(option->flag) = true;
    } else {
      Value value;
      if (joined) {
        value = arg.substr(name.size() + 1);
      } else if (i + 1 < argc) {
        value = std::string(argv[++i]);
      }
      if (const Fault fault = option->set(cmd, value)) return fail(*fault);
    }
    if (option->scope == Scope::Csv) csvOnly.push_back(name);
    if (option->scope == Scope::Lines) linesOnly.push_back(name);
  }
  if (!cmd.csv && !csvOnly.empty()) return fail(csvOnly.front() + " goes with --csv");
  if (cmd.csv && !linesOnly.empty()) return fail(linesOnly.front() + " and --csv exclude each other");
  if (cmd.csv && cmd.texts.size() > 1) return fail("--csv reads one FILE");
  if (cmd.column && cmd.column == cmd.nameColumn) return fail("--name-column names the cell of --column");
  return parsed;
}

std::string versionText() { return std::string("telmaro-lookup ") + TELMARO_VERSION + "\n"; }

}  // namespace telmaro::lookup
