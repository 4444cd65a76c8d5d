// The thirteen detail strings of a picked result row, and the copy highlight of the detail fields.
#pragma once

#include "search/ResultRow.h"

#include <QString>
#include <QStringView>

#include <array>
#include <bitset>
#include <vector>

namespace telmaro {

inline constexpr int kDetailFieldCount = 13;

// The full-width form of text: ASCII characters 0x21..0x7E become U+FF01..U+FF5E (digits
// U+FF10..U+FF19, "-" U+FF0D), the blank becomes U+3000; every other character stays.
QString wide(QStringView text);

// The mark shown in field 8 for a business-office row.
inline const QString kBusinessMark = QStringLiteral(" <事業所>");

// What a copy of a detail field puts on the clipboard: its text without control characters
// (U+0000 to U+001F, U+007F to U+009F), which no real record holds but a damaged or hostile
// database may, and which other programs would take as line breaks, tabs or the end of a text.
QString clipboardText(QStringView text);

// A row whose sub[7] (the prefecture's kana) is exactly " " is a business-office row.
bool isBusinessRow(const ResultRow& row);

// The texts of Txtclip(0) .. Txtclip(12) for row. In a business-office row field 8 is the mark,
// fields 9 and 10 the company name and its kana.
std::array<QString, kDetailFieldCount> detailFieldsOf(const ResultRow& row);

// What detail field index (0..12) holds, named for the user ("郵便番号（ハイフン付き全角）"):
// for a business-office row, fields 8 to 10 are named for what they hold there. "" past 12.
QString detailFieldName(int index, bool businessRow = false);

// Which detail fields show their copied (yellow) colour, and the copy marker.
// A copy highlights its field and (re)starts the half-second count; the tick ends the highlight
// of every highlighted field, so copies in quick succession all return to black together, the
// last one a full half second after it was copied.
class CopyHighlight {
 public:
  static constexpr int kIntervalMs = 500;

  // Field index was copied: it is highlighted and the marker names it.
  void copied(int index);

  // The timer's tick: the fields to return to black, in index order; none stay highlighted.
  std::vector<int> tick();

  bool isHighlighted(int index) const { return index >= 0 && index < kDetailFieldCount && lit_[index]; }

  // The copy marker: "Txtclip" after the first copy, and the index copied last.
  const QString& gClipTag() const { return tag_; }
  int gClipIdx() const { return idx_; }

 private:
  std::bitset<kDetailFieldCount> lit_;
  QString tag_;
  int idx_ = 0;
};

}  // namespace telmaro
