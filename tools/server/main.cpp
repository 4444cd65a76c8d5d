// telmaro-server: serves the postal-code and address look-up over HTTP until stopped.
#include "lookup/DatabaseChoice.h"
#include "server/HttpServer.h"
#include "server/ServedDatabase.h"
#include "server/ServerCommand.h"
#include "server/ServerRoutes.h"

#include <QFileInfo>
#include <QProcessEnvironment>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr std::chrono::milliseconds kWatchInterval{1'000};

QString programDirectory() {
  return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

void say(const QString& message) { std::fprintf(stderr, "telmaro-server: %s\n", message.toUtf8().constData()); }

}  // namespace

int main(int argc, char** argv) {
  using namespace telmaro;
  using namespace telmaro::server;
  const ParsedServerCommand parsed = parseServerCommand(argc, argv);
  const MessageLanguage language = messageLanguage();
  const bool japanese = language == MessageLanguage::Japanese;
  if (parsed.usageError) {
    std::fprintf(stderr, "telmaro-server: %s\n", parsed.usageError->c_str());
    std::fprintf(stderr, japanese ? "使い方は telmaro-server --help を見てください。\n" : "Try telmaro-server --help.\n");
    return kExitUsage;
  }
  const ServerCommand& command = parsed.command;
  if (command.action != ServerCommand::Action::Serve) {
    const std::string text = command.action == ServerCommand::Action::Help ? serverHelpText(language) : serverVersionText();
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0 ? 0 : kExitFailed;
  }

  const lookup::DatabaseChoice choice =
      lookup::chooseDatabase(command.db ? std::optional<QString>(QString::fromUtf8(*command.db)) : std::nullopt,
                             locateApp(programDirectory(), QProcessEnvironment::systemEnvironment()));
  if (!choice.error.isEmpty()) {
    say(choice.error);
    return kExitFailed;
  }
  QString error;
  std::shared_ptr<const DataSnapshot> first = readSnapshot(choice.path, error);
  if (!first) {
    say(error);
    return kExitFailed;
  }
  ServedDatabase data(first, say);
  data.watch(kWatchInterval);

  RouteOptions options;
  options.allowedOrigins = command.allowedOrigins;
  const ServerRoutes routes(data, options);
  HttpLimits limits;
  limits.maxConnections = command.maxConnections;
  HttpServer server([&routes](const HttpRequest& request) { return routes.handle(request); }, limits);
  if (const std::optional<std::string> failed = server.listen(command.address, command.port)) {
    say(QStringLiteral("cannot listen on %1:%2: %3")
            .arg(QString::fromStdString(command.address))
            .arg(command.port)
            .arg(QString::fromStdString(*failed)));
    return kExitFailed;
  }
  const int threads =
      command.threads > 0 ? command.threads : std::clamp(int(std::thread::hardware_concurrency()), 1, 16);
  const bool v6 = command.address.find(':') != std::string::npos;
  say(QStringLiteral("answering on http://%1:%2/ from %3 (edition %4)")
          .arg(v6 ? QStringLiteral("[%1]").arg(QString::fromStdString(command.address)) : QString::fromStdString(command.address))
          .arg(server.port())
          .arg(choice.path, first->edition.value_or(QStringLiteral("unknown"))));
  server.run(threads, true);
  return 0;
}
