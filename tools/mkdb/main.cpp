// telmaro-mkdb: builds TELMARO.MDB from Japan Post's ken_all.zip and jigyosyo.zip.
#include "mkdb/BuildMdb.h"
#include "mkdb/MdbInfo.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "Usage: telmaro-mkdb [--force] [--edition YYYY-MM-DD] OUTPUT KEN_ALL [JIGYOSYO]\n"
    "       telmaro-mkdb --info FILE\n"
    "\n"
    "Builds the postal database OUTPUT (TELMARO.MDB, an SQLite file that telmaro reads) from\n"
    "Japan Post's published postal-code data.\n"
    "\n"
    "  KEN_ALL    the town-area data: ken_all.zip as downloaded, or the KEN_ALL.CSV inside it\n"
    "             (Shift_JIS); the UTF-8 edition utf_ken_all.zip / utf_ken_all.csv also serves\n"
    "  JIGYOSYO   the business-office data (optional): jigyosyo.zip or JIGYOSYO.CSV\n"
    "\n"
    "  --force    replace OUTPUT when it exists\n"
    "  --edition YYYY-MM-DD\n"
    "             the data's edition as the database records it; without it, the newest\n"
    "             modification date of the CSV files inside the archives (of a bare CSV file,\n"
    "             the file's own date)\n"
    "  --info FILE\n"
    "             show what the database FILE was built from: its edition, when and by which\n"
    "             builder, the record counts, and each source file's name, size and SHA-256\n"
    "             (\"edition unknown\" for a database made without this record)\n"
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

// --info FILE: prints the database's TELMARO_INFO.
int showInfo(const std::string& path) {
  std::string error;
  const auto info = telmaro::mkdb::readInfo(path, error);
  if (!info) {
    std::fprintf(stderr, "telmaro-mkdb: %s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  std::fputs(telmaro::mkdb::describeInfo(*info).c_str(), stdout);
  return 0;
}

// The value of an option that takes one: "--name VALUE" or "--name=VALUE". Returns false when
// arg is not the option; value stays empty when it is the option without a value.
bool optionValue(const std::string& name, int argc, char** argv, int& i, std::optional<std::string>& value) {
  const std::string arg = argv[i];
  if (arg == name) {
    value = i + 1 < argc ? std::optional<std::string>(argv[++i]) : std::nullopt;
    if (!value) value = std::string();
    return true;
  }
  if (arg.starts_with(name + "=")) {
    value = arg.substr(name.size() + 1);
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  telmaro::mkdb::BuildOptions options;
  std::vector<std::string> files;
  std::optional<std::string> infoFile, edition;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (!optionsEnded && (optionValue("--info", argc, argv, i, infoFile) ||
                          optionValue("--edition", argc, argv, i, edition))) {
      continue;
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
  if (infoFile) {
    if (infoFile->empty()) return usageError("--info needs a database file");
    if (!files.empty() || options.force || edition) return usageError("--info takes one database file and no other option");
    return showInfo(*infoFile);
  }
  if (edition) {
    if (!telmaro::mkdb::isEditionDate(*edition))
      return usageError(("--edition needs a date YYYY-MM-DD, not \"" + *edition + "\"").c_str());
    options.edition = *edition;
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
