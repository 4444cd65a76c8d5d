// The towns and municipalities that a text names only near their names: a town by its kana, a
// town or municipality written a character off (a typo, or a variant the table lacks), a town
// without the leading part of its name (神保町 for 神田神保町). Such a reading offers; it never
// decides.
#include "address/AddressForms.h"
#include "address/Resolver.h"

#include <algorithm>

namespace telmaro::address {
namespace {

// At most this many towns are offered as near the text.
constexpr std::size_t kMaxNearTowns = 10;

// Whether a and b differ by exactly one character put in, left out or changed.
bool oneOff(std::u16string_view a, std::u16string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  std::size_t i = 0;
  while (i < a.size() && a[i] == b[i]) ++i;
  if (a.size() == b.size()) return i < a.size() && a.substr(i + 1) == b.substr(i + 1);
  return a.substr(i) == b.substr(i + 1);
}

}  // namespace

std::pmr::vector<std::uint32_t> Resolver::nearTowns(std::uint32_t m, std::size_t at) {
  std::pmr::vector<std::uint32_t> out(&arena_);
  at = skipMarks(at);
  at += oazaPrefix(s_.substr(at));
  if (at >= s_.size()) return out;
  // Numbers before kana are part of the name (４じょうにし for ４条西).
  std::size_t kanaAt = at;
  while (kanaAt < s_.size() && isDigit(s_[kanaAt])) ++kanaAt;
  if (kanaAt > at && !(kanaAt < s_.size() && isKana(s_[kanaAt])) && !letterAt(at)) return out;
  const Municipality& muni = d_.munis[m];
  // (rank, town): the kana first, then a leading part left out, then a character off; within
  // a rank the longer names first.
  std::pmr::vector<std::pair<std::size_t, std::uint32_t>> found(&arena_);
  const auto add = [&](std::size_t rank, std::uint32_t t) {
    if (d_.towns[t].floors) return;
    for (auto& [r, town] : found) {
      if (town == t) {
        r = std::min(r, rank);
        return;
      }
    }
    found.emplace_back(rank, t);
  };
  // The town in kana: the run of kana (with the numbers of names such as ３じょう) the text writes
  // there, up to where a name may end, the longest first.
  if (kanaAt < s_.size() && isKana(s_[kanaAt])) {
    std::size_t end = kanaAt;
    while (end < s_.size() && (isKana(s_[end]) || isDigit(s_[end]))) ++end;
    for (std::size_t k = end; k > at; --k) {
      if (!isKana(s_[k - 1]) || (k < s_.size() && isKana(s_[k])) || !boundaryAt(k)) continue;
      const std::u16string key = kanaKey(s_.substr(at, k - at));
      bool found = false;
      if (!key.empty()) {
        d_.kanaKeys.forEach(d_.kanaKeys.find(m, hashOf(key), key), [&](std::uint32_t t) {
          add(0, t);
          found = true;
        });
      }
      if (found) break;
    }
  }
  foldInto(s_, at, std::min(s_.size(), at + 64), folded_);
  const std::u16string_view f = folded_.view();
  // The text as written, up to its first number: for names a character off before folding.
  std::size_t written = at;
  while (written < s_.size() && written < at + 64 && (letterAt(written) || !isDigit(s_[written]))) ++written;
  const std::u16string_view w = s_.substr(at, written - at);
  for (std::uint32_t t : muni.towns) {
    const std::u16string_view key = d_.towns[t].folded;
    const std::u16string_view exact = d_.towns[t].key;
    if (!exact.empty() && exact.size() >= 4 && !d_.towns[t].floors) {
      for (std::size_t length = exact.size() + 1; length + 1 >= exact.size(); --length) {
        if (length > w.size()) continue;
        if (oneOff(exact, w.substr(0, length)) && boundaryAt(at + length)) {
          add(200 - exact.size(), t);
          break;
        }
      }
    }
    if (key.size() < 3) continue;
    // The name without a leading part: the text begins with its last characters, at least two
    // and at least half of them.
    for (std::size_t length = std::min(key.size() - 1, f.size()); length >= 2 && length * 2 >= key.size(); --length) {
      if (key.substr(key.size() - length) == f.substr(0, length) && boundaryAt(folded_.endOf(length))) {
        add(100 - length, t);
        break;
      }
    }
    // A character off, folded: a character changed in names of four or more, put in or left out
    // in names of three or more (西井川 is no typo of 浜井川).
    for (std::size_t length = key.size() + 1; length + 1 >= key.size() && length >= 2; --length) {
      if (length > f.size() || (length == key.size() && key.size() < 4)) continue;
      if (oneOff(key, f.substr(0, length)) && boundaryAt(folded_.endOf(length))) {
        add(200 - key.size(), t);
        break;
      }
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [rank, t] : found) {
    if (out.size() == kMaxNearTowns) break;
    out.push_back(t);
  }
  return out;
}

std::uint32_t Resolver::nearMunicipality(std::uint32_t pref, std::size_t at, std::size_t* length) {
  foldInto(s_, at, std::min(s_.size(), at + 64), folded_);
  const std::u16string_view f = folded_.view();
  std::uint32_t found = kNone;
  std::size_t foundLength = 0;
  for (std::uint32_t m : d_.prefs[pref].munis) {
    const std::u16string key = foldedForm(d_.munis[m].key);
    // The name without its 郡, as addresses leave it out.
    const std::size_t gun = key.find(u'郡');
    for (std::u16string_view form : {std::u16string_view(key), gun == std::u16string::npos
                                                                     ? std::u16string_view()
                                                                     : std::u16string_view(key).substr(gun + 1)}) {
      if (form.size() < 3) continue;
      for (std::size_t n = form.size() + 1; n + 1 >= form.size(); --n) {
        // Anchored on the municipality's last character (市, 区, 町, 村), which is written right.
        if (n > f.size() || f[n - 1] != form.back() || !oneOff(form, f.substr(0, n))) continue;
        if (found != kNone && found != m) return kNone;
        found = m;
        foundLength = folded_.endOf(n) - at;
        break;
      }
    }
  }
  if (found != kNone) *length = foundLength;
  return found;
}

}  // namespace telmaro::address
