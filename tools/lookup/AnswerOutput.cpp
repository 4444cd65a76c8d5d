// The output file of --output and the checks of outputs that would destroy an input.
#include "lookup/AnswerOutput.h"

#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

#include <cerrno>

namespace telmaro::lookup {
namespace {

std::optional<FileKey> keyOf(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return FileKey{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size)};
}

// Where the answers go instead of standard output, as given and as a file.
std::optional<FileKey> outputKey(const LookupCommand& command, const LookupStreams& streams) {
  if (command.output) return regularFileKey(QString::fromUtf8(*command.output));
  return streams.outputFile;
}

const char* kEmptied = ", which the shell emptied before telmaro-lookup started";

}  // namespace

std::optional<FileKey> regularFileKey(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return keyOf(st);
}

std::optional<FileKey> regularFileKey(const QString& path) {
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
  return keyOf(st);
}

std::optional<std::string> outputIsInput(const LookupCommand& command, const LookupStreams& streams,
                                         const std::optional<FileKey>& listFile, const QString& listName) {
  // --output is written beside its file and renamed over it at the end: it may be the input.
  if (command.output || !streams.outputFile) return std::nullopt;
  const bool fromList = command.csv && listFile;
  const std::optional<FileKey>& input = fromList ? listFile : streams.inputFile;
  const bool readsInput = command.csv || command.texts.empty();
  if (!readsInput || !input || !input->sameFile(*streams.outputFile)) return std::nullopt;
  const std::string emptied = streams.outputFile->size == 0 ? kEmptied : "";
  if (fromList) {
    const std::string name = listName.toStdString();
    return "standard output is " + name + ", the list being read" + emptied +
           "; to replace the list with the result, use --output " + name + " instead of > " + name;
  }
  return "standard output is the file that standard input reads" + emptied +
         "; to replace a file with the result, use --output FILE instead of > FILE";
}

std::optional<std::string> outputIsDatabase(const LookupCommand& command, const LookupStreams& streams,
                                            const QString& path) {
  const std::optional<FileKey> output = outputKey(command, streams);
  const std::optional<FileKey> database = regularFileKey(path);
  if (!output || !database || !output->sameFile(*database)) return std::nullopt;
  return (command.output ? "--output " + *command.output : std::string("standard output")) +
         " is the database being read (" + path.toStdString() + ")";
}

AnswerOutput::AnswerOutput(const LookupCommand& command, const LookupStreams& streams)
    : command_(command), streams_(streams) {}

AnswerOutput::~AnswerOutput() = default;

bool AnswerOutput::open() {
  if (!command_.output) return true;
  const QString path = QString::fromUtf8(*command_.output);
  // QSaveFile writes beside the file (beside a link's target) and keeps an existing file's
  // permissions when it renames the new one over it.
  file_ = std::make_unique<QSaveFile>(path);
  if (!file_->open(QIODevice::WriteOnly)) {
    streams_.error(*command_.output + ": " + file_->errorString().toStdString());
    return false;
  }
  streams_.outputName = *command_.output;
  QSaveFile* file = file_.get();
  streams_.writeOutput = [file](const char* bytes, std::size_t size) {
    errno = 0;
    if (file->write(bytes, qint64(size)) == qint64(size)) return true;
    if (errno == 0) errno = EIO;
    return false;
  };
  return true;
}

bool AnswerOutput::finish(bool whole) {
  if (!file_) return true;
  if (!whole) {
    file_.reset();  // uncommitted: the temporary file goes and the target stays as it was
    return true;
  }
  if (file_->commit()) return true;
  streams_.error(*command_.output + ": " + file_->errorString().toStdString());
  return false;
}

}  // namespace telmaro::lookup
