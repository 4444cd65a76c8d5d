// Where telmaro-lookup's answers go: standard output, or the file --output names, written beside
// it under a temporary name and renamed over it only once the whole output is written; and the
// outputs refused before anything is read, those that are the input or the database.
#pragma once

#include "lookup/LookupRun.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>

class QSaveFile;

namespace telmaro::lookup {

// The file a descriptor or a path stands for, when it is an ordinary file.
std::optional<FileKey> regularFileKey(int fd);
std::optional<FileKey> regularFileKey(const QString& path);  // links followed

// Why the answers must not go where they would, or nothing: standard output (when no --output
// is given) is the file the queries or the list are read from. listFile is the list's file
// (--csv FILE), unset when the input is standard input. The message names the file and the
// safe form, --output.
std::optional<std::string> outputIsInput(const LookupCommand& command, const LookupStreams& streams,
                                         const std::optional<FileKey>& listFile, const QString& listName);

// The same for the database read from path: an output that is the database.
std::optional<std::string> outputIsDatabase(const LookupCommand& command, const LookupStreams& streams,
                                            const QString& path);

class AnswerOutput {
 public:
  AnswerOutput(const LookupCommand& command, const LookupStreams& streams);
  ~AnswerOutput();
  AnswerOutput(const AnswerOutput&) = delete;
  AnswerOutput& operator=(const AnswerOutput&) = delete;

  // With --output, makes the temporary file beside it; false, after a message, when it cannot.
  bool open();

  // The streams the run writes through: those given, with writeOutput going to the temporary
  // file under --output (and outputName naming the file).
  const LookupStreams& streams() const { return streams_; }

  // Ends the output. With --output, a whole output is renamed over the file and any other is
  // dropped, leaving the file as it was. False, after a message, when the rename failed.
  bool finish(bool whole);

 private:
  const LookupCommand& command_;
  LookupStreams streams_;
  std::unique_ptr<QSaveFile> file_;
};

}  // namespace telmaro::lookup
