// Folding names and texts to their looser form.
#include "address/AddressFold.h"

#include "address/AddressText.h"

#include <QStringView>

#include <algorithm>
#include <utility>

namespace telmaro::address {
namespace {

// The character each ideograph (U+4E00–U+FAFF) is compared as in folded form; 0 for itself.
const std::vector<char16_t>& variantTable() {
  static const std::vector<char16_t> table = [] {
    std::vector<char16_t> t(0xFB00 - 0x4E00, 0);
    for (std::u16string_view row : variantKanjiRows()) {
      // The row's first character as the engine writes it (参 is the numeral 3).
      const std::u16string first = normalised(QStringView(row.data(), 1));
      const char16_t to = first.size() == 1 ? first[0] : row[0];
      for (std::size_t i = 1; i < row.size(); ++i) t[row[i] - 0x4E00] = to;
    }
    return t;
  }();
  return table;
}

// What foldChars makes of each character alone: its folded form, 0 where it is left out, or
// kInContext where what it becomes depends on its neighbours (ノ の 之 大 小 - 々), which
// foldChars then works out as the rule for each says.
constexpr char16_t kInContext = 0xFFFF;
const std::vector<char16_t>& foldTable() {
  static const std::vector<char16_t> table = [] {
    std::vector<char16_t> t(0x10000);
    const std::vector<char16_t>& variants = variantTable();
    for (std::uint32_t u = 0; u < 0x10000; ++u) {
      const char16_t c = canonical(char16_t(u));
      if (!c || c == u'字' || isPartMark(c)) {
        t[u] = 0;
      } else if (u == kInContext || QStringView(u"ノの之大小-々").contains(QChar(c))) {
        t[u] = kInContext;
      } else if (c >= 0x4E00 && c <= 0xFAFF) {
        t[u] = variants[c - 0x4E00] ? variants[c - 0x4E00] : c;
      } else {
        t[u] = c < 0x3090 || c > 0x30F1 ? c : variantOf(c);
      }
    }
    return t;
  }();
  return table;
}

bool isKanji(char16_t c) { return (c >= 0x4E00 && c <= 0x9FFF) || c == u'々' || (c >= 0xF900 && c <= 0xFAFF); }

bool isLetter(char16_t c) {
  return (c >= 0x3041 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) || c == u'々' || (c >= 0xF900 && c <= 0xFAFF);
}

// Folds the characters text[from, to) into out, calling at(i) for each one kept.
template <class At>
void foldChars(std::u16string_view text, std::size_t from, std::size_t to, bool district, std::u16string& out, At at) {
  std::size_t districtAt = std::u16string_view::npos;
  if (district) {
    for (std::size_t i = from; i < to && i < from + 6; ++i) {
      if (text[i] == u'区' && i > from) {
        districtAt = i;
        break;
      }
      if (!isLetter(text[i])) break;
    }
  }
  bool lastDigit = false;
  const char16_t* variants = variantTable().data();
  const auto variant = [variants](char16_t c) {
    if (c >= 0x4E00 && c <= 0xFAFF) {
      const char16_t to = variants[c - 0x4E00];
      return to ? to : c;
    }
    return c < 0x3090 || c > 0x30F1 ? c : variantOf(c);  // ゐ ゑ ヰ ヱ among them
  };
  const char16_t* fold = foldTable().data();
  // Written in place: each character gives one at most.
  std::size_t n = out.size();
  out.resize(n + (to > from ? to - from : 0));
  char16_t* o = out.data();
  for (std::size_t i = from; i < to; ++i) {
    if (i == districtAt) continue;
    if (const char16_t f = fold[text[i]]; f != kInContext) {
      if (f) {
        o[n++] = f;
        at(i);
        lastDigit = isDigit(text[i]);
      }
      continue;
    }
    const char16_t c = canonical(text[i]);
    if (!c) continue;
    if (c == u'字' || isPartMark(c)) continue;
    // ノ の 之 only between kanji (井ノ上, 西之島, 一の宮): in kana they are letters (ひがしの).
    if ((c == u'ノ' || c == u'の' || c == u'之') && n > 0 && (isKanji(o[n - 1]) || isDigit(o[n - 1])) &&
        i + 1 < to && isKanji(text[i + 1])) {
      continue;
    }
    if ((c == u'大' || c == u'小') && i + 1 < to && text[i + 1] == u'字') {
      ++i;
      continue;
    }
    if (c == u'-' && !lastDigit) continue;
    if (c == u'々' && n > 0) {  // the repeat mark as the character it repeats (領々家, 領領家)
      o[n] = o[n - 1];
      ++n;
      at(i);
      lastDigit = false;
      continue;
    }
    o[n++] = variant(c);
    at(i);
    lastDigit = isDigit(c);
  }
  out.resize(n);
}

}  // namespace

char16_t variantOf(char16_t c) {
  switch (c) {
    case u'ヱ': return u'エ';  // the kana of old spellings: ウヱノ for ウエノ
    case u'ヰ': return u'イ';
    case u'ゑ': return u'え';
    case u'ゐ': return u'い';
    default: break;
  }
  if (c < 0x4E00 || c > 0xFAFF) return c;
  const char16_t to = variantTable()[c - 0x4E00];
  return to ? to : c;
}

bool isPartMark(char16_t c) {
  switch (c) {
    case u'、': case u',': case u'/': case u'"': case u'\'': case u'“': case u'”': case u'‘': case u'’':
    case u'。': case u'.': case u':': case u';': case u'｡': case u'､': case u'〃': case u'|':
      return true;
    default:
      return false;
  }
}

bool isPartMarkAt(std::u16string_view text, std::size_t i) {
  if (i >= text.size()) return false;
  if (isPartMark(text[i])) return true;
  return text[i] == u'-' && (i == 0 || !isDigit(text[i - 1]));
}

std::u16string foldedForm(std::u16string_view text) {
  std::u16string out;
  foldedFormInto(text, out);
  return out;
}

void foldedFormInto(std::u16string_view text, std::u16string& out) {
  out.clear();
  out.reserve(text.size());
  foldChars(text, 0, text.size(), false, out, [](std::size_t) {});
}

void foldInto(std::u16string_view normalised, std::size_t from, std::size_t to, FoldedText& out, bool district) {
  out.chars.clear();
  out.at.clear();
  out.end = std::min(to, normalised.size());
  foldChars(normalised, from, out.end, district, out.chars,
            [&](std::size_t i) { out.at.push_back(std::uint32_t(i)); });
}

char16_t kanaFold(char16_t c) {
  if (c >= 0x3041 && c <= 0x3096) c = char16_t(c + 0x60);  // hiragana to katakana
  switch (c) {
    case u'ァ': return u'ア';
    case u'ィ': return u'イ';
    case u'ゥ': return u'ウ';
    case u'ェ': return u'エ';
    case u'ォ': return u'オ';
    case u'ッ': return u'ツ';
    case u'ャ': return u'ヤ';
    case u'ュ': return u'ユ';
    case u'ョ': return u'ヨ';
    case u'ヮ': return u'ワ';
    case u'ヂ': return u'ジ';
    case u'ヅ': return u'ズ';
    case u'ヲ': return u'オ';
    case u'ー': return 0;
    default: return c;
  }
}

std::u16string kanaKey(std::u16string_view normalised) {
  std::u16string out;
  out.reserve(normalised.size());
  for (char16_t c : normalised) {
    if (const char16_t k = canonical(c) ? kanaFold(canonical(c)) : 0) out.push_back(k);
  }
  return out;
}

}  // namespace telmaro::address
