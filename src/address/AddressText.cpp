// Normalising addresses and names for comparison.
#include "address/AddressText.h"

#include "input/WidthForms.h"

#include <QChar>
#include <QString>

#include <array>
#include <vector>

namespace telmaro::address {
namespace {

// Placeholders of the first pass, resolved by the second with the characters around them.
constexpr char16_t kBlank = u'\uE010';    // a blank: a break between numbers, else nothing
constexpr char16_t kNumeral = u'\uE020';  // kNumeral + 0..9: a kanji digit
constexpr char16_t kTen = u'\uE02A';      // 十 拾
constexpr char16_t kHundred = u'\uE02B';  // 百
constexpr char16_t kThousand = u'\uE02C'; // 千

bool isHalfWidthKana(char16_t c) { return c >= 0xFF61 && c <= 0xFF9F; }

bool isBlank(char16_t c) {
  return c == u' ' || c == u'\u3000' || c == u'\t' || c == u'\u00A0' || c == u'\r' || c == u'\n' ||
         (c >= u'\u2000' && c <= u'\u200A') || c == u'\u202F' || c == u'\u205F';
}

// The first pass: one character at a time, without context. 0 drops the character.
char16_t foldedOther(char16_t c);

// A compatibility ideograph or Kangxi radical as NFKC writes it: the ideograph it stands for.
char16_t compatibilityIdeograph(char16_t c) {
  constexpr char16_t kCompat = 0xF900, kRadicals = 0x2F00;
  static const std::vector<char16_t> table = [] {
    std::vector<char16_t> t(0x200 + 0xD6);
    const auto fill = [&](char16_t first, std::size_t count, std::size_t at) {
      for (std::size_t i = 0; i < count; ++i) {
        const char16_t u = char16_t(first + i);
        const QString n = QString(QChar(u)).normalized(QString::NormalizationForm_KC);
        t[at + i] = n.size() == 1 ? n[0].unicode() : u;
      }
    };
    fill(kCompat, 0x200, 0);
    fill(kRadicals, 0xD6, 0x200);
    return t;
  }();
  return c >= kCompat ? table[c - kCompat] : table[0x200 + (c - kRadicals)];
}

inline char16_t folded(char16_t c) {
  // Kanji and kana, the bulk of an address, first.
  if (c >= 0x4E00 && c <= 0x9FFF) {
    switch (c) {
      case u'一': case u'壱': return char16_t(kNumeral + 1);
      case u'二': case u'弐': return char16_t(kNumeral + 2);
      case u'三': case u'参': return char16_t(kNumeral + 3);
      case u'四': return char16_t(kNumeral + 4);
      case u'五': return char16_t(kNumeral + 5);
      case u'六': return char16_t(kNumeral + 6);
      case u'七': return char16_t(kNumeral + 7);
      case u'八': return char16_t(kNumeral + 8);
      case u'九': return char16_t(kNumeral + 9);
      case u'十': case u'拾': return kTen;
      case u'百': return kHundred;
      case u'千': return kThousand;
      default: return c;
    }
  }
  if (c >= 0x3041 && c <= 0x30FA) {
    switch (c) {
      case u'ヶ': case u'ヵ': case u'が': case u'ガ': return u'ケ';
      default: return c;
    }
  }
  if (c >= 0xFF01 && c <= 0xFF5E) c = char16_t(c - 0xFEE0);  // full-width ASCII, then as ASCII
  if (c < 0x80) {
    if (c >= u'a' && c <= u'z') return char16_t(c - 0x20);
    if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') return kBlank;
    if (c < 0x20 || c == 0x7F) return 0;
    if (c == u'(' || c == u')' || c == u'[' || c == u']') return 0;
    return c;
  }
  return foldedOther(c);
}

char16_t foldedOther(char16_t c) {
  if (isBlank(c)) return kBlank;
  switch (c) {
    case u'〇': return kNumeral;
    case u'〜': return u'~';
    case u'\u2010': case u'\u2011': case u'\u2012': case u'\u2013': case u'\u2014': case u'\u2015':
    case u'\u2212': case u'\uFE63': case u'\u2043':
      return u'-';
    case u'（': case u'）': case u'「': case u'」': case u'『': case u'』': case u'［': case u'］':
    case u'【': case u'】': case u'〔': case u'〕':
      return 0;
    case u'・': case u'･':  // between numbers a boundary, as a blank is (16・17階)
      return kBlank;
    case u'\uFA11': return u'崎';  // 﨑
    default: break;
  }
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  if ((c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F00 && c <= 0x2FD5)) return compatibilityIdeograph(c);
  const QChar::Category cat = QChar::category(char32_t(c));
  if (cat == QChar::Other_Control || cat == QChar::Other_Format) return 0;
  if (cat == QChar::Separator_Space || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph) return kBlank;
  return c;
}

bool isNumeralPlaceholder(char16_t c) { return c >= kNumeral && c <= kThousand; }

// Whether a kanji numeral followed by c is the start of a name (千葉, 十日町, 七尾), not a number
// with its unit (二丁目, 三番地, 五号, 十条, 六線, 七地割, 四区) or a number written on (二の三).
bool beginsName(char16_t c) {
  if (!((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3041 && c <= 0x30FF))) return false;
  for (char16_t unit : std::u16string_view(u"丁番号条線地区組班階棟の之ノ号室")) {
    if (c == unit) return false;
  }
  return !isNumeralPlaceholder(c);
}
bool isDigitLike(char16_t c) { return isDigit(c) || isNumeralPlaceholder(c); }

struct Folded {
  std::vector<char16_t> chars;
  std::vector<std::uint32_t> from;
  std::size_t size = 0;
};

// Half-width katakana in full width, as ICU's Halfwidth-Fullwidth writes them, from a table
// made once with it: each character alone and with a voicing mark after it (ｶﾞ is ガ; ｱﾞ is ア
// and the combining mark U+3099, as ICU gives it).
struct WideKana {
  char16_t chars[3][2] = {};  // [alone, with ﾞ, with ﾟ][up to two characters]
};
const std::array<WideKana, 0x3F>& wideKana() {
  static const std::array<WideKana, 0x3F> table = [] {
    std::array<WideKana, 0x3F> t{};
    for (char16_t c = 0xFF61; c <= 0xFF9F; ++c) {
      const char16_t marks[3] = {0, 0xFF9E, 0xFF9F};
      for (int m = 0; m < 3; ++m) {
        QString half{QChar(c)};
        if (marks[m]) half += QChar(marks[m]);
        const QString wide = fullWidthForm(half);
        for (qsizetype k = 0; k < wide.size() && k < 2; ++k) t[c - 0xFF61].chars[m][k] = wide[k].unicode();
      }
    }
    return t;
  }();
  return table;
}

// folded(c) of every character, made once: a look-up instead of its tests.
const char16_t* foldedTable() {
  static const std::vector<char16_t> table = [] {
    std::vector<char16_t> t(0x10000);
    for (std::uint32_t u = 0; u < 0x10000; ++u) t[u] = folded(char16_t(u));
    return t;
  }();
  return table.data();
}

// The first pass over text; half-width katakana in full width.
void foldInto(QStringView text, Folded& out) {
  const std::size_t n = std::size_t(text.size());
  // A half-width kana gives at most two characters.
  if (out.chars.size() < 2 * n) {
    out.chars.resize(2 * n);
    out.from.resize(2 * n);
  }
  std::size_t k = 0;
  const char16_t* in = reinterpret_cast<const char16_t*>(text.utf16());
  char16_t* chars = out.chars.data();
  std::uint32_t* from = out.from.data();
  const char16_t* table = foldedTable();
  for (std::size_t i = 0; i < n;) {
    const char16_t c = in[i];
    if (!isHalfWidthKana(c)) {
      if (const char16_t f = table[c]) {
        chars[k] = f;
        from[k++] = std::uint32_t(i);
      }
      ++i;
      continue;
    }
    const int mark = i + 1 < n && in[i + 1] == 0xFF9E ? 1 : i + 1 < n && in[i + 1] == 0xFF9F ? 2 : 0;
    const char16_t* wide = wideKana()[c - 0xFF61].chars[mark];
    for (int w = 0; w < 2 && wide[w]; ++w) {
      if (const char16_t f = table[wide[w]]) {
        chars[k] = f;
        from[k++] = std::uint32_t(i);
      }
    }
    i += mark ? 2 : 1;
  }
  out.size = k;
}

// Writes the decimal digits of a run of kanji numerals at out[n], place by place when it holds
// no 十 百 千 (二〇 → 20), else by their multipliers (二十五 → 25, 千二百 → 1200); returns the
// new end. At most four digits a numeral of the run.
std::size_t appendNumeral(std::u16string_view run, char16_t* out, std::size_t n) {
  bool multipliers = false;
  for (char16_t c : run) multipliers |= c >= kTen;
  if (!multipliers) {
    for (char16_t c : run) out[n++] = char16_t(u'0' + (c - kNumeral));
    return n;
  }
  constexpr unsigned long long kCap = 1'000'000'000'000ull;
  unsigned long long total = 0;
  long long current = -1;
  for (char16_t c : run) {
    if (c < kTen) {
      current = (current < 0 ? 0 : current * 10) + (c - kNumeral);
      if (current > (long long)kCap) current = (long long)kCap;
      continue;
    }
    const unsigned long long unit = c == kTen ? 10 : c == kHundred ? 100 : 1000;
    total += (current < 0 ? 1 : (unsigned long long)current) * unit;
    if (total > kCap) total = kCap;
    current = -1;
  }
  if (current >= 0) total += (unsigned long long)current;
  char digits[24];
  int k = 0;
  do {
    digits[k++] = char('0' + total % 10);
    total /= 10;
  } while (total);
  // A short run of large numerals (千千 is 2000) may give more digits than characters; the
  // buffer holds four a numeral and sixteen more.
  while (k) out[n++] = char16_t(digits[--k]);
  return n;
}

template <class Chars, class Positions>
void normaliseImpl(QStringView text, Chars& chars, Positions* from) {
  // The first pass's buffer is kept by each thread from one call to the next.
  thread_local Folded f;
  foldInto(text, f);
  const std::u16string_view s(f.chars.data(), f.size);
  // Room for the longest result: a kanji numeral gives at most four digits a character.
  chars.resize(s.size() * 4 + 16);
  if (from) from->resize(chars.size() + 1);
  char16_t* out = chars.data();
  std::uint32_t* at = from ? from->data() : nullptr;
  std::size_t n = 0;
  const auto lastIsDigit = [&] { return n > 0 && isDigit(out[n - 1]); };
  const auto lastIsMark = [&] { return n > 0 && isMark(out[n - 1]); };
  const auto lastIsNumber = [&] { return n > 0 && (isDigit(out[n - 1]) || isMark(out[n - 1])); };
  // The next character that is not a blank, from i on.
  const auto nextSolid = [&](std::size_t i) -> char16_t {
    while (i < s.size() && s[i] == kBlank) ++i;
    return i < s.size() ? s[i] : 0;
  };
  const auto add = [&](char16_t c, std::uint32_t source) {
    if (at) at[n] = source;
    out[n++] = c;
  };
  for (std::size_t i = 0; i < s.size();) {
    const char16_t c = s[i];
    const std::uint32_t source = f.from[i];
    if (isNumeralPlaceholder(c)) {
      std::size_t end = i;
      while (end < s.size() && isNumeralPlaceholder(s[end])) ++end;
      // A numeral that begins a name after the numbers (２丁目１番１号千葉市…, ３番地 十日町市役所)
      // is kept apart from them, as a blank between two numbers keeps them apart.
      std::size_t next = end;
      while (next < s.size() && s[next] == kBlank) ++next;
      if (lastIsNumber() && next < s.size() && beginsName(s[next])) add(kBreak, source);
      const std::size_t before = n;
      n = appendNumeral(s.substr(i, end - i), out, n);
      if (at) std::fill(at + before, at + n, source);
      i = end;
      continue;
    }
    if (lastIsDigit()) {
      if (c == u'丁') {
        const bool me = i + 1 < s.size() && s[i + 1] == u'目';
        add(kChome, source);
        i += me ? 2 : 1;
        continue;
      }
      if (c == u'番') {
        const bool chi = i + 1 < s.size() && s[i + 1] == u'地';
        add(chi ? kBanchi : kBan, source);
        i += chi ? 2 : 1;
        continue;
      }
      if (c == u'号') {
        add(kGo, source);
        ++i;
        continue;
      }
    }
    switch (c) {
      case kBlank:
        if (lastIsDigit() && isDigitLike(nextSolid(i))) add(kBreak, source);
        break;
      // ー and の between numbers are hyphens (2ー3, 5の2); elsewhere letters of names. After a
      // mark they add nothing (５番地の３ is 5番地3).
      case u'ー': case u'の': case u'ノ': case u'之':
        if (!(lastIsNumber() && isDigitLike(nextSolid(i + 1)))) {
          add(c, source);
        } else if (!lastIsMark()) {
          add(u'-', source);
        }
        break;
      case u'-':
        if (!lastIsMark() || !isDigitLike(nextSolid(i + 1))) add(c, source);
        break;
      default:
        add(c, source);
        break;
    }
    ++i;
  }
  chars.resize(n);
  if (from) {
    (*from)[n] = std::uint32_t(text.size());
    from->resize(n + 1);
  }
}

}  // namespace

void normaliseInto(QStringView text, NormalText& out) {
  out.chars.clear();
  out.from.clear();
  normaliseImpl(text, out.chars, &out.from);
}

NormalText normalise(QStringView text) {
  NormalText out;
  normaliseInto(text, out);
  return out;
}

std::u16string normalised(QStringView text) {
  std::u16string chars;
  normaliseImpl(text, chars, static_cast<std::vector<std::uint32_t>*>(nullptr));
  return chars;
}

std::u16string nameKeyForm(QStringView text) {
  std::u16string out;
  appendNameKeyForm(text, out);
  return out;
}

void appendNameKeyForm(QStringView text, std::u16string& out) {
  // The first pass's buffer is kept by each thread from one call to the next.
  thread_local Folded f;
  foldInto(text, f);
  std::size_t n = out.size();
  out.resize(n + f.size * 4 + 4);  // a kanji numeral gives at most four digits a character
  for (std::size_t i = 0; i < f.size;) {
    const char16_t c = f.chars[i];
    if (isNumeralPlaceholder(c)) {
      std::size_t end = i;
      while (end < f.size && isNumeralPlaceholder(f.chars[end])) ++end;
      n = appendNumeral(std::u16string_view(f.chars.data() + i, end - i), out.data(), n);
      i = end;
      continue;
    }
    if (c != kBlank) out[n++] = c;
    ++i;
  }
  out.resize(n);
}

std::u16string canonicalKey(QStringView text) {
  std::u16string s = normalised(text);
  std::size_t n = 0;
  for (char16_t c : s) {
    if (const char16_t k = canonical(c)) s[n++] = k;
  }
  s.resize(n);
  return s;
}

std::u16string canonicalForm(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (const char16_t k = canonical(c)) out.push_back(k);
  }
  return out;
}

bool sameCanonical(std::u16string_view a, std::u16string_view b) {
  // A name found in a table is almost always written in the text exactly as the table holds
  // it, without a mark, break or ノ to skip: equal characters have equal canonical forms.
  if (a == b) return true;
  std::size_t i = 0, j = 0;
  while (true) {
    while (i < a.size() && !canonical(a[i])) ++i;
    while (j < b.size() && !canonical(b[j])) ++j;
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (canonical(a[i]) != canonical(b[j])) return false;
    ++i;
    ++j;
  }
}

}  // namespace telmaro::address
