// Judging the records of the town an address names, and making the answer: its candidates, its
// code as the decision rule gives it, its reasons, how the text was read and the address in one
// standard form.
#include "address/AddressForms.h"
#include "address/AddressTail.h"
#include "address/OfficeNames.h"
#include "address/Resolver.h"

#include <algorithm>

namespace telmaro::address {
namespace {

// Where the canonical text names the building form: not inside a longer name (新霞が関ビル is not
// 霞が関ビル), though a word such as ビル may follow (アエルビル for アエル), or a name after a blank
// (blankAt: whether the text had one before the character at k). npos when nowhere.
template <class BlankAt>
std::size_t findBuildingName(std::u16string_view text, std::u16string_view form, BlankAt blankAt) {
  for (std::size_t at = text.find(form); at != std::u16string_view::npos; at = text.find(form, at + 1)) {
    if (at > 0 && isNameLetter(text[at - 1])) continue;
    const std::u16string_view after = text.substr(at + form.size());
    const bool floorNext = after.size() >= 2 && after[0] == u'B' && isDigit(after[1]);
    if (!after.empty() && isNameLetter(after[0]) && !floorNext && !blankAt(at + form.size()) && after.substr(0, 2) != u"ビル" &&
        after.substr(0, 3) != u"タワー" && after[0] != u'棟' && after[0] != u'館' && after.substr(0, 2) != u"地下" &&
        after.substr(0, 2) != u"地階") {
      continue;
    }
    return at;
  }
  return std::u16string_view::npos;
}

// A postal code's seven digits, made in one go: every candidate has one.
QString codeText(std::uint32_t code) {
  char16_t digits[7];
  for (int i = 6; i >= 0; --i, code /= 10) digits[i] = char16_t(u'0' + code % 10);
  return QString(reinterpret_cast<const QChar*>(digits), 7);
}

// A number in full-width digits, as the data writes them: 25 → ２５.
void appendWide(QString& out, std::uint32_t n) {
  char16_t text[12];
  int k = 0;
  do {
    text[k++] = char16_t(u'０' + n % 10);
    n /= 10;
  } while (n);
  while (k) out += QChar(text[--k]);
}

// A chome as the data writes it, full-width digits and 丁目: 25 → ２５丁目.
QString chomeText(std::uint32_t n) {
  QString text;
  appendWide(text, n);
  text += QStringView(u"丁目");
  return text;
}

bool holdsUnread(const TownNote& note) {
  return std::any_of(note.items.begin(), note.items.end(),
                     [](const NoteItem& item) { return item.kind == NoteItem::Kind::Unread; });
}

}  // namespace

// ---- candidates ----------------------------------------------------------------------------------

// Appends record r to list as a candidate: the municipality's texts and the record's note
// shared, the record's other texts copied from the index's buffer.
void Resolver::addCandidate(std::vector<AddressCandidate>& list, std::uint32_t r) const {
  const Record& rec = d_.records[r];
  const Municipality& m = d_.munis[rec.muni];
  // Made in place in the list, field by field as AddressCandidate declares them (braces: an
  // aggregate, which not every compiler builds from parentheses).
  list.push_back(AddressCandidate{rec.id, codeText(rec.code), m.prefecture, m.city, d_.string(rec.town),
                                  d_.noteText(rec), d_.string(rec.business),
                                  rec.office ? QString() : m.prefectureKana, rec.office ? QString() : m.cityKana,
                                  d_.string(rec.townKana), d_.string(rec.businessKana), m.cityCode});
}

void Resolver::addCandidates(std::span<const std::uint32_t> records) {
  answer_.candidates.reserve(answer_.candidates.size() + records.size());
  for (std::uint32_t r : records) {
    const qint64 id = d_.records[r].id;
    if (std::any_of(answer_.candidates.begin(), answer_.candidates.end(), [&](const AddressCandidate& c) { return c.id == id; })) {
      continue;
    }
    addCandidate(answer_.candidates, r);
  }
}

// The municipality's answer for a town the data does not list: its 一円 record, else its
// 以下に掲載がない場合 record.
void Resolver::addFallback(std::uint32_t m) {
  const Municipality& muni = d_.munis[m];
  const std::uint32_t r = muni.wholeArea != kNone ? muni.wholeArea : muni.notListed;
  if (r != kNone) addCandidates(std::span<const std::uint32_t>(&r, 1));
}

// The one code among the candidates, when they all have it.
void Resolver::decideIfOneCode() {
  if (answer_.candidates.empty()) return;
  for (const AddressCandidate& c : answer_.candidates) {
    if (c.code != answer_.candidates.front().code) return;
  }
  answer_.code = answer_.candidates.front().code;
}

// ---- how the text was read -----------------------------------------------------------------------

void Resolver::setOneCityRead(std::uint32_t m) {
  answer_.read.prefecture = d_.munis[m].prefecture;
  answer_.read.city = d_.munis[m].city;
}

void Resolver::setCityRead(std::span<const std::uint32_t> munis, std::size_t at, std::size_t length) {
  if (munis.size() == 1) {
    setOneCityRead(munis.front());
  } else {
    answer_.read.city = typed(at, at + length);
  }
}

QString Resolver::typed(std::size_t from, std::size_t to) const {
  const std::uint32_t a = text_.from[from];
  const std::uint32_t b = to < s_.size() ? text_.from[to] : text_.from[s_.size()];
  return source_.mid(a, b - a).toString();
}

std::uint32_t Resolver::sourceStart(std::size_t at) const {
  // The opening brackets before it, which normalising dropped: （東京都庁）, (株)伊藤組土建.
  std::uint32_t a = text_.from[at];
  const std::uint32_t floor = at > 0 ? text_.from[at - 1] + 1 : 0;
  while (a > floor) {
    const QChar c = source_[a - 1];
    if (QChar::category(c.unicode()) != QChar::Punctuation_Open) break;
    --a;
  }
  return a;
}

QString Resolver::restFrom(std::size_t at) const {
  if (at >= s_.size()) return QString();
  const std::uint32_t a = sourceStart(at);
  const std::uint32_t b = text_.from[s_.size()];
  return source_.mid(a, b - a).trimmed().toString();
}

// ---- the records of a town ---------------------------------------------------------------------

Resolver::TownResult Resolver::judgeHit(const TownHit& hit) {
  TownResult out(&arena_);
  const std::size_t tailAt = skipMarks(hit.end());
  const std::u16string_view tail = s_.substr(tailAt);
  out.restAt = tailAt;
  std::pmr::vector<std::uint32_t> towns(&arena_);
  towns.reserve(2);
  if (hit.numbered != kNone) {
    towns.push_back(hit.numbered);
  } else {
    hit.table->forEach(hit.towns, [&](std::uint32_t t) { towns.push_back(t); });
    if (hit.alsoNumbered != kNone) towns.push_back(hit.alsoNumbered);
  }
  // Every record of the towns judged, in order, with its verdict.
  std::pmr::vector<std::pair<std::uint32_t, Fit>> fits(&arena_);
  fits.reserve(d_.towns[towns.front()].count);
  AddressLevel level = AddressLevel::Town;
  bool named = false, direction = !hit.direction.empty();
  bool askedChome = false;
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
      std::pmr::vector<std::uint32_t> keyAt(&arena_);  // where each character of tailKey stands in s_
      tailKey.reserve(tail.size());
      keyAt.reserve(tail.size());
      for (std::size_t i = 0; i < tail.size(); ++i) {
        if (const char16_t k = canonical(tail[i])) {
          tailKey.push_back(k);
          keyAt.push_back(std::uint32_t(tailAt + i));
        }
      }
      const auto blankAt = [&](std::size_t k) { return k < keyAt.size() && droppedBefore(keyAt[k]); };
      for (const BuildingName& b : names) {
        const std::size_t found = findBuildingName(tailKey, b.form, blankAt);
        if (found == std::u16string::npos || b.form.size() < bestLength) continue;
        if (b.form.size() == bestLength && building != b.town) twoBuildings = true;
        if (b.form.size() > bestLength) twoBuildings = false;
        bestLength = b.form.size();
        building = b.town;
        floorFrom = found + b.form.size();
      }
      if (building != kNone && !twoBuildings) {
        judged = building;
        out.building = true;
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
        direction |= !tt.direction.empty();
        verdict = judgeTown(d_.notesOf(town), tt, &arena_);
        named |= verdict.nameEnd > 0;
        if (towns.size() == 1) {
          out.chome = verdict.chome;
          out.restAt = tailAt + verdict.consumed;
          out.numbersAt = tailAt + verdict.nameEnd;
        }
      }
    }
    for (const TownNote& note : d_.notesOf(town)) {
      for (const NoteItem& item : note.items) askedChome |= item.asksChome();
    }
    out.town = towns.size() == 1 ? t : kNone;
    const std::span<const std::uint32_t> records = d_.recordsOf(town);
    for (std::size_t i = 0; i < records.size(); ++i) fits.emplace_back(records[i], verdict.fits[i]);
    level = verdict.level;
  }
  // What follows the town's name: a number, a mark, a blank, 字 and a name, a block number's
  // letter (甲１２３), a sub-area, a building or a street direction the town's records know; else
  // letters that go on to a name the data does not have.
  const bool accounted = tail.empty() || !letterAt(tailAt) || tailAt > hit.end() || droppedBefore(hit.end()) ||
                         beginsNumberForm(s_, tailAt) || named || direction || out.building || hit.length == 0 ||
                         endsInBuilding(hit) || namesBuilding(tail.substr(0, lettersAt(tailAt)));
  out.continues = !accounted && continuesName(hit, tailAt);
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
    const AddressNumbers nums = readNumbers(tail.substr(oazaPrefix(tail)));
    out.say = nums.count == 0                                            ? RecordsSay::NumbersNeeded
              : nums.explicitChome() || (askedChome && nums.mayBeChome()) ? RecordsSay::ChomeOutside
                                                                          : RecordsSay::BanchiOutside;
    return out;
  }
  const std::uint32_t code = d_.records[out.records.front()].code;
  const bool one = std::all_of(out.records.begin(), out.records.end(), [&](std::uint32_t r) { return d_.records[r].code == code; });
  if (one) {
    out.decided = 0;
    out.level = maybe ? AddressLevel::Town : level;
    if (yes) out.level = level;
    return out;
  }
  out.say = towns.size() > 1 && hit.numbered == kNone && hit.alsoNumbered == kNone ? RecordsSay::SeveralTowns
                                                                                  : RecordsSay::NumbersNeeded;
  for (std::uint32_t t : towns) {
    const std::span<const std::uint32_t> records = d_.recordsOf(d_.towns[t]);
    const std::span<const TownNote> notes = d_.notesOf(d_.towns[t]);
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (holdsUnread(notes[i]) && std::find(out.records.begin(), out.records.end(), records[i]) != out.records.end()) {
        out.say = RecordsSay::UnreadNote;
      }
    }
  }
  return out;
}

std::size_t Resolver::lettersAt(std::size_t at) const {
  std::size_t n = 0;
  while (at + n < s_.size() && letterAt(at + n)) ++n;
  return n;
}

bool Resolver::continuesName(const TownHit& hit, std::size_t tailAt) const {
  // 町 after a name the data writes without it (上屋敷町 for 上屋敷), then a number or the end,
  // unless another town's name goes on so (a town 上屋敷町北 beside 上屋敷).
  if (!(s_[tailAt] == u'町' && !letterAt(tailAt + 1))) return true;
  const char16_t next = u'町';
  bool longer = false;
  hit.table->forEach(hit.towns, [&](std::uint32_t t) {
    const std::u16string_view name = d_.towns[t].folded;
    for (std::uint32_t other : d_.munis[hit.muni].towns) {
      const std::u16string_view key = d_.towns[other].folded;
      if (key.size() > name.size() && key.substr(0, name.size()) == name && key[name.size()] == next) longer = true;
    }
  });
  return longer;
}

bool Resolver::neighbours(std::uint32_t muni, std::uint32_t other) const {
  const Municipality& a = d_.munis[muni];
  return !a.group.empty() && a.group == d_.munis[other].group;
}

// ---- answers -------------------------------------------------------------------------------------

void Resolver::townAnswer(std::span<const std::uint32_t> written, std::size_t after, std::pmr::vector<TownHit>& hits,
                          AddressCase c) {
  if (hits.size() == 1) setOneCityRead(hits.front().muni);
  std::pmr::vector<std::uint32_t> munis(&arena_);
  munis.reserve(hits.size());
  for (const TownHit& hit : hits) munis.push_back(hit.muni);
  c.found = std::any_of(hits.begin(), hits.end(), [](const TownHit& h) { return h.found == TownFound::Exact; })
                ? TownFound::Exact
                : TownFound::Folded;
  c.places = int(hits.size());
  std::optional<QString> decided;
  AddressLevel level = AddressLevel::Town;
  for (const TownHit& hit : hits) {
    TownResult result = judgeHit(hit);
    const std::size_t first = answer_.candidates.size();
    addCandidates(result.records);
    if (hits.size() == 1) {
      if (result.town != kNone && !d_.towns[result.town].key.empty()) {
        // The town's name as its first record stores it.
        const std::uint32_t named = d_.recordsOf(d_.towns[result.town]).front();
        answer_.read.town = d_.string(d_.records[named].town);
      }
      if (result.chome) answer_.read.chome = chomeText(*result.chome);
      answer_.read.rest = restFrom(result.restAt);
      c.continues = result.continues;
      c.records = result.say;
      // A name the text goes on past: the towns near what it writes are offered too.
      if (result.continues) {
        for (std::uint32_t t : nearTowns(hit.muni, hit.start)) addCandidates(d_.recordsOf(d_.towns[t]));
      }
      if (result.decided) {
        decided = answer_.candidates[first + *result.decided].code;
        level = result.level;
      }
      c.wholeArea = false;
      {
        // Where the address's numbers end: a name may follow. Past a town the text goes on
        // from (横根町名高山５５), the first numbers after it before a blank; with none, the
        // text to a blank.
        const std::size_t at = skipMarks(hit.end());
        std::size_t end = numbersStart(at, result);
        if (result.continues) {
          while (end < s_.size() && !isDigit(s_[end]) && !(end > at && droppedBefore(end))) ++end;
        }
        if (end < s_.size() && isDigit(s_[end]) && !(result.continues && end > at && droppedBefore(end))) {
          end += readNumbers(s_.substr(end)).end;
        } else if (!result.continues) {
          end = at;
        }
        addressEnd_ = end;
      }
      if (result.town != kNone && !result.continues) setNormalized(hit, result);
      if (!result.continues) noteTextAfter(hit, result);
    }
  }
  const AddressDecision decision = decideAddress(c);
  answer_.level = AddressLevel::Town;
  answer_.reasons = decision.reasons;
  // The standard form only of a place the text names for sure.
  for (AddressReason doubt : {AddressReason::SeveralPlaces, AddressReason::TownElsewhere, AddressReason::NearTown,
                              AddressReason::NearMunicipality}) {
    if (decision.reasons.has(doubt)) answer_.normalized.clear();
  }
  if (decision.take == AddressTake::Town && decided) {
    answer_.code = decided;
    answer_.level = level;
  }
  if (c.elsewhere) {
    for (std::uint32_t m : written) addFallback(m);
  }
  addOffices(munis, after, !c.elsewhere && !c.nearMunicipality && !c.prefectureDisagrees);
}

// The text names a municipality and no town of it that the data has.
void Resolver::cityAnswer(const MuniReading& reading, std::size_t at, AddressCase c) {
  answer_.level = AddressLevel::City;
  const std::size_t after = skipMarks(at + reading.length);
  setCityRead(reading.munis, at, reading.length);
  if (after >= s_.size()) {
    for (std::uint32_t m : reading.munis) {
      const Municipality& muni = d_.munis[m];
      if (muni.wholeArea != kNone) {
        addCandidates(std::span<const std::uint32_t>(&muni.wholeArea, 1));
        continue;
      }
      addCandidates(muni.records);
    }
    if (!c.nearMunicipality && !c.prefectureDisagrees) decideIfOneCode();
    c.municipalityAlone = true;
    answer_.reasons = decideAddress(c).reasons;
    addOffices(reading.munis, after, !c.nearMunicipality && !c.prefectureDisagrees);
    return;
  }
  answer_.read.rest = restFrom(after);
  addressEnd_ = after;
  if (!c.nearMunicipality && !c.prefectureDisagrees && formerTownAnswer(reading, after)) return;
  // A town of another municipality of the same prefecture, written under this one.
  if (!c.nearMunicipality && !c.prefectureDisagrees) {
    std::pmr::vector<std::uint32_t> others(&arena_);
    for (std::uint32_t m : reading.munis) {
      if (d_.munis[m].wholeArea != kNone) continue;
      for (std::uint32_t o : d_.prefs[d_.munis[m].pref].munis) {
        if (std::find(reading.munis.begin(), reading.munis.end(), o) == reading.munis.end() &&
            std::find(others.begin(), others.end(), o) == others.end() && neighbours(m, o)) {
          others.push_back(o);
        }
      }
    }
    if (!others.empty()) {
      std::pmr::vector<TownHit> hits = findTowns(others, after, true);
      if (!hits.empty()) {
        c.elsewhere = true;
        answer_.read = AddressReading();
        setCityRead(reading.munis, at, reading.length);
        townAnswer(reading.munis, after, hits, c);
        // The place stays as written: the town was found only elsewhere.
        answer_.read.prefecture.clear();
        answer_.read.city.clear();
        setCityRead(reading.munis, at, reading.length);
        answer_.normalized.clear();
        return;
      }
    }
  }
  // Towns near the name the text writes: offered first, then the municipality's own answer.
  for (std::uint32_t m : reading.munis) {
    std::pmr::vector<std::uint32_t> near = nearTowns(m, after);
    if (!near.empty()) c.found = TownFound::Near;
    for (std::uint32_t t : near) addCandidates(d_.recordsOf(d_.towns[t]));
  }
  for (std::uint32_t m : reading.munis) addFallback(m);
  c.places = int(reading.munis.size());
  if (reading.munis.size() == 1) {
    const Municipality& muni = d_.munis[reading.munis.front()];
    c.wholeArea = muni.wholeArea != kNone;
    c.catchAll = muni.notListed != kNone;
  }
  // A street direction with no town after it (河原町通四条上ル), or a street where streets lead
  // to towns (堀川通二条城前…), names a town the engine did not read.
  const std::u16string_view rest = s_.substr(after);
  const bool streets = std::any_of(reading.munis.begin(), reading.munis.end(),
                                   [&](std::uint32_t m) { return d_.munis[m].directions; });
  c.unreadStreet = holdsDirection(rest) || (streets && rest.find(u'通') != std::u16string_view::npos);
  const AddressDecision decision = decideAddress(c);
  answer_.reasons = decision.reasons;
  if (decision.take == AddressTake::WholeArea || decision.take == AddressTake::CatchAll) {
    const Municipality& muni = d_.munis[reading.munis.front()];
    const std::uint32_t r = decision.take == AddressTake::WholeArea ? muni.wholeArea : muni.notListed;
    const qint64 id = d_.records[r].id;
    auto it = std::find_if(answer_.candidates.begin(), answer_.candidates.end(),
                           [&](const AddressCandidate& cand) { return cand.id == id; });
    if (it != answer_.candidates.end()) {
      std::rotate(answer_.candidates.begin(), it, it + 1);
      answer_.code = answer_.candidates.front().code;
    }
  }
  addOffices(reading.munis, after, !c.nearMunicipality && !c.prefectureDisagrees);
}

// A prefecture and nothing more that reads: alone, its records; with more text, one record of
// each of its municipalities (its 一円 or 以下に掲載がない場合 record), none decided.
void Resolver::prefectureAnswer(std::uint32_t pref, std::size_t at) {
  answer_.level = AddressLevel::Prefecture;
  if (at >= s_.size()) {
    for (std::uint32_t m : d_.prefs[pref].munis) addCandidates(d_.munis[m].records);
    return;
  }
  answer_.read.rest = restFrom(at);
  answer_.reasons.add(AddressReason::MunicipalityMissing);
  answer_.reasons.add(AddressReason::TownNotFound);
  for (std::uint32_t m : d_.prefs[pref].munis) addFallback(m);
}

namespace {

// Whether key (an office's address, or the text's) begins with the shorter prefix, ending where a
// number of it ends: 西新宿2-8-1 holds 西新宿2-8 and 西新宿, not 西新宿2-8-12 nor 西新宿2-8-1.
bool beginsAtBoundary(std::u16string_view key, std::u16string_view prefix) {
  if (prefix.empty() || prefix.size() > key.size() || key.substr(0, prefix.size()) != prefix) return false;
  return prefix.size() == key.size() || !isDigit(prefix.back()) || !isDigit(key[prefix.size()]);
}

}  // namespace

std::pmr::vector<std::uint32_t> Resolver::namedOffices(std::span<const std::uint32_t> munis, std::u16string_view address,
                                                      std::size_t nameAt, bool poBox) {
  std::pmr::vector<std::uint32_t> named(&arena_);
  // The names the text gives: beside it, before the address, after it; of each, its words
  // taken one more at a time (株式会社 日本経済新聞社 札幌支社 総務部: its first two, three, four
  // words), since what follows a name (a department, a person) is no part of it.
  struct Name {
    std::u16string_view key;  // in the resolve's own memory
  };
  std::pmr::vector<Name> names(&arena_);
  const auto addKey = [&](const std::u16string& key) {
    if (key.size() < 2) return;
    if (std::any_of(names.begin(), names.end(), [&](const Name& n) { return n.key == key; })) return;
    auto* kept = static_cast<char16_t*>(arena_.allocate(key.size() * sizeof(char16_t), alignof(char16_t)));
    std::copy(key.begin(), key.end(), kept);
    names.push_back(Name{std::u16string_view(kept, key.size())});
  };
  // Each word is read once: the key of a name's first words is made from their parts one after
  // the other, as blanks count for nothing in a key. A name in kana alone is keyed as kana too.
  // Whether an office of munis has a name whose key begins as key does: most names written
  // (a shop's, an office's elsewhere) begin as none, and are read no further.
  const auto anyOfficeBegins = [&](std::u16string_view key) {
    const std::u16string_view head = key.substr(0, 2);
    const std::uint64_t headHash = hashOf(head);
    return std::any_of(munis.begin(), munis.end(), [&](std::uint32_t m) {
      return d_.officeNameKeys.find(m, headHash, head) != RegionTable::kAbsent;
    });
  };
  const auto isBlank = [](QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\u3000' || u == u'\t' || u == u'\n' || u == u'\r';
  };
  const auto addName = [&](QStringView name) {
    thread_local std::u16string parts, kana, key;
    parts.clear();
    kana.clear();
    bool onlyKana = true;  // every word so far in kana
    bool headChecked = false;
    int words = 0;
    qsizetype begin = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
      if (i < name.size() && !isBlank(name[i])) continue;
      if (i > begin) {
        const QStringView word = name.sliced(begin, i - begin);
        appendOfficeNamePart(word, parts);
        onlyKana = onlyKana && isKanaName(word);
        if (onlyKana) kana += officeKanaKey(word);
        // A name's first word that is a kind of body alone (株式会社 日本経済新聞社) keys to nothing.
        if (isKindOfBody(parts)) {
          key.clear();
        } else {
          officeNameKeyInto(parts, key);
        }
        if (!headChecked && (key.size() >= 2 || (onlyKana && kana.size() >= 2))) {
          // Most names written (a shop's, an office's elsewhere) begin as no office's here.
          headChecked = true;
          if (!(key.size() >= 2 && anyOfficeBegins(key)) && !(onlyKana && kana.size() >= 2 && anyOfficeBegins(kana))) {
            return;
          }
        }
        if (++words <= 6 || i == name.size()) {
          addKey(key);
          if (onlyKana) addKey(kana);
        }
      }
      begin = i + 1;
    }
  };
  addName(name_);
  addName(leading_);
  if (nameAt < s_.size()) {
    const std::uint32_t from = sourceStart(nameAt);
    addName(source_.sliced(from, text_.from[s_.size()] - from));
  }
  if (names.empty()) return named;
  // The longest name written that names any office wins; among the offices it names, those it
  // names whole outrank those it names by their beginning (大和証券 is 大和証券　株式会社, not
  // 大和証券　株式会社　本店 as well). Each office whose name begins as a name's does is looked at
  // once, for the longest name that names it.
  // The longest first, those of one length as written: a handful, sorted in place.
  for (std::size_t i = 1; i < names.size(); ++i) {
    for (std::size_t j = i; j > 0 && names[j - 1].key.size() < names[j].key.size(); --j) std::swap(names[j - 1], names[j]);
  }
  struct NameFit {
    std::size_t name;  // index into names
    std::uint32_t record;
    bool exact;
  };
  std::pmr::vector<NameFit> fits(&arena_);
  std::pmr::vector<std::u16string_view> heads(&arena_);
  for (const Name& first : names) {
    const std::u16string_view head = std::u16string_view(first.key).substr(0, 2);
    if (std::find(heads.begin(), heads.end(), head) != heads.end()) continue;
    heads.push_back(head);
    const std::uint64_t headHash = hashOf(head);
    for (std::uint32_t m : munis) {
      d_.officeNameKeys.forEach(d_.officeNameKeys.find(m, headHash, head), [&](std::uint32_t r) {
        const OfficeName& office = d_.officeNames[d_.records[r].officeName];
        std::optional<bool> placeFits;
        for (std::size_t i = 0; i < names.size(); ++i) {
          const std::u16string_view key = names[i].key;
          if (std::u16string_view(key).substr(0, 2) != head) continue;
          if (!namesOffice(key, office.kanji) && !namesOffice(key, office.kana)) continue;
          const bool exact = key == office.kanji || key == office.kana;
          // With the municipality alone, only a name written whole.
          if (address.empty() && !exact) continue;
          if (!placeFits) {
            // A PO box only where the text writes one; the address fits where the text's falls
            // inside the office's stored one, or holds it.
            placeFits = (poBox || !d_.view(d_.records[r].town).contains(u"私書箱")) &&
                        (address.empty() || beginsAtBoundary(address, office.address) ||
                         beginsAtBoundary(office.address, address));
          }
          if (*placeFits) fits.push_back(NameFit{i, r, exact});
          return;
        }
      });
    }
  }
  if (fits.empty()) return named;
  std::size_t best = names.size();
  for (const NameFit& f : fits) best = std::min(best, f.name);
  const bool anyExact = std::any_of(fits.begin(), fits.end(), [&](const NameFit& f) { return f.name == best && f.exact; });
  for (const NameFit& f : fits) {
    if (f.name != best || (anyExact && !f.exact)) continue;
    if (std::find(named.begin(), named.end(), f.record) == named.end()) named.push_back(f.record);
  }
  return named;
}

// Business offices at the address after the municipality: stored as the text writes it, or more
// coarsely (its town and chome), each number of the text's address a place where the office's
// may end; and the offices a name written with the address names.
void Resolver::addOffices(std::span<const std::uint32_t> munis, std::size_t after, bool mayDecide) {
  if (std::none_of(munis.begin(), munis.end(), [&](std::uint32_t m) { return d_.munis[m].offices; })) return;
  const std::u16string_view tail = after < s_.size() ? s_.substr(after) : std::u16string_view();
  std::pmr::u16string buffer(tail.size(), u'\0', &arena_);
  std::pmr::vector<std::uint32_t> from(tail.size() + 1, 0, &arena_);
  std::uint64_t h = 0;
  const std::u16string_view key(buffer.data(), officeFormInto(tail, buffer.data(), h, from.data()));
  // Where each character of the key came from in the normalised text, and where the key ends.
  const auto normalisedAt = [&](std::size_t k) { return k < key.size() ? after + from[k] : s_.size(); };
  // The address to the end of its numbers: an office stored so is the text's whole address too,
  // and what follows may be a name.
  const std::size_t numbersEnd = addressEnd_ == std::u16string_view::npos ? after : std::max(after, addressEnd_);
  std::size_t addressLength = 0;
  while (addressLength < key.size() && normalisedAt(addressLength) < numbersEnd) ++addressLength;
  std::pmr::vector<std::uint32_t> offices(&arena_);
  std::pmr::vector<std::uint32_t> whole(&arena_);  // those whose stored address is the text's whole
  std::size_t wholeLength = 0;
  std::size_t storedEnd = addressLength;          // the longest stored address the text begins with
  std::uint64_t lengths = 0;
  for (std::uint32_t m : munis) lengths |= d_.munis[m].officeLengths;
  // No further than the longest stored address of munis (bit 63: 63 characters or more).
  const std::size_t longest = longestLength(lengths, PrefixHashes::kMax);
  const PrefixHashes ph(key, longest);
  for (std::size_t k = ph.size; k >= 1; --k) {
    if (!(lengths & lengthBit(k))) continue;
    // Not inside a number (a blank between two numbers ends the first: ２ 七尾簡易裁判所).
    if (k < key.size() && isDigit(key[k - 1]) && isDigit(key[k]) && from[k] == from[k - 1] + 1) continue;
    for (std::uint32_t m : munis) {
      d_.officeKeys.forEach(d_.officeKeys.find(m, ph.h[k], key.substr(0, k)), [&](std::uint32_t r) {
        if (std::find(offices.begin(), offices.end(), r) != offices.end()) return;
        offices.push_back(r);
        // The text's whole address: all of it, to the end of its numbers, or to a blank after
        // which a name follows; the longest such stored address alone (七尾税務署's
        // 大開地３番地７（七尾西港合同庁舎）, not the 大開地３番地７ of an office beside it).
        if ((k == key.size() || k == addressLength || (k > addressLength && droppedBefore(normalisedAt(k)))) &&
            (whole.empty() || k == wholeLength)) {
          wholeLength = k;
          whole.push_back(r);
        }
        storedEnd = std::max(storedEnd, k);
      });
    }
  }
  const bool poBox = tail.find(u"私書箱") != std::u16string_view::npos;
  // A PO box written is the address: offices stored without it are not the text's whole.
  const auto isPoBox = [&](std::uint32_t r) { return d_.view(d_.records[r].town).contains(u"私書箱"); };
  if (poBox) whole.erase(std::remove_if(whole.begin(), whole.end(), [&](std::uint32_t r) { return !isPoBox(r); }), whole.end());
  std::pmr::vector<std::uint32_t> named = namedOffices(munis, key.substr(0, addressLength), normalisedAt(storedEnd), poBox);
  // Of offices of one name at the address, the one whose stored address holds the most of the
  // text's (the PO box written with it, over the office without one).
  std::size_t covered = 0;
  const auto coverage = [&](std::uint32_t r) {
    const std::u16string& stored = d_.officeNames[d_.records[r].officeName].address;
    return beginsAtBoundary(key, stored) ? stored.size() : std::size_t(0);
  };
  for (std::uint32_t r : named) covered = std::max(covered, coverage(r));
  if (covered > 0) named.erase(std::remove_if(named.begin(), named.end(), [&](std::uint32_t r) { return coverage(r) < covered; }), named.end());
  // The offices a name names first, then the others at the address.
  std::pmr::vector<std::uint32_t> listed(named.begin(), named.end(), &arena_);
  for (std::uint32_t r : offices) {
    if (std::find(listed.begin(), listed.end(), r) == listed.end()) listed.push_back(r);
  }
  if (listed.empty()) return;
  std::vector<AddressCandidate>& list = answer_.candidates;
  const std::size_t first = list.size();
  list.reserve(first + listed.size());
  for (std::uint32_t r : listed) addCandidate(list, r);
  const auto oneCode = [&](std::span<const std::uint32_t> records) {
    return !records.empty() && std::all_of(records.begin(), records.end(), [&](std::uint32_t r) {
      return d_.records[r].code == d_.records[records.front()].code;
    });
  };
  const auto decideOffice = [&] {
    // The office's candidates go after the town's, and are moved before them when they decide.
    std::rotate(list.begin(), list.begin() + std::ptrdiff_t(first), list.end());
    answer_.code = list.front().code;
    answer_.level = AddressLevel::Business;
    for (AddressReason r : {AddressReason::TownNotFound, AddressReason::NumbersNeeded, AddressReason::NearTown,
                            AddressReason::ChomeOutsideNotes, AddressReason::BanchiOutsideNotes, AddressReason::UnreadNote,
                            AddressReason::TextAfterAddress}) {
      answer_.reasons.remove(r);
    }
  };
  if (!named.empty()) {
    // A name and an address that both fit one office's (or one code's offices): its code.
    if (mayDecide && oneCode(named)) {
      decideOffice();
      answer_.reasons.add(AddressReason::NameMatched);
    } else if (mayDecide) {
      // Offices of the name at the address with codes of their own (a firm's departments):
      // the data does not decide; the town's code stays, the offices are offered.
      answer_.reasons.add(AddressReason::SeveralOffices);
    }
    return;
  }
  if (whole.empty() || !mayDecide) return;
  const bool poBoxOffice = isPoBox(whole.front());
  // A PO box's own code, or the office's where the town decides none: the office first.
  if (oneCode(whole) && (poBoxOffice || !answer_.code)) {
    const qint64 id = d_.records[whole.front()].id;
    const auto at = std::find_if(list.begin() + std::ptrdiff_t(first), list.end(),
                                 [&](const AddressCandidate& c) { return c.id == id; });
    std::rotate(list.begin() + std::ptrdiff_t(first), at, at + 1);
    decideOffice();
  }
}

// The address in one standard form: the prefecture, municipality and town as the data writes
// them, the chome and block numbers as Japan Post writes them (２丁目８－１), then the rest as
// the text had it.
void Resolver::setNormalized(const TownHit& hit, const TownResult& result) {
  const Municipality& m = d_.munis[hit.muni];
  // Made in a buffer the thread keeps, then copied once.
  thread_local std::u16string out;
  out.clear();
  const auto add = [&](QStringView text) { out.append(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())); };
  const auto addWide = [&](std::uint32_t n) {
    char16_t digits[12];
    int k = 0;
    do {
      digits[k++] = char16_t(u'０' + n % 10);
      n /= 10;
    } while (n);
    while (k) out.push_back(digits[--k]);
  };
  // The source text between two normalised positions, without blanks at its ends.
  const auto addTyped = [&](std::size_t from, std::size_t to) {
    add(source_.sliced(text_.from[from], text_.from[std::min(to, s_.size())] - text_.from[from]).trimmed());
  };
  add(m.prefecture);
  add(m.city);
  add(answer_.read.town);
  const std::size_t at = skipMarks(hit.end());
  const std::size_t numbers = numbersStart(at, result);
  if (numbers > at) addTyped(at, numbers);
  const std::size_t numbersFrom = out.size();
  std::size_t restAt = numbers;
  if (numbers < s_.size() && isDigit(s_[numbers])) {
    const AddressNumbers nums = readNumbers(s_.substr(numbers));
    int k = 0;
    const bool chome = result.chome ? nums.count > 0 && nums.n[0] == *result.chome && nums.mayBeChome()
                                    : nums.explicitChome() || nums.chomeTriple();
    if (chome) {
      addWide(nums.n[0]);
      out.append(u"丁目");
      k = 1;
    }
    for (int first = k; k < nums.count; ++k) {
      if (k > first) out.push_back(u'－');
      addWide(nums.n[k]);
    }
    restAt = numbers + nums.end;
  }
  answer_.normalizedNumbers = {qsizetype(numbersFrom), qsizetype(out.size())};
  if (restAt < s_.size()) {
    const std::size_t before = out.size();
    out.push_back(u' ');
    add(restFrom(restAt));
    if (out.size() == before + 1) out.pop_back();
  }
  answer_.normalized = QString(reinterpret_cast<const QChar*>(out.data()), qsizetype(out.size()));
}

// Where the block numbers after the town begin: at once, or after the sub-area's name the town's
// records know, or after 字 and a name or a block number's letter (甲１２３).
std::size_t Resolver::numbersStart(std::size_t at, const TownResult& result) const {
  std::size_t numbers = result.numbersAt == std::u16string_view::npos ? at : std::max(at, result.numbersAt);
  if (numbers < s_.size() && !isDigit(s_[numbers]) && beginsNumberForm(s_, numbers)) {
    std::size_t j = numbers;
    while (j < s_.size() && !isDigit(s_[j]) && isNameLetter(s_[j]) && j < numbers + 12) ++j;
    if (j < s_.size() && isDigit(s_[j])) numbers = j;
  }
  return numbers;
}

// Text after the address that none of its parts reads: after a blank straight after the town,
// or after the block numbers, letters that name no building, floor or room.
void Resolver::noteTextAfter(const TownHit& hit, const TownResult& result) {
  if (result.building || textAfter_) return;
  std::size_t at = numbersStart(skipMarks(hit.end()), result);
  if (at < s_.size() && isDigit(s_[at])) at += readNumbers(s_.substr(at)).end;
  const std::u16string_view rest = s_.substr(std::min(at, s_.size()));
  const bool letters = std::any_of(rest.begin(), rest.end(), [](char16_t c) { return isNameLetter(c); });
  if (letters && !namesBuilding(rest)) textAfter_ = true;
}

bool Resolver::formerTownAnswer(const MuniReading& reading, std::size_t after, std::size_t minLength) {
  if (d_.formerTowns.empty() || after >= s_.size()) return false;
  // Most municipalities have no former town, and few one as long as the text's town.
  std::uint64_t lengths = 0;
  for (std::uint32_t m : reading.munis) lengths |= d_.munis[m].formerTownLengths;
  if (minLength < 64) lengths &= ~((std::uint64_t(1) << minLength) - 1);
  if (!lengths) return false;
  const std::size_t longest = longestLength(lengths, d_.longestFormerTown);
  const PrefixHashes ph(s_.substr(after), longest);
  std::pmr::vector<std::uint32_t> found(&arena_);
  std::size_t length = 0;
  for (std::size_t k = ph.size; k >= minLength && k >= 1 && found.empty(); --k) {
    if (!ph.worthProbing(k, lengths) || !boundaryAt(after + k)) continue;
    for (std::uint32_t m : reading.munis) {
      d_.formerTownKeys.forEach(d_.formerTownKeys.find(m, ph.h[k], s_.substr(after, k)), [&](std::uint32_t t) {
        found.push_back(t);
        length = k;
      });
    }
  }
  if (found.empty()) return false;
  const FormerTown& first = d_.formerTowns[found.front()];
  QStringList today;
  for (std::uint32_t t : found) {
    addCandidates(d_.formerTowns[t].records);
    for (std::uint32_t r : d_.formerTowns[t].records) {
      const QString town = d_.string(d_.records[r].town);
      if (!today.contains(town)) today << town;
    }
  }
  answer_.level = AddressLevel::Town;
  answer_.read.town = first.name + u'→' + today.join(u'・');
  answer_.read.rest = restFrom(skipMarks(after + length));
  answer_.reasons = AddressReasons();
  answer_.reasons.add(AddressReason::OldName);
  answer_.history = AddressHistory{AddressHistory::Kind::OldName, first.name, today.join(u'・'), first.lastEdition};
  // One code for every town of the name: the code the area still has.
  const bool oneCode = std::all_of(found.begin(), found.end(), [&](std::uint32_t t) { return d_.formerTowns[t].code == first.code; });
  // An office stored with the text's whole address is the text's still (堀田７組－１ for the
  // office of 堀田, now 堀田町): its code where it decides one.
  addOffices(reading.munis, after, true);
  if (answer_.level == AddressLevel::Business) {
    answer_.reasons.remove(AddressReason::OldName);
    answer_.history.reset();
    answer_.read.town = first.name;
  } else if (oneCode && !answer_.candidates.empty()) {
    answer_.code = answer_.candidates.front().code;
  }
  return true;
}

}  // namespace telmaro::address
