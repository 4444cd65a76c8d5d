// The looser form in which the engine finds a name that the text does not write exactly as the
// data does: variant kanji compared as one (澤 as 沢, 髙 as 高), ノ の 之 between the parts of a name
// left out (井ノ上 as 井上), 大字 小字 字 left out wherever they stand (八本松町大字原 as 八本松町原),
// and the marks people put between the parts of an address (、 ， ／ " “ ” ' 。 and a hyphen that
// is not between numbers) left out. A name found only in this form never outranks one the text
// writes exactly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace telmaro::address {

// The rows of the variant-kanji table (VariantKanji.cpp): each a character and its variants.
const std::vector<std::u16string_view>& variantKanjiRows();

// The character a variant is compared as: the first of its row, or c itself.
char16_t variantOf(char16_t c);

// A mark people write between the parts of an address, never part of a name: 、 ， ／ " ' “ ” ‘
// ’ 。 ． ： ； (a hyphen counts only where no number stands before it: see isPartMarkAt).
bool isPartMark(char16_t c);
// isPartMark, or a hyphen with no digit before it, at text[i] of a normalised text.
bool isPartMarkAt(std::u16string_view text, std::size_t i);

// The folded form of a name (normalised or canonical).
std::u16string foldedForm(std::u16string_view text);
// The same into out, emptied first (its room kept).
void foldedFormInto(std::u16string_view text, std::u16string& out);

// A kana character (hiragana, katakana, ー) of a normalised text.
inline bool isKana(char16_t c) { return (c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FA) || c == u'ー'; }

// The kana character as a town's kana and a text in kana compare: katakana, small letters as
// large, ヂ ヅ as ジ ズ, ヲ as オ; the long vowel mark is nothing (0). Other characters as they are.
char16_t kanaFold(char16_t c);

// kanaFold over a normalised text, the characters it drops left out.
std::u16string kanaKey(std::u16string_view normalised);

// A stretch of a normalised text in folded form, with where each character came from.
struct FoldedText {
  std::u16string chars;
  std::vector<std::uint32_t> at;  // at[i]: the index in the normalised text of chars[i]

  std::size_t end = 0;            // where the stretch ends in the normalised text

  std::u16string_view view() const { return chars; }
  // The end, in the normalised text, of the first k folded characters and of what folding left
  // out after them (the ノ of ウエノ, the 字 before a name): where the next one begins.
  std::size_t endOf(std::size_t k) const { return k < at.size() ? at[k] : end; }
};

// Folds normalised[from, to) into out (emptied first). With district, a 区 standing after one to
// five letters at the start (江刺区伊手, 榛原区萩原) is left out too: the name of a district of a
// municipality, which the data writes without its 区 or not at all.
void foldInto(std::u16string_view normalised, std::size_t from, std::size_t to, FoldedText& out,
              bool district = false);

}  // namespace telmaro::address
