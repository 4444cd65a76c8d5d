// Merging the findings: municipalities first, since towns and carried names are followed through
// them, then towns, codes and editions.
#include "mkdb/HistoryMerge.h"

#include "mkdb/TodayRecords.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

namespace telmaro::mkdb {
namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }
QString text(const std::optional<std::string>& s) { return s ? QString::fromStdString(*s) : QString(); }

using MunicipalityMap = std::unordered_map<std::string, MunicipalityFinding>;  // by municipalityKey

// Of each name, the finding of the latest edition; of two of one date (a town file and a
// business file), the one of more records.
MunicipalityMap latestMunicipalities(std::vector<MunicipalityFinding>& findings) {
  MunicipalityMap kept;
  for (auto& f : findings) {
    auto [it, fresh] = kept.try_emplace(municipalityKey(f.prefecture, f.name));
    const MunicipalityFinding& k = it->second;
    if (fresh || f.date > k.date || (f.date == k.date && f.records > k.records)) it->second = std::move(f);
  }
  return kept;
}

// A replaced database's former names, followed again: to the name it gave where today's data
// still has it, else through that name's own finding (it was the replaced data's name, now gone),
// else by the municipality code. A name today's data has again, or that an edition read here
// saw later, is dropped.
void followCarried(const TodayRecords& today, const std::vector<FormerMunicipality>& carried, MunicipalityMap& kept) {
  std::map<std::string, MunicipalityFinding> followed;
  for (const FormerMunicipality& c : carried) {
    const std::string pref = c.prefecture.toStdString(), name = c.oldName.toStdString();
    const std::string date = c.lastEdition.toStdString();
    if (today.findMunicipality(pref, name)) continue;
    const std::string key = municipalityKey(pref, name);
    if (const auto it = kept.find(key); it != kept.end() && it->second.date >= date) continue;
    MunicipalityFinding& f = followed[key];
    if (f.date < date) {
      f = MunicipalityFinding{};
      f.date = date;
      f.prefecture = pref;
      f.name = name;
      f.kana = c.oldKana.toStdString();
      f.code = c.oldCode;
    }
    if (f.date != date) continue;
    const long records = std::max<qint64>(c.records, 1);
    f.records += records;
    if (c.todayName.isEmpty()) continue;
    const std::string todayName = c.todayName.toStdString();
    if (const auto m = today.findMunicipality(pref, todayName)) {
      f.named[*m] += records;
    } else if (const auto gone = kept.find(municipalityKey(pref, todayName)); gone != kept.end()) {
      const auto& targets = gone->second.targets();
      long total = 0;
      for (const auto& [m, n] : targets) total += n;
      for (const auto& [m, n] : targets) f.named[m] += std::max(1L, records * n / std::max(total, 1L));
    } else if (const auto byCode = today.municipalityOfCode(c.oldCode);
               byCode && today.municipality(*byCode).prefecture == pref) {
      f.named[*byCode] += records;
    }
  }
  for (auto& [key, f] : followed) kept[key] = std::move(f);
}

std::vector<FormerMunicipality> municipalityRows(const TodayRecords& today, const MunicipalityMap& kept) {
  std::vector<FormerMunicipality> rows;
  for (const auto& [key, f] : kept) {
    FormerMunicipality row;
    row.prefecture = text(f.prefecture);
    row.oldName = text(f.name);
    row.oldKana = text(f.kana);
    row.oldCode = f.code;
    row.lastEdition = text(f.date);
    const auto& targets = f.targets();
    if (targets.empty()) rows.push_back(row);
    for (const auto& [m, n] : targets) {
      row.todayName = text(today.municipality(m).city);
      row.todayCode = today.municipality(m).code;
      row.records = n;
      rows.push_back(row);
    }
  }
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return std::make_tuple(a.oldCode, a.oldName, -a.records, a.todayName) <
           std::make_tuple(b.oldCode, b.oldName, -b.records, b.todayName);
  });
  return rows;
}

// Where a town whose own finding did not tell is today: by its municipality code, else where
// most of its municipality's records went.
std::optional<std::uint32_t> followTown(const TodayRecords& today, const TownFinding& f, const MunicipalityMap& kept) {
  if (f.today) return f.today;
  if (const auto m = today.findMunicipality(f.prefecture, f.cityThen)) return m;
  if (const auto m = today.municipalityOfCode(f.codeThen); m && today.municipality(*m).prefecture == f.prefecture)
    return m;
  const auto it = kept.find(municipalityKey(f.prefecture, f.cityThen));
  if (it == kept.end()) return std::nullopt;
  const auto& targets = it->second.targets();
  const auto most = std::max_element(targets.begin(), targets.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  if (most == targets.end()) return std::nullopt;
  return most->first;
}

std::vector<FormerTown> townRows(const TodayRecords& today, std::vector<TownFinding>& findings,
                                 const MunicipalityMap& kept) {
  std::map<std::tuple<std::string, std::string, std::string, std::string>, TownFinding> latest;
  for (auto& f : findings) {
    auto [it, fresh] = latest.try_emplace({f.prefecture, f.cityThen, f.town, f.code});
    if (fresh || f.date > it->second.date) it->second = std::move(f);
  }
  std::map<std::tuple<int, std::string, std::string, std::string>, FormerTown> rows;
  for (const auto& [key, f] : latest) {
    const auto m = followTown(today, f, kept);
    if (m && today.hasTown(*m, f.town)) continue;
    FormerTown t;
    t.prefecture = text(f.prefecture);
    t.municipality = text(m ? today.municipality(*m).city : f.cityThen);
    t.municipalityCode = m ? today.municipality(*m).code : f.codeThen;
    t.municipalityThen = text(f.cityThen);
    t.municipalityCodeThen = f.codeThen;
    t.town = text(f.town);
    t.townKana = text(f.kana);
    t.code = text(f.code);
    t.lastEdition = text(f.date);
    auto [at, fresh] = rows.try_emplace({t.municipalityCode, t.municipality.toStdString(), f.town, f.code});
    if (!fresh && at->second.lastEdition >= t.lastEdition) continue;
    if (const auto* holders = today.holdersOf(f.code)) {
      std::set<std::pair<std::string, std::string>> seen;
      for (const auto& h : *holders) {
        const std::string& city = today.municipality(h.municipality).city;
        if (h.business || h.town.empty() || !seen.insert({city, h.town}).second) continue;
        t.today.push_back({text(city), text(h.town), t.code});
      }
    }
    std::sort(t.today.begin(), t.today.end(), [](const TodayTown& a, const TodayTown& b) {
      return std::tie(a.municipality, a.town) < std::tie(b.municipality, b.town);
    });
    at->second = std::move(t);
  }
  std::vector<FormerTown> out;
  out.reserve(rows.size());
  for (auto& [key, t] : rows) out.push_back(std::move(t));
  return out;
}

std::vector<RetiredCode> codeRows(std::vector<CodeFinding>& findings) {
  // Of each code and kind, the records of the latest edition, each once, in the order read.
  std::map<std::pair<std::string, HistoryKind>, std::vector<const CodeFinding*>> latest;
  for (const auto& f : findings) {
    auto& kept = latest[{f.record.zipCode, f.kind}];
    if (!kept.empty() && kept.front()->date > f.date) continue;
    if (!kept.empty() && kept.front()->date < f.date) kept.clear();
    const bool twice = std::any_of(kept.begin(), kept.end(), [&](const CodeFinding* k) { return k->record == f.record; });
    if (!twice) kept.push_back(&f);
  }
  std::vector<RetiredCode> rows;
  for (const auto& [key, kept] : latest) {
    for (const CodeFinding* f : kept) {
      const PostalRecord& r = f->record;
      RetiredCode c;
      c.code = text(r.zipCode);
      c.kind = f->kind;
      c.prefecture = text(r.prefKanji);
      c.municipality = text(r.cityKanji);
      c.municipalityCode = r.cityCode;
      c.town = text(r.townKanji);
      if (f->kind == HistoryKind::Town) c.note = text(r.commentKanji);
      c.prefectureKana = text(r.prefKana);
      c.municipalityKana = text(r.cityKana);
      c.townKana = text(r.townKana);
      c.business = text(r.companyKanji);
      c.businessKana = text(r.companyKana);
      c.lastEdition = text(f->date);
      rows.push_back(std::move(c));
    }
  }
  return rows;
}

std::vector<HistoryEdition> editionRows(std::vector<HistoryEdition> editions) {
  const auto key = [](const HistoryEdition& e) { return std::tie(e.edition, e.kind, e.file, e.sha256, e.size); };
  std::sort(editions.begin(), editions.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
  editions.erase(std::unique(editions.begin(), editions.end(), [&](const auto& a, const auto& b) { return key(a) == key(b); }),
                 editions.end());
  return editions;
}

}  // namespace

History mergeHistory(const TodayRecords& today, HistoryParts parts) {
  History history;
  MunicipalityMap kept = latestMunicipalities(parts.findings.municipalities);
  followCarried(today, parts.carriedMunicipalities, kept);
  history.municipalities = municipalityRows(today, kept);
  history.towns = townRows(today, parts.findings.towns, kept);
  history.codes = codeRows(parts.findings.codes);
  history.editions = editionRows(std::move(parts.editions));
  return history;
}

}  // namespace telmaro::mkdb
