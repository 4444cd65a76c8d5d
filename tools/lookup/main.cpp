// telmaro-lookup: finds the postal codes of addresses (and the records of postal codes) given
// as arguments or as lines of standard input, one answer line each.
#include "lookup/AnswerOutput.h"
#include "lookup/LookupCommand.h"
#include "lookup/LookupRun.h"

#include <QFileInfo>

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// The folder of the executable, its symbolic links resolved, as the window takes its own.
QString programDirectory() {
  return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

bool writeAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= std::size_t(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace telmaro::lookup;
  const ParsedCommand parsed = parseCommand(argc, argv);
  if (parsed.usageError) {
    std::fprintf(stderr, "telmaro-lookup: %s\n", parsed.usageError->c_str());
    std::fprintf(stderr, "Usage: telmaro-lookup [--db FILE] [--json] [--output FILE] [TEXT...]\n"
                         "       telmaro-lookup [--db FILE] --csv [CSV-OPTION...] [--output FILE] [FILE]  (--help for more)\n");
    return kExitUsage;
  }
  if (parsed.command.action != LookupCommand::Action::Lookup) {
    const std::string text =
        parsed.command.action == LookupCommand::Action::Help ? std::string(helpText(telmaro::messageLanguage())) : versionText();
    return writeAll(STDOUT_FILENO, text.data(), text.size()) ? kExitAnswered : kExitFailed;
  }

  LookupStreams streams;
  streams.programDir = programDirectory();
  streams.environment = QProcessEnvironment::systemEnvironment();
  streams.readInput = [](char* buffer, std::size_t size) -> long { return ::read(STDIN_FILENO, buffer, size); };
  streams.writeOutput = [](const char* bytes, std::size_t size) { return writeAll(STDOUT_FILENO, bytes, size); };
  streams.error = [](const std::string& message) { std::fprintf(stderr, "telmaro-lookup: %s\n", message.c_str()); };
  streams.inputFile = regularFileKey(STDIN_FILENO);
  streams.outputFile = regularFileKey(STDOUT_FILENO);
  streams.inputWaiting = [] {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return ::poll(&input, 1, 0) == 1;
  };
  return runLookup(parsed.command, streams);
}
