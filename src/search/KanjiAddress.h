// A kanji key read as an address: the prefecture and municipality names it begins with, and
// the town-area name that follows them.
#pragma once

#include <QString>

namespace telmaro {

class Connection;

// 東京都新宿区西新宿 reads as 東京都 / 新宿区 / 西新宿; 新宿 as  /  / 新宿. Each part is empty
// when the key does not begin with it; key is always prefecture + city + town.
struct KanjiAddress {
  QString key;         // the whole key, as typed
  QString prefecture;  // a 県名 of 県TBL that key begins with, the longest one
  QString city;        // a 市区町村名漢字 of ZIPDATA (of that prefecture, when one was read) that
                       // follows the prefecture, the longest one
  QString town;        // the rest of key, after the prefecture and the city
};

// Reads key as an address by looking its leading names up on the open connection, with two
// small queries whose values are all bound. Never fails: a name whose look-up fails (a table
// or field missing, an engine error) counts as not found, and the key is then searched as a
// town-area name, as it would be with no such name in it.
KanjiAddress readKanjiAddress(Connection& conn, const QString& key);

}  // namespace telmaro
