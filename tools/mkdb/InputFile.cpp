// Reading input files and unpacking zip archives with libzip.
#include "mkdb/InputFile.h"

#include "mkdb/Sha256.h"

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace telmaro::mkdb {
namespace {

bool endsWithCsv(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string_view ext = name.substr(name.size() - 4);
  return ext[0] == '.' && (ext[1] | 0x20) == 'c' && (ext[2] | 0x20) == 's' && (ext[3] | 0x20) == 'v';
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

std::optional<InputError> extractCsv(std::string_view zipBytes, const std::string& fileName, std::string& csv,
                                     std::string& entryName, std::time_t* modified) {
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
  zip_int64_t index = -1;
  for (zip_int64_t i = 0; i < count && index < 0; ++i) {
    const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
    if (name && endsWithCsv(name)) {
      index = i;
      entryName = name;
    }
  }
  if (index < 0) return InputError{fileName, 0, "the zip archive holds no .csv file"};
  if (modified) {
    // libzip turns the entry's DOS date and time, which carry no time zone, into a time_t
    // through local time; localDate() turns it back into the same calendar date.
    zip_stat_t st;
    zip_stat_init(&st);
    *modified = zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &st) == 0 &&
                        (st.valid & ZIP_STAT_MTIME)
                    ? st.mtime
                    : std::time_t{-1};
  }

  std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), 0));
  if (!entry) return InputError{fileName, 0, "cannot open " + entryName + ": " + zip_strerror(archive.get())};
  csv.clear();
  char buffer[1 << 16];
  while (true) {
    const zip_int64_t n = zip_fread(entry.get(), buffer, sizeof buffer);
    if (n < 0) return InputError{fileName, 0, "cannot unpack " + entryName + ": " + zip_file_strerror(entry.get())};
    if (n == 0) break;
    if (csv.size() + static_cast<size_t>(n) > kMaxCsvBytes) return InputError{fileName, 0, entryName + " is too large"};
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

std::optional<InputError> loadInput(const std::string& path, std::string& bytes, std::string& name,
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
  if (auto e = extractCsv(raw, path, bytes, entryName, &modified)) return e;
  name = path + " (" + entryName + ")";
  if (facts) {
    facts->entry = entryName;
    facts->date = localDate(modified);
  }
  return std::nullopt;
}

}  // namespace telmaro::mkdb
