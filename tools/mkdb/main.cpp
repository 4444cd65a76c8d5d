// telmaro-mkdb: builds TELMARO.MDB from Japan Post's ken_all.zip and jigyosyo.zip, or downloads
// them and replaces a database in one step, and shows what a database was built from.
#include "download/ProgressDisplay.h"
#include "download/Refresh.h"
#include "download/UrlRules.h"
#include "mkdb/BuildMdb.h"
#include "mkdb/HistoryInfo.h"
#include "mkdb/MdbInfo.h"
#include "mkdb/MkdbCommand.h"
#include "mkdb/SignalCleanup.h"
#include "mkdb/TempOutput.h"

#include <QCoreApplication>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using telmaro::mkdb::CleanupSlot;

constexpr const char* kUsage =
    "Usage: telmaro-mkdb [--force] [--edition YYYY-MM-DD] [--history DIR] OUTPUT KEN_ALL [JIGYOSYO]\n"
    "  or:  telmaro-mkdb --download [--base-url URL] [--history DIR] [--machine-progress] OUTPUT\n"
    "  or:  telmaro-mkdb --info FILE\n"
    "\n"
    "Builds the postal database OUTPUT (TELMARO.MDB, an SQLite file that telmaro reads) from\n"
    "Japan Post's published postal-code data. Options may come before, between or after the\n"
    "files; the files keep their order.\n"
    "\n"
    "  KEN_ALL    the town-area data: ken_all.zip as downloaded, or the KEN_ALL.CSV inside it\n"
    "             (Shift_JIS); the UTF-8 edition utf_ken_all.zip / utf_ken_all.csv also serves\n"
    "  JIGYOSYO   the business-office data (optional): jigyosyo.zip or JIGYOSYO.CSV\n"
    "\n"
    "  --force    replace OUTPUT when it exists and is an SQLite database (no other file)\n"
    "  --edition YYYY-MM-DD\n"
    "             the data's edition as the database records it; without it, the newest\n"
    "             modification date of the CSV files inside the archives (of a bare CSV file,\n"
    "             the file's own date)\n"
    "  --history DIR\n"
    "             read Japan Post's archives of earlier editions in the folder DIR (ken_all.zip or\n"
    "             utf_ken_all.zip and jigyosyo.zip of any month, or their CSV files; the CSV\n"
    "             entries' dates, or dates YYYY-MM-DD in the file names, tell the editions) and\n"
    "             record what they had that today's data lacks: former municipality and ward\n"
    "             names with the names that replaced them, former town names, and retired postal\n"
    "             codes with their last address and today's code for it where the data decides\n"
    "             one; a file that cannot be read is named and skipped\n"
    "  --download\n"
    "             download Japan Post's current files (utf/zip/utf_ken_all.zip, or\n"
    "             kogaki/zip/ken_all.zip when that is not served, and office/zip/jigyosyo.zip,\n"
    "             under https://www.post.japanpost.jp/service/search/zipcode/download/), check\n"
    "             them, build a new database and put it in place of OUTPUT (no --force needed;\n"
    "             an existing OUTPUT is replaced only when it is an SQLite database), then show\n"
    "             what changed: the old and new editions, and the records added, removed and\n"
    "             changed in each prefecture; what the old database had that the new edition\n"
    "             lacks, and the history it held, go into the new one's history (OUTPUT is\n"
    "             the one file named)\n"
    "  --base-url URL\n"
    "             download from the folder URL (a mirror) instead of Japan Post's; https, or\n"
    "             plain http from this machine only (127.0.0.1, ::1, localhost)\n"
    "  --machine-progress\n"
    "             with --download, report progress on stdout as lines\n"
    "             \"PROGRESS <stage> <done> <total>\", stage ken_all or jigyosyo (bytes, total 0\n"
    "             when the server gives no length) or build (rows read, total 0), at most about\n"
    "             ten a second; and, before failing for want of room, \"FAILED disk-full\n"
    "             <folder>\"\n"
    "  --info FILE\n"
    "             show what the database FILE was built from: its edition, when and by which\n"
    "             builder, the record counts, and each source file's name, size and SHA-256\n"
    "             (\"edition unknown\" for a database made without this record), then the\n"
    "             earlier editions its history holds\n"
    "  --help     show this text\n"
    "\n"
    "The database is written to a temporary file beside OUTPUT and renamed to OUTPUT only when\n"
    "complete, so a failed or interrupted build leaves OUTPUT as it was; temporary files left by\n"
    "killed builds are removed by the next one. Before the rename, unfinished changes of the old\n"
    "OUTPUT (its OUTPUT-journal or OUTPUT-wal) are folded into it, so that they never meet the\n"
    "new file; an OUTPUT that another program is writing is not replaced. The new file is in\n"
    "rollback-journal (DELETE) mode. From an archive the entry KEN_ALL.CSV,\n"
    "UTF_KEN_ALL.CSV or JIGYOSYO.CSV is taken (any case, any folder). An output that is one of\n"
    "the inputs is refused. A malformed input stops the build with a message naming the file and\n"
    "the line. On a terminal the rows read so far are shown, and a download's progress as a bar.\n"
    "\n"
    "Downloads verify the server's TLS certificate, follow redirects only to https addresses,\n"
    "give up when no connection is made within 30 seconds, the server sends nothing for 60\n"
    "seconds or less than 1 KB a second on average over any 60 seconds, or all of them together\n"
    "take more than 15 minutes, and take at most 64 MB a file. An answer that is not the zip\n"
    "archive expected (an HTML page, a cut-short file, an archive without the CSV file) is\n"
    "refused, naming the address and what came back. Downloads go to a temporary folder beside\n"
    "OUTPUT (OUTPUT.tmp-XXXXXX) that is removed at the end, also when the command is interrupted\n"
    "(SIGINT, SIGTERM); one left by a killed command is removed by the next.\n"
    "\n"
    "Exit status: 0 on success, 1 when the build or download failed (the last line on stderr\n"
    "says why), 2 for wrong arguments.\n";

int usageError(const std::string& what) {
  std::fprintf(stderr, "telmaro-mkdb: %s\n", what.c_str());
  std::fprintf(stderr, "Usage: telmaro-mkdb [--force] OUTPUT KEN_ALL [JIGYOSYO]  (--help for more)\n");
  return 2;
}

// --info FILE: prints the database's TELMARO_INFO and the editions of its history.
int showInfo(const std::string& path) {
  std::string error;
  const auto info = telmaro::mkdb::readInfo(path, error);
  if (!info) {
    std::fprintf(stderr, "telmaro-mkdb: %s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  std::fputs(telmaro::mkdb::describeInfo(*info).c_str(), stdout);
  const auto history = telmaro::mkdb::readHistoryOf(path, error);
  if (!history) {
    std::fprintf(stderr, "telmaro-mkdb: %s: cannot read its history: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  std::fputs(telmaro::mkdb::describeHistory(*history).c_str(), stdout);
  return 0;
}

void printNote(const std::string& text) { std::fprintf(stderr, "telmaro-mkdb: %s\n", text.c_str()); }

// A whole number from 1 to max, or nothing.
std::optional<long long> positive(const std::string& text, long long max) {
  if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const long long n = std::stoll(text);
  if (n < 1 || n > max) return std::nullopt;
  return n;
}

using Command = telmaro::mkdb::MkdbCommand;

int build(const Command& cmd) {
  telmaro::mkdb::BuildOptions options;
  options.output = cmd.files[0];
  options.kenAll = cmd.files[1];
  if (cmd.files.size() == 3) options.jigyosyo = cmd.files[2];
  options.force = cmd.force;
  if (cmd.edition) options.edition = *cmd.edition;
  if (cmd.history) options.historyDir = *cmd.history;
  options.note = printNote;

  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  if (terminal) {
    options.progress = [](long rows) { std::fprintf(stderr, "\rtelmaro-mkdb: %ld rows read", rows); };
  }
  options.tempCreated = [](const std::string& path) { telmaro::mkdb::removeOnSignal(CleanupSlot::BuildTemp, path); };
  telmaro::mkdb::installSignalCleanup();

  const auto result = telmaro::mkdb::buildMdb(options);
  telmaro::mkdb::keepOnSignal(CleanupSlot::BuildTemp);
  if (terminal) std::fputc('\n', stderr);
  if (result.error) {
    std::fprintf(stderr, "telmaro-mkdb: %s\n", result.error->c_str());
    return 1;
  }
  if (terminal) {
    std::fprintf(stderr, "telmaro-mkdb: wrote %s: %ld town and %ld business records\n", options.output.c_str(),
                 result.townRows, result.businessRows);
    if (cmd.history)
      std::fprintf(stderr, "telmaro-mkdb: history: %s\n", telmaro::mkdb::describeCounts(result.history).c_str());
  }
  return 0;
}

int download(const Command& cmd, int argc, char** argv) {
  telmaro::download::RefreshOptions options;
  options.output = cmd.files.front();
  if (cmd.edition) options.edition = *cmd.edition;
  if (cmd.history) options.historyDir = *cmd.history;
  if (cmd.baseUrl) {
    options.base = QUrl(QString::fromStdString(*cmd.baseUrl), QUrl::StrictMode);
    if (auto why = telmaro::download::refuseBase(options.base)) return usageError(why->toStdString());
  }
  const auto limit = [](const std::optional<std::string>& text, long long max, auto& into) {
    if (!text) return true;
    const auto n = positive(*text, max);
    if (n) into = static_cast<std::remove_reference_t<decltype(into)>>(*n);
    return n.has_value();
  };
  if (!limit(cmd.connectMs, 3600000, options.limits.connectMs) || !limit(cmd.stallMs, 3600000, options.limits.stallMs) ||
      !limit(cmd.maxBytes, 1LL << 40, options.limits.maxBytes) ||
      !limit(cmd.rateWindowMs, 3600000, options.limits.rateWindowMs) ||
      !limit(cmd.minRate, 1LL << 30, options.limits.minRate) || !limit(cmd.totalMs, 86400000, options.limits.totalMs))
    return usageError("a limit must be a whole number above 0");

  QCoreApplication app(argc, argv);
  telmaro::mkdb::installSignalCleanup();
  using Mode = telmaro::download::ProgressDisplay::Mode;
  telmaro::download::ProgressDisplay display(
      cmd.machineProgress ? Mode::Machine : (::isatty(STDERR_FILENO) == 1 ? Mode::Terminal : Mode::None),
      cmd.machineProgress ? stdout : stderr);
  options.progress = [&](const char* stage, qint64 done, qint64 total) { display.report(stage, done, total); };
  options.note = [&](const QString& text) {
    display.endLine();
    std::fprintf(stderr, "telmaro-mkdb: %s\n", text.toLocal8Bit().constData());
  };
  const auto result = telmaro::download::refresh(options);
  display.endLine();
  if (result.error) {
    // For the window, which says it in its own words.
    if (cmd.machineProgress && result.diskFull)
      std::printf("FAILED disk-full %s\n", telmaro::mkdb::directoryOf(options.output).c_str());
    std::fprintf(stderr, "telmaro-mkdb: %s\n", result.error->toLocal8Bit().constData());
    return 1;
  }
  std::fputs(result.summary.c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const telmaro::mkdb::ParsedMkdbCommand parsed = telmaro::mkdb::parseMkdbCommand(argc, argv);
  if (parsed.usageError) return usageError(*parsed.usageError);
  const Command& cmd = parsed.command;
  switch (cmd.action) {
    case Command::Action::Help:
      std::fputs(kUsage, stdout);
      return 0;
    case Command::Action::Info:
      return showInfo(cmd.files.front());
    case Command::Action::Download:
      return download(cmd, argc, argv);
    case Command::Action::Build:
      break;
  }
  return build(cmd);
}
