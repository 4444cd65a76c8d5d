// Town rows: joining split names, and moving notes into the comment fields.
#include "mkdb/KenAllReader.h"

#include "mkdb/CsvReader.h"
#include "mkdb/FieldChecks.h"
#include "mkdb/TextDecoding.h"

#include <vector>

namespace telmaro::mkdb {
namespace {

// Turns the rows of the town file into records whose place name is kept apart from its notes.
// readKenAll decodes the input, checks each row and gathers the pieces of a split name in a
// Pending until its brackets balance. shapeTown then divides the joined kanji and kana between the
// town and comment fields, and the record goes to sink. That order matters: shapeTown needs the
// complete name, and it compares the name with cityKanji, which must already be set.
constexpr std::string_view kOpen = "（";
constexpr std::string_view kClose = "）";
constexpr std::string_view kNotListed = "以下に掲載がない場合";
constexpr std::string_view kWholeArea = "一円";
constexpr std::string_view kBlockNext = "の次に番地がくる場合";
constexpr std::string_view kBlockNextKana = "ﾉﾂｷﾞﾆﾊﾞﾝﾁｶﾞｸﾙﾊﾞｱｲ";

// Column positions in KEN_ALL.CSV.
enum Column { kCode = 0, kZip = 2, kPrefKana = 3, kCityKana = 4, kTownKana = 5, kPref = 6, kCity = 7, kTown = 8 };

// Counts occurrences that do not overlap, resuming after each hit. what must not be empty, or the
// search would find the same position forever.
long countOf(std::string_view text, std::string_view what) {
  long n = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// How many more "（" than "）" a piece of a kanji name holds. The name continues on the next row
// while the sum over its rows so far is above 0; summing per row keeps the join linear.
long openBrackets(std::string_view kanji) { return countOf(kanji, kOpen) - countOf(kanji, kClose); }

// Uses only the length of suffix, so the caller must first have checked that text ends with it.
std::string_view withoutSuffix(std::string_view text, std::string_view suffix) {
  return text.substr(0, text.size() - suffix.size());
}

// Fills the town and comment fields of rec from the whole (joined) town name.
void shapeTown(PostalRecord& rec, const std::string& kanji, const std::string& kana) {
  const std::string_view city = rec.cityKanji;
  const std::string_view k = kanji;
  // The municipality is matched by its ending because cityKanji may begin with a county: "多賀町一円"
  // matches the city "犬上郡多賀町". The size test keeps a town named just "一円" out, since every city
  // ends with the empty string that would remain.
  const bool wholeArea = k.ends_with(kWholeArea) && k.size() > kWholeArea.size() &&
                         city.ends_with(withoutSuffix(k, kWholeArea));
  if (k == kNotListed || wholeArea) {
    rec.commentKanji = nullIfEmpty(kanji);
    rec.commentKana = nullIfEmpty(kana);
    return;
  }
  if (k.ends_with(kBlockNext) && k.size() > kBlockNext.size()) {
    rec.commentKanji = nullIfEmpty(kanji);
    rec.commentKana = nullIfEmpty(kana);
    const std::string_view place = withoutSuffix(k, kBlockNext);
    // When X is the municipality itself the town fields stay unset and only the comment is kept.
    if (!city.ends_with(place)) {
      rec.townKanji = std::string(place);
      if (std::string_view(kana).ends_with(kBlockNextKana))
        rec.townKana = nullIfEmpty(std::string(withoutSuffix(kana, kBlockNextKana)));
    }
    return;
  }
  // A name that begins with the bracket gives an empty front part and so a Null town. Whatever
  // follows the closing bracket stays in the comment.
  const size_t open = kanji.find(kOpen);
  if (open == std::string::npos) {
    rec.townKanji = nullIfEmpty(kanji);
  } else {
    rec.townKanji = nullIfEmpty(kanji.substr(0, open));
    rec.commentKanji = kanji.substr(open);
  }
  // Kana are split on their own half-width bracket, independently of the kanji, so kana without
  // one stay whole even when the kanji were divided.
  const size_t openKana = kana.find('(');
  if (openKana == std::string::npos) {
    rec.townKana = nullIfEmpty(kana);
  } else {
    rec.townKana = nullIfEmpty(kana.substr(0, openKana));
    rec.commentKana = kana.substr(openKana);
  }
}

// A record whose town name is still being joined.
struct Pending {
  // Taken at the first row, so a failure points to where the name began and not to where joining
  // stopped.
  long line = 0;
  long rows = 1;
  long open = 0;  // openBrackets of kanji
  PostalRecord rec;
  std::string kanji;
  std::string kana;
  // Kana of the first row alone, kept to tell a repetition from a continuation.
  std::string firstKana;
};

}  // namespace

std::optional<InputError> readKenAll(std::string_view bytes, const std::string& fileName, const RecordSink& sink) {
  DecodedText text;
  if (auto bad = decodeInput(bytes, text)) return InputError{fileName, bad->line, bad->message};
  // For CP932 input this moves the field out of f, so each field may be passed only once per row.
  const auto kanaForm = [&](std::string& s) -> std::string {
    return text.utf8Edition ? toHalfWidthKana(s) : std::move(s);
  };

  CsvReader csv(text.utf8);
  std::vector<std::string> f;
  std::optional<Pending> pending;
  const auto unclosed = [&] {
    return InputError{fileName, pending->line,
                      "town name opens \"（\" but no following row with postal code " + pending->rec.zipCode + " closes it"};
  };
  const auto tooLong = [&] {
    return InputError{fileName, pending->line,
                      "town name opens \"（\" and runs on over more than " + std::to_string(kMaxRowsPerTown) +
                          " rows without closing it"};
  };
  const auto finish = [&](Pending& p) {
    shapeTown(p.rec, p.kanji, p.kana);
    sink(p.rec);
  };

  while (true) {
    const auto status = csv.next(f);
    if (status == CsvReader::Status::End) break;
    if (status == CsvReader::Status::Malformed) return InputError{fileName, csv.line(), csv.error()};
    if (f.size() != kKenAllColumns)
      return InputError{fileName, csv.line(),
                        "expected " + std::to_string(kKenAllColumns) + " columns, found " + std::to_string(f.size())};
    const auto code = parseCityCode(f[kCode]);
    if (!code) return InputError{fileName, csv.line(), "municipality code " + shortQuote(f[kCode]) + " is not 5 digits of prefecture 01 to 47"};
    if (!isDigits(f[kZip], 7)) return InputError{fileName, csv.line(), "postal code " + shortQuote(f[kZip]) + " is not 7 digits"};

    std::string townKana = kanaForm(f[kTownKana]);
    if (pending) {
      if (f[kZip] != pending->rec.zipCode) return unclosed();
      // rows starts at 1 for the opening row, so the 100th row is still joined and the 101st
      // fails.
      if (++pending->rows > kMaxRowsPerTown) return tooLong();
      pending->open += openBrackets(f[kTown]);
      pending->kanji += f[kTown];
      // Compared with the first row's kana rather than the joined text, so a repeat is still
      // recognised after other pieces have been appended.
      if (townKana != pending->firstKana) pending->kana += townKana;
      // A piece with one "（" gives 1, pieces without brackets leave it at 1, and the piece with
      // "）" brings it to 0 and completes the name. A surplus "）" also ends the join.
      if (pending->open <= 0) {
        finish(*pending);
        pending.reset();
      }
      continue;
    }

    // A fresh record for each town area, because shapeTown leaves some fields untouched and relies
    // on their being Null.
    Pending p;
    p.line = csv.line();
    p.rec.zipCode = std::move(f[kZip]);
    p.rec.prefKanji = std::move(f[kPref]);
    p.rec.cityKanji = std::move(f[kCity]);
    p.rec.cityCode = *code;
    p.rec.prefKana = nullIfEmpty(kanaForm(f[kPrefKana]));
    p.rec.cityKana = nullIfEmpty(kanaForm(f[kCityKana]));
    p.kanji = std::move(f[kTown]);
    p.open = openBrackets(p.kanji);
    p.kana = townKana;
    p.firstKana = std::move(townKana);
    if (p.open > 0) {
      pending = std::move(p);
    } else {
      finish(p);
    }
  }
  // The input ended while a name was still open; its partial record is not given to sink.
  if (pending) return unclosed();
  return std::nullopt;
}

}  // namespace telmaro::mkdb
