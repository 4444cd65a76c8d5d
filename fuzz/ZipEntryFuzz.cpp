// Fuzz target: the builder's side of reading Japan Post's zip archives, that is everything it
// does around libzip: choosing the entry by its name, the read loop with its size limit, and the
// CSV decoding of the entry's bytes. libzip's own parsing is left out (Debian's libzip is not
// instrumented, so fuzzing raw archive bytes would be blind): the input describes the entries,
// the target writes a well-formed archive of them and hands it to extractCsv, which opens it with
// libzip as the builder does.
//
// Input: one byte of settings, then names and contents of up to 12 entries, each ended by a NUL
// byte (name, content, name, content, ...). Settings bit 0: the business file's names (else the
// town file's); bit 1: deflated (else stored); bits 2 to 7: a size limit of 64 bytes per step
// (0: the builder's own limit).
//
// Checks: the entry taken is the one entry whose name (after the last "/" or "\") equals an
// expected name in any letter case, and its bytes come out whole; several or none are refused
// with a message of bounded length free of control characters; an entry over the limit is
// refused; the records read from the bytes pass checkRecord.
#include "PostalRecordCheck.h"
#include "mkdb/InputFile.h"
#include "mkdb/JigyosyoReader.h"
#include "mkdb/KenAllReader.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Entry {
  std::string_view name, content;
};

// The expected-name rule, written out apart from the builder's own.
bool hasExpectedName(std::string_view name, bool business) {
  const size_t cut = name.find_last_of("/\\");
  std::string base(cut == std::string_view::npos ? name : name.substr(cut + 1));
  for (char& c : base) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return business ? base == "jigyosyo.csv" : base == "ken_all.csv" || base == "utf_ken_all.csv";
}

using telmaro::mkdb::characterCount;

[[noreturn]] void badMessage(const std::string& text, const char* why) {
  std::fprintf(stderr, "message %s (%zu bytes):", why, text.size());
  for (unsigned char c : text.substr(0, 2000)) std::fprintf(stderr, c < 0x20 || c >= 0x7F ? "\\x%02x" : "%c", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

void checkMessage(const std::string& text) {
  // Three names of at most 100 printed characters, and the words around them.
  if (text.empty() || characterCount(text) > 600) badMessage(text, "empty or too long");
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    const bool c1 = b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (b < 0x20 || b == 0x7F || c1) badMessage(text, "with a control character");
  }
}

void put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, unsigned long v) {
  put16(out, static_cast<unsigned>(v & 0xFFFF));
  put16(out, static_cast<unsigned>((v >> 16) & 0xFFFF));
}

// content deflated raw, as an entry of method 8 holds it. A small window and little memory keep
// this cheap; any inflater reads it.
std::string deflated(std::string_view content) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, -9, 1, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
  std::string out(deflateBound(&z, content.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  z.avail_in = static_cast<uInt>(content.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// A well-formed zip archive of entries, written here rather than by libzip, whose writer costs
// far more per input than the reading under test: local headers, the central directory, its end.
std::string writeArchive(const std::vector<Entry>& entries, bool deflate) {
  std::string archive, directory;
  for (const Entry& e : entries) {
    const std::string data = deflate ? deflated(e.content) : std::string(e.content);
    const unsigned long crc =
        crc32(0, reinterpret_cast<const Bytef*>(e.content.data()), static_cast<uInt>(e.content.size()));
    const unsigned method = deflate ? 8 : 0;
    const unsigned long offset = archive.size();
    const auto common = [&](std::string& out) {
      put16(out, 20);            // version needed
      put16(out, 0);             // flags
      put16(out, method);
      put16(out, 0);             // time
      put16(out, (45 << 9) | (9 << 5) | 30);  // date: 2025-09-30
      put32(out, crc);
      put32(out, data.size());
      put32(out, e.content.size());
      put16(out, static_cast<unsigned>(e.name.size()));
      put16(out, 0);             // extra field
    };
    put32(archive, 0x04034B50);
    common(archive);
    archive.append(e.name);
    archive.append(data);
    put32(directory, 0x02014B50);
    put16(directory, 20);  // made by
    common(directory);
    put16(directory, 0);   // comment
    put16(directory, 0);   // disk
    put16(directory, 0);   // internal attributes
    put32(directory, 0);   // external attributes
    put32(directory, offset);
    directory.append(e.name);
  }
  const unsigned long directoryAt = archive.size();
  archive += directory;
  put32(archive, 0x06054B50);
  put16(archive, 0);
  put16(archive, 0);
  put16(archive, static_cast<unsigned>(entries.size()));
  put16(archive, static_cast<unsigned>(entries.size()));
  put32(archive, directory.size());
  put32(archive, directoryAt);
  put16(archive, 0);
  return archive;
}

// The entry names as libzip gives them back (a name that is not UTF-8 is read as code page 437).
std::vector<std::string> namesIn(const std::string& bytes) {
  std::vector<std::string> names;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  if (!archive) {
    zip_source_free(source);
    return names;
  }
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    names.emplace_back(name ? name : "");
  }
  zip_discard(archive);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace telmaro::mkdb;
  if (size == 0) return 0;
  const bool business = data[0] & 1;
  const bool deflate = data[0] & 2;
  const size_t limit = (data[0] >> 2) == 0 ? kMaxCsvBytes : size_t{64} * (data[0] >> 2);
  const EntryNames expected = business ? EntryNames(kBusinessEntryNames) : EntryNames(kTownEntryNames);

  std::vector<Entry> entries;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  while (!rest.empty() && entries.size() < 12) {
    const size_t nameEnd = rest.find('\0');
    const std::string_view name = rest.substr(0, std::min<size_t>(nameEnd, 0xFFFF));  // a zip name's limit
    rest = nameEnd == std::string_view::npos ? std::string_view() : rest.substr(nameEnd + 1);
    const size_t contentEnd = rest.find('\0');
    entries.push_back({name, rest.substr(0, contentEnd)});
    rest = contentEnd == std::string_view::npos ? std::string_view() : rest.substr(contentEnd + 1);
  }

  // The choice over the names as given.
  std::vector<std::string> names;
  long only = -1, matches = 0;
  for (const Entry& e : entries) {
    if (hasExpectedName(e.name, business)) {
      only = static_cast<long>(names.size());
      ++matches;
    }
    names.emplace_back(e.name);
  }
  const EntryChoice choice = chooseEntry(names, expected);
  if (matches == 1 ? choice.index != only || !choice.problem.empty() : choice.index != -1) std::abort();
  if (choice.index < 0) checkMessage(choice.problem);

  // The same through an archive.
  if (entries.empty()) return 0;
  const std::vector<Entry>& added = entries;
  const std::string archive = writeArchive(entries, deflate);
  const std::vector<std::string> stored = namesIn(archive);
  if (stored.size() != added.size()) std::abort();
  only = -1;
  matches = 0;
  bool repeated = false;  // libzip refuses an archive that names an entry twice
  for (size_t i = 0; i < stored.size(); ++i) {
    if (hasExpectedName(stored[i], business)) {
      only = static_cast<long>(i);
      ++matches;
    }
    for (size_t j = 0; j < i && !repeated; ++j) repeated = stored[j] == stored[i];
  }
  std::string csv, entryName;
  const auto error = extractCsv(archive, "x.zip", expected, csv, entryName, nullptr, limit);
  const bool fits = !repeated && matches == 1 && added[static_cast<size_t>(only)].content.size() <= limit;
  if (error.has_value() == fits) std::abort();
  if (error) {
    checkMessage(error->text());
    return 0;
  }
  if (csv != added[static_cast<size_t>(only)].content) std::abort();
  checkMessage(entryName);

  if (business) {
    (void)readJigyosyo(csv, "JIGYOSYO.CSV", telmaro::fuzz::checkRecord);
  } else {
    (void)readKenAll(csv, "KEN_ALL.CSV", telmaro::fuzz::checkRecord);
  }
  return 0;
}
