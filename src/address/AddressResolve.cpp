// Answering one text: a postal code, or an address read as prefecture, municipality, town and
// what follows, with a 〒 code written before or after it checked against what the address gives.
#include "address/AddressIndex.h"

#include "address/AddressForms.h"
#include "address/AddressTail.h"
#include "address/HistoryIndex.h"
#include "address/Resolver.h"
#include "input/PostalCodeForm.h"

#include <algorithm>

namespace telmaro {

using namespace address;

namespace {

// Whether text may be a postal code alone: it begins, after blanks, with a digit or 〒.
bool mayBePostalCode(QStringView text) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u' ' || u == u'\u3000' || u == u'\t') continue;
    return (u >= u'0' && u <= u'9') || (u >= u'０' && u <= u'９') || u == u'〒';
  }
  return false;
}

}  // namespace

namespace address {

AddressAnswer Resolver::run() {
  if (source_.isEmpty() || source_.size() > kMaxAddressText) return {};
  if (mayBePostalCode(source_)) {
    if (std::optional<QString> code = postalCodeForm(source_)) return codeAnswer(*code);
  }
  normaliseInto(source_, text_);
  s_ = text_.view();
  const std::size_t at = readGivenCode();
  // What follows the address and is none of it (a telephone number, a postal code after it).
  std::u16string after;
  if (const std::size_t end = addressEnd(s_, at, &after); end != std::u16string_view::npos) {
    s_ = s_.substr(0, end);
    textAfter_ = true;
    if (!answer_.givenCode && after.size() == 7) {
      answer_.givenCode = QString(reinterpret_cast<const QChar*>(after.data()), 7);
    }
  }
  readAddress(at);
  // A name before the address (東京都庁 東京都新宿区西新宿2-8-1): where the text read from its
  // start names no town of a municipality written, the address is read again from each place
  // name after a blank or a mark, and the reading that finds most is kept, the text before it
  // taken as the name. How much a reading finds: a town of a municipality written (3), a
  // municipality alone (2), a town or municipality only by a looser reading (1), nothing (0).
  const auto found = [&] {
    const bool loose = answer_.reasons.has(AddressReason::MunicipalityMissing) ||
                       answer_.reasons.has(AddressReason::NearMunicipality) ||
                       answer_.reasons.has(AddressReason::SeveralPlaces) || answer_.reasons.has(AddressReason::NearTown);
    if (answer_.read.city.isEmpty()) return 0;
    if (loose) return 1;
    return answer_.level == AddressLevel::City ? 2 : 3;
  };
  // A name that begins with a place (北区滝野川会館 東京都北区西ケ原1-23-3) reads as a town with
  // letters after it: a prefecture written after a blank begins the address then, if a town of
  // it is found.
  const int first = found();
  const bool nameFirst = first == 3 && !answer_.read.rest.isEmpty() && !isDigit(answer_.read.rest.front().unicode());
  if (int best = nameFirst ? 2 : first; best < 3) {
    int tries = 0;
    for (std::size_t b = at + 1; b < s_.size() && tries < 8 && best < 3; ++b) {
      if (!(droppedBefore(b) || isPartMark(s_[b - 1]) || s_[b - 1] == kBreak)) continue;
      // A bracket after the address's numbers holds a note of it (５６９（佐久穂町役場内）), not
      // the address.
      if (notesNumbers(b)) continue;
      ++tries;
      // Only a reading that may find more than the one kept is made.
      if ((nameFirst && !prefectureLength(b)) || mostFoundAt(b) <= best) continue;
      AddressAnswer kept = std::move(answer_);
      const bool keptTextAfter = textAfter_;
      const QStringView keptLeading = leading_;
      answer_ = AddressAnswer();
      answer_.givenCode = kept.givenCode;
      textAfter_ = false;
      addressEnd_ = std::u16string_view::npos;
      const std::uint32_t from = at > 0 ? text_.from[at - 1] + 1 : 0;
      leading_ = source_.sliced(from, text_.from[b] - from).trimmed();
      readAddress(b);
      if (const int now = found(); now > best) {
        best = now;
        continue;
      }
      answer_ = std::move(kept);
      textAfter_ = keptTextAfter;
      leading_ = keptLeading;
    }
  }
  if (answer_.givenCode) checkGivenCode();
  // Text after the address that none of its parts reads, unless it named an office.
  if (textAfter_ && answer_.level != AddressLevel::None && !answer_.reasons.has(AddressReason::NameMatched) &&
      !answer_.reasons.has(AddressReason::SeveralOffices)) {
    answer_.reasons.add(AddressReason::TextAfterAddress);
  }
  return std::move(answer_);
}

// ---- postal codes -------------------------------------------------------------------------------

// The records of a postal code (seven digits) or of the codes that begin with three to six.
AddressAnswer Resolver::codeAnswer(QStringView written) {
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
  if (a.candidates.empty()) {
    if (digits == 7) {
      if (std::optional<AddressAnswer> retired = retiredAnswer(lo)) return std::move(*retired);
    }
    return a;
  }
  a.level = AddressLevel::Code;
  if (digits == 7) {
    a.code = a.candidates.front().code;
    a.givenCode = a.code;
  }
  return a;
}

// A code earlier editions had: today's records for the address it last had, the code the data
// decides for that address (where every area of the code has the same one) decided.
std::optional<AddressAnswer> Resolver::retiredAnswer(std::uint32_t code) const {
  const std::span<const RetiredCode> entries = retiredEntries(d_, code);
  if (entries.empty()) return std::nullopt;
  AddressAnswer a;
  a.level = AddressLevel::Retired;
  a.reasons.add(AddressReason::RetiredCode);
  const QString written = QStringLiteral("%1").arg(code, 7, 10, QLatin1Char('0'));
  a.givenCode = written;
  a.history = AddressHistory{AddressHistory::Kind::RetiredCode, written, entries.front().lastAddress,
                             entries.front().lastEdition};
  std::vector<std::uint32_t> listed;
  for (const RetiredCode& e : entries) {
    for (std::uint32_t r : e.records) {
      if (std::find(listed.begin(), listed.end(), r) != listed.end()) continue;
      listed.push_back(r);
      addCandidate(a.candidates, r);
    }
  }
  const std::uint32_t today = entries.front().today;
  const bool agreed = today && std::all_of(entries.begin(), entries.end(), [&](const RetiredCode& e) { return e.today == today; });
  if (agreed && !a.candidates.empty()) a.code = a.candidates.front().code;
  return a;
}

// A postal code before the address: 〒 and seven digits, or seven digits alone (160-0023).
std::size_t Resolver::readGivenCode() {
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

void Resolver::checkGivenCode() {
  const QString given = *answer_.givenCode;
  if (answer_.level == AddressLevel::None) {
    AddressAnswer byCode = codeAnswer(given);
    byCode.givenCode = given;
    byCode.read = answer_.read;
    byCode.reasons = answer_.reasons;
    answer_ = std::move(byCode);
    return;
  }
  auto found = std::find_if(answer_.candidates.begin(), answer_.candidates.end(),
                            [&](const AddressCandidate& c) { return c.code == given; });
  if (answer_.code && *answer_.code == given) return;
  if (found == answer_.candidates.end()) {
    // A retired code written with its address: the address answers, and says the code is retired
    // where today's code for the code's last address is the address's own.
    if (const std::span<const RetiredCode> retired = retiredEntries(d_, given.toUInt()); !retired.empty()) {
      const auto today = [&](const QString& code) {
        return std::any_of(retired.begin(), retired.end(), [&](const RetiredCode& e) { return e.today && e.today == code.toUInt(); });
      };
      if (answer_.code ? today(*answer_.code)
                       : std::any_of(answer_.candidates.begin(), answer_.candidates.end(),
                                     [&](const AddressCandidate& c) { return today(c.code); })) {
        answer_.reasons.add(AddressReason::RetiredCode);
        answer_.history = AddressHistory{AddressHistory::Kind::RetiredCode, given, retired.front().lastAddress,
                                         retired.front().lastEdition};
        return;
      }
    }
    // The code and the address disagree: neither is taken on trust.
    answer_.givenCodeDisagrees = true;
    answer_.reasons.add(AddressReason::CodeDisagrees);
    answer_.code.reset();
    AddressAnswer byCode = codeAnswer(given);
    for (AddressCandidate& c : byCode.candidates) answer_.candidates.push_back(std::move(c));
    return;
  }
  if (!answer_.code) {
    // The address offers the code written with it: the two together decide, unless the text
    // named the town only near its name or in several places, which a code cannot mend.
    if (answer_.reasons.has(AddressReason::NearMunicipality) || answer_.reasons.has(AddressReason::TownElsewhere)) {
      return;
    }
    std::rotate(answer_.candidates.begin(), found, found + 1);
    answer_.code = given;
    return;
  }
  if (!found->business.isEmpty()) {
    // A business office at the address, whose own code the text gives: the office's code.
    std::rotate(answer_.candidates.begin(), found, found + 1);
    answer_.code = given;
    answer_.level = AddressLevel::Business;
    return;
  }
  answer_.givenCodeDisagrees = true;  // the address decides another of the codes it offers
  answer_.reasons.add(AddressReason::CodeDisagrees);
  answer_.code.reset();
}

// ---- the prefecture and the municipality ---------------------------------------------------------

bool Resolver::notesNumbers(std::size_t at) const {
  qsizetype i = qsizetype(text_.from[at]) - 1;
  const auto skipBlanks = [&] {
    while (i >= 0 && (source_[i] == u' ' || source_[i] == u'\u3000' || source_[i] == u'\t')) --i;
  };
  skipBlanks();
  if (i < 0 || !QStringView(u"(（[［〔【").contains(source_[i])) return false;
  --i;
  skipBlanks();
  if (i < 0) return false;
  const char16_t c = source_[i].unicode();
  return (c >= u'0' && c <= u'9') || (c >= u'０' && c <= u'９') || c == u'地' || c == u'号' || c == u'番';
}

std::size_t Resolver::prefectureLength(std::size_t at) const {
  const std::u16string_view text = s_.substr(at);
  const PrefixHashes prefs(text, d_.longestPref);
  for (std::size_t k = prefs.size; k >= 1; --k) {
    if (prefs.n[k] != prefs.n[k - 1] && d_.prefKeys.find(prefs.h[k], text.substr(0, k)) != KeyTable::kAbsent) return k;
  }
  return 0;
}

bool Resolver::municipalityBeginsAt(std::size_t at) const {
  const std::u16string_view text = s_.substr(at);
  const PrefixHashes munis(text, d_.longestMuni);
  for (std::size_t k = munis.size; k >= 1; --k) {
    if (munis.worthProbing(k, d_.muniLengths) && d_.muniKeys.find(munis.h[k], text.substr(0, k)) != KeyTable::kAbsent) {
      return true;
    }
  }
  return false;
}

int Resolver::mostFoundAt(std::size_t at) const {
  if (municipalityBeginsAt(at)) return 3;
  const std::size_t pref = prefectureLength(at);
  if (!pref) return 0;
  // A prefecture with no municipality after it finds a town only by a looser reading.
  return municipalityBeginsAt(skipMarks(at + pref)) ? 3 : 1;
}

std::size_t Resolver::skipMarks(std::size_t at) const {
  while (at < s_.size() && isPartMarkAt(s_, at)) ++at;
  return at;
}

// The prefecture the text begins with at at, written once or twice (東京都東京都…), and where
// the text goes on; pref is kNone when it names none.
std::size_t Resolver::readPrefecture(std::size_t at, std::uint32_t& pref) {
  const PrefixHashes ph(s_.substr(at), d_.longestPref);
  for (std::size_t k = ph.size; k >= 1; --k) {
    if (ph.n[k] == ph.n[k - 1]) continue;
    const std::uint32_t p = d_.prefKeys.find(ph.h[k], s_.substr(at, k));
    if (p == KeyTable::kAbsent) continue;
    pref = p;
    answer_.read.prefecture = d_.prefs[p].name;
    at = skipMarks(at + k);
    const std::u16string& key = d_.prefs[p].key;
    if (s_.substr(at, key.size()) == key) at = skipMarks(at + key.size());
    return at;
  }
  return at;
}

// The municipalities whose name forms the text begins with at at, longest first, in pref when it
// is not kNone; by the folded forms of the names when folded.
std::pmr::vector<MuniReading> Resolver::muniReadings(std::size_t at, std::uint32_t pref, bool folded) {
  std::pmr::vector<MuniReading> readings(&arena_);
  readings.reserve(4);  // a name form and a shorter one (札幌市中央区, 札幌市), seldom more
  std::u16string_view text = s_.substr(at);
  std::size_t limit = d_.longestMuni;
  std::uint64_t lengths = d_.muniLengths;
  const KeyTable* keys = &d_.muniKeys;
  const std::vector<std::vector<std::uint32_t>>* lists = &d_.muniLists;
  if (folded) {
    // Not through a 大字 or 字 before it (字奈井江町 is no municipality 奈井江町 written so).
    if (oazaPrefix(text)) return readings;
    foldInto(s_, at, std::min(s_.size(), at + PrefixHashes::kMax), folded_);
    text = folded_.view();
    limit = d_.longestFoldedMuni;
    lengths = d_.foldedMuniLengths;
    keys = &d_.foldedMuniKeys;
    lists = &d_.foldedMuniLists;
  }
  const PrefixHashes ph(text, limit);
  for (std::size_t k = ph.size; k >= 1; --k) {
    if (!ph.worthProbing(k, lengths)) continue;
    const std::uint32_t list = keys->find(ph.h[k], text.substr(0, k));
    if (list == KeyTable::kAbsent) continue;
    MuniReading reading{folded ? folded_.endOf(k) - at : k, std::pmr::vector<std::uint32_t>(&arena_)};
    reading.munis.reserve((*lists)[list].size());
    for (std::uint32_t m : (*lists)[list]) {
      if (pref == kNone || d_.munis[m].pref == pref) reading.munis.push_back(m);
    }
    if (!reading.munis.empty()) readings.push_back(std::move(reading));
  }
  return readings;
}

void Resolver::readAddress(std::size_t at) {
  at = skipMarks(at);
  std::uint32_t pref = kNone;
  at = readPrefecture(at, pref);
  std::pmr::vector<MuniReading> readings = muniReadings(at, pref, false);
  if (readings.empty()) readings = muniReadings(at, pref, true);
  AddressCase base;
  // Former names (篠山市, 浜松市中区) are read where today's read no town.
  std::pmr::vector<MuniReading> former(&arena_);
  if (readings.empty() && !d_.formerMunis.empty()) former = formerReadings(at, pref);
  if (readings.empty() && !former.empty()) {
    muniAt_ = at;
    if (readFormerTown(former, at, 0, base)) return;
    cityAnswer(former.front(), at, base);
    markFormer(former.front(), {});
    return;
  }
  if (readings.empty() && pref != kNone) {
    // The municipality left out: a town of the prefecture named straight after it.
    const std::vector<std::uint32_t>& munis = d_.prefs[pref].munis;
    std::pmr::vector<TownHit> hits = findTowns(munis, at, true);
    if (!hits.empty()) {
      base.municipalityMissing = true;
      muniAt_ = at;
      townAnswer({}, at, hits, base);
      return;
    }
    // A municipality of another prefecture, or one a character off.
    readings = muniReadings(at, kNone, false);
    if (!readings.empty()) {
      base.prefectureDisagrees = true;
    } else {
      std::size_t length = 0;
      const std::uint32_t near = nearMunicipality(pref, at, &length);
      if (near != kNone) {
        base.nearMunicipality = true;
        MuniReading reading{length, std::pmr::vector<std::uint32_t>(&arena_)};
        reading.munis.push_back(near);
        readings.push_back(std::move(reading));
      }
    }
    if (readings.empty()) {
      prefectureAnswer(pref, at);
      return;
    }
  }
  if (readings.empty()) return;
  muniAt_ = at;
  // A shorter reading is tried only for other municipalities: 京都市 after 京都市上京区 would
  // read the ward's name as the start of a town's.
  std::pmr::vector<std::uint32_t> tried(&arena_);
  for (const MuniReading& reading : readings) {
    const bool overlaps = std::any_of(reading.munis.begin(), reading.munis.end(), [&](std::uint32_t m) {
      return std::find(tried.begin(), tried.end(), m) != tried.end();
    });
    if (overlaps) continue;
    const std::size_t after = at + reading.length;
    std::pmr::vector<TownHit> hits = findTowns(reading.munis, after, false);
    if (!hits.empty()) {
      setCityRead(reading.munis, at, reading.length);
      // A town an earlier edition had that the text names whole, longer than today's found (田尻
      // グリーンハイツ, now 田尻西, over 田尻): the former town's.
      std::size_t longest = 0;
      for (const TownHit& hit : hits) longest = std::max(longest, hit.end() - std::min(hit.end(), after));
      if (!base.prefectureDisagrees && formerTownAnswer(reading, after, longest + 1)) return;
      townAnswer(reading.munis, after, hits, base);
      return;
    }
    tried.insert(tried.end(), reading.munis.begin(), reading.munis.end());
  }
  if (!d_.formerMunis.empty()) former = formerReadings(at, pref);
  if (!former.empty() && readFormerTown(former, at, readings.front().length, base)) return;
  // A former name that reads more of the text than today's (浜松市中区 over 浜松市) names the
  // municipality even with no town after it.
  if (!former.empty() && former.front().length > readings.front().length) {
    cityAnswer(former.front(), at, base);
    markFormer(former.front(), {});
    return;
  }
  cityAnswer(readings.front(), at, base);
}

std::pmr::vector<MuniReading> Resolver::formerReadings(std::size_t at, std::uint32_t pref) {
  std::pmr::vector<MuniReading> readings(&arena_);
  const std::u16string_view text = s_.substr(at);
  const PrefixHashes ph(text, d_.longestFormerMuni);
  for (std::size_t k = ph.size; k >= 1; --k) {
    if (!ph.worthProbing(k, d_.formerMuniLengths)) continue;
    const std::uint32_t list = d_.formerMuniKeys.find(ph.h[k], text.substr(0, k));
    if (list == KeyTable::kAbsent) continue;
    for (std::uint32_t f : d_.formerMuniLists[list]) {
      MuniReading reading{k, std::pmr::vector<std::uint32_t>(&arena_), f};
      for (std::uint32_t m : d_.formerMunis[f].munis) {
        if (pref == kNone || d_.munis[m].pref == pref) reading.munis.push_back(m);
      }
      if (!reading.munis.empty()) readings.push_back(std::move(reading));
    }
  }
  return readings;
}

bool Resolver::readFormerTown(std::span<const MuniReading> former, std::size_t at, std::size_t atLeast,
                              const AddressCase& c) {
  for (const MuniReading& reading : former) {
    if (reading.length < atLeast) break;
    const std::size_t after = at + reading.length;
    std::pmr::vector<TownHit> hits = findTowns(reading.munis, after, false);
    if (hits.empty()) continue;
    muniAt_ = at;
    setCityRead(reading.munis, at, reading.length);
    townAnswer(reading.munis, after, hits, c);
    markFormer(reading, hits);
    return true;
  }
  return false;
}

void Resolver::markFormer(const MuniReading& reading, std::span<const TownHit> hits) {
  const FormerMunicipality& f = d_.formerMunis[reading.former];
  // Today's names: of the municipalities the town was found in, else all of the former's.
  std::pmr::vector<std::uint32_t> today(&arena_);
  for (const TownHit& hit : hits) {
    if (std::find(today.begin(), today.end(), hit.muni) == today.end()) today.push_back(hit.muni);
  }
  if (today.empty()) today.assign(reading.munis.begin(), reading.munis.end());
  QString names;
  for (std::uint32_t m : today) {
    if (!names.isEmpty()) names += u'・';
    names += d_.munis[m].city;
  }
  if (answer_.read.prefecture.isEmpty()) answer_.read.prefecture = d_.munis[today.front()].prefecture;
  answer_.read.city = f.name + u'→' + names;
  answer_.reasons.add(AddressReason::OldName);
  answer_.history = AddressHistory{AddressHistory::Kind::OldName, f.name, names, f.lastEdition};
}

}  // namespace address

AddressAnswer AddressIndex::resolve(QStringView text, QStringView name) const {
  return address::Resolver(*d_, text, name).run();
}

}  // namespace telmaro
