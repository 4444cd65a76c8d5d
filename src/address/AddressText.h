// The form in which the address engine compares texts: an address as typed and the names of the
// database are both brought to it, so that writings that mean the same place compare equal.
//
//   - blanks of either width, control and format characters are dropped; a blank between two
//     numbers stays as a boundary (kBreak), so that "2-8-1 3階" keeps its 3 apart;
//   - letters and digits of either width become ASCII, letters upper-case;
//   - half-width katakana become full-width; ヶ ヵ が ガ become ケ (関ヶ原, 霞が丘);
//   - kanji numerals become digits: 一 … 九, 〇, 十 百 千 and the old 壱 弐 参 拾
//     (二十五 → 25, 千二百三 → 1203, 二〇 → 20);
//   - after a number, 丁目 and 丁, 番地, 番 and 号 become one mark each, and every hyphen-like
//     mark (- ‐ ‑ ‒ – — ― − － ﹣ and, between numbers, ー ｰ) and の ノ between numbers become "-";
//   - brackets （）()「」 are dropped, and the middle dots ・ ･ as blanks are;
//   - compatibility ideographs (U+F900–U+FAFF) and Kangxi radicals (U+2F00–U+2FD5) become the
//     ideographs they stand for, as NFKC makes them (﨑 is 崎); other variants (髙) stay, and only
//     the folded form (AddressFold.h) compares them as one.
// The marks are kept apart (kChome, kBanchi, kBan, kGo) for reading the numbers after a town.
// For comparing names (canonical()) a chome mark counts as "-" (一丁目 is 1-), 番地 and 番 as one
// mark that stays apart from it (一番町 is not 一丁町), and a break as nothing. ノ の 之, variant
// kanji and 大字 字 count only in the looser folded form (AddressFold.h): 西之島 and 西島 are two
// towns, found as one only when the text names neither exactly.
#pragma once

#include <QStringView>

#include <cstdint>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

namespace telmaro::address {

// The marks after a number, each one character of the normalised text.
inline constexpr char16_t kChome = u'\uE001';   // 丁目, 丁
inline constexpr char16_t kBanchi = u'\uE002';  // 番地
inline constexpr char16_t kBan = u'\uE003';     // 番
inline constexpr char16_t kGo = u'\uE004';      // 号
inline constexpr char16_t kBreak = u'\uE005';   // a blank between two numbers

inline bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
inline bool isMark(char16_t c) { return c == u'-' || (c >= kChome && c <= kGo); }

// The character as names compare it: a chome mark is "-", 番地 is 番; a break is nothing (0).
inline char16_t canonical(char16_t c) {
  if (c == kChome) return u'-';
  if (c == kBanchi) return kBan;
  if (c == kBreak) return 0;
  return c;
}

// A text in the engine's form, with, for each of its characters, where it began in the text it
// was made from (so that the rest of an address can be shown as it was typed).
struct NormalText {
  explicit NormalText(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
      : chars(memory), from(memory) {}
  std::pmr::u16string chars;
  std::pmr::vector<std::uint32_t> from;  // from[i]: index in the source of chars[i]; from.back() ends it

  std::u16string_view view() const { return chars; }
  std::size_t size() const { return chars.size(); }
};

// Brings text to the engine's form into out (emptied first). Never fails; an unpaired surrogate
// is kept as it is.
void normaliseInto(QStringView text, NormalText& out);
NormalText normalise(QStringView text);

// The same for a text whose source positions are not needed (the database's names).
std::u16string normalised(QStringView text);

// 64-bit FNV-1a over the canonical characters of text, continued from h.
inline constexpr std::uint64_t kHashStart = 14695981039346656037ull;
inline std::uint64_t hashOn(std::uint64_t h, char16_t c) {
  const char16_t k = canonical(c);
  if (!k) return h;
  h ^= k;
  return h * 1099511628211ull;
}
inline std::uint64_t hashOf(std::u16string_view text, std::uint64_t h = kHashStart) {
  for (char16_t c : text) h = hashOn(h, c);
  return h;
}

// normalised() and then canonicalForm(), in one go: the key of a name.
std::u16string canonicalKey(QStringView text);

// The same for a name that is no address (a business office's): widths, case, half-width kana,
// blanks, brackets and middle dots as normalised() has them, kanji numerals as digits, without
// the reading of numbers and their marks that an address needs; quicker.
std::u16string nameKeyForm(QStringView text);
// The same appended to out.
void appendNameKeyForm(QStringView text, std::u16string& out);

// The canonical characters of text (marks as "-", breaks dropped).
std::u16string canonicalForm(std::u16string_view text);

// True when the canonical forms of a and b are equal.
bool sameCanonical(std::u16string_view a, std::u16string_view b);

}  // namespace telmaro::address
