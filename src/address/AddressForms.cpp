// The other names of municipalities, towns, buildings and business addresses.
#include "address/AddressForms.h"

#include "address/AddressText.h"

#include <algorithm>

namespace telmaro::address {
namespace {

void addForm(std::vector<std::u16string>& forms, std::u16string form) {
  if (form.empty() || std::find(forms.begin(), forms.end(), form) != forms.end()) return;
  forms.push_back(std::move(form));
}

// The last run of digits in text: its start and end, or npos.
std::pair<std::size_t, std::size_t> lastNumber(std::u16string_view text) {
  std::size_t end = text.size();
  while (end > 0 && !isDigit(text[end - 1])) --end;
  if (end == 0) return {std::u16string_view::npos, std::u16string_view::npos};
  std::size_t start = end;
  while (start > 0 && isDigit(text[start - 1])) --start;
  return {start, end};
}

std::uint32_t numberAt(std::u16string_view digits) {
  std::uint32_t n = 0;
  for (char16_t c : digits) {
    if (n > 100'000'000) return n;
    n = n * 10 + std::uint32_t(c - u'0');
  }
  return n;
}

// 越中畑64地割~越中畑66地割 or 種市第15地割~第21地割: each name of the range; none when the
// two ends do not name numbers of one kind.
void addRange(std::vector<std::u16string>& forms, std::u16string_view part) {
  const std::size_t tilde = part.find(u'~');
  if (tilde == std::u16string_view::npos) return;
  const std::u16string_view left = part.substr(0, tilde);
  const std::u16string_view right = part.substr(tilde + 1);
  const auto [ls, le] = lastNumber(left);
  const auto [rs, re] = lastNumber(right);
  if (ls == std::u16string_view::npos || rs == std::u16string_view::npos) return;
  const std::u16string_view head = left.substr(0, ls);
  const std::u16string_view tail = left.substr(le);
  const std::u16string_view rightHead = right.substr(0, rs);
  if (right.substr(re) != tail || head.size() < rightHead.size() ||
      head.substr(head.size() - rightHead.size()) != rightHead) {
    return;
  }
  for (std::size_t k = 0; k < rightHead.size(); ++k) {
    if (isDigit(rightHead[k])) return;
  }
  const std::uint32_t from = numberAt(left.substr(ls, le - ls));
  const std::uint32_t to = numberAt(right.substr(rs, re - rs));
  if (to < from || to - from > 200) return;
  for (std::uint32_t n = from; n <= to; ++n) {
    std::u16string name(head);
    for (char c : std::to_string(n)) name.push_back(char16_t(c));
    name.append(tail);
    addForm(forms, std::move(name));
  }
}

}  // namespace

std::size_t oazaPrefix(std::u16string_view text) {
  if (text.substr(0, 2) == std::u16string_view(u"大字")) return 2;
  if (text.substr(0, 1) == std::u16string_view(u"字")) return 1;
  return 0;
}

std::vector<std::u16string> municipalityForms(const QString& city) {
  std::vector<std::u16string> forms;
  addForm(forms, canonicalKey(city));
  const qsizetype gun = city.indexOf(u'郡');
  if (gun >= 1 && gun + 1 < city.size() && (city.endsWith(u'町') || city.endsWith(u'村'))) {
    addForm(forms, canonicalKey(QStringView(city).mid(gun + 1)));
  }
  if (city.endsWith(u'区')) {
    const qsizetype shi = city.lastIndexOf(u'市', city.size() - 2);
    if (shi >= 1 && shi + 2 < city.size()) {
      addForm(forms, canonicalKey(QStringView(city).mid(shi + 1)));
      addForm(forms, canonicalKey(QStringView(city).left(shi + 1)));
    }
  }
  return forms;
}

std::vector<std::u16string> townNameForms(std::u16string_view key) {
  std::vector<std::u16string> forms;
  if (!oazaPrefix(key) && key.find_first_of(u"、~") == std::u16string_view::npos) return forms;
  const auto addName = [&](std::u16string_view name) {
    if (name.empty()) return;
    if (name.find(u'~') != std::u16string_view::npos) {
      addRange(forms, name);
      return;
    }
    if (name != key) addForm(forms, std::u16string(name));
    if (const std::size_t oaza = oazaPrefix(name); oaza && name.size() > oaza) {
      addForm(forms, std::u16string(name.substr(oaza)));
    }
  };
  std::size_t start = 0;
  while (start <= key.size()) {
    std::size_t end = key.find(u'、', start);
    if (end == std::u16string_view::npos) end = key.size();
    addName(key.substr(start, end - start));
    start = end + 1;
  }
  return forms;
}

namespace {

// Words that end many buildings' names and name none by themselves.
bool isGenericBuildingWord(std::u16string_view form) {
  for (const char16_t* word : {u"ビル", u"ビルディング", u"ビルヂング", u"タワー", u"センター", u"プレイス", u"ヒルズ",
                               u"スクエア", u"ガーデン", u"ゲート", u"本館", u"新館", u"本社ビル"}) {
    if (form == word) return true;
  }
  return false;
}

}  // namespace

std::vector<std::u16string> buildingForms(std::u16string_view baseKey, std::u16string_view buildingKey,
                                          QStringView stored) {
  std::vector<std::u16string> forms;
  if (buildingKey.size() <= baseKey.size()) return forms;
  const std::u16string_view rest = buildingKey.substr(baseKey.size());
  if (rest.size() >= 2) addForm(forms, std::u16string(rest));
  // The shorter names must still name one building: not a bare ビル or タワー.
  const auto addShort = [&](std::u16string form) {
    if (form.size() >= 4 && !isGenericBuildingWord(form)) addForm(forms, std::move(form));
  };
  if (rest.substr(0, baseKey.size()) == baseKey) addShort(std::u16string(rest.substr(baseKey.size())));
  const qsizetype dot = std::max(stored.lastIndexOf(u'・'), stored.lastIndexOf(u'･'));
  if (dot >= 0) addShort(canonicalKey(stored.mid(dot + 1)));
  return forms;
}

std::size_t officeFormInto(std::u16string_view text, char16_t* out, std::uint64_t& hash, std::uint32_t* from) {
  std::size_t n = 0;
  hash = kHashStart;
  const std::size_t skipped = oazaPrefix(text);
  text = text.substr(skipped);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == kBreak || isMark(c)) {
      // Marks (or blanks) before a number are a dash. A break between two numbers keeps them
      // apart, blank or none: １－６－１四谷タワー, whose 四 the normaliser made a digit, and
      // 2-8-1 3階 are not 1-6-14 and 2-8-13.
      bool mark = false;
      bool broken = false;
      std::size_t j = i;
      for (; j < text.size() && (text[j] == kBreak || isMark(text[j])); ++j) (text[j] == kBreak ? broken : mark) = true;
      const bool apart = broken && n > 0 && isDigit(out[n - 1]);
      if (j < text.size() && isDigit(text[j]) && (mark || apart)) {
        if (from) from[n] = std::uint32_t(skipped + j - 1);
        out[n++] = apart ? u'/' : u'-';
        hash = hashOn(hash, out[n - 1]);
      }
      i = j - 1;
      continue;
    }
    const bool floor = c == u'階' && n > 0 && isDigit(out[n - 1]);
    if (from) from[n] = std::uint32_t(skipped + i);
    out[n++] = floor ? u'F' : c;
    hash = hashOn(hash, out[n - 1]);
  }
  return n;
}

std::u16string officeForm(std::u16string_view text) {
  std::u16string out(text.size(), u'\0');
  std::uint64_t hash;
  out.resize(officeFormInto(text, out.data(), hash));
  return out;
}

std::optional<QString> numberedRange(QStringView city, QStringView townName) {
  static const QString kNext = QStringLiteral("の次に");
  static const QString kEnd = QStringLiteral("がくる場合");
  const qsizetype next = townName.indexOf(kNext);
  if (next < 1 || !townName.endsWith(kEnd)) return std::nullopt;
  if (!city.endsWith(townName.left(next))) return std::nullopt;
  const qsizetype from = next + kNext.size();
  const qsizetype size = townName.size() - kEnd.size() - from;
  if (size <= 0) return std::nullopt;
  return townName.mid(from, size).toString();
}

}  // namespace telmaro::address
