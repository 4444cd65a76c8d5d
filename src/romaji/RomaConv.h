// The conversion pass over the search box text: romaji to half-width katakana, or a postal code.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace telmaro {

struct RomaTable;

// What one pass leaves behind.
struct RomaConvResult {
  QString key;   // the converted kana ("KANA"), the postal-code digits ("ZIP"), or empty
  QString mode;  // "ZIP", "KANA" or empty
  // The letters still pending at the end; present after a "KANA" pass only (possibly empty),
  // absent after the other passes, which leave gRomaBuf as it was.
  std::optional<QString> pending;
  // The label's new text; absent when the pass showed nothing, so the label keeps its text.
  std::optional<QString> label;
};

// a-z become A-Z; every other code unit stays as it is. Only ASCII changes on purpose: a full
// Unicode upper-casing would turn some characters into ASCII letters (ß into SS, the ligature
// ﬀ into FF) and so into romaji, and would change the length of the text.
QString toUpperAscii(QStringView text);

// True when the first three characters of upper-cased box text (all of it when shorter) read as
// a number by isNumericText: the test that makes the text a postal code. The search button uses
// the same test to choose "ZIP" over "KANA".
bool startsAsPostalCode(QStringView upperText);

// One conversion pass over the whole box text. Reads nothing but text and the table (which
// must have been built by F_setROMA). Never fails: a syllable that is not in the table adds
// nothing, and any character it does not convert is copied.
RomaConvResult F_RomaConv(const RomaTable& table, const QString& text);

}  // namespace telmaro
