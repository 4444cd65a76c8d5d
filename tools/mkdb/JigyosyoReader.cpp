// Business-office rows.
#include "mkdb/JigyosyoReader.h"

#include "mkdb/CsvReader.h"
#include "mkdb/FieldChecks.h"
#include "mkdb/TextDecoding.h"

#include <vector>

namespace telmaro::mkdb {
namespace {

// Column positions in JIGYOSYO.CSV.
enum Column { kCode = 0, kNameKana = 1, kName = 2, kPref = 3, kCity = 4, kTown = 5, kBlock = 6, kZip = 7 };

}  // namespace

// The whole input is decoded before any row is parsed, so an encoding failure is returned before
// sink has received anything. After that each row is checked completely and then handed on at
// once.
std::optional<InputError> readJigyosyo(std::string_view bytes, const std::string& fileName, const RecordSink& sink) {
  DecodedText text;
  if (auto bad = decodeInput(bytes, text)) return InputError{fileName, bad->line, bad->message};

  CsvReader csv(text.utf8);
  std::vector<std::string> f;
  // One record is reused for all rows. Every field assigned below is overwritten on each pass; a
  // field set only for some rows would carry its value into the next record.
  PostalRecord rec;
  while (true) {
    const auto status = csv.next(f);
    if (status == CsvReader::Status::End) break;
    if (status == CsvReader::Status::Malformed) return InputError{fileName, csv.line(), csv.error()};
    // This must come before any f[...] access, since the columns used reach index 7.
    if (f.size() != kJigyosyoColumns)
      return InputError{fileName, csv.line(),
                        "expected " + std::to_string(kJigyosyoColumns) + " columns, found " + std::to_string(f.size())};
    const auto code = parseCityCode(f[kCode]);
    if (!code) return InputError{fileName, csv.line(), "municipality code " + shortQuote(f[kCode]) + " is not 5 digits of prefecture 01 to 47"};
    if (!isDigits(f[kZip], 7)) return InputError{fileName, csv.line(), "postal code " + shortQuote(f[kZip]) + " is not 7 digits"};

    rec.zipCode = std::move(f[kZip]);
    rec.prefKanji = std::move(f[kPref]);
    rec.cityKanji = std::move(f[kCity]);
    // Joined before the empty test, so the town is Null only when both columns are empty.
    rec.townKanji = nullIfEmpty(f[kTown] + f[kBlock]);
    rec.cityCode = *code;
    rec.companyKanji = nullIfEmpty(std::move(f[kName]));
    rec.companyKana = nullIfEmpty(std::move(f[kNameKana]));
    sink(rec);
  }
  return std::nullopt;
}

}  // namespace telmaro::mkdb
