// The conversion of a list through the shared batch path, with the command line's messages.
#include "lookup/CsvLookup.h"

#include "address/AddressIndex.h"
#include "batch/BatchStream.h"
#include "csv/CsvFaults.h"
#include "lookup/DatabaseChoice.h"
#include "lookup/StreamDevice.h"
#include "startup/AppLocations.h"

#include <QFile>

#include <cstring>
#include <memory>

namespace telmaro::lookup {

int runCsvLookup(const LookupCommand& command, const LookupStreams& streams) {
  const bool fromStdin = command.texts.empty() || command.texts.front() == "-";
  const QString inputName = fromStdin ? QStringLiteral("standard input") : QString::fromUtf8(command.texts.front());
  const auto error = [&](const QString& message) { streams.error(message.toStdString()); };

  std::unique_ptr<QIODevice> input;
  StreamDevice* standardInput = nullptr;
  if (fromStdin) {
    auto device = std::make_unique<StreamDevice>(streams.readInput, nullptr);
    standardInput = device.get();
    input = std::move(device);
  } else {
    auto file = std::make_unique<QFile>(inputName);
    if (!file->open(QIODevice::ReadOnly)) {
      error(inputName + QStringLiteral(": ") + file->errorString());
      return kExitFailed;
    }
    input = std::move(file);
  }

  const OpenedEngine engine = engineFor(command.db, locateApp(streams.programDir, streams.environment));
  if (!engine.index) {
    error(engine.error);
    return kExitFailed;
  }

  BatchStreamOptions options;
  options.csv.encoding = command.encoding;
  if (command.column) options.column = *command.column - 1;
  options.header = command.header;
  options.fields = command.fields;
  options.strict = command.strict;

  StreamDevice output(nullptr, streams.writeOutput);
  const AddressIndex& index = *engine.index;
  const BatchStreamReport report = convertStream(
      *input, output, [&](QStringView text) { return index.resolve(text); }, options,
      [&](const CsvRecord&, const QString& message) { error(inputName + QStringLiteral(": ") + message); });

  bool failed = report.faulty > 0;
  if (report.columnMissing) {
    error(inputName + QStringLiteral(": no cell %1 (the records have fewer)").arg(report.column + 1));
    failed = true;
  } else if (!report.columnFound) {
    error(inputName + QStringLiteral(": no cell reads as an address or a postal code; cell 1 was read (--column names one)"));
  }
  if (report.substituted > 0) {
    error(QStringLiteral("%1 characters that code page 932 cannot hold were written as 〓").arg(report.substituted));
  }
  if (report.readError) {
    error(inputName + QStringLiteral(": ") +
          (standardInput ? QString::fromLocal8Bit(std::strerror(standardInput->failure())) : input->errorString()));
    failed = true;
  }
  if (report.writeError) {
    error(QStringLiteral("standard output: ") + QString::fromLocal8Bit(std::strerror(output.failure())));
    failed = true;
  }
  return failed ? kExitFailed : kExitAnswered;
}

}  // namespace telmaro::lookup
