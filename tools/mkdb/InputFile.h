// Loading an input file: Japan Post's zip archive as downloaded, or the CSV file itself.
#pragma once

#include "mkdb/PostalRecord.h"

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace telmaro::mkdb {

// Largest CSV taken from an archive; Japan Post's files are a few tens of megabytes.
inline constexpr size_t kMaxCsvBytes = size_t{512} << 20;

// True when bytes begin as a zip archive does.
bool looksLikeZip(std::string_view bytes);

// What the database records about one input file.
struct InputFacts {
  long long size = 0;  // bytes of the file as given (the archive, not its CSV)
  std::string sha256;  // of those bytes, in hexadecimal
  std::string entry;   // the CSV's name inside the archive; empty for a bare CSV
  std::string date;    // YYYY-MM-DD: the CSV entry's modification date, or the bare file's (local time)
};

// The bytes of the first entry named *.csv (any case) of the zip archive zipBytes, into csv,
// and its name into entryName; modified, when given, receives the entry's modification time.
// Fails, naming fileName, when the archive is truncated or damaged (its checksum included),
// holds no CSV, or the CSV exceeds kMaxCsvBytes.
std::optional<InputError> extractCsv(std::string_view zipBytes, const std::string& fileName, std::string& csv,
                                     std::string& entryName, std::time_t* modified = nullptr);

// Reads the file at path (any readable file, a pipe included) and, when it is a zip archive,
// its CSV entry. bytes receives the CSV; name receives path, or "path (ENTRY.CSV)" for an
// archive, for the messages about its lines; facts, when given, what the file was.
std::optional<InputError> loadInput(const std::string& path, std::string& bytes, std::string& name,
                                    InputFacts* facts = nullptr);

// The local calendar date of t as YYYY-MM-DD; empty when t is out of range.
std::string localDate(std::time_t t);

}  // namespace telmaro::mkdb
