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
      std::fputs(telmaro::mkdb::mkdbHelpText(telmaro::messageLanguage()), stdout);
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
