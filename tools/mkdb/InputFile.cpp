// Reading input files and unpacking zip archives with libzip.
#include "mkdb/InputFile.h"

#include "csv/TextCodec.h"
#include "mkdb/FieldChecks.h"
#include "mkdb/Sha256.h"
#include "mkdb/TextDecoding.h"

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace telmaro::mkdb {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view baseName(std::string_view entryName) {
  const size_t slash = entryName.find_last_of("/\\");
  return slash == std::string_view::npos ? entryName : entryName.substr(slash + 1);
}

bool endsWithCsv(std::string_view name) {
  return name.size() >= 4 && equalsIgnoringCase(name.substr(name.size() - 4), ".csv");
}

// An entry name as messages show it: as it is when it is short and printable, else quoted
// and cut (names come from the archive and may hold anything).
std::string shownName(std::string_view entryName) {
  constexpr size_t kShown = 100;
  bool plain = characterCount(entryName) <= kShown && codec::isValidUtf8(entryName);
  for (size_t i = 0; plain && i < entryName.size(); ++i) {
    const auto b = static_cast<unsigned char>(entryName[i]);
    const bool c1 = b == 0xC2 && i + 1 < entryName.size() && static_cast<unsigned char>(entryName[i + 1]) < 0xA0;
    plain = b >= 0x20 && b != 0x7F && !c1;
  }
  return plain ? std::string(entryName) : shortQuote(entryName, kShown);
}

// "a, b, c" of the first three of indexes' names, and ", …" when there are more.
std::string listOf(const std::vector<std::string>& entryNames, const std::vector<size_t>& indexes) {
  std::string list;
  for (size_t k = 0; k < indexes.size() && k < 3; ++k) list += (k ? ", " : "") + shownName(entryNames[indexes[k]]);
  if (indexes.size() > 3) list += ", …";
  return list;
}

std::string joinedNames(EntryNames names) {
  std::string text;
  for (size_t k = 0; k < names.size(); ++k) text += std::string(k == 0 ? "" : k + 1 == names.size() ? " or " : ", ") + std::string(names[k]);
  return text;
}

struct ArchiveCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct EntryCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

}  // namespace

bool looksLikeZip(std::string_view bytes) {
  return bytes.starts_with(std::string_view("PK\x03\x04", 4)) || bytes.starts_with(std::string_view("PK\x05\x06", 4));
}

bool isEntryNamed(std::string_view entryName, EntryNames names) {
  const std::string_view base = baseName(entryName);
  for (std::string_view n : names)
    if (equalsIgnoringCase(base, n)) return true;
  return false;
}

EntryChoice chooseEntry(const std::vector<std::string>& entryNames, EntryNames names) {
  std::vector<size_t> named, otherCsv;
  for (size_t i = 0; i < entryNames.size(); ++i) {
    if (isEntryNamed(entryNames[i], names)) {
      named.push_back(i);
    } else if (endsWithCsv(entryNames[i])) {
      otherCsv.push_back(i);
    }
  }
  if (named.size() == 1) return {static_cast<long>(named[0]), {}};
  if (named.size() > 1)
    return {-1, "the zip archive holds several candidate CSV files (" + listOf(entryNames, named) +
                    "); unpack the one to use and give it instead"};
  if (otherCsv.empty()) return {-1, "the zip archive holds no .csv file"};
  return {-1, "the zip archive holds no " + joinedNames(names) + " (only " + listOf(entryNames, otherCsv) + ")"};
}

std::optional<InputError> extractCsv(std::string_view zipBytes, const std::string& fileName, EntryNames names,
                                     std::string& csv, std::string& entryName, std::time_t* modified,
                                     size_t limit) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &error);
  if (!source) {
    InputError e{fileName, 0, std::string("cannot read the zip archive: ") + zip_error_strerror(&error)};
    zip_error_fini(&error);
    return e;
  }
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!archive) {
    zip_source_free(source);
    InputError e{fileName, 0, std::string("not a complete zip archive: ") + zip_error_strerror(&error)};
    zip_error_fini(&error);
    return e;
  }
  zip_error_fini(&error);

  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  std::vector<std::string> entryNames;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
    entryNames.emplace_back(name ? name : "");
  }
  const EntryChoice choice = chooseEntry(entryNames, names);
  if (choice.index < 0) return InputError{fileName, 0, choice.problem};
  entryName = shownName(entryNames[static_cast<size_t>(choice.index)]);
  zip_stat_t st;
  zip_stat_init(&st);
  const bool stated = zip_stat_index(archive.get(), static_cast<zip_uint64_t>(choice.index), 0, &st) == 0;
  if (modified) {
    // libzip turns the entry's DOS date and time, which carry no time zone, into a time_t
    // through local time; localDate() turns it back into the same calendar date.
    *modified = stated && (st.valid & ZIP_STAT_MTIME) ? st.mtime : std::time_t{-1};
  }

  std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(choice.index), 0));
  if (!entry) return InputError{fileName, 0, "cannot open " + entryName + ": " + zip_strerror(archive.get())};
  csv.clear();
  // The size the archive announces, so that the text is not copied as it grows; the limit still
  // holds whatever the archive says.
  if (stated && (st.valid & ZIP_STAT_SIZE)) csv.reserve(static_cast<size_t>(std::min<zip_uint64_t>(st.size, limit)));
  char buffer[1 << 16];
  while (true) {
    const zip_int64_t n = zip_fread(entry.get(), buffer, sizeof buffer);
    if (n < 0) return InputError{fileName, 0, "cannot unpack " + entryName + ": " + zip_file_strerror(entry.get())};
    if (n == 0) break;
    if (csv.size() + static_cast<size_t>(n) > limit) return InputError{fileName, 0, entryName + " is too large"};
    csv.append(buffer, static_cast<size_t>(n));
  }
  return std::nullopt;
}

std::string localDate(std::time_t t) {
  std::tm tm{};
  if (t == -1 || !::localtime_r(&t, &tm)) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return text;
}

std::optional<InputError> loadInput(const std::string& path, EntryNames names, std::string& bytes, std::string& name,
                                    InputFacts* facts) {
  name = path;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return InputError{path, 0, std::string("cannot open: ") + std::strerror(errno)};
  std::string raw;
  char buffer[1 << 16];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return InputError{path, 0, std::string("cannot read: ") + std::strerror(err)};
    }
    if (n == 0) break;
    if (raw.size() + static_cast<size_t>(n) > kMaxCsvBytes) {
      ::close(fd);
      return InputError{path, 0, "the file is too large"};
    }
    raw.append(buffer, static_cast<size_t>(n));
  }
  struct stat st;
  const bool dated = ::fstat(fd, &st) == 0;
  ::close(fd);
  if (facts) {
    facts->size = static_cast<long long>(raw.size());
    facts->sha256 = sha256Hex(raw);
    facts->entry.clear();
    facts->date = dated ? localDate(st.st_mtime) : "";
  }
  if (!looksLikeZip(raw)) {
    bytes = std::move(raw);
    return std::nullopt;
  }
  std::string entryName;
  std::time_t modified = -1;
  if (auto e = extractCsv(raw, path, names, bytes, entryName, &modified)) return e;
  name = path + " (" + entryName + ")";
  if (facts) {
    facts->entry = entryName;
    facts->date = localDate(modified);
  }
  return std::nullopt;
}

}  // namespace telmaro::mkdb
