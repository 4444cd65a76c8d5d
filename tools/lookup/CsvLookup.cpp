// The conversion of a list through the shared batch path, with the command line's messages.
#include "lookup/CsvLookup.h"

#include "address/AddressIndex.h"
#include "batch/BatchStream.h"
#include "lookup/StreamDevice.h"

#include <QIODevice>

#include <cstring>

namespace telmaro::lookup {

RunEnd convertList(const LookupCommand& command, const AddressIndex& index, QIODevice* list, const QString& listName,
                   const LookupStreams& streams) {
  const auto error = [&](const QString& message) { streams.error(message.toStdString()); };
  StreamDevice standardInput(streams.readInput, nullptr);
  QIODevice& input = list ? *list : standardInput;

  BatchStreamOptions options;
  options.csv.encoding = command.encoding;
  if (command.column) options.column = *command.column - 1;
  if (command.nameColumn) options.nameColumn = *command.nameColumn - 1;
  options.header = command.header;
  options.fields = command.fields;
  options.strict = command.strict;
  options.asciiNumbers = command.asciiNumbers;

  StreamDevice output(nullptr, streams.writeOutput);
  const BatchStreamReport report = convertStream(
      input, output, [&](QStringView text, QStringView name) { return index.resolve(text, name); }, options,
      [&](const CsvRecord&, const QString& message) { error(listName + QStringLiteral(": ") + message); });

  bool failed = report.faulty > 0;
  bool empty = false;
  if (report.columnMissing || report.nameColumnMissing) {
    // Each column named that the records lack, the address's first.
    if (report.columnMissing) error(listName + QStringLiteral(": no cell %1 (the records have fewer)").arg(report.column + 1));
    if (report.nameColumnMissing) {
      error(listName + QStringLiteral(": no cell %1 for --name-column (the records have fewer)").arg(*options.nameColumn + 1));
    }
    failed = true;
  } else if (report.records == 0 && !report.readError) {
    error(listName + QStringLiteral(": the list is empty"));
    failed = empty = true;
  } else if (!report.columnFound) {
    error(listName + QStringLiteral(": no cell reads as an address or a postal code; cell 1 was read (--column names one)"));
  }
  if (report.substituted > 0) {
    error(QStringLiteral("%1 characters that code page 932 cannot hold were written as 〓").arg(report.substituted));
  }
  if (report.readError) {
    error(listName + QStringLiteral(": ") +
          (list ? list->errorString() : QString::fromLocal8Bit(std::strerror(standardInput.failure()))));
    failed = true;
  }
  if (report.writeError) {
    error(QString::fromStdString(streams.outputName) + QStringLiteral(": ") +
          QString::fromLocal8Bit(std::strerror(output.failure())));
    failed = true;
  }
  return {failed ? kExitFailed : kExitAnswered, report.whole() && !empty};
}

}  // namespace telmaro::lookup
