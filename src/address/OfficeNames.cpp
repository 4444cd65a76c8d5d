// Business offices' names as the engine compares them.
#include "address/OfficeNames.h"

#include "address/AddressFold.h"
#include "address/AddressText.h"

#include <QString>

#include <algorithm>
#include <array>
#include <vector>

namespace telmaro::address {
namespace {

// The words of a body's kind, as written in brackets or as one character (（株）, ㈱); dropped
// before the text is normalised, since normalising drops the brackets.
constexpr std::array<std::u16string_view, 24> kShortKinds = {
    u"（株）", u"(株)", u"㈱", u"（有）", u"(有)", u"㈲", u"（同）", u"(同)", u"（名）", u"（資）", u"（社）", u"(社)",
    u"㈳", u"（財）", u"(財)", u"㈶", u"（学）", u"(学)", u"（医）", u"(医)", u"（福）", u"(福)", u"（独）", u"（特）",
};

// The same words in full.
constexpr std::array<std::u16string_view, 29> kKinds = {
    u"特定非営利活動法人", u"国立研究開発法人", u"地方独立行政法人", u"独立行政法人", u"国立大学法人",
    u"大学共同利用機関法人", u"一般社団法人", u"一般財団法人", u"社団法人", u"財団法人",
    u"公益社団法人",     u"公益財団法人",     u"社会福祉法人", u"社会医療法人", u"医療法人社団", u"医療法人財団",
    u"医療法人",         u"学校法人",         u"宗教法人",     u"株式会社",     u"有限会社",     u"合同会社",
    u"合名会社",         u"合資会社",         u"相互会社",     u"NPO法人",      u"農事組合法人", u"協同組合",
    u"事業協同組合",
};

// The kana Japan Post writes for them (in the key's folded kana: ガ as ケ, small letters large).
constexpr std::array<std::u16string_view, 10> kKanaKinds = {
    u"カブシキケイシヤ", u"カブシキカイシヤ", u"ユウゲンケイシヤ", u"ユウゲンカイシヤ", u"ゴウドウケイシヤ",
    u"ゴウドウカイシヤ", u"(カブ)",          u"カ)",              u"(ユウ)",            u"(カ)",
};

std::u16string dropShortKinds(QStringView name) {
  std::u16string text(reinterpret_cast<const char16_t*>(name.utf16()), std::size_t(name.size()));
  // Each of them holds a bracket or is one of the enclosed characters.
  if (text.find_first_of(u"(（㈱㈲㈳㈶") == std::u16string::npos) return text;
  for (std::u16string_view word : kShortKinds) {
    for (std::size_t at = text.find(word); at != std::u16string::npos; at = text.find(word, at)) text.erase(at, word.size());
  }
  return text;
}

void dropWords(std::u16string& key, std::u16string_view word) {
  for (std::size_t at = key.find(word); at != std::u16string::npos; at = key.find(word, at)) key.erase(at, word.size());
}

}  // namespace

// kKinds as keys compare them, the longest first (公益社団法人 goes before 社団法人 can), by the
// word each holds: 法人, 会社, 組合 (農事組合法人 under both).
constexpr std::array<std::u16string_view, 3> kKindMarks = {u"法人", u"会社", u"組合"};
struct KindKey {
  std::u16string key;
  std::size_t mark;  // where the group's mark first stands in it
};
const std::array<std::vector<KindKey>, 3>& kindKeys() {
  static const std::array<std::vector<KindKey>, 3> keys = [] {
    std::array<std::vector<KindKey>, 3> out;
    for (std::u16string_view word : kKinds) {
      const std::u16string key = canonicalKey(QStringView(word.data(), qsizetype(word.size())));
      for (std::size_t m = 0; m < kKindMarks.size(); ++m) {
        if (const std::size_t at = key.find(kKindMarks[m]); at != std::u16string::npos) out[m].push_back({key, at});
      }
    }
    for (auto& group : out) {
      std::stable_sort(group.begin(), group.end(), [](const auto& a, const auto& b) { return a.key.size() > b.key.size(); });
    }
    return out;
  }();
  return keys;
}

// dropWords(text, kind.key) for each kind of a group in turn, looking for a kind only where
// the group's mark stands in text: the marks are found once, and again after a kind is dropped.
void dropKinds(std::u16string& text, std::u16string_view mark, const std::vector<KindKey>& kinds) {
  thread_local std::vector<std::size_t> marks;
  const auto findMarks = [&] {
    marks.clear();
    for (std::size_t p = text.find(mark); p != std::u16string::npos; p = text.find(mark, p + 1)) marks.push_back(p);
  };
  findMarks();
  for (const KindKey& kind : kinds) {
    // As dropWords: the leftmost from `from` on, dropped, then the next from where it stood.
    std::size_t from = 0;
    for (std::size_t i = 0; i < marks.size();) {
      const std::size_t p = marks[i];
      if (p < kind.mark || p - kind.mark < from ||
          std::u16string_view(text).substr(p - kind.mark, kind.key.size()) != kind.key) {
        ++i;
        continue;
      }
      from = p - kind.mark;
      text.erase(from, kind.key.size());
      findMarks();
      if (marks.empty()) return;
      i = 0;
    }
  }
}

void appendOfficeNamePart(QStringView name, std::u16string& parts) {
  // The short kinds each hold a bracket or are one of the enclosed characters.
  // (, （ and the enclosed ㈱ to ㈶ (㈴ ㈵ among them, which only cost the longer way).
  const auto shortKind = [](QChar q) {
    const char16_t c = q.unicode();
    return c == u'(' || c == u'（' || (c >= u'㈱' && c <= u'㈶');
  };
  if (std::none_of(name.begin(), name.end(), shortKind)) {
    appendNameKeyForm(name, parts);
    return;
  }
  const std::u16string text = dropShortKinds(name);
  appendNameKeyForm(QStringView(text.data(), qsizetype(text.size())), parts);
}

void officeNameKeyInto(std::u16string_view parts, std::u16string& key) {
  // Which marks parts holds, in one look at it.
  static_assert(kKindMarks[0] == u"法人" && kKindMarks[1] == u"会社" && kKindMarks[2] == u"組合");
  std::array<bool, kKindMarks.size()> holds{};
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    switch (parts[i]) {
      case u'法': holds[0] = holds[0] || parts[i + 1] == u'人'; break;
      case u'会': holds[1] = holds[1] || parts[i + 1] == u'社'; break;
      case u'組': holds[2] = holds[2] || parts[i + 1] == u'合'; break;
      default: break;
    }
  }
  if (std::none_of(holds.begin(), holds.end(), [](bool h) { return h; })) {
    foldedFormInto(parts, key);
    return;
  }
  thread_local std::u16string kept;
  kept.assign(parts);
  for (std::size_t m = 0; m < kKindMarks.size(); ++m) {
    if (holds[m]) dropKinds(kept, kKindMarks[m], kindKeys()[m]);
  }
  foldedFormInto(kept, key);
}

bool isKindOfBody(std::u16string_view parts) {
  // Each ends in one of these, and is four to ten characters long.
  if (parts.size() < 4 || parts.size() > 10) return false;
  const char16_t last = parts.back();
  if (last != u'人' && last != u'社' && last != u'合' && last != u'団') return false;
  for (const auto& group : kindKeys()) {
    for (const KindKey& kind : group) {
      if (kind.key == parts) return true;
    }
  }
  return false;
}

std::u16string officeNameKey(QStringView name) {
  std::u16string parts, key;
  appendOfficeNamePart(name, parts);
  officeNameKeyInto(parts, key);
  return key;
}

std::u16string officeKanaKey(QStringView kana) {
  // The brackets of (ｶﾌﾞ) go when the text is normalised: the kana words with them first.
  std::u16string text(reinterpret_cast<const char16_t*>(kana.utf16()), std::size_t(kana.size()));
  if (text.find_first_of(u"()（）") != std::u16string::npos) {
    for (std::u16string_view word : {u"(ｶﾌﾞ)", u"(ﾕｳ)", u"(ｶ)", u"ｶ)", u"（カブ）", u"（カ）"}) dropWords(text, word);
  }
  std::u16string key = kanaKey(nameKeyForm(QStringView(text.data(), qsizetype(text.size()))));
  // Each holds カ, ユ or ケ.
  if (key.find_first_of(u"カユケ") != std::u16string::npos) {
    for (std::u16string_view word : kKanaKinds) dropWords(key, word);
  }
  key.erase(std::remove_if(key.begin(), key.end(), [](char16_t c) { return c == u'-' || c == u'・'; }), key.end());
  return key;
}

bool namesOffice(std::u16string_view written, std::u16string_view office) {
  if (written.empty() || office.empty()) return false;
  if (written == office) return true;
  return written.size() >= 3 && written.size() < office.size() && office.substr(0, written.size()) == written;
}

bool isKanaName(QStringView name) {
  bool kana = false;
  for (QChar c : name) {
    const char16_t u = c.unicode();
    if ((u >= 0x3041 && u <= 0x30FF) || (u >= 0xFF66 && u <= 0xFF9F)) {
      kana = true;
      continue;
    }
    switch (u) {
      case u'･': case u'-': case u'－': case u'‐': case u'―': case u'(': case u')': case u'（': case u'）':
        continue;
      default:
        if (!c.isSpace()) return false;
    }
  }
  return kana;
}

}  // namespace telmaro::address
