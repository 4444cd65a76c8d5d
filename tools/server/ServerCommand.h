// The command line of telmaro-server: its options read into one value, and the texts of --help
// (in English or Japanese, as the locale says: messageLanguage) and --version. The English help
// is also the source of the manual page (help2man).
#pragma once

#include "platform/MessageLanguage.h"

#include <optional>
#include <string>
#include <vector>

namespace telmaro::server {

struct ServerCommand {
  enum class Action { Serve, Help, Version };
  Action action = Action::Serve;
  std::optional<std::string> db;        // --db FILE
  std::string address = "127.0.0.1";    // --listen ADDR:PORT, the address part ([..] taken off)
  unsigned short port = 8080;           // ... and the port
  std::vector<std::string> allowedOrigins;  // --allow-origin ORIGIN, each time given
  int threads = 0;                      // --threads N; 0: one a processor core, at most 16
  int maxConnections = 512;             // --max-connections N
};

struct ParsedServerCommand {
  ServerCommand command;
  std::optional<std::string> usageError;  // the message, without the program's name
};

// Reads argv[1..argc-1]. Options with a value take it as the next argument or after "=".
// --help and --version win over everything else on the line.
ParsedServerCommand parseServerCommand(int argc, const char* const* argv);

// The text of --help in language, ending in a line end.
const char* serverHelpText(MessageLanguage language);

// "telmaro-server VERSION\n".
std::string serverVersionText();

}  // namespace telmaro::server
