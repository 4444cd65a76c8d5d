// Loading an input file: Japan Post's zip archive as downloaded, or the CSV file itself.
#pragma once

#include "mkdb/PostalRecord.h"

#include <array>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace telmaro::mkdb {

// Largest CSV taken from an archive; Japan Post's files are a few tens of megabytes.
inline constexpr size_t kMaxCsvBytes = size_t{512} << 20;

// The names Japan Post gives the CSV inside each archive; an entry is taken by its name (the
// part after the last "/" or "\"), compared without regard to ASCII case.
using EntryNames = std::span<const std::string_view>;
inline constexpr std::array<std::string_view, 2> kTownEntryNames = {"KEN_ALL.CSV", "UTF_KEN_ALL.CSV"};
inline constexpr std::array<std::string_view, 1> kBusinessEntryNames = {"JIGYOSYO.CSV"};

// True when bytes begin as a zip archive does.
bool looksLikeZip(std::string_view bytes);

// What the database records about one input file.
struct InputFacts {
  long long size = 0;  // bytes of the file as given (the archive, not its CSV)
  std::string sha256;  // of those bytes, in hexadecimal
  std::string entry;   // the CSV's name inside the archive; empty for a bare CSV
  std::string date;    // YYYY-MM-DD: the CSV entry's modification date, or the bare file's (local time)
};

// True when the entry name entryName (a path inside an archive) ends in one of names.
bool isEntryNamed(std::string_view entryName, EntryNames names);

// The index of the one entry that isEntryNamed(names) among entryNames, or a message saying why
// there is none to take: no entry of that name (listing up to three other .csv entries), or
// several (listing up to three of them, so that the user can unpack the right one).
struct EntryChoice {
  long index = -1;
  std::string problem;  // empty when index is set
};
EntryChoice chooseEntry(const std::vector<std::string>& entryNames, EntryNames names);

// The bytes of the entry chosen by chooseEntry of the zip archive zipBytes, into csv, and its
// name (as messages show it) into entryName; modified, when given, receives the entry's
// modification time. Fails, naming fileName, when the archive is truncated or damaged (its
// checksum included), chooseEntry finds no entry to take, or the CSV exceeds limit bytes.
std::optional<InputError> extractCsv(std::string_view zipBytes, const std::string& fileName, EntryNames names,
                                     std::string& csv, std::string& entryName, std::time_t* modified = nullptr,
                                     size_t limit = kMaxCsvBytes);

// Reads the file at path (any readable file, a pipe included) and, when it is a zip archive,
// its CSV entry of one of names. bytes receives the CSV; name receives path, or
// "path (ENTRY.CSV)" for an archive, for the messages about its lines; facts, when given, what
// the file was.
std::optional<InputError> loadInput(const std::string& path, EntryNames names, std::string& bytes, std::string& name,
                                    InputFacts* facts = nullptr);

// The local calendar date of t as YYYY-MM-DD; empty when t is out of range.
std::string localDate(std::time_t t);

}  // namespace telmaro::mkdb
