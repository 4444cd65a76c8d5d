// Result-row loading: every record of a search's record set becomes one row of the result list,
// in the order the records come, stored compactly as ResultRows.
#pragma once

#include "db/DbError.h"
#include "search/ResultRows.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>

namespace telmaro {

class Recordset;

// The failure of putting a Null where a text is needed (a Null prefecture or municipality name).
inline constexpr int kErrInvalidNull = 94;
DbError invalidUseOfNull(QStringView field);

// The failure of a record set larger than the list takes.
inline constexpr int kErrTooManyRows = 6;

// Bounds of one load. Far above any postal table (the whole country is under 150,000 records
// of a few hundred bytes), so only a broken or hostile database meets them.
struct RowLimits {
  std::size_t maxRows = 1'000'000;
  std::size_t maxBytes = std::size_t(512) << 20;
};

// What a load gives: the rows, or the failure that ended it; and the records left out.
struct RowLoad {
  ResultRows rows;     // empty when failed is set: a load that fails leaves no rows at all
  DbStatus failed;     // a failing step (the engine's number and text), or kErrTooManyRows
  std::size_t nullRows = 0;  // records left out for a Null in a field shown unchanged
  QStringList nullFields;    // those fields, in the order first met

  // The one message for the records left out; empty when none were.
  QString nullMessage() const;
};

// Reads rs forward from its current row to its end; one row per record, its cells:
//   0   id, right-aligned in seven characters (a longer number whole)
//   1   新郵便番号 shown as its first three characters, "-", its last four
//   2,3 都道府県名漢字, 市区町村名漢字, unchanged
//   4   町域名漢字, or " " when Null
//   6   地方自治体コード with at least five digits, zero-padded
//   7-9 the prefecture, municipality and town-area kana, or " " when Null
//   5,10 the business name and its kana ("" when the kana is Null) when the business name is
//        there and not Null; otherwise the comment and its kana, each " " when Null.
// A field the record set lacks is treated like a Null one without a message; one whose value
// cannot be shown missing (id, the postal code, the two names, the code) leaves its text empty.
// A record with a Null in one of those five fields is left out and counted (nullRows,
// nullFields); nothing is shown here. A failing step (a stop by the connection's bounds
// included, isEarlyStop), or a record set past limits, ends the load with failed set and no rows. No records: no rows and no failure.
RowLoad loadRows(Recordset& rs, const RowLimits& limits = {});

// The text of a 地方自治体コード value in format "00000": an integer with at least five digits
// (leading zeros, a minus sign before them); a value that is not a number is returned as it is.
QString cityCodeText(const QString& value);

}  // namespace telmaro
