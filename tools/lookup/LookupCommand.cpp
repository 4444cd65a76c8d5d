// Reading telmaro-lookup's arguments, and its --help and --version texts.
#include "lookup/LookupCommand.h"

#include <cstring>

namespace telmaro::lookup {
namespace {

constexpr const char* kHelp =
    "Usage: telmaro-lookup [--db FILE] [--json] [TEXT...]\n"
    "\n"
    "Finds the postal code of an address, or the records of a postal code, in TELMARO's postal\n"
    "database, reading a whole address as people write it (東京都新宿区西新宿2-8-1,\n"
    "札幌市中央区大通西25丁目3-1, 〒160-0023 ...). Each TEXT is one query; without TEXT, each line\n"
    "of standard input is one. Every query gets exactly one answer line, in the order of the\n"
    "queries.\n"
    "\n"
    "Options:\n"
    "  --db FILE  the database to read; without it, the one telmaro would use: where its\n"
    "             settings file TELMARO.INI says, else TELMARO.MDB beside the program or,\n"
    "             installed, in $XDG_DATA_HOME/telmaro/ (by default ~/.local/share/telmaro/) and\n"
    "             then in share/telmaro/ beside the program's bin folder. The settings file is\n"
    "             only read, never written.\n"
    "  --json     write JSON Lines (see below) instead of tab-separated columns\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Output:\n"
    "  Without --json, one line of eight tab-separated columns per query: the input, the\n"
    "  level, the postal code (seven digits; empty when the data decides none), the\n"
    "  prefecture, the municipality, the town, the note, and the number of candidates. The\n"
    "  four name columns show the record of the decided code (a note such as （２０～２８丁目）,\n"
    "  or for a business office its name, in the note column); when no code is decided they\n"
    "  show only what every candidate shares (the municipality of a town with several\n"
    "  records, say) and leave the rest empty. A tab, line break or other control character\n"
    "  within a column is written as one blank, so that columns and lines stay whole; --json\n"
    "  keeps every character.\n"
    "\n"
    "  With --json, one object per query:\n"
    "    {\"input\": \"...\", \"level\": \"chome\", \"code\": \"0640820\", \"read\": {\"prefecture\":\n"
    "    \"北海道\", \"city\": \"札幌市中央区\", \"town\": \"大通西\", \"chome\": \"２５丁目\", \"rest\":\n"
    "    \"3-1\", \"code\": null, \"code_disagrees\": false}, \"candidates\": [{\"code\": \"0640820\",\n"
    "    \"prefecture\": \"北海道\", \"city\": \"札幌市中央区\", \"town\": \"大通西\", \"note\":\n"
    "    \"（２０～２８丁目）\", \"business\": null}]}\n"
    "  \"code\" is null when the data decides no code. \"read\" is how the text was read, each\n"
    "  part as the database writes it (\"\" when the text did not give it), with the postal\n"
    "  code written in the text (null when none) and whether the address disagrees with it.\n"
    "  The candidates come best first; \"business\" is a business office's name, null for a\n"
    "  town record.\n"
    "\n"
    "  The level says how far the data took the text: code (the text is a postal code),\n"
    "  business (a business office's own code), building (a floor of a building with codes of\n"
    "  its own), chome, banchi, town, city, prefecture, or none (nothing read).\n"
    "\n"
    "Input:\n"
    "  Lines end in LF or CR LF; a UTF-8 byte-order mark at the start of a line is skipped.\n"
    "  Bytes that are not UTF-8 are read as U+FFFD, never fatal. An empty line answers none, and so does a\n"
    "  line longer than 10,000 characters, without being read (its input column holds its\n"
    "  first 10,000 characters). Answers are written as soon as each query is answered when\n"
    "  the input comes line by line (a terminal, a program waiting for each answer), and in\n"
    "  large blocks otherwise.\n"
    "\n"
    "Exit status: 0 when every query was answered, 1 when the database cannot be used (the\n"
    "message names the file) or the answers cannot be written, 2 for wrong arguments.\n";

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
