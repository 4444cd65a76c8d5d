// Answering one text: a postal code, or an address read as prefecture, municipality, town and
// what follows, with a leading 〒 code checked against what the address gives.
#include "address/AddressIndex.h"

#include "address/AddressForms.h"
#include "address/IndexData.h"
#include "address/TownJudge.h"
#include "input/PostalCodeForm.h"

#include <algorithm>
#include <array>
#include <memory_resource>

namespace telmaro {

using namespace address;

namespace {

// The hashes of the first 1, 2, ... characters of text (h[k] covers k characters), up to limit
// canonical characters, and how many canonical characters each beginning holds (n[k]).
struct PrefixHashes {
  static constexpr std::size_t kMax = 256;
  std::array<std::uint64_t, kMax + 1> h;  // only h[0 .. size] and n[0 .. size] are set
  std::array<std::uint16_t, kMax + 1> n;
  std::size_t size = 0;

  PrefixHashes(std::u16string_view text, std::size_t limit) {
    h[0] = kHashStart;
    n[0] = 0;
    const std::size_t end = std::min(text.size(), kMax);
    std::size_t k = 0;
    for (; k < end && n[k] < limit; ++k) {
      h[k + 1] = hashOn(h[k], text[k]);
      n[k + 1] = std::uint16_t(n[k] + (canonical(text[k]) != 0));
    }
    size = k;
  }

  // Whether the beginning of k characters is a key of the lengths in mask worth looking up: it
  // ends on a character that counts (the shorter beginning without it was tried, or will be).
  bool worthProbing(std::size_t k, std::uint64_t mask) const {
    return n[k] != n[k - 1] && (mask & lengthBit(n[k]));
  }
};

// One reading of the municipality: the name form the text begins with, and its municipalities.
struct MuniReading {
  std::size_t length = 0;
  std::pmr::vector<std::uint32_t> munis;
};

// A town found in one municipality: where the text names it, and the towns that name stands for.
struct TownHit {
  std::uint32_t muni = kNone;
  std::size_t start = 0;   // where the town's name begins in the normalised text
  std::size_t length = 0;  // its length (0: the numbers right after the municipality)
  std::uint32_t towns = RegionTable::kAbsent;  // the towns of the name, as the table gives them
  std::uint32_t numbered = kNone;      // the town of numbers right after the municipality's name
  std::u16string direction;
  std::uint32_t alsoNumbered = kNone;  // that town as another reading of a town named by a number
};

// A letter of a name: a building's name found in a text must not begin or end inside a word.
bool isNameLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= 0x3041 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) || c == u'々';
}

// Where the canonical text names the building form: not inside a longer name (新霞が関ビル is not
// 霞が関ビル), though a word such as ビル may follow (アエルビル for アエル). npos when nowhere.
std::size_t findBuildingName(std::u16string_view text, std::u16string_view form) {
  for (std::size_t at = text.find(form); at != std::u16string_view::npos; at = text.find(form, at + 1)) {
    if (at > 0 && isNameLetter(text[at - 1])) continue;
    const std::u16string_view after = text.substr(at + form.size());
    const bool floorNext = after.size() >= 2 && after[0] == u'B' && isDigit(after[1]);
    if (!after.empty() && isNameLetter(after[0]) && !floorNext && after.substr(0, 2) != u"ビル" &&
        after.substr(0, 3) != u"タワー" && after[0] != u'棟' && after[0] != u'館' && after.substr(0, 2) != u"地下" &&
        after.substr(0, 2) != u"地階") {
      continue;
    }
    return at;
  }
  return std::u16string_view::npos;
}

// Whether text may be a postal code alone: it begins, after blanks, with a digit or 〒.
bool mayBePostalCode(QStringView text) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u' ' || u == u'\u3000' || u == u'\t') continue;
    return (u >= u'0' && u <= u'9') || (u >= u'０' && u <= u'９') || u == u'〒';
  }
  return false;
}

// A postal code's seven digits, made in one go: every candidate has one.
QString codeText(std::uint32_t code) {
  char16_t digits[7];
  for (int i = 6; i >= 0; --i, code /= 10) digits[i] = char16_t(u'0' + code % 10);
  return QString(reinterpret_cast<const QChar*>(digits), 7);
}

// A chome as the data writes it, full-width digits and 丁目: 25 → ２５丁目.
QString chomeText(std::uint32_t n) {
  char16_t text[16];
  int k = 0;
  do {
    text[k++] = char16_t(u'０' + n % 10);
    n /= 10;
  } while (n);
  std::reverse(text, text + k);
  text[k++] = u'丁';
  text[k++] = u'目';
  return QString(reinterpret_cast<const QChar*>(text), k);
}

class Resolver {
 public:
  Resolver(const AddressIndex::Data& d, QStringView source) : d_(d), source_(source) {}

  AddressAnswer run() {
    if (source_.isEmpty() || source_.size() > kMaxAddressText) return {};
    if (mayBePostalCode(source_)) {
      if (std::optional<QString> code = postalCodeForm(source_)) return codeAnswer(*code);
    }
    normaliseInto(source_, text_);
    s_ = text_.view();
    std::size_t at = readGivenCode();
    readAddress(at);
    if (answer_.givenCode) checkGivenCode();
    return std::move(answer_);
  }

 private:
  // ---- postal codes ---------------------------------------------------------------------------

  // The records of a postal code (seven digits) or of the codes that begin with three to six.
  AddressAnswer codeAnswer(QStringView written) {
    AddressAnswer a;
    std::uint32_t lo = 0;
    int digits = 0;
    for (QChar c : written) {
      if (c == u'-') continue;
      if (c < u'0' || c > u'9' || ++digits > 7) return a;
      lo = lo * 10 + std::uint32_t(c.unicode() - u'0');
    }
    if (digits < 3) return a;
    std::uint32_t hi = lo;
    for (int k = digits; k < 7; ++k) {
      lo *= 10;
      hi = hi * 10 + 9;
    }
    const auto first = std::lower_bound(d_.codes.begin(), d_.codes.end(), std::make_pair(lo, std::uint32_t(0)));
    auto last = first;
    while (last != d_.codes.end() && last->first <= hi) ++last;
    a.candidates.reserve(std::size_t(last - first));
    for (auto it = first; it != last; ++it) addCandidate(a.candidates, it->second);
    if (a.candidates.empty()) return a;
    a.level = AddressLevel::Code;
    if (digits == 7) {
      a.code = a.candidates.front().code;
      a.givenCode = a.code;
    }
    return a;
  }

  // A postal code before the address: 〒 and seven digits, or seven digits alone (160-0023).
  std::size_t readGivenCode() {
    std::size_t i = 0;
    const bool mark = !s_.empty() && s_[0] == u'〒';
    if (mark) ++i;
    char16_t digits[7];
    int count = 0;
    std::size_t j = i;
    while (j < s_.size() && count < 7) {
      if (isDigit(s_[j])) {
        digits[count++] = s_[j];
      } else if (!(s_[j] == u'-' || s_[j] == kBreak) || count == 0) {
        break;
      }
      ++j;
    }
    if (count != 7 || (j < s_.size() && isDigit(s_[j]))) return mark ? 1 : 0;
    if (!mark && j < s_.size() && isMark(s_[j])) return 0;
    answer_.givenCode = QString(reinterpret_cast<const QChar*>(digits), 7);
    return j;
  }

  void checkGivenCode() {
    const QString& given = *answer_.givenCode;
    if (answer_.level == AddressLevel::None) {
      AddressAnswer byCode = codeAnswer(given);
      byCode.givenCode = given;
      byCode.read = answer_.read;
      answer_ = std::move(byCode);
      return;
    }
    auto found = std::find_if(answer_.candidates.begin(), answer_.candidates.end(),
                              [&](const AddressCandidate& c) { return c.code == given; });
    if (answer_.code && *answer_.code == given) return;
    if (found == answer_.candidates.end()) {
      // The code and the address disagree: neither is taken on trust.
      answer_.givenCodeDisagrees = true;
      answer_.code.reset();
      AddressAnswer byCode = codeAnswer(given);
      for (AddressCandidate& c : byCode.candidates) answer_.candidates.push_back(std::move(c));
      return;
    }
    if (!answer_.code) {
      // The address offers the code written before it: the two together decide.
      std::rotate(answer_.candidates.begin(), found, found + 1);
      answer_.code = given;
      return;
    }
    answer_.givenCodeDisagrees = true;  // the address decides another of the codes it offers
    answer_.code.reset();
  }

  // ---- the address ----------------------------------------------------------------------------

  void readAddress(std::size_t at) {
    std::uint32_t pref = kNone;
    {
      const PrefixHashes ph(s_.substr(at), d_.longestPref);
      for (std::size_t k = ph.size; k >= 1; --k) {
        if (ph.n[k] == ph.n[k - 1]) continue;
        const std::uint32_t p = d_.prefKeys.find(ph.h[k], s_.substr(at, k));
        if (p != KeyTable::kAbsent) {
          pref = p;
          answer_.read.prefecture = d_.prefs[p].name;
          at += k;
          break;
        }
      }
    }
    std::pmr::vector<MuniReading> readings(&arena_);
    readings.reserve(4);  // a name form and a shorter one (札幌市中央区, 札幌市), seldom more
    {
      const PrefixHashes ph(s_.substr(at), d_.longestMuni);
      for (std::size_t k = ph.size; k >= 1; --k) {
        if (!ph.worthProbing(k, d_.muniLengths)) continue;
        const std::uint32_t list = d_.muniKeys.find(ph.h[k], s_.substr(at, k));
        if (list == KeyTable::kAbsent) continue;
        MuniReading reading{k, std::pmr::vector<std::uint32_t>(&arena_)};
        reading.munis.reserve(d_.muniLists[list].size());
        for (std::uint32_t m : d_.muniLists[list]) {
          if (pref == kNone || d_.munis[m].pref == pref) reading.munis.push_back(m);
        }
        if (!reading.munis.empty()) readings.push_back(std::move(reading));
      }
    }
    if (readings.empty()) {
      if (pref != kNone) prefectureAnswer(pref, at == s_.size());
      return;
    }
    // A shorter reading is tried only for other municipalities: 京都市 after 京都市上京区 would
    // read the ward's name as the start of a town's.
    std::pmr::vector<std::uint32_t> tried(&arena_);
    for (const MuniReading& reading : readings) {
      const bool overlaps = std::any_of(reading.munis.begin(), reading.munis.end(), [&](std::uint32_t m) {
        return std::find(tried.begin(), tried.end(), m) != tried.end();
      });
      if (overlaps) continue;
      std::pmr::vector<TownHit> hits = findTowns(reading.munis, at + reading.length);
      if (!hits.empty()) {
        townAnswer(reading, at, hits);
        return;
      }
      tried.insert(tried.end(), reading.munis.begin(), reading.munis.end());
    }
    cityAnswer(readings.front(), at);
  }

  // The longest town of each municipality that the text names from start on.
  std::pmr::vector<TownHit> findTowns(const std::pmr::vector<std::uint32_t>& munis, std::size_t start) {
    std::pmr::vector<TownHit> hits(&arena_);
    hits.reserve(munis.size());  // at most one a municipality
    // Where the town's name may begin: at once, after a 大字 or 字, after a street direction.
    std::pmr::vector<std::pair<std::size_t, std::u16string>> starts(&arena_);
    starts.reserve(2);
    starts.emplace_back(start, std::u16string());
    if (const std::size_t oaza = oazaPrefix(s_.substr(start)); oaza) starts.emplace_back(start + oaza, std::u16string());
    bool directions = false;
    for (std::uint32_t m : munis) directions |= d_.munis[m].directions;
    if (directions) {
      for (auto& start : directionStarts(start)) starts.push_back(std::move(start));
    }
    std::size_t longest = 0;
    for (std::uint32_t m : munis) longest = std::max<std::size_t>(longest, d_.munis[m].longestTown);
    for (const auto& [from, direction] : starts) {
      const PrefixHashes ph(s_.substr(from), longest);
      for (std::uint32_t m : munis) {
        const Municipality& muni = d_.munis[m];
        for (std::size_t k = ph.size; k >= 1; --k) {
          if (ph.n[k] > muni.longestTown || !ph.worthProbing(k, muni.townLengths)) continue;
          const std::uint32_t found = d_.townKeys.find(m, ph.h[k], s_.substr(from, k));
          if (found == RegionTable::kAbsent) continue;
          auto same = std::find_if(hits.begin(), hits.end(), [&](const TownHit& h) { return h.muni == m; });
          TownHit hit{m, from, k, found, kNone, direction};
          if (same == hits.end()) {
            hits.push_back(std::move(hit));
          } else if (same->length < k) {
            *same = std::move(hit);
          }
          break;
        }
      }
    }
    // Numbers right after the municipality's name (岡谷市の次に番地がくる場合). A town whose
    // name is a number (下田市の一丁目) then reads the same text another way: both are offered.
    if (start < s_.size() && isDigit(s_[start])) {
      for (std::uint32_t m : munis) {
        if (d_.munis[m].numbered == kNone) continue;
        auto same = std::find_if(hits.begin(), hits.end(), [&](const TownHit& h) { return h.muni == m; });
        if (same == hits.end()) {
          hits.push_back(TownHit{m, start, 0, RegionTable::kAbsent, d_.munis[m].numbered, {}});
        } else if (same->start == start) {
          same->alsoNumbered = d_.munis[m].numbered;
        }
      }
    }
    return hits;
  }

  // Where a town's name may begin after a Kyoto street direction written before it
  // (寺町通御池上る上本能寺前町), with the direction: after each direction word, the last first.
  std::vector<std::pair<std::size_t, std::u16string>> directionStarts(std::size_t start) {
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
  std::u16string directionAfter(std::u16string_view tail) {
    const std::u16string_view text = tail.substr(0, std::min<std::size_t>(tail.size(), 60));
    for (std::size_t i = text.size(); i-- > 1;) {
      if (const std::size_t end = directionWordEnd(text, i)) return directionForm(text.substr(0, end));
    }
    return {};
  }

  // ---- answers --------------------------------------------------------------------------------

  // Appends record r to list as a candidate: the municipality's texts and the record's note
  // shared, the record's other texts copied from the index's buffer.
  void addCandidate(std::vector<AddressCandidate>& list, std::uint32_t r) const {
    const Record& rec = d_.records[r];
    const Municipality& m = d_.munis[rec.muni];
    // Made in place in the list, field by field as AddressCandidate declares them (braces: an
    // aggregate, which not every compiler builds from parentheses).
    list.push_back(AddressCandidate{rec.id, codeText(rec.code), m.prefecture, m.city, d_.string(rec.town),
                                    d_.noteText(rec), d_.string(rec.business),
                                    rec.office ? QString() : m.prefectureKana, rec.office ? QString() : m.cityKana,
                                    d_.string(rec.townKana), d_.string(rec.businessKana), m.cityCode});
  }

  void addCandidates(std::span<const std::uint32_t> records) {
    answer_.candidates.reserve(answer_.candidates.size() + records.size());
    for (std::uint32_t r : records) addCandidate(answer_.candidates, r);
  }

  // The one code among the candidates, when they all have it.
  void decideIfOneCode() {
    if (answer_.candidates.empty()) return;
    for (const AddressCandidate& c : answer_.candidates) {
      if (c.code != answer_.candidates.front().code) return;
    }
    answer_.code = answer_.candidates.front().code;
  }

  void prefectureAnswer(std::uint32_t pref, bool alone) {
    answer_.level = AddressLevel::Prefecture;
    if (!alone) return;  // more text that reads as nothing: no list of the whole prefecture
    for (std::uint32_t m : d_.prefs[pref].munis) addCandidates(d_.munis[m].records);
  }

  // The text names a municipality and no town of it.
  void cityAnswer(const MuniReading& reading, std::size_t at) {
    answer_.level = AddressLevel::City;
    const std::size_t after = at + reading.length;
    setCityRead(reading, at);
    if (after == s_.size()) {
      for (std::uint32_t m : reading.munis) {
        const Municipality& muni = d_.munis[m];
        if (muni.wholeArea != kNone) {
          addCandidate(answer_.candidates, muni.wholeArea);
          continue;
        }
        addCandidates(muni.records);
      }
      decideIfOneCode();
      addOffices(reading.munis, after);
      return;
    }
    answer_.read.rest = restFrom(after);
    for (std::uint32_t m : reading.munis) {
      const Municipality& muni = d_.munis[m];
      if (muni.wholeArea != kNone) {
        addCandidate(answer_.candidates, muni.wholeArea);
      } else if (muni.notListed != kNone) {
        addCandidate(answer_.candidates, muni.notListed);
      }
    }
    decideIfOneCode();
    // A street direction with no town after it (河原町通四条上ル), or a street where streets lead
    // to towns (堀川通二条城前…), names a town the engine did not read.
    const std::u16string_view rest = s_.substr(after);
    const bool streets = std::any_of(reading.munis.begin(), reading.munis.end(),
                                     [&](std::uint32_t m) { return d_.munis[m].directions; });
    if (answer_.code && (holdsDirection(rest) || (streets && rest.find(u'通') != std::u16string_view::npos))) {
      answer_.code.reset();
    }
    // A name close to a listed town's may be that town misspelt: offer the towns, decide nothing.
    if (answer_.code && reading.munis.size() == 1 && d_.munis[reading.munis.front()].wholeArea == kNone) {
      const std::vector<std::uint32_t> near = nearTowns(reading.munis.front(), s_.substr(after));
      if (!near.empty()) {
        answer_.code.reset();
        for (std::uint32_t t : near) addCandidates(d_.recordsOf(d_.towns[t]));
      }
    }
    addOffices(reading.munis, after);
  }

  // The towns of muni whose names begin with the first two characters of text (after a 字).
  std::vector<std::uint32_t> nearTowns(std::uint32_t muni, std::u16string_view text) {
    std::vector<std::uint32_t> out;
    text = text.substr(oazaPrefix(text));
    if (text.size() < 2 || isDigit(text[0])) return out;
    const std::u16string head = canonicalForm(text.substr(0, 2));
    std::size_t records = 0;
    for (std::uint32_t t : d_.munis[muni].towns) {
      const Town& town = d_.towns[t];
      if (town.floors || town.key.substr(0, head.size()) != head) continue;
      records += town.count;
      if (records > 50) break;
      out.push_back(t);
    }
    return out;
  }

  // One municipality read: its own name, and its prefecture's when the text leaves it out.
  void setOneCityRead(std::uint32_t m) {
    answer_.read.prefecture = d_.munis[m].prefecture;
    answer_.read.city = d_.munis[m].city;
  }

  void setCityRead(const MuniReading& reading, std::size_t at) {
    if (reading.munis.size() == 1) {
      setOneCityRead(reading.munis.front());
    } else {
      answer_.read.city = typed(at, at + reading.length);
    }
  }

  // The source text of the normalised characters from..to.
  QString typed(std::size_t from, std::size_t to) const {
    const std::uint32_t a = text_.from[from];
    const std::uint32_t b = text_.from[to];
    return source_.mid(a, b - a).toString();
  }

  // What follows in the source from normalised position at, without its leading blanks.
  QString restFrom(std::size_t at) const {
    if (at >= s_.size()) return QString();
    return source_.mid(text_.from[at]).trimmed().toString();
  }

  struct TownResult {
    explicit TownResult(std::pmr::memory_resource* memory) : records(memory) {}
    std::pmr::vector<std::uint32_t> records;  // best first
    std::optional<std::uint32_t> decided;  // index into records of the one code, when decided
    AddressLevel level = AddressLevel::Town;
    std::uint32_t town = kNone;
    std::optional<std::uint32_t> chome;
    std::size_t restAt = 0;
  };

  // The records of the town(s) of hit, judged against the text after the town's name.
  TownResult judgeHit(const TownHit& hit) {
    TownResult out(&arena_);
    const std::size_t tailAt = hit.start + hit.length;
    const std::u16string_view tail = s_.substr(tailAt);
    out.restAt = tailAt;
    std::pmr::vector<std::uint32_t> towns(&arena_);
    towns.reserve(2);
    if (hit.numbered != kNone) {
      towns.push_back(hit.numbered);
    } else {
      d_.townKeys.forEach(hit.towns, [&](std::uint32_t t) { towns.push_back(t); });
      if (hit.alsoNumbered != kNone) towns.push_back(hit.alsoNumbered);
    }
    // Every record of the towns judged, in order, with its verdict.
    std::pmr::vector<std::pair<std::uint32_t, Fit>> fits(&arena_);
    fits.reserve(d_.towns[towns.front()].count);
    AddressLevel level = AddressLevel::Town;
    for (std::uint32_t t : towns) {
      std::uint32_t judged = t;
      TownVerdict verdict(&arena_);
      std::size_t floorFrom = 0;
      // A building standing in the town, named in the text: its floors decide.
      const std::span<const BuildingName> names = d_.buildingsIn(d_.towns[t]);
      if (!names.empty()) {
        std::size_t bestLength = 0;
        std::uint32_t building = kNone;
        bool twoBuildings = false;
        std::pmr::u16string tailKey(&arena_);
        tailKey.reserve(tail.size());
        for (char16_t c : tail) {
          if (const char16_t k = canonical(c)) tailKey.push_back(k);
        }
        for (const BuildingName& b : names) {
          const std::size_t found = findBuildingName(tailKey, b.form);
          if (found == std::u16string::npos || b.form.size() < bestLength) continue;
          if (b.form.size() == bestLength && building != b.town) twoBuildings = true;
          if (b.form.size() > bestLength) twoBuildings = false;
          bestLength = b.form.size();
          building = b.town;
          floorFrom = found + b.form.size();
        }
        if (building != kNone && !twoBuildings) {
          judged = building;
          verdict = judgeFloors(d_.notesOf(d_.towns[building]), std::u16string_view(tailKey).substr(floorFrom), &arena_);
        }
      }
      const Town& town = d_.towns[judged];
      if (judged == t) {
        if (town.floors) {
          verdict = judgeFloors(d_.notesOf(town), tail, &arena_);
        } else {
          TownTail tt{tail, hit.direction};
          if (tt.direction.empty() && d_.munis[town.muni].directions) tt.direction = directionAfter(tail);
          verdict = judgeTown(d_.notesOf(town), tt, &arena_);
          if (towns.size() == 1) {
            out.chome = verdict.chome;
            out.restAt = tailAt + verdict.consumed;
          }
        }
      }
      out.town = towns.size() == 1 ? t : kNone;
      const std::span<const std::uint32_t> records = d_.recordsOf(town);
      for (std::size_t i = 0; i < records.size(); ++i) fits.emplace_back(records[i], verdict.fits[i]);
      level = verdict.level;
    }
    // Offered: the records that surely fit, then those that may.
    out.records.reserve(fits.size());
    for (const auto& [r, fit] : fits) {
      if (fit == Fit::Yes) out.records.push_back(r);
    }
    const std::size_t yes = out.records.size();
    for (const auto& [r, fit] : fits) {
      if (fit == Fit::Maybe) out.records.push_back(r);
    }
    const bool maybe = out.records.size() > yes;
    if (out.records.empty()) {
      // The text names no record of the town: all of them, and no code.
      for (const auto& [r, fit] : fits) out.records.push_back(r);
      return out;
    }
    const std::uint32_t code = d_.records[out.records.front()].code;
    const bool one = std::all_of(out.records.begin(), out.records.end(), [&](std::uint32_t r) { return d_.records[r].code == code; });
    if (one) {
      out.decided = 0;
      out.level = maybe ? AddressLevel::Town : level;
      if (yes) out.level = level;
    }
    return out;
  }

  void townAnswer(const MuniReading& reading, std::size_t at, const std::pmr::vector<TownHit>& hits) {
    const std::size_t after = at + reading.length;
    if (hits.size() == 1) {
      setOneCityRead(hits.front().muni);
    } else {
      setCityRead(reading, at);
    }
    std::pmr::vector<std::uint32_t> munis(&arena_);
    munis.reserve(hits.size());
    for (const TownHit& hit : hits) munis.push_back(hit.muni);

    std::optional<QString> decided;
    bool allDecidedAlike = true;
    AddressLevel level = AddressLevel::Town;
    for (const TownHit& hit : hits) {
      TownResult result = judgeHit(hit);
      const std::size_t first = answer_.candidates.size();
      addCandidates(result.records);
      if (hits.size() == 1) {
        if (result.town != kNone && !d_.towns[result.town].key.empty()) {
          // The town's name as its first record stores it: that record's candidate (the records
          // were added in order from first) holds it already when it is offered.
          const std::uint32_t named = d_.recordsOf(d_.towns[result.town]).front();
          const auto offered = std::find(result.records.begin(), result.records.end(), named);
          answer_.read.town = offered != result.records.end()
                                  ? answer_.candidates[first + std::size_t(offered - result.records.begin())].town
                                  : d_.string(d_.records[named].town);
        }
        if (result.chome) answer_.read.chome = chomeText(*result.chome);
        answer_.read.rest = restFrom(result.restAt);
      }
      if (result.decided) {
        // The candidate of the deciding record holds its code already.
        const QString& code = answer_.candidates[first + *result.decided].code;
        if (decided && *decided != code) allDecidedAlike = false;
        decided = code;
        level = result.level;
      } else {
        allDecidedAlike = false;
      }
    }
    answer_.level = AddressLevel::Town;
    if (decided && allDecidedAlike) {
      answer_.code = decided;
      answer_.level = level;
    }
    addOffices(munis, after);
  }

  // Business offices whose address, after the municipality, is the text's.
  void addOffices(const std::pmr::vector<std::uint32_t>& munis, std::size_t after) {
    if (after >= s_.size()) return;
    // Most municipalities hold no business office: nothing to look up, no key to make.
    if (std::none_of(munis.begin(), munis.end(), [&](std::uint32_t m) { return d_.munis[m].offices; })) return;
    const std::u16string_view tail = s_.substr(after);
    std::pmr::u16string buffer(tail.size(), u'\0', &arena_);
    std::uint64_t h = 0;
    const std::u16string_view key(buffer.data(), officeFormInto(tail, buffer.data(), h));
    if (key.empty()) return;
    std::pmr::vector<std::uint32_t> offices(&arena_);
    for (std::uint32_t m : munis) {
      d_.officeKeys.forEach(d_.officeKeys.find(m, h, key), [&](std::uint32_t r) { offices.push_back(r); });
    }
    if (offices.empty()) return;
    const std::uint32_t code = d_.records[offices.front()].code;
    const bool one = std::all_of(offices.begin(), offices.end(), [&](std::uint32_t r) { return d_.records[r].code == code; });
    const bool poBox = d_.view(d_.records[offices.front()].town).contains(u"私書箱");
    // The offices' candidates go after the town's, and are moved before them when they decide.
    std::vector<AddressCandidate>& list = answer_.candidates;
    const std::size_t first = list.size();
    list.reserve(first + offices.size());
    for (std::uint32_t r : offices) addCandidate(list, r);
    if (one && (poBox || !answer_.code)) {
      // A PO box's own code, or the office's where the town decides none: the office first.
      std::rotate(list.begin(), list.begin() + std::ptrdiff_t(first), list.end());
      answer_.code = list.front().code;
      answer_.level = AddressLevel::Business;
    }
  }

  const AddressIndex::Data& d_;
  QStringView source_;
  // The working lists of one resolve live here, so that a resolve allocates almost nothing.
  std::array<std::byte, 16384> buffer_;
  std::pmr::monotonic_buffer_resource arena_{buffer_.data(), buffer_.size()};
  // The normalised text, in buffers each thread keeps from one resolve to the next.
  NormalText& text_ = threadText();
  static NormalText& threadText() {
    thread_local NormalText text;
    return text;
  }
  std::u16string_view s_;
  AddressAnswer answer_;
};

}  // namespace

AddressAnswer AddressIndex::resolve(QStringView text) const { return Resolver(*d_, text).run(); }

}  // namespace telmaro
