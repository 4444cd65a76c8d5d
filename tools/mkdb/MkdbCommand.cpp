// Reading telmaro-mkdb's arguments.
#include "mkdb/MkdbCommand.h"

#include "mkdb/MdbInfo.h"

#include <string_view>

namespace telmaro::mkdb {
namespace {

// The options that take a value, and where each goes.
struct ValueOption {
  const char* name;
  std::optional<std::string> MkdbCommand::*value;
};
constexpr ValueOption kValueOptions[] = {
    {"--edition", &MkdbCommand::edition},
    {"--base-url", &MkdbCommand::baseUrl},
    {"--history", &MkdbCommand::history},
    {"--connect-timeout-ms", &MkdbCommand::connectMs},
    {"--stall-timeout-ms", &MkdbCommand::stallMs},
    {"--max-bytes", &MkdbCommand::maxBytes},
    {"--rate-window-ms", &MkdbCommand::rateWindowMs},
    {"--min-rate", &MkdbCommand::minRate},
    {"--total-timeout-ms", &MkdbCommand::totalMs},
};

}  // namespace

ParsedMkdbCommand parseMkdbCommand(int argc, const char* const* argv) {
  ParsedMkdbCommand parsed;
  MkdbCommand& cmd = parsed.command;
  const auto fail = [&](std::string message) {
    parsed.usageError = std::move(message);
    return parsed;
  };
  bool download = false, info = false, optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
      cmd.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const std::string name = arg.substr(0, arg.find('='));
    const bool joined = name.size() < arg.size();
    if (name == "--help" || name == "-h") {
      cmd.action = MkdbCommand::Action::Help;
      return parsed;
    }
    bool* flag = name == "--force"              ? &cmd.force
                 : name == "--machine-progress" ? &cmd.machineProgress
                 : name == "--download"         ? &download
                 : name == "--info"             ? &info
                                                : nullptr;
    if (flag) {
      if (joined) return fail(name + " takes no value");
      *flag = true;
      continue;
    }
    const ValueOption* option = nullptr;
    for (const ValueOption& o : kValueOptions) {
      if (name == o.name) option = &o;
    }
    if (!option) return fail("unknown option " + arg);
    if (joined) {
      cmd.*(option->value) = arg.substr(name.size() + 1);
    } else {
      cmd.*(option->value) = i + 1 < argc ? std::string(argv[++i]) : std::string();
    }
  }

  if (cmd.history && cmd.history->empty()) return fail("--history needs a folder");
  if (cmd.edition && !isEditionDate(*cmd.edition))
    return fail("--edition needs a date YYYY-MM-DD, not \"" + *cmd.edition + "\"");
  const bool downloadOptions = cmd.baseUrl || cmd.machineProgress || cmd.connectMs || cmd.stallMs || cmd.maxBytes ||
                               cmd.rateWindowMs || cmd.minRate || cmd.totalMs;
  if (info) {
    if (cmd.files.empty()) return fail("--info needs a database file");
    if (cmd.files.size() > 1 || cmd.force || cmd.edition || cmd.history || download || downloadOptions)
      return fail("--info takes one database file and no other option");
    cmd.action = MkdbCommand::Action::Info;
    return parsed;
  }
  if (download) {
    if (cmd.force || cmd.files.size() > 1) return fail("--download takes one OUTPUT and neither files nor --force");
    if (cmd.files.empty() || cmd.files.front().empty()) return fail("--download needs the OUTPUT database");
    cmd.action = MkdbCommand::Action::Download;
    return parsed;
  }
  if (downloadOptions) return fail("--base-url and --machine-progress go with --download");
  if (cmd.files.size() < 2) return fail("OUTPUT and KEN_ALL are needed");
  if (cmd.files.size() > 3) return fail("too many files");
  return parsed;
}

}  // namespace telmaro::mkdb
