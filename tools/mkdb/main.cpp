// telmaro-mkdb: builds TELMARO.MDB from Japan Post's ken_all.zip and jigyosyo.zip.
#include "mkdb/BuildMdb.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "Usage: telmaro-mkdb [--force] OUTPUT KEN_ALL [JIGYOSYO]\n"
    "\n"
    "Builds the postal database OUTPUT (TELMARO.MDB, an SQLite file that telmaro reads) from\n"
    "Japan Post's published postal-code data.\n"
    "\n"
    "  KEN_ALL    the town-area data: ken_all.zip as downloaded, or the KEN_ALL.CSV inside it\n"
    "             (Shift_JIS); the UTF-8 edition utf_ken_all.zip / utf_ken_all.csv also serves\n"
    "  JIGYOSYO   the business-office data (optional): jigyosyo.zip or JIGYOSYO.CSV\n"
    "\n"
    "  --force    replace OUTPUT when it exists\n"
    "  --help     show this text\n"
    "\n"
    "The database is written to a temporary file beside OUTPUT and renamed to OUTPUT only when\n"
    "complete, so a failed or interrupted build leaves OUTPUT as it was. A malformed input stops\n"
    "the build with a message naming the file and the line. On a terminal the rows read so far\n"
    "are shown. Exit status: 0 on success, 1 when the build failed, 2 for wrong arguments.\n";

// The temporary file, removed if a signal stops the build.
char gTempPath[4096];

void onSignal(int sig) {
  if (gTempPath[0] != '\0') ::unlink(gTempPath);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

int usageError(const char* what) {
  std::fprintf(stderr, "telmaro-mkdb: %s\n", what);
  std::fprintf(stderr, "Usage: telmaro-mkdb [--force] OUTPUT KEN_ALL [JIGYOSYO]  (--help for more)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  telmaro::mkdb::BuildOptions options;
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (!optionsEnded && arg == "--force") {
      options.force = true;
    } else if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return usageError(("unknown option " + arg).c_str());
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() < 2) return usageError("OUTPUT and KEN_ALL are needed");
  if (files.size() > 3) return usageError("too many files");
  options.output = files[0];
  options.kenAll = files[1];
  if (files.size() == 3) options.jigyosyo = files[2];

  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  if (terminal) {
    options.progress = [](long rows) { std::fprintf(stderr, "\rtelmaro-mkdb: %ld rows read", rows); };
  }
  options.tempCreated = [](const std::string& path) {
    if (path.size() < sizeof gTempPath) std::memcpy(gTempPath, path.c_str(), path.size() + 1);
  };
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(sig, onSignal);

  const auto result = telmaro::mkdb::buildMdb(options);
  gTempPath[0] = '\0';
  if (terminal) std::fputc('\n', stderr);
  if (result.error) {
    std::fprintf(stderr, "telmaro-mkdb: %s\n", result.error->c_str());
    return 1;
  }
  if (terminal) {
    std::fprintf(stderr, "telmaro-mkdb: wrote %s: %ld town and %ld business records\n", options.output.c_str(),
                 result.townRows, result.businessRows);
  }
  return 0;
}
