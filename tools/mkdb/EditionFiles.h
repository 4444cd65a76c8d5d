// The files of a history folder: Japan Post's archives (or bare CSV files) of earlier editions,
// each loaded with what it is (town areas or business offices) and the date of its edition.
#pragma once

#include "db/HistoryTables.h"
#include "mkdb/InputFile.h"
#include "mkdb/PostalRecord.h"

#include <optional>
#include <string>
#include <vector>

namespace telmaro::mkdb {

// Every entry a history archive may hold: the town file in either edition, the business file.
inline constexpr std::array<std::string_view, 3> kEditionEntryNames = {"KEN_ALL.CSV", "UTF_KEN_ALL.CSV", "JIGYOSYO.CSV"};

// Most files a history folder may hold; Japan Post publishes twelve editions a year.
inline constexpr size_t kMaxEditionFiles = 1000;

struct EditionFile {
  std::string path;
  std::string fileName;  // without its folder
  HistoryKind kind = HistoryKind::Town;
  std::string date;      // YYYY-MM-DD: the edition
  InputFacts facts;
  std::string csv;       // the CSV's bytes
  std::string name;      // how messages name the CSV: "DIR/ken_all-2019-03.zip (KEN_ALL.CSV)"
};

// The paths of the files in dir (not its subfolders) whose names end in .zip or .csv (any
// case), sorted. Fails, saying why, when dir cannot be read or holds more than kMaxEditionFiles.
std::optional<std::string> listEditionFiles(const std::string& dir, std::vector<std::string>& paths);

// Loads the file at path into out. An archive gives its one entry of kEditionEntryNames, whose
// name tells the kind; a bare CSV is told by the columns of its first record (15: town areas,
// 13: business offices). The edition is the archive entry's date, else a date YYYY-MM-DD in the
// file's name, else the file's own date. Fails as loadInput does, and for a CSV of neither kind
// or a file without any date.
std::optional<InputError> loadEdition(const std::string& path, EditionFile& out);

// Gives sink the records of a loaded edition, as the build reads today's files of its kind.
std::optional<InputError> readEdition(const EditionFile& edition, const RecordSink& sink);

}  // namespace telmaro::mkdb
