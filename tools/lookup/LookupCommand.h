// The command line of telmaro-lookup: its options read into one value, and the texts of --help
// (in English or Japanese, as the locale says) and --version. The English help text is also
// the source of the manual page (help2man).
#pragma once

#include "batch/BatchFields.h"
#include "csv/CsvRecord.h"
#include "platform/MessageLanguage.h"

#include <optional>
#include <string>
#include <vector>

namespace telmaro::lookup {

struct LookupCommand {
  enum class Action { Lookup, Help, Version };
  Action action = Action::Lookup;
  std::optional<std::string> db;   // --db FILE
  bool json = false;               // --json
  bool asciiNumbers = false;       // --numbers ascii: the normalized address's numbers in ASCII
  std::optional<std::string> output;  // --output FILE, -o FILE
  std::vector<std::string> texts;  // the TEXT arguments, as given (bytes); with --csv, the FILE

  // --csv and its options.
  bool csv = false;
  std::optional<int> column;                    // --column N, counted from 1
  std::optional<int> nameColumn;                // --name-column N, counted from 1
  bool header = false;                          // --header
  std::vector<BatchField> fields = defaultBatchFields();  // --add FIELDS
  std::optional<TextEncoding> encoding;         // --encoding; unset for auto
  bool strict = false;                          // --strict
};

// Either the command or why the arguments are wrong (the message, without the program's name).
struct ParsedCommand {
  LookupCommand command;
  std::optional<std::string> usageError;
};

// Reads argv[1..argc-1], options and TEXTs in any order. Options with a value take it as the
// next argument or after "=" ("--db FILE", "--db=FILE"); "--" ends the options, so that every
// later argument is a TEXT, and so is a lone "-" (with --csv, standard input). --help and
// --version win over everything else on the line, as soon as they are met. The options of --csv
// are refused without it, and --json with it; --csv takes at most one FILE.
ParsedCommand parseCommand(int argc, const char* const* argv);

// The text of --help in language, ending in a line end.
const char* helpText(MessageLanguage language);

// "telmaro-lookup VERSION\n".
std::string versionText();

}  // namespace telmaro::lookup
