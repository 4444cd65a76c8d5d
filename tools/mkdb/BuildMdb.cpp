// Building into a temporary file and renaming it into place.
#include "mkdb/BuildMdb.h"

#include "mkdb/InputFile.h"
#include "mkdb/JigyosyoReader.h"
#include "mkdb/KenAllReader.h"
#include "mkdb/MdbWriter.h"
#include "mkdb/OutputChecks.h"
#include "mkdb/ReplacedOutput.h"
#include "mkdb/TempOutput.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

namespace telmaro::mkdb {
namespace {

constexpr long kProgressEvery = 8192;

bool syncPath(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Moves from onto to; without replace, fails with EEXIST when to exists, atomically.
bool moveInto(const std::string& from, const std::string& to, bool replace) {
  if (replace) return ::rename(from.c_str(), to.c_str()) == 0;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // The file system cannot rename without replacing: a hard link fails on an existing name too.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

// A message when the build must not replace what is at options.output: a folder, or without
// force anything, with force anything but an SQLite database.
std::optional<std::string> mayReplace(const BuildOptions& options) {
  struct stat st;
  if (::stat(options.output.c_str(), &st) != 0) return std::nullopt;
  if (S_ISDIR(st.st_mode)) return options.output + ": is a folder";
  if (!options.force) return options.output + ": exists already (--force replaces it)";
  if (!isSqliteDatabase(options.output))
    return options.output + ": is not an SQLite database; --force replaces only a database";
  return std::nullopt;
}

using Reader = std::optional<InputError> (*)(std::string_view, const std::string&, const RecordSink&);

// Reads one input into writer, taking an archive's entry of one of entryNames; rows receives
// the number of records it gave, facts what the file was. Messages name the file as shown.
std::optional<std::string> readInto(MdbWriter& writer, const std::string& path, const std::string& shown,
                                    EntryNames entryNames, Reader reader, const BuildOptions& options, long& rows,
                                    InputFacts& facts) {
  std::string bytes;
  std::string name;
  if (auto e = loadInput(path, entryNames, bytes, name, &facts)) {
    if (!shown.empty() && e->file.starts_with(path)) e->file = shown + e->file.substr(path.size());
    return e->text();
  }
  if (!shown.empty()) name = shown + name.substr(path.size());
  const long before = writer.rows();
  std::optional<std::string> writeError;
  auto readError = reader(bytes, name, [&](const PostalRecord& rec) {
    if (writeError) return;
    writeError = writer.add(rec);
    if (options.progress && writer.rows() % kProgressEvery == 0) options.progress(writer.rows());
  });
  if (writeError) return *writeError;
  if (readError) return readError->text();
  rows = writer.rows() - before;
  if (rows == 0) return name + ": holds no records";
  return std::nullopt;
}

// Today's records for the history, read from the inputs once more, beside the build's own
// reading: a failure is the build's to report.
void readToday(const BuildOptions& options, TodayRecords& today) {
  const auto read = [&](const std::string& path, EntryNames names, Reader reader) {
    std::string bytes, name;
    if (!loadInput(path, names, bytes, name)) reader(bytes, name, [&](const PostalRecord& rec) { today.add(rec); });
  };
  read(options.kenAll, kTownEntryNames, &readKenAll);
  if (!options.jigyosyo.empty()) read(options.jigyosyo, kBusinessEntryNames, &readJigyosyo);
}

std::string baseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string utcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

// One source's entries: "<what>.file", ".entry" (inside an archive), ".size", ".sha256".
void describeSource(InfoList& info, const std::string& what, const std::string& path, const InputFacts& facts) {
  info.emplace_back(what + ".file", baseName(path));
  if (!facts.entry.empty()) info.emplace_back(what + ".entry", facts.entry);
  info.emplace_back(what + ".size", std::to_string(facts.size));
  info.emplace_back(what + ".sha256", facts.sha256);
}

// The data's edition: named by the options, or the newest date among the inputs (YYYY-MM-DD
// compares as text); from receives where it came from.
std::string editionOf(const BuildOptions& options, const InputFacts& ken, const InputFacts& jig, std::string& from) {
  std::string edition = options.edition;
  from = "--edition";
  if (edition.empty()) {
    const auto consider = [&](const std::string& path, const InputFacts& facts) {
      if (facts.date.empty() || facts.date <= edition) return;
      edition = facts.date;
      from = facts.entry.empty() ? "date of " + baseName(path) : "date of " + facts.entry + " in " + baseName(path);
    };
    consider(options.kenAll, ken);
    if (!options.jigyosyo.empty()) consider(options.jigyosyo, jig);
  }
  return edition;
}

// The builder's entries of TELMARO_INFO.
InfoList buildInfo(const BuildOptions& options, const BuildResult& result, const InputFacts& ken,
                   const InputFacts& jig) {
  InfoList info;
  std::string from;
  const std::string edition = editionOf(options, ken, jig, from);
  if (!edition.empty()) {
    info.emplace_back("edition", edition);
    info.emplace_back("edition.from", from);
  }
  info.emplace_back("built", utcNow());
  info.emplace_back("builder", builderVersion());
  info.emplace_back("records.town", std::to_string(result.townRows));
  info.emplace_back("records.business", std::to_string(result.businessRows));
  describeSource(info, "ken_all", options.kenAll, ken);
  if (!options.jigyosyo.empty()) describeSource(info, "jigyosyo", options.jigyosyo, jig);
  return info;
}

}  // namespace

std::string builderVersion() { return std::string("telmaro-mkdb ") + TELMARO_VERSION; }

bool isNoRoom(int error) { return error == ENOSPC || error == EDQUOT; }

std::string diskFullMessage(const std::string& folder) {
  return folder + ": the disk is full (no room for the new database)";
}

BuildResult buildMdb(const BuildOptions& options) {
  BuildResult result;
  if (auto e = outputIsAnInput(options.output, {options.kenAll, options.jigyosyo})) {
    result.error = e;
    return result;
  }
  if (auto e = mayReplace(options)) {
    result.error = e;
    return result;
  }
  removeStaleTemps(options.output);

  const auto diskFull = [&](BuildResult& r) {
    r.error = diskFullMessage(directoryOf(options.output));
    r.diskFull = true;
    return r;
  };
  TempOutput temp;
  if (auto e = temp.create(options.output)) {
    if (isNoRoom(errno)) return diskFull(result);
    result.error = e;
    return result;
  }
  if (options.tempCreated) options.tempCreated(temp.path());

  MdbWriter writer;
  const auto failed = [&](const std::string& message) {
    if (writer.diskFull()) return diskFull(result);
    result.error = message;
    return result;
  };
  HistoryBuild history;
  if (auto e = history.start(options.historyDir, options.carryHistory, [&options](TodayRecords& today) {
        readToday(options, today);
      }))
    return failed(*e);
  if (auto e = writer.open(temp.path())) return failed(*e);
  InputFacts kenFacts, jigFacts;
  if (auto e = readInto(writer, options.kenAll, options.kenAllShown, kTownEntryNames, &readKenAll, options,
                        result.townRows, kenFacts))
    return failed(*e);
  if (!options.jigyosyo.empty()) {
    if (auto e = readInto(writer, options.jigyosyo, options.jigyosyoShown, kBusinessEntryNames, &readJigyosyo,
                          options, result.businessRows, jigFacts))
      return failed(*e);
  }
  if (options.progress) options.progress(writer.rows());
  std::string editionFrom;
  history.todayComplete(editionOf(options, kenFacts, jigFacts, editionFrom));
  InfoList info = buildInfo(options, result, kenFacts, jigFacts);
  info.insert(info.end(), options.extraInfo.begin(), options.extraInfo.end());
  for (const auto& [key, value] : info) {
    if (key == "edition") result.edition = value;
    if (auto e = writer.addInfo(key, value)) return failed(*e);
  }
  if (auto e = writer.finish()) return failed(*e);
  if (history.wanted()) history.databaseWritten(temp.path());
  // The output may have changed while the build ran.
  if (auto e = mayReplace(options)) {
    result.error = e;
    return result;
  }
  ReplacedOutput old;
  if (auto e = old.settle(options.output)) {
    result.error = e;
    return result;
  }
  if (old.found() && options.replacing) options.replacing(old.unreadable());
  if (old.found() && history.wanted()) history.replacing(options.output, old.unreadable());
  if (history.wanted()) {
    bool full = false;
    if (auto e = history.write(temp.path(), options.note, full)) {
      if (full) return diskFull(result);
      result.error = options.output + ": " + *e;
      return result;
    }
    result.history = history.counts();
  }
  if (!syncPath(temp.path(), O_RDONLY)) {
    if (isNoRoom(errno)) return diskFull(result);
    result.error = options.output + ": cannot write the new database to disk: " + std::strerror(errno);
    return result;
  }
  if (auto e = old.clearBeside()) {
    result.error = e;
    return result;
  }
  if (!moveInto(temp.path(), options.output, options.force)) {
    result.error = errno == EEXIST ? options.output + ": exists already (--force replaces it)"
                                   : options.output + ": cannot put the database in place: " + std::strerror(errno);
    return result;
  }
  old.release();
  temp.release();
  syncPath(directoryOf(options.output), O_RDONLY | O_DIRECTORY);
  return result;
}

}  // namespace telmaro::mkdb
