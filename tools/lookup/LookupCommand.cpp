// Reading telmaro-lookup's arguments, and its --help and --version texts.
#include "lookup/LookupCommand.h"

#include <cstring>

namespace telmaro::lookup {
namespace {

constexpr const char* kHelp =
    "Usage: telmaro-lookup [--db FILE] [--json] [TEXT...]\n"
    "  or:  telmaro-lookup [--db FILE] --csv [CSV-OPTION...] [FILE]\n"
    "\n"
    "Finds the postal code of an address, or the records of a postal code, in\n"
    "TELMARO's postal database, reading a whole address as people write it\n"
    "(東京都新宿区西新宿2-8-1, 札幌市中央区大通西25丁目3-1, 〒160-0023 ...).\n"
    "Each TEXT is one query; without TEXT, each line of standard input is one.\n"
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
    "  record and line number, and nothing of it is written; the records after\n"
    "  it go on, unless --strict. Memory stays the same however long the list.\n"
    "\n"
    "Input:\n"
    "  Lines end in LF or CR LF; a UTF-8 byte-order mark at the start of a line\n"
    "  is skipped. Bytes that are not UTF-8 are read as U+FFFD, never fatal. An\n"
    "  empty line answers none, and so does a line longer than 10,000\n"
    "  characters, without being read (its input column holds its first 10,000\n"
    "  characters). Each answer is written before the next line is awaited, so\n"
    "  a terminal or a program that gives one line at a time gets its answer at\n"
    "  once; a file or a pipe that keeps up is answered in large blocks.\n"
    "\n"
    "Exit status: 0 when every query was answered (with --csv, every record\n"
    "written), 1 when the database cannot be used (the message names the file),\n"
    "the input cannot be read or the output written, or a record of the list\n"
    "could not be read, 2 for wrong arguments.\n";

}  // namespace

ParsedCommand parseCommand(int argc, const char* const* argv) {
  ParsedCommand parsed;
  LookupCommand& cmd = parsed.command;
  const auto fail = [&](std::string message) {
    parsed.usageError = std::move(message);
    return parsed;
  };
  std::vector<std::string> csvOnly;  // the options given that need --csv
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
    // The value of an option that takes one.
    const auto value = [&]() -> std::optional<std::string> {
      if (joined) return arg.substr(name.size() + 1);
      if (i + 1 < argc) return std::string(argv[++i]);
      return std::nullopt;
    };
    if (name == "--help" || name == "-h") {
      cmd.action = LookupCommand::Action::Help;
      return parsed;
    }
    if (name == "--version") {
      cmd.action = LookupCommand::Action::Version;
      return parsed;
    }
    const bool isFlag = name == "--json" || name == "--csv" || name == "--header" || name == "--strict";
    if (joined && isFlag) return fail(name + " takes no value");
    if (name == "--json") {
      cmd.json = true;
    } else if (name == "--csv") {
      cmd.csv = true;
    } else if (name == "--header") {
      cmd.header = true;
      csvOnly.push_back(name);
    } else if (name == "--strict") {
      cmd.strict = true;
      csvOnly.push_back(name);
    } else if (name == "--db") {
      const std::optional<std::string> file = value();
      if (!file || file->empty()) return fail("--db needs a database file");
      if (cmd.db) return fail("--db is given twice");
      cmd.db = *file;
    } else if (name == "--column") {
      const std::optional<std::string> n = value();
      const bool digits = n && !n->empty() && n->size() <= 5 && n->find_first_not_of("0123456789") == std::string::npos;
      const int number = digits ? std::stoi(*n) : 0;
      if (number < 1 || number > kMaxCells)
        return fail("--column needs a cell number from 1 to " + std::to_string(kMaxCells) + ", not \"" + n.value_or("") + "\"");
      cmd.column = number;
      csvOnly.push_back(name);
    } else if (name == "--add") {
      const std::optional<std::string> list = value();
      QString unknown;
      const auto fields = parseBatchFields(QString::fromUtf8(list.value_or("")), &unknown);
      if (!fields) {
        std::string known;
        for (const BatchFieldName& f : batchFieldNames()) known += std::string(known.empty() ? "" : ", ") + f.option;
        return fail(unknown.isEmpty() ? "--add needs a list of fields (" + known + ")"
                                      : "--add: no field " + unknown.toStdString() + " (" + known + ")");
      }
      cmd.fields = *fields;
      csvOnly.push_back(name);
    } else if (name == "--encoding") {
      const std::string e = value().value_or("");
      if (e == "auto") {
        cmd.encoding.reset();
      } else if (e == "utf-8") {
        cmd.encoding = TextEncoding::Utf8;
      } else if (e == "cp932") {
        cmd.encoding = TextEncoding::Cp932;
      } else {
        return fail("--encoding needs auto, utf-8 or cp932, not \"" + e + "\"");
      }
      csvOnly.push_back(name);
    } else {
      return fail("unknown option " + arg);
    }
  }
  if (!cmd.csv && !csvOnly.empty()) return fail(csvOnly.front() + " goes with --csv");
  if (cmd.csv && cmd.json) return fail("--json and --csv exclude each other");
  if (cmd.csv && cmd.texts.size() > 1) return fail("--csv reads one FILE");
  return parsed;
}

const char* helpText() { return kHelp; }

std::string versionText() { return std::string("telmaro-lookup ") + TELMARO_VERSION + "\n"; }

}  // namespace telmaro::lookup
