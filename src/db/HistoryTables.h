// What earlier editions of Japan Post's data had that the database's own data (ZIPDATA) lacks:
// the editions read, former municipality and ward names with the names that replaced them,
// former town names, and retired postal codes with their last address. telmaro-mkdb writes these
// tables beside ZIPDATA, 県TBL and TELMARO_INFO and never changes those, so a program that knows
// nothing of them reads the file exactly as before; readHistory() gives all of it in one call.
//
// Every name is the database's own text (kanji as Japan Post writes them, kana half-width), an
// edition a date YYYY-MM-DD (the date Japan Post stamps on the edition's CSV file), a postal code
// seven digits without hyphen, a municipality code the number 地方自治体コード holds (01101 is
// 1101).
#pragma once

#include "db/DbError.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace telmaro {

class Connection;

// Which of Japan Post's files a record came from: the town areas (KEN_ALL.CSV, or its UTF-8
// edition) or the business offices (JIGYOSYO.CSV).
enum class HistoryKind { Town, Business };

// One earlier edition that the history was made from. A refreshed database carries the
// editions of the one it replaced, and that database's own data as one more edition of each
// kind (file: its source file's name; size and sha256 as that database recorded them, 0 and
// empty when it did not).
struct HistoryEdition {
  QString edition;   // YYYY-MM-DD
  HistoryKind kind = HistoryKind::Town;
  QString file;      // the file's name, without its folder: "ken_all-2019-03.zip"
  qint64 size = 0;   // bytes of the file
  QString sha256;    // of those bytes, 64 lower-case hexadecimal digits
  qint64 records = 0;  // the records read from it (town names joined as in ZIPDATA)
};

// A municipality or ward name (prefecture and 市区町村名漢字) that an earlier edition had and
// today's data lacks, with one name that replaced it. The replacing name is followed through the
// old name's records: today's name of the same municipality code when today's data still has that
// code (篠山市 → 丹波篠山市), else the municipalities that today's data gives the old records'
// postal codes (a merger, or a ward split over several new wards: 浜松市北区 → 浜松市浜名区 and
// 浜松市中央区). A name split over several gives one entry per new name, with the number of the
// old name's records that went there, most first. todayName is empty when none of its records
// leads anywhere (every one of its codes retired).
struct FormerMunicipality {
  QString prefecture;    // 静岡県
  QString oldName;       // 浜松市中区
  QString oldKana;       // ﾊﾏﾏﾂｼﾅｶｸ; empty when the edition had none
  int oldCode = 0;       // 22131
  QString todayName;     // 浜松市中央区
  int todayCode = 0;     // 22138; 0 with todayName empty
  qint64 records = 0;    // the old name's records that led to todayName (0 with todayName empty)
  QString lastEdition;   // the last edition that had the old name: 2023-10-23
};

// A town of today's data that has the postal code a former town name had.
struct TodayTown {
  QString municipality;  // 市区町村名漢字: mostly the former town's municipality today, but a
                         // town whose area moved to a neighbour keeps its code there
  QString town;          // 町域名漢字 without its note
  QString code;          // seven digits
};

// A town-area name (町域名漢字 without its note, such as 厚田区厚田) that an earlier edition had
// under a municipality and today's data lacks under today's name of that municipality, with the
// postal code it had; one entry per (town, code). Business offices' addresses are not towns.
struct FormerTown {
  QString prefecture;
  QString municipality;      // today's name of the municipality it was under: that name when
                             // today's data has it (石狩市), else the municipality its postal
                             // code has today, else the one of its municipality code, else the
                             // one most of its old municipality's records went to; the name
                             // then when none of these tells
  int municipalityCode = 0;  // today's code of that municipality (the code then with the name)
  QString municipalityThen;  // the name it was written under then; the same when unchanged
  int municipalityCodeThen = 0;
  QString town;              // 厚田区厚田
  QString townKana;          // ｱﾂﾀｸｱﾂﾀ; empty when none
  QString code;              // the postal code it had: 0613601
  QString lastEdition;       // the last edition that had this town with this code
  std::vector<TodayTown> today;  // today's towns with that code (石狩市 厚田, 0613601), by
                                 // municipality and name; empty when today's data has the code
                                 // for no named town
};

// A postal code that an earlier edition had and today's data lacks at all, with one of its
// records in the last edition that had it: a code of several town areas gives one entry per
// area, listed together. todayCode is today's code for that address where today's data decides
// one: for a town, the code the address engine decides for prefecture, municipality (its name
// today) and town; for a business office, the code of an office of the same name at the same
// address today, else the town's code decided as for a town.
struct RetiredCode {
  QString code;              // seven digits: 9811246
  HistoryKind kind = HistoryKind::Town;
  QString prefecture;        // 宮城県
  QString municipality;      // as the last edition wrote it: 名取市
  int municipalityCode = 0;
  QString town;              // 町域名漢字 as stored: the town without its note; for a business
                             // office its stored address (town and block); empty when Null
  QString note;              // コメント漢字 of a town record: "（９８２０、…番地以上）"; empty when none
  QString prefectureKana, municipalityKana, townKana;  // half-width; empty when none
  QString business;          // 会社名漢字 of a business office; empty for a town
  QString businessKana;      // 会社名カタカナ
  QString lastEdition;       // the last edition that had the code
  std::optional<QString> todayCode;  // 9820046; nullopt when today's data decides none
};

// Everything the history tables hold, each list sorted: editions by date and kind,
// municipalities by old municipality code, old name and records (most first), towns by today's
// municipality code and name, town and code, codes by code and kind (then as the builder wrote
// them, so that the areas of one code keep their order).
struct History {
  std::vector<HistoryEdition> editions;
  std::vector<FormerMunicipality> municipalities;
  std::vector<FormerTown> towns;
  std::vector<RetiredCode> codes;

  bool empty() const { return editions.empty() && municipalities.empty() && towns.empty() && codes.empty(); }
};

// The most rows one history table may hold; a real history of many years holds a few thousand.
inline constexpr qint64 kMaxHistoryRows = 500'000;
// The longest text a history value may have (UTF-16 code units); real names hold well under 100.
inline constexpr qsizetype kMaxHistoryText = 1'000;

// Reads the history tables over conn, which must be open. A database without them (an older or
// hand-made file) gives an empty History, and so does a table without rows. The file is read as
// untrusted input, as ZIPDATA is: a history table that is a view or a virtual table, or has
// generated columns, is refused (kErrNotATable) and nothing of the file's making runs; a table
// that lacks a column, holds more than kMaxHistoryRows rows, or cannot be read fails with the
// engine's error; a row whose values are not of their form (a code that is not seven digits, an
// edition that is no date, an unknown kind, a required text empty or longer than
// kMaxHistoryText) is left out. Statements run within the connection's bounds.
DbResult<History> readHistory(Connection& conn);

// The CREATE TABLE statements of the history tables, empty, as the builder writes them.
QString historySchema();

// The tables' names, as historySchema() creates them.
extern const char* const kHistoryEditionsTable;       // HISTORY_EDITIONS
extern const char* const kHistoryMunicipalitiesTable; // HISTORY_MUNICIPALITIES
extern const char* const kHistoryTownsTable;          // HISTORY_TOWNS
extern const char* const kHistoryCodesTable;          // HISTORY_CODES

// "town" or "business", as the tables write a kind.
QString historyKindName(HistoryKind kind);

}  // namespace telmaro
