// Reading telmaro-lookup's arguments, and its --help and --version texts.
#include "lookup/LookupCommand.h"

#include <cstring>

namespace telmaro::lookup {
namespace {

constexpr const char* kHelp =
    "Usage: telmaro-lookup [--db FILE] [--json] [TEXT...]\n"
    "\n"
    "Finds the postal code of an address, or the records of a postal code, in\n"
    "TELMARO's postal database, reading a whole address as people write it\n"
    "(東京都新宿区西新宿2-8-1, 札幌市中央区大通西25丁目3-1, 〒160-0023 ...).\n"
    "Each TEXT is one query; without TEXT, each line of standard input is one.\n"
    "Every query gets exactly one answer line, in the order of the queries.\n"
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
    "Input:\n"
    "  Lines end in LF or CR LF; a UTF-8 byte-order mark at the start of a line\n"
    "  is skipped. Bytes that are not UTF-8 are read as U+FFFD, never fatal. An\n"
    "  empty line answers none, and so does a line longer than 10,000\n"
    "  characters, without being read (its input column holds its first 10,000\n"
    "  characters). Each answer is written before the next line is awaited, so\n"
    "  a terminal or a program that gives one line at a time gets its answer at\n"
    "  once; a file or a pipe that keeps up is answered in large blocks.\n"
    "\n"
    "Exit status: 0 when every query was answered, 1 when the database cannot be\n"
    "used (the message names the file) or the answers cannot be written, 2 for\n"
    "wrong arguments.\n";

}  // namespace

ParsedCommand parseCommand(int argc, const char* const* argv) {
  ParsedCommand parsed;
  LookupCommand& cmd = parsed.command;
  const auto fail = [&](std::string message) {
    parsed.usageError = std::move(message);
    return parsed;
  };
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
      cmd.texts.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      cmd.action = LookupCommand::Action::Help;
      return parsed;
    } else if (arg == "--version") {
      cmd.action = LookupCommand::Action::Version;
      return parsed;
    } else if (arg == "--json") {
      cmd.json = true;
    } else if (arg == "--db" || arg.starts_with("--db=")) {
      const bool joined = arg != "--db";
      if (!joined && i + 1 >= argc) return fail("--db needs a database file");
      std::string file = joined ? arg.substr(5) : std::string(argv[++i]);
      if (file.empty()) return fail("--db needs a database file");
      if (cmd.db) return fail("--db is given twice");
      cmd.db = std::move(file);
    } else {
      return fail("unknown option " + arg);
    }
  }
  return parsed;
}

const char* helpText() { return kHelp; }

std::string versionText() { return std::string("telmaro-lookup ") + TELMARO_VERSION + "\n"; }

}  // namespace telmaro::lookup
