// Each record of an earlier edition looked up in today's: its municipality, its town, its code.
#include "mkdb/EditionDiff.h"

#include "mkdb/TodayRecords.h"

#include <algorithm>

namespace telmaro::mkdb {

void Findings::append(Findings&& other) {
  const auto move = [](auto& into, auto& from) {
    into.insert(into.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
  };
  move(municipalities, other.municipalities);
  move(towns, other.towns);
  move(codes, other.codes);
}

EditionDiff::EditionDiff(const TodayRecords& today, HistoryKind kind, unsigned uses)
    : today_(today), kind_(kind), uses_(uses) {}

void EditionDiff::add(const PostalRecord& rec, const std::string& date) {
  if (!haveLast_ || lastPrefecture_ != rec.prefKanji || lastCity_ != rec.cityKanji) {
    haveLast_ = true;
    lastPrefecture_ = rec.prefKanji;
    lastCity_ = rec.cityKanji;
    lastToday_ = today_.findMunicipality(rec.prefKanji, rec.cityKanji);
  }
  if ((uses_ & kMunicipalities) && !lastToday_) addMunicipality(rec, date);
  if ((uses_ & kTowns) && kind_ == HistoryKind::Town && rec.townKanji) addTown(rec, date, lastToday_);
  if ((uses_ & kCodes) && !today_.holdersOf(rec.zipCode)) found_.codes.push_back({date, kind_, rec});
}

void EditionDiff::addMunicipality(const PostalRecord& rec, const std::string& date) {
  const std::string key = date + '\n' + municipalityKey(rec.prefKanji, rec.cityKanji);
  auto [at, fresh] = municipalityAt_.try_emplace(key, found_.municipalities.size());
  if (fresh) {
    MunicipalityFinding f;
    f.date = date;
    f.prefecture = rec.prefKanji;
    f.name = rec.cityKanji;
    f.code = rec.cityCode;
    if (const auto m = today_.municipalityOfCode(rec.cityCode); m && today_.municipality(*m).prefecture == rec.prefKanji) {
      f.renamed = true;
      f.named[*m] = 0;
    }
    found_.municipalities.push_back(std::move(f));
  }
  MunicipalityFinding& f = found_.municipalities[at->second];
  ++f.records;
  if (f.kana.empty() && rec.cityKana) f.kana = *rec.cityKana;
  if (f.renamed) {
    ++f.named.begin()->second;
    return;
  }
  const auto* holders = today_.holdersOf(rec.zipCode);
  if (!holders) return;
  auto& into = kind_ == HistoryKind::Business || rec.townKanji ? f.named : f.catchAll;
  std::vector<std::uint32_t> counted;  // each municipality once per record
  for (const auto& h : *holders) {
    if (today_.municipality(h.municipality).prefecture != rec.prefKanji) continue;
    if (std::find(counted.begin(), counted.end(), h.municipality) != counted.end()) continue;
    counted.push_back(h.municipality);
    ++into[h.municipality];
  }
}

void EditionDiff::addTown(const PostalRecord& rec, const std::string& date, std::optional<std::uint32_t> city) {
  const std::string& town = *rec.townKanji;
  std::optional<std::uint32_t> today = city;
  if (city) {
    if (today_.hasTown(*city, town)) return;
  } else if (const auto* holders = today_.holdersOf(rec.zipCode)) {
    // Under a former name: the town lives on where its code went, under today's name.
    for (const auto& h : *holders) {
      if (h.business || today_.municipality(h.municipality).prefecture != rec.prefKanji) continue;
      if (today_.hasTown(h.municipality, town)) return;
      if (!today) today = h.municipality;
    }
  }
  TownFinding f;
  f.date = date;
  f.prefecture = rec.prefKanji;
  f.cityThen = rec.cityKanji;
  f.codeThen = rec.cityCode;
  f.town = town;
  f.kana = rec.townKana.value_or(std::string());
  f.code = rec.zipCode;
  f.today = today;
  found_.towns.push_back(std::move(f));
}

Findings EditionDiff::finish() { return std::move(found_); }

}  // namespace telmaro::mkdb
