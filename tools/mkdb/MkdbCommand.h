// The command line of telmaro-mkdb read into one value: options in any order before, between
// and after the files, as its usage lines show them; and the text of --help, in English or in
// Japanese as the locale says.
#pragma once

#include "platform/MessageLanguage.h"

#include <optional>
#include <string>
#include <vector>

namespace telmaro::mkdb {

struct MkdbCommand {
  enum class Action { Build, Download, Info, Help };
  Action action = Action::Build;
  // The files: OUTPUT KEN_ALL [JIGYOSYO] for a build, OUTPUT for --download, FILE for --info.
  std::vector<std::string> files;
  std::optional<std::string> edition, baseUrl, history;
  // Not in --help: shorter limits for the tests.
  std::optional<std::string> connectMs, stallMs, maxBytes, rateWindowMs, minRate, totalMs;
  bool force = false, machineProgress = false;
};

// Either the command or why the arguments are wrong (the message, without the program's name).
struct ParsedMkdbCommand {
  MkdbCommand command;
  std::optional<std::string> usageError;
};

// Reads argv[1..argc-1]. Options with a value take it as the next argument or after "="
// ("--edition DATE", "--edition=DATE"); "--" ends the options. --help (-h) wins at once. The
// files' count and the options are checked against the action: --download takes one OUTPUT
// and no --force, --info one FILE and nothing else, the download's options go with
// --download, and a build takes OUTPUT and KEN_ALL, with JIGYOSYO after them.
ParsedMkdbCommand parseMkdbCommand(int argc, const char* const* argv);

// The text of --help in language, ending in a line end.
const char* mkdbHelpText(MessageLanguage language);

}  // namespace telmaro::mkdb
