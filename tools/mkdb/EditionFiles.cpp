// Listing a history folder and loading its files.
#include "mkdb/EditionFiles.h"

#include "csv/CsvReader.h"
#include "csv/TextCodec.h"
#include "mkdb/JigyosyoReader.h"
#include "mkdb/KenAllReader.h"
#include "mkdb/MdbInfo.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace telmaro::mkdb {
namespace {

bool endsWithIgnoringCase(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  // suffix is in lower case.
  return std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<long>(suffix.size()),
                    [](char lower, char c) { return lower == (c >= 'A' && c <= 'Z' ? c + 32 : c); });
}

// The first date YYYY-MM-DD that name holds, or empty.
std::string dateInName(std::string_view name) {
  for (size_t i = 0; i + 10 <= name.size(); ++i) {
    const std::string candidate(name.substr(i, 10));
    if (isEditionDate(candidate)) return candidate;
  }
  return "";
}

// The number of cells of the first record of bytes (UTF-8, or else code page 932), or 0 when
// it has none that reads.
size_t firstRecordFields(std::string_view bytes) {
  const size_t end = bytes.find('\n');
  std::string_view line = bytes.substr(0, end == std::string_view::npos ? bytes.size() : end + 1);
  if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
  const TextEncoding encoding = codec::isValidUtf8(line) ? TextEncoding::Utf8 : TextEncoding::Cp932;
  telmaro::CsvReader csv(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())), ',', encoding);
  CsvRecord record;
  return csv.next(record) && record.sound() ? record.cells.size() : 0;
}

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

}  // namespace

std::optional<std::string> listEditionFiles(const std::string& dir, std::vector<std::string>& paths) {
  paths.clear();
  std::unique_ptr<DIR, DirCloser> folder(::opendir(dir.c_str()));
  if (!folder) return dir + ": cannot read the history folder: " + std::strerror(errno);
  while (const dirent* entry = ::readdir(folder.get())) {
    const std::string_view name = entry->d_name;
    if (!endsWithIgnoringCase(name, ".zip") && !endsWithIgnoringCase(name, ".csv")) continue;
    const std::string path = dir + (dir.ends_with('/') ? "" : "/") + std::string(name);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (paths.size() == kMaxEditionFiles)
      return dir + ": the history folder holds more than " + std::to_string(kMaxEditionFiles) + " files";
    paths.push_back(path);
  }
  std::sort(paths.begin(), paths.end());
  return std::nullopt;
}

std::optional<InputError> loadEdition(const std::string& path, EditionFile& out) {
  out.path = path;
  const size_t slash = path.rfind('/');
  out.fileName = slash == std::string::npos ? path : path.substr(slash + 1);
  if (auto e = loadInput(path, kEditionEntryNames, out.csv, out.name, &out.facts)) return e;
  if (!out.facts.entry.empty()) {
    out.kind = isEntryNamed(out.facts.entry, std::span(kEditionEntryNames).last(1)) ? HistoryKind::Business
                                                                                     : HistoryKind::Town;
    out.date = out.facts.date;
  } else {
    const size_t fields = firstRecordFields(out.csv);
    if (fields != kKenAllColumns && fields != kJigyosyoColumns)
      return InputError{path, 1, "neither a town-area file (" + std::to_string(kKenAllColumns) +
                                     " columns) nor a business-office file (" + std::to_string(kJigyosyoColumns) +
                                     " columns)"};
    out.kind = fields == kJigyosyoColumns ? HistoryKind::Business : HistoryKind::Town;
    out.date = dateInName(out.fileName);
    if (out.date.empty()) out.date = out.facts.date;
  }
  if (out.date.empty()) return InputError{path, 0, "the file carries no date to tell its edition"};
  return std::nullopt;
}

std::optional<InputError> readEdition(const EditionFile& edition, const RecordSink& sink) {
  return edition.kind == HistoryKind::Business ? readJigyosyo(edition.csv, edition.name, sink)
                                               : readKenAll(edition.csv, edition.name, sink);
}

}  // namespace telmaro::mkdb
