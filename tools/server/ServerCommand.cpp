// Reading telmaro-server's command line.
#include "server/ServerCommand.h"

#include <charconv>
#include <string_view>

namespace telmaro::server {
namespace {

std::optional<long> numberOf(std::string_view text) {
  long n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return n;
}

// "127.0.0.1:8080", "[::1]:8080", "0.0.0.0:80": the address and the port, or the message.
std::optional<std::string> readListen(std::string_view text, ServerCommand& command) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return "--listen takes ADDR:PORT (127.0.0.1:8080, [::1]:8080)";
  std::string_view address = text.substr(0, colon);
  if (address.size() >= 2 && address.front() == '[' && address.back() == ']') address = address.substr(1, address.size() - 2);
  const std::optional<long> port = numberOf(text.substr(colon + 1));
  if (address.empty() || !port || *port < 1 || *port > 65535) {
    return "--listen takes ADDR:PORT with a port from 1 to 65535, not " + std::string(text);
  }
  command.address = std::string(address);
  command.port = static_cast<unsigned short>(*port);
  return std::nullopt;
}

}  // namespace

ParsedServerCommand parseServerCommand(int argc, const char* const* argv) {
  ParsedServerCommand parsed;
  ServerCommand& c = parsed.command;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      c.action = ServerCommand::Action::Help;
      return parsed;
    }
    if (arg == "--version") {
      c.action = ServerCommand::Action::Version;
      return parsed;
    }
  }
  const auto fail = [&](std::string message) {
    parsed.usageError = std::move(message);
    return parsed;
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view name = arg;
    std::optional<std::string_view> value;
    if (const std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    const bool takesValue = name == "--db" || name == "--listen" || name == "--allow-origin" || name == "--threads" ||
                            name == "--max-connections";
    if (!takesValue) return fail("unknown option or argument: " + std::string(arg));
    if (!value) {
      if (i + 1 >= argc) return fail(std::string(name) + " needs a value");
      value = argv[++i];
    }
    if (name == "--db") {
      if (value->empty()) return fail("--db needs a file");
      c.db = std::string(*value);
    } else if (name == "--listen") {
      if (auto error = readListen(*value, c)) return fail(*error);
    } else if (name == "--allow-origin") {
      if (value->empty()) return fail("--allow-origin needs an origin (https://forms.example.jp, or *)");
      c.allowedOrigins.emplace_back(*value);
    } else if (name == "--threads") {
      const std::optional<long> n = numberOf(*value);
      if (!n || *n < 1 || *n > 256) return fail("--threads takes a number from 1 to 256, not " + std::string(*value));
      c.threads = int(*n);
    } else {
      const std::optional<long> n = numberOf(*value);
      if (!n || *n < 1 || *n > 100'000) {
        return fail("--max-connections takes a number from 1 to 100000, not " + std::string(*value));
      }
      c.maxConnections = int(*n);
    }
  }
  return parsed;
}

std::string serverVersionText() { return std::string("telmaro-server ") + TELMARO_VERSION + "\n"; }

}  // namespace telmaro::server
