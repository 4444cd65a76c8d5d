// The conversion pass over the search box for every form the box accepts: romaji as before,
// kana in any width, postal codes as people write them, kanji names and addresses.
#pragma once

#include "romaji/RomaConv.h"

#include <QString>
#include <QStringView>

namespace telmaro {

struct RomaTable;

// The text without what is never part of an address: control characters (U+0000 to U+001F,
// U+007F to U+009F; line breaks, tabs and NUL among them) and the marks that steer the direction
// of text (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), which would break the
// label onto several lines or show the text reversed. Everything else stays as it is, in order.
QString withoutControls(QStringView text);

// One pass over the box text, with the results of F_RomaConv (key, mode, pending letters,
// label). The text is first taken withoutControls. Then tried in this order:
//  - a postal code in a written form (postalCodeForm): F_RomaConv over its ASCII form;
//  - text of ASCII characters only: F_RomaConv over it, exactly as typed;
//  - text with a kanji: a kanji key, mode "KANA", no pending letters, the label showing the
//    key. The key is the text without its blanks and control characters, in full width, the
//    form of the database's kanji names; so it holds no ASCII and no "%" or "_" that a
//    pattern would take as a wildcard;
//  - anything else (kana, romaji and kana mixed, full-width letters): F_RomaConv over the
//    half-width form of the text (halfWidthForm), where a single pending N before a kana
//    becomes ﾝ, as an input method would have written it.
// Never fails.
RomaConvResult convertSearchInput(const RomaTable& table, const QString& boxText);

// The search button's choice for the box text, by the same reading as the pass (controls
// dropped first): "ZIP" when the text starts as a postal code once read as above, otherwise "KANA". The caller first checks
// that the box is not empty.
QString searchButtonMode(const QString& boxText);

// True when key holds a kanji (a character of the Han script, 々 and 〆 included): such a key
// is searched among the kanji names rather than the kana.
bool isKanjiKey(QStringView key);

}  // namespace telmaro
