// The look-up's loop: the engine built once, then one answer line per query, block by block.
#include "lookup/LookupRun.h"

#include "address/AddressIndex.h"
#include "lookup/AnswerBlock.h"
#include "lookup/AnswerOutput.h"
#include "lookup/AnswerLines.h"
#include "lookup/CsvLookup.h"
#include "lookup/DatabaseChoice.h"
#include "lookup/QueryLines.h"
#include "startup/AppLocations.h"

#include <QFile>

#include <cstring>
#include <string_view>
#include <vector>

namespace telmaro::lookup {
namespace {

// Answer lines are written in pieces of about this size.
constexpr std::size_t kWriteBytes = 64 * 1024;
// The lines answered at once when the input keeps up: their count, and their text's size.
constexpr std::size_t kBlockQueries = 4096;
constexpr qsizetype kBlockChars = 1024 * 1024;

// Answer lines waiting to be written.
class Pending {
 public:
  explicit Pending(const LookupStreams& streams) : streams_(streams) { text_.reserve(2 * kWriteBytes); }
  std::string& text() { return text_; }

  // Writes what waits; false (once, with a message) when the output failed.
  bool write() {
    if (failed_) return false;
    if (text_.empty()) return true;
    if (!streams_.writeOutput(text_.data(), text_.size())) {
      streams_.error(streams_.outputName + ": " + std::strerror(errno));
      failed_ = true;
      return false;
    }
    text_.clear();
    return true;
  }
  bool writeWhenFull() { return text_.size() < kWriteBytes || write(); }

 private:
  const LookupStreams& streams_;
  std::string text_;
  bool failed_ = false;
};

}  // namespace

RunEnd answerLines(const LookupCommand& command, const AddressIndex& index, const LookupStreams& streams) {
  const AnswerLines::Form form = command.json ? AnswerLines::Form::Json : AnswerLines::Form::Plain;
  const int threads = streams.threads > 0 ? streams.threads : answerThreads();
  Pending pending(streams);
  const auto deliver = [&](std::string_view line) {
    pending.text().append(line);
    return pending.writeWhenFull();
  };
  const auto ended = [](bool answered) { return RunEnd{answered ? kExitAnswered : kExitFailed, answered}; };

  if (!command.texts.empty()) {
    std::vector<Query> queries;
    for (const std::string& text : command.texts) queries.push_back(queryOf(QByteArrayView(text)));
    return ended(answerBlock(index, form, command.asciiNumbers, queries, threads, deliver) && pending.write());
  }

  // The lines read and not yet answered: at most a block, so that memory stays flat.
  std::vector<Query> block;
  qsizetype blockChars = 0;
  const auto answerBlockRead = [&] {
    const bool answered = answerBlock(index, form, command.asciiNumbers, block, threads, deliver);
    block.clear();
    blockChars = 0;
    return answered;
  };
  bool failed = false;
  QueryLines input([&](char* buffer, std::size_t size) -> long {
    if (!(streams.inputWaiting && streams.inputWaiting()) && (!answerBlockRead() || !pending.write())) {
      failed = true;  // the output failed: nothing more could be answered
      return 0;
    }
    return streams.readInput(buffer, size);
  });
  while (std::optional<Query> query = input.next()) {
    blockChars += query->text.size();
    block.push_back(std::move(*query));
    if ((block.size() >= kBlockQueries || blockChars >= kBlockChars) && !answerBlockRead()) return ended(false);
  }
  if (failed || !answerBlockRead() || !pending.write()) return ended(false);
  if (input.readError() != 0) {
    streams.error(std::string("standard input: ") + std::strerror(input.readError()));
    return ended(false);
  }
  return ended(true);
}

int runLookup(const LookupCommand& command, const LookupStreams& streams) {
  // A list named on the command line is opened first, so that a wrong name is said at once.
  const bool listFromFile = command.csv && !command.texts.empty() && command.texts.front() != "-";
  const QString listName = listFromFile ? QString::fromUtf8(command.texts.front()) : QStringLiteral("standard input");
  QFile list(listName);
  if (listFromFile && !list.open(QIODevice::ReadOnly)) {
    streams.error((listName + QStringLiteral(": ") + list.errorString()).toStdString());
    return kExitFailed;
  }
  const std::optional<FileKey> listKey = listFromFile ? regularFileKey(list.handle()) : std::nullopt;
  if (const std::optional<std::string> clash = outputIsInput(command, streams, listKey, listName)) {
    streams.error(*clash);
    return kExitUsage;
  }

  const OpenedEngine engine = engineFor(command.db, locateApp(streams.programDir, streams.environment));
  if (!engine.index) {
    streams.error(engine.error.toStdString());
    return kExitFailed;
  }
  if (const std::optional<std::string> clash = outputIsDatabase(command, streams, engine.path)) {
    streams.error(*clash);
    return kExitUsage;
  }

  AnswerOutput output(command, streams);
  if (!output.open()) return kExitFailed;
  const RunEnd end = command.csv ? convertList(command, *engine.index, listFromFile ? &list : nullptr, listName,
                                               output.streams())
                                 : answerLines(command, *engine.index, output.streams());
  return output.finish(end.whole) ? end.status : kExitFailed;
}

}  // namespace telmaro::lookup
