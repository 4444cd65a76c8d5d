// Further strings of a picked result row, beside the thirteen detail strings: the forms that
// letters and web forms ask for, offered by the detail fields' and the list's context menus.
#pragma once

#include "search/ResultRow.h"

#include <QString>

#include <vector>

namespace telmaro {

struct CopyForm {
  QString name;  // what the string is, as the menu names it ("住所（区切りなし）")
  QString text;  // the string put on the clipboard
};

// The copy forms of row, in the order the menu shows them. A sub-item that is " " (a Null or
// missing field, as the loader writes it) or empty counts as absent: it adds no blank to a
// joined string. Forms whose string would be empty are left out, so a row without kana has no
// kana forms and an empty row none at all.
//
// Every row: the address (prefecture, city, town area) without blanks, and "〒" with the
// hyphenated postal code, one blank and that address. Then, for an ordinary row, the address's
// kana in full-width katakana and in hiragana; for a business-office row, its name, a U+3000
// and the address, and the name's kana in full-width katakana and in hiragana.
std::vector<CopyForm> copyFormsOf(const ResultRow& row);

}  // namespace telmaro
