// Result-row loading: every record of a search's record set becomes one ResultRow, in the
// order the records come.
#pragma once

#include "search/DbError.h"
#include "search/ResultRow.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace telmaro {

class MessageBoxes;
class Recordset;

// The failure of putting a Null where a text is needed (a Null prefecture or municipality name).
inline constexpr int kErrInvalidNull = 94;
DbError invalidUseOfNull(QStringView field);

// Reads rs forward from its current row to its end and returns one row per record:
//   text    id right-aligned in seven characters (a longer number whole)
//   sub[1]  first three characters of 新郵便番号, "-", its last four
//   sub[2]  都道府県名漢字, sub[3] 市区町村名漢字, unchanged
//   sub[4]  町域名漢字, or " " when Null
//   sub[6]  地方自治体コード with at least five digits, zero-padded
//   sub[7..9] the prefecture, municipality and town-area kana, or " " when Null
//   sub[5], sub[10] the business name and its kana ("" when the kana is Null) when the business
//           name is there and not Null; otherwise the comment and its kana, each " " when Null.
// A field the record set lacks is treated like a Null one without a message; a field whose
// missing value cannot be shown (id, the postal code, the names, the code) leaves its text empty.
// Any other failure (a Null in one of those five fields) is shown through boxes.ok and the row
// goes on with its next field, that one left empty. A failing move to the next record is shown
// and ends the loading. No records: an empty vector and no message.
std::vector<ResultRow> loadRows(Recordset& rs, MessageBoxes& boxes);

// The text of a 地方自治体コード value in format "00000": an integer with at least five digits
// (leading zeros, a minus sign before them); a value that is not a number is returned as it is.
QString cityCodeText(const QString& value);

}  // namespace telmaro
