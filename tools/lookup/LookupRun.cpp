// The look-up's loop: the engine built once, then one answer line per query.
#include "lookup/LookupRun.h"

#include "address/AddressIndex.h"
#include "lookup/AnswerLines.h"
#include "lookup/CsvLookup.h"
#include "lookup/DatabaseChoice.h"
#include "lookup/QueryLines.h"
#include "startup/AppLocations.h"

#include <cstring>

namespace telmaro::lookup {
namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;

// Answer lines waiting to be written.
class Pending {
 public:
  explicit Pending(const LookupStreams& streams) : streams_(streams) { text_.reserve(2 * kBlockBytes); }
  std::string& text() { return text_; }

  // Writes what waits; false (once, with a message) when the output failed.
  bool write() {
    if (failed_) return false;
    if (text_.empty()) return true;
    if (!streams_.writeOutput(text_.data(), text_.size())) {
      streams_.error(std::string("standard output: ") + std::strerror(errno));
      failed_ = true;
      return false;
    }
    text_.clear();
    return true;
  }
  bool writeWhenFull() { return text_.size() < kBlockBytes || write(); }

 private:
  const LookupStreams& streams_;
  std::string text_;
  bool failed_ = false;
};

}  // namespace

int runLookup(const LookupCommand& command, const LookupStreams& streams) {
  if (command.csv) return runCsvLookup(command, streams);
  const std::optional<QString> given =
      command.db ? std::optional<QString>(QString::fromUtf8(*command.db)) : std::nullopt;
  const DatabaseChoice choice = chooseDatabase(given, locateApp(streams.programDir, streams.environment));
  if (!choice.error.isEmpty()) {
    streams.error(choice.error.toStdString());
    return kExitFailed;
  }
  const OpenedEngine engine = openEngine(choice.path);
  if (!engine.index) {
    streams.error(engine.error.toStdString());
    return kExitFailed;
  }

  AnswerLines lines(command.json ? AnswerLines::Form::Json : AnswerLines::Form::Plain);
  Pending pending(streams);
  const auto answer = [&](const Query& query) {
    const AddressAnswer answered = query.tooLong ? AddressAnswer{} : engine.index->resolve(query.text);
    lines.append(pending.text(), query.text, answered);
    return pending.writeWhenFull();
  };

  if (!command.texts.empty()) {
    for (const std::string& text : command.texts)
      if (!answer(queryOf(QByteArrayView(text)))) return kExitFailed;
    return pending.write() ? kExitAnswered : kExitFailed;
  }

  // The output failing ends the input: nothing more could be answered.
  QueryLines input([&](char* buffer, std::size_t size) -> long {
    return pending.write() ? streams.readInput(buffer, size) : 0;
  });
  while (const std::optional<Query> query = input.next())
    if (!answer(*query)) return kExitFailed;
  if (!pending.write()) return kExitFailed;
  if (input.readError() != 0) {
    streams.error(std::string("standard input: ") + std::strerror(input.readError()));
    return kExitFailed;
  }
  return kExitAnswered;
}

}  // namespace telmaro::lookup
