// Finding the town an address names after its municipality: as the text writes it, after a
// leading 大字 or 字, after a Kyoto street direction or the municipality written once more, and
// else in the folded form (variant kanji, 大字 and 字 within the name, a district's 区).
#include "address/AddressForms.h"
#include "address/AddressTail.h"
#include "address/Resolver.h"

#include <QChar>

#include <algorithm>

namespace telmaro::address {

namespace {

// The hit of muni in hits, or end.
auto hitOf(std::pmr::vector<TownHit>& hits, std::uint32_t muni) {
  return std::find_if(hits.begin(), hits.end(), [&](const TownHit& h) { return h.muni == muni; });
}

// Keeps hit as muni's when it reaches further into the text than the one there.
void keepFurthest(std::pmr::vector<TownHit>& hits, TownHit hit) {
  auto same = hitOf(hits, hit.muni);
  if (same == hits.end()) {
    hits.push_back(std::move(hit));
  } else if (same->end() < hit.end()) {
    *same = std::move(hit);
  }
}

// Where a district's name (X区, one to five letters and 区) ends at the start of text; 0: none.
std::size_t districtEnd(std::u16string_view text) {
  for (std::size_t i = 1; i < text.size() && i <= 5; ++i) {
    if (text[i] == u'区') return i + 1;
    if (!isNameLetter(text[i])) return 0;
  }
  return 0;
}

}  // namespace

bool Resolver::droppedBefore(std::size_t at) const {
  if (at == 0 || at >= s_.size()) return false;
  const std::uint32_t from = text_.from[at - 1] + 1;
  const std::uint32_t to = text_.from[at];
  for (std::uint32_t i = from; i < to && i < std::uint32_t(source_.size()); ++i) {
    const char16_t c = source_[i].unicode();
    if (c == u'・' || c == u'･' || QChar::isSpace(c) || QChar::category(c) == QChar::Punctuation_Open ||
        QChar::category(c) == QChar::Punctuation_Close) {
      return true;
    }
  }
  return false;
}

bool Resolver::endsInBuilding(const TownHit& hit) const {
  if (!hit.table) return false;
  bool floors = false;
  hit.table->forEach(hit.towns, [&](std::uint32_t t) { floors |= d_.towns[t].floors; });
  return floors;
}

bool Resolver::letterAt(std::size_t i) const {
  if (i >= s_.size()) return false;
  const char16_t c = s_[i];
  if (isNameLetter(c)) return true;
  if (!isDigit(c)) return false;
  // A kanji numeral inside a name (千歳, 八代, 十日町) reads as digits; as a number only where
  // a number would end (二十五丁目, 千二百三番地, ２５).
  const char16_t written = source_[text_.from[i]].unicode();
  if ((written >= u'0' && written <= u'9') || (written >= u'０' && written <= u'９')) return false;
  std::size_t j = i;
  while (j < s_.size() && isDigit(s_[j])) ++j;
  return j < s_.size() && isNameLetter(s_[j]);
}

bool Resolver::boundaryAt(std::size_t at) const {
  if (at >= s_.size()) return true;
  return !letterAt(at) || droppedBefore(at) || beginsNumberForm(s_, at);
}

// The municipality written once more after itself (港区港区芝浦, 東京都港区東京都港区芝浦): where the
// town's name then begins, or start when it is not.
std::size_t Resolver::repeatedEnd(std::size_t start, std::span<const std::uint32_t> munis) const {
  const std::size_t from = start;
  if (munis.empty()) return from;
  const Municipality& first = d_.munis[munis.front()];
  const std::u16string& pref = d_.prefs[first.pref].key;
  if (s_.substr(start, pref.size()) == pref) start = skipMarks(start + pref.size());
  // The name as written the first time: the text of the municipality's reading.
  const std::u16string_view written = s_.substr(muniAt_, from - muniAt_);
  std::size_t length = written.size();
  while (length > 0 && isPartMarkAt(written, length - 1)) --length;
  if (length == 0 || s_.substr(start, length) != written.substr(0, length)) return from;
  return skipMarks(start + length);
}

void Resolver::exactTowns(std::span<const std::uint32_t> munis, std::size_t from, const std::u16string& direction,
                          std::pmr::vector<TownHit>& hits) {
  std::size_t longest = 0;
  for (std::uint32_t m : munis) longest = std::max<std::size_t>(longest, d_.munis[m].longestTown);
  const PrefixHashes ph(s_.substr(from), longest);
  for (std::uint32_t m : munis) {
    const Municipality& muni = d_.munis[m];
    for (std::size_t k = ph.size; k >= 1; --k) {
      if (ph.n[k] > muni.longestTown || !ph.worthProbing(k, muni.townLengths)) continue;
      const std::uint32_t found = d_.townKeys.find(m, ph.h[k], s_.substr(from, k));
      if (found == RegionTable::kAbsent) continue;
      // Not a town named 大 before 字 (大字５ is no town 大 and a 字).
      if (k == 1 && from + 1 < s_.size() && s_[from + 1] == u'字' && (s_[from] == u'大' || s_[from] == u'小')) continue;
      keepFurthest(hits, TownHit{m, from, k, &d_.townKeys, found, kNone, direction, kNone, TownFound::Exact});
      break;
    }
  }
}

// The towns of munis that the folded text from start names, for the municipalities whose exact
// hit, if any, the text goes on past with letters; kept where they reach further. After a
// municipality that is no designated city's ward, a district's name before the town is read
// with its 区 left out (江刺区伊手 for 江刺伊手) or left out whole (海山区相賀 for 相賀).
void Resolver::foldedTowns(std::span<const std::uint32_t> munis, std::size_t start, std::pmr::vector<TownHit>& hits) {
  std::pmr::vector<std::uint32_t> open(&arena_);
  for (std::uint32_t m : munis) {
    auto hit = hitOf(hits, m);
    // Not past a 字 or 小字 after a whole town (上土棚字中 is 上土棚 and its 小字 中, not a town
    // 上土棚中): only 大字 names a town the data may write without it.
    const bool aza = hit != hits.end() && (s_.substr(hit->end(), 1) == u"字" || s_.substr(hit->end(), 2) == u"小字");
    if (hit == hits.end() || (letterAt(hit->end()) && !aza)) {
      open.push_back(m);
    }
  }
  if (open.empty() || start >= s_.size()) return;
  const std::size_t end = std::min(s_.size(), start + PrefixHashes::kMax);
  const std::size_t district = districtEnd(s_.substr(start, end - start));
  for (int pass = 0; pass < 3; ++pass) {
    // 0: folded; 1: a district's 区 left out; 2: the district left out.
    if (pass > 0 && !district) break;
    // Only where the data writes no districts itself (南相馬市原町区大町): there a district the text
    // names otherwise is none of its own.
    if (pass == 2) {
      std::pmr::vector<std::uint32_t> free(&arena_);
      for (std::uint32_t m : open) {
        if (!d_.munis[m].ward && !d_.munis[m].districts) free.push_back(m);
      }
      exactTowns(free, start + district, std::u16string(), hits);
      for (TownHit& h : hits) {
        if (h.start == start + district && h.found == TownFound::Exact) h.found = TownFound::Folded;
      }
    }
    foldInto(s_, pass == 2 ? start + district : start, end, folded_, pass == 1);
    const std::u16string_view f = folded_.view();
    std::size_t longest = 0;
    for (std::uint32_t m : open) longest = std::max<std::size_t>(longest, d_.munis[m].longestFolded);
    const PrefixHashes ph(f, longest);
    for (std::uint32_t m : open) {
      const Municipality& muni = d_.munis[m];
      if (pass > 0 && (muni.ward || muni.districts)) continue;
      for (std::size_t k = ph.size; k >= 1; --k) {
        if (k > muni.longestFolded || !(muni.foldedLengths & lengthBit(k))) continue;
        const std::uint32_t found = d_.foldedKeys.find(m, ph.h[k], f.substr(0, k));
        if (found == RegionTable::kAbsent) continue;
        // Its end after the last character it matched: what folding left out after it (字 before
        // a 小字) is the text's after the town.
        const std::size_t hitEnd = folded_.at[k - 1] + 1;
        keepFurthest(hits, TownHit{m, start, hitEnd - start, &d_.foldedKeys, found, kNone, {}, kNone, TownFound::Folded});
        break;
      }
    }
  }
}

std::pmr::vector<TownHit> Resolver::findTowns(std::span<const std::uint32_t> munis, std::size_t start,
                                              bool boundaryOnly) {
  std::pmr::vector<TownHit> hits(&arena_);
  hits.reserve(munis.size() < 8 ? munis.size() : 8);
  start = skipMarks(start);
  // Where the town's name may begin: at once, after a 大字 or 字, after a street direction, after
  // the municipality written once more.
  std::pmr::vector<std::pair<std::size_t, std::u16string>> starts(&arena_);
  starts.reserve(3);
  starts.emplace_back(start, std::u16string());
  if (const std::size_t oaza = oazaPrefix(s_.substr(start)); oaza) starts.emplace_back(start + oaza, std::u16string());
  bool directions = false;
  for (std::uint32_t m : munis) directions |= d_.munis[m].directions;
  if (directions) {
    for (auto& from : directionStarts(start)) starts.push_back(std::move(from));
  }
  if (const std::size_t again = repeatedEnd(start, munis); again != start) starts.emplace_back(again, std::u16string());
  for (const auto& [from, direction] : starts) exactTowns(munis, from, direction, hits);
  // Numbers right after the municipality's name (岡谷市の次に番地がくる場合). A town whose
  // name is a number (下田市の一丁目) then reads the same text another way: both are offered.
  if (!boundaryOnly && start < s_.size() && isDigit(s_[start]) && !letterAt(start)) {
    for (std::uint32_t m : munis) {
      if (d_.munis[m].numbered == kNone) continue;
      auto same = hitOf(hits, m);
      if (same == hits.end()) {
        hits.push_back(TownHit{m, start, 0, nullptr, RegionTable::kAbsent, d_.munis[m].numbered, {}, kNone,
                               TownFound::Exact});
      } else if (same->start == start &&
                 std::all_of(s_.begin() + std::ptrdiff_t(start), s_.begin() + std::ptrdiff_t(same->end()),
                             [](char16_t c) { return isDigit(c) || isMark(c); })) {
        same->alsoNumbered = d_.munis[m].numbered;  // a town named by a number alone
      }
    }
  }
  foldedTowns(munis, start, hits);
  // A name the text ends where the data's ends outranks one the text goes on past with letters
  // (東京都中央区日本橋茅場町 is not 大阪市中央区日本橋 and a 小字 茅場町).
  const auto clean = [&](const TownHit& h) { return boundaryAt(h.end()) || endsInBuilding(h); };
  if (boundaryOnly) {
    // Looking beyond the municipality written: only names of two letters or more that are not a
    // number (no town 一丁目 of another municipality for 1丁目).
    hits.erase(std::remove_if(hits.begin(), hits.end(),
                              [&](const TownHit& h) { return h.length < 2 || (isDigit(s_[h.start]) && !letterAt(h.start)); }),
               hits.end());
  }
  if (boundaryOnly || (hits.size() > 1 && std::any_of(hits.begin(), hits.end(), clean))) {
    hits.erase(std::remove_if(hits.begin(), hits.end(), [&](const TownHit& h) { return !clean(h); }), hits.end());
  }
  // A town the text names as it is written has no rival in one found only folded.
  if (std::any_of(hits.begin(), hits.end(), [](const TownHit& h) { return h.found == TownFound::Exact; }) &&
      std::any_of(hits.begin(), hits.end(), [](const TownHit& h) { return h.found == TownFound::Folded; })) {
    std::size_t exactEnd = 0;
    for (const TownHit& h : hits) {
      if (h.found == TownFound::Exact) exactEnd = std::max(exactEnd, h.end());
    }
    hits.erase(std::remove_if(hits.begin(), hits.end(),
                              [&](const TownHit& h) { return h.found == TownFound::Folded && h.end() <= exactEnd; }),
               hits.end());
  }
  return hits;
}

// Where a town's name may begin after a Kyoto street direction written before it
// (寺町通御池上る上本能寺前町), with the direction: after each direction word, the last first.
std::vector<std::pair<std::size_t, std::u16string>> Resolver::directionStarts(std::size_t start) {
  std::vector<std::pair<std::size_t, std::u16string>> out;
  const std::u16string_view text = s_.substr(start, std::min<std::size_t>(s_.size() - start, 60));
  if (text.find(u'通') == std::u16string_view::npos) return out;
  for (std::size_t i = text.size(); i-- > 1;) {
    const std::size_t end = directionWordEnd(text, i);
    if (!end || end >= text.size()) continue;
    // 上る４丁目, 上る２筋目: a count of blocks after the direction belongs to it.
    std::size_t counted = end;
    while (counted < text.size() && isDigit(text[counted])) ++counted;
    if (counted > end && counted < text.size() && text[counted] == kChome) {
      ++counted;
    } else if (counted > end && text.substr(counted, 2) == u"筋目") {
      counted += 2;
    } else {
      counted = end;
    }
    if (counted >= text.size()) continue;
    if (counted != end) out.emplace_back(start + counted, directionForm(text.substr(0, counted)));
    out.emplace_back(start + end, directionForm(text.substr(0, end)));
  }
  return out;
}

// A Kyoto street direction written after the town's name: 上本能寺前町寺町通御池上る.
std::u16string Resolver::directionAfter(std::u16string_view tail) {
  const std::u16string_view text = tail.substr(0, std::min<std::size_t>(tail.size(), 60));
  for (std::size_t i = text.size(); i-- > 1;) {
    if (const std::size_t end = directionWordEnd(text, i)) return directionForm(text.substr(0, end));
  }
  return {};
}

}  // namespace telmaro::address
