// Fixtures for the database builder's tests: rows written as Japan Post writes them, in code
// page 932, and zip archives made on the spot.
#pragma once

#include "mkdb/BuildMdb.h"
#include "mkdb/PostalRecord.h"

#include <ctime>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace telmaro::mkdb {
// Shows a record in test failures.
void PrintTo(const PostalRecord& rec, std::ostream* os);
}  // namespace telmaro::mkdb

namespace telmaro::mkdb::test {

// utf8 encoded as code page 932; aborts the test program when a character has no CP932 form.
std::string cp932(const std::string& utf8);

// One KEN_ALL.CSV line (UTF-8, CRLF): code bare, old code, postal code and names quoted, six
// zero flags.
std::string kenRow(const std::string& code, const std::string& zip, const std::string& prefKana,
                   const std::string& cityKana, const std::string& townKana, const std::string& pref,
                   const std::string& city, const std::string& town);

// One JIGYOSYO.CSV line (UTF-8, CRLF).
std::string jigyosyoRow(const std::string& code, const std::string& nameKana, const std::string& name,
                        const std::string& pref, const std::string& city, const std::string& town,
                        const std::string& block, const std::string& zip);

// Writes a zip archive at path holding one entry, deflated, dated modified (local time) when
// that is not 0.
void writeZip(const std::string& path, const std::string& entryName, const std::string& bytes,
              std::time_t modified = 0);

// Writes a zip archive at path holding the entries given as (name, bytes), in that order; a
// name ending in "/" makes a folder entry.
void writeZipEntries(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);

// Writes a small SQLite database at path, standing for the good database that a build may
// replace or must keep, and returns its bytes.
std::string writePreviousDatabase(const std::string& path);

// Runs sql on the SQLite file at path (opened read-only) and returns every row, each value as
// text and Null as "NULL". Aborts the test program when the query fails.
std::vector<std::vector<std::string>> query(const std::string& path, const std::string& sql);

// The hour of a day in local time, as a file date.
std::time_t localTime(int year, int month, int day, int hour = 12);

// What a program run on a pseudo-terminal wrote there, and how it ended (as waitpid gives it).
// ran is false when the system has no pseudo-terminal to give.
struct TerminalRun {
  bool ran = false;
  int status = 0;
  std::string seen;
};

// Runs program with args on a pseudo-terminal of its own until it ends; TMPDIR is set to
// tmpdir for it when tmpdir is not empty.
TerminalRun runOnTerminal(const std::string& program, const std::vector<std::string>& args,
                          const std::string& tmpdir = {});

// Builds the whole country's database at path from the bundled data in data/: the town file
// townArchive (ken_all.zip, or its UTF-8 edition utf_ken_all.zip) and jigyosyo.zip, with the
// earlier editions of data/history when history is set.
BuildResult buildBundled(const std::string& path, const std::string& townArchive = "ken_all.zip",
                         bool history = false);

// The records that readKenAll / readJigyosyo give for bytes, or the error's text in error.
std::vector<PostalRecord> readTowns(const std::string& bytes, std::string* error = nullptr);
std::vector<PostalRecord> readBusinesses(const std::string& bytes, std::string* error = nullptr);

}  // namespace telmaro::mkdb::test
