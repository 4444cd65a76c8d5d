// Reading telmaro-lookup's arguments, and its --help and --version texts.
#include "lookup/LookupCommand.h"

#include <string_view>

namespace telmaro::lookup {
namespace {

constexpr const char* kHelp =
    "Usage: telmaro-lookup [--db FILE] [--json] [--output FILE] [TEXT...]\n"
    "  or:  telmaro-lookup [--db FILE] --csv [CSV-OPTION...] [--output FILE] [FILE]\n"
    "\n"
    "Finds the postal code of an address, or the records of a postal code, in\n"
    "TELMARO's postal database, reading a whole address as people write it\n"
    "(東京都新宿区西新宿2-8-1, 札幌市中央区大通西25丁目3-1, 〒160-0023 ...).\n"
    "Each TEXT is one query; without TEXT, each line of standard input is one.\n"
    "Options and arguments may come in any order.\n"
    "Every query gets exactly one answer line, in the order of the queries.\n"
    "With --csv, a whole list: each record of a CSV file gets the postal code\n"
    "and address of its address or postal code cell added.\n"
    "\n"
    "Options:\n"
    "  --db FILE  the database to read; without it, the one telmaro would use:\n"
    "             where its settings file TELMARO.INI says, else TELMARO.MDB\n"
    "             beside the program or, installed, in $XDG_DATA_HOME/telmaro/\n"
    "             (by default ~/.local/share/telmaro/), then in share/telmaro/\n"
    "             beside the program's bin folder. The settings file is only\n"
    "             read, never written.\n"
    "  --json     write JSON Lines (see below) instead of tab-separated columns\n"
    "  -o, --output FILE\n"
    "             write to FILE instead of standard output: beside it under a\n"
    "             temporary name, renamed over it only once the whole output is\n"
    "             written (every answer; with --csv, every record), so that FILE\n"
    "             may be the list read; a run that fails or stops early leaves\n"
    "             FILE as it was. \"> FILE\" onto the file being read is refused\n"
    "             (the shell empties the file before the program starts): use\n"
    "             --output FILE for that\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "CSV options (with --csv):\n"
    "  --csv      read CSV from FILE, or from standard input without FILE or\n"
    "             with \"-\", and write it to standard output with cells added\n"
    "  --column N\n"
    "             the cell (from 1) that holds the address or postal code;\n"
    "             without it, the cell where most of the first 100 records read\n"
    "             as an address or a postal code\n"
    "  --header   the first record is a header: it is kept, with the added\n"
    "             fields' names (郵便番号, 住所, 判定, ...) after it\n"
    "  --add FIELDS\n"
    "             the cells to add, a comma list of code (0640820), code-hyphen\n"
    "             (064-0820), address (prefecture, municipality and town without\n"
    "             the note), prefecture, city, town, kana, level and candidates\n"
    "             (how many); by default code-hyphen,address,level\n"
    "  --encoding auto|utf-8|cp932\n"
    "             the input's encoding: UTF-8 (with or without a byte-order mark)\n"
    "             or code page 932 (Shift_JIS, as Japanese spreadsheet programs\n"
    "             save CSV), or auto (the default) to tell it from the input\n"
    "  --strict   stop at the first record that cannot be read\n"
    "\n"
    "Output:\n"
    "  Without --json, one line of eight tab-separated columns per query: the\n"
    "  input, the level, the postal code (seven digits; empty when the data\n"
    "  decides none), the prefecture, the municipality, the town, the note and\n"
    "  the number of candidates. The four name columns show the record of the\n"
    "  decided code (its note such as （２０～２８丁目）, or a business office's\n"
    "  name, in the note column); when no code is decided they show only what\n"
    "  every candidate shares (the municipality of a town with several records,\n"
    "  say) and leave the rest empty. A tab, line break or other control\n"
    "  character within a column is written as one blank, so that columns and\n"
    "  lines stay whole; --json keeps every character.\n"
    "\n"
    "  With --json, one object per query:\n"
    "    {\"input\": \"...\", \"level\": \"chome\", \"code\": \"0640820\",\n"
    "     \"read\": {\"prefecture\": \"北海道\", \"city\": \"札幌市中央区\",\n"
    "              \"town\": \"大通西\", \"chome\": \"２５丁目\", \"rest\": \"3-1\",\n"
    "              \"code\": null, \"code_disagrees\": false},\n"
    "     \"candidates\": [{\"code\": \"0640820\", \"prefecture\": \"北海道\",\n"
    "                     \"city\": \"札幌市中央区\", \"town\": \"大通西\",\n"
    "                     \"note\": \"（２０～２８丁目）\", \"business\": null}]}\n"
    "  (on one line). \"code\" is null when the data decides no code. \"read\" is\n"
    "  how the text was read, each part as the database writes it (\"\" when the\n"
    "  text did not give it), with the postal code written in the text (null\n"
    "  when none) and whether the address disagrees with it. The candidates\n"
    "  come best first; \"business\" is a business office's name, null for a\n"
    "  town record.\n"
    "\n"
    "  The level says how far the data took the text: code (the text is a\n"
    "  postal code), business (a business office's own code), building (a floor\n"
    "  of a building with codes of its own), chome, banchi, town, city,\n"
    "  prefecture, or none (nothing read).\n"
    "\n"
    "  With --csv, every record is written byte for byte as it was, in the same\n"
    "  order and encoding (a byte-order mark kept), with the added cells after a\n"
    "  comma and then the record's own line ending; an added cell is quoted\n"
    "  only when its text needs it. A record whose cell decides no code gets\n"
    "  empty cells but for level and candidates. A record that cannot be read\n"
    "  (more or fewer cells than the first record, a quote left open, a cell\n"
    "  over 1 MB, bytes that are not text) is named on standard error by its\n"
    "  record and line number and written back as it was, with nothing added;\n"
    "  the records after it go on, unless --strict. Memory stays the same\n"
    "  however long the list.\n"
    "\n"
    "Input:\n"
    "  Lines end in LF, CR LF or a lone CR (old Macintosh files); a UTF-8\n"
    "  byte-order mark at the start of a line is skipped. Bytes that are not\n"
    "  UTF-8 are read as U+FFFD, never fatal. An empty line answers none, and\n"
    "  so does a line longer than 10,000 characters, without being read (its\n"
    "  input column holds its first 10,000 characters). Each answer is written\n"
    "  before the next line is awaited, so a terminal or a program that gives\n"
    "  one line at a time gets its answer at once; a file or a pipe that keeps\n"
    "  up is answered in large blocks.\n"
    "\n"
    "Exit status: 0 when every query was answered (with --csv, every record\n"
    "converted), 1 when the database cannot be used (the message names the file),\n"
    "the input cannot be read or the output written, a record of the list could\n"
    "not be read or the list is empty, 2 for wrong arguments or an output that is\n"
    "the input or the database.\n";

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
    {"--csv", nullptr, Scope::Any, &LookupCommand::csv, nullptr},
    {"--header", nullptr, Scope::Csv, &LookupCommand::header, nullptr},
    {"--strict", nullptr, Scope::Csv, &LookupCommand::strict, nullptr},
    {"--column", nullptr, Scope::Csv, nullptr,
     [](LookupCommand& cmd, const Value& n) -> Fault {
       const bool digits = n && !n->empty() && n->size() <= 5 && n->find_first_not_of("0123456789") == std::string::npos;
       const int number = digits ? std::stoi(*n) : 0;
       if (number < 1 || number > kMaxCells)
         return "--column needs a cell number from 1 to " + std::to_string(kMaxCells) + ", not \"" + n.value_or("") + "\"";
       cmd.column = number;
       return std::nullopt;
     }},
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
  return parsed;
}

const char* helpText() { return kHelp; }

std::string versionText() { return std::string("telmaro-lookup ") + TELMARO_VERSION + "\n"; }

}  // namespace telmaro::lookup
