// Former municipality names and retired postal codes in the address index.
#include "address/HistoryIndex.h"

#include "address/AddressForms.h"
#include "address/AddressText.h"
#include "address/Resolver.h"

#include <QHash>

#include <algorithm>

namespace telmaro::address {
namespace {

// A name longer than this is not a place name; it takes no part in the look-ups.
constexpr std::size_t kLongestKey = 200;
// The most records a retired code's last address adds to those of its code today.
constexpr std::size_t kMostRead = 20;

std::uint32_t sevenDigits(const QString& code) {
  std::uint32_t n = 0;
  for (QChar c : code) n = n * 10 + std::uint32_t(c.unicode() - u'0');
  return n;
}

class HistoryBuilder {
 public:
  explicit HistoryBuilder(AddressIndex::Data& d) : d_(d) {
    for (std::uint32_t m = 0; m < d.munis.size(); ++m) muniOf_.insert(d.munis[m].prefecture + u'\t' + d.munis[m].city, m);
  }

  void addMunicipalities(const std::vector<telmaro::FormerMunicipality>& rows) {
    // The rows of one old name stand together, the name it most went to first.
    QHash<QString, std::uint32_t> formerOf;
    for (const telmaro::FormerMunicipality& row : rows) {
      if (row.todayName.isEmpty()) continue;
      const auto today = muniOf_.constFind(row.prefecture + u'\t' + row.todayName);
      if (today == muniOf_.constEnd()) continue;
      const QString key = row.prefecture + u'\t' + row.oldName;
      // A name today's data has is read as today's.
      if (muniOf_.contains(key)) continue;
      auto it = formerOf.constFind(key);
      if (it == formerOf.constEnd()) {
        it = formerOf.insert(key, std::uint32_t(d_.formerMunis.size()));
        d_.formerMunis.push_back(FormerMunicipality{row.oldName, row.lastEdition, {}});
      }
      std::vector<std::uint32_t>& munis = d_.formerMunis[*it].munis;
      if (std::find(munis.begin(), munis.end(), *today) == munis.end()) munis.push_back(*today);
    }
    for (std::uint32_t f = 0; f < d_.formerMunis.size(); ++f) {
      for (const std::u16string& form : municipalityForms(d_.formerMunis[f].name)) {
        if (form.empty() || form.size() > kLongestKey) continue;
        const std::uint32_t fresh = std::uint32_t(d_.formerMuniLists.size());
        const std::uint32_t list = d_.formerMuniKeys.insert(hashOf(form), form, fresh);
        if (list == fresh) d_.formerMuniLists.emplace_back();
        d_.formerMuniLists[list].push_back(f);
        d_.longestFormerMuni = std::uint16_t(std::max<std::size_t>(d_.longestFormerMuni, form.size()));
        d_.formerMuniLengths |= lengthBit(form.size());
      }
    }
  }

  // Each retired code's last address read against today's data (by its name then, which the
  // former names above read as today's), and the records of the code the history gives for it
  // today first.
  void addCodes(const std::vector<telmaro::RetiredCode>& rows) {
    d_.retired.reserve(rows.size());
    for (const telmaro::RetiredCode& row : rows) {
      RetiredCode r;
      r.code = sevenDigits(row.code);
      r.lastAddress = row.prefecture + row.municipality + row.town;
      if (row.kind == HistoryKind::Business && !row.business.isEmpty()) r.lastAddress += u'　' + row.business;
      r.lastEdition = row.lastEdition;
      if (row.todayCode) {
        const std::uint32_t today = sevenDigits(*row.todayCode);
        const auto first = std::lower_bound(d_.codes.begin(), d_.codes.end(), std::make_pair(today, std::uint32_t(0)));
        for (auto it = first; it != d_.codes.end() && it->first == today; ++it) r.records.push_back(it->second);
        if (!r.records.empty()) r.today = today;
      }
      const QString business = row.kind == HistoryKind::Business ? row.business : QString();
      const AddressAnswer answer =
          Resolver(d_, row.prefecture + row.municipality + row.town, business).run();
      // Of a municipality's or prefecture's many records, the first few.
      const std::size_t limit = r.records.size() + kMostRead;
      for (const AddressCandidate& c : answer.candidates) {
        if (r.records.size() >= limit) break;
        const std::uint32_t record = recordOf(c.id);
        if (record != kNone && std::find(r.records.begin(), r.records.end(), record) == r.records.end()) {
          r.records.push_back(record);
        }
      }
      d_.retired.push_back(std::move(r));
    }
    std::stable_sort(d_.retired.begin(), d_.retired.end(),
                     [](const RetiredCode& a, const RetiredCode& b) { return a.code < b.code; });
  }

  // Former towns whose code today's data gives to named towns, keyed by name under today's
  // municipality: each municipality's names inserted together.
  void addTowns(const std::vector<telmaro::FormerTown>& rows) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> keyed;  // (municipality, formerTowns index)
    for (const telmaro::FormerTown& row : rows) {
      const auto muni = muniOf_.constFind(row.prefecture + u'\t' + row.municipality);
      if (muni == muniOf_.constEnd() || row.today.empty()) continue;
      FormerTown t{row.town, row.lastEdition, sevenDigits(row.code), {}};
      const auto first = std::lower_bound(d_.codes.begin(), d_.codes.end(), std::make_pair(t.code, std::uint32_t(0)));
      for (auto it = first; it != d_.codes.end() && it->first == t.code; ++it) {
        const Record& r = d_.records[it->second];
        const QStringView town = d_.view(r.town);
        const bool named = std::any_of(row.today.begin(), row.today.end(), [&](const TodayTown& today) {
          return today.town == town && today.municipality == d_.munis[r.muni].city;
        });
        if (!r.office && named) t.records.push_back(it->second);
      }
      if (t.records.empty()) continue;
      keyed.emplace_back(*muni, std::uint32_t(d_.formerTowns.size()));
      d_.formerTowns.push_back(std::move(t));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    d_.formerTownKeys.prepare(d_.munis.size(), keyed.size() * 2, keyed.size() * 16);
    for (std::size_t i = 0; i < keyed.size();) {
      std::size_t j = i;
      while (j < keyed.size() && keyed[j].first == keyed[i].first) ++j;
      d_.formerTownKeys.start(keyed[i].first, (j - i) * 2);
      for (; i < j; ++i) {
        const std::u16string key = canonicalKey(d_.formerTowns[keyed[i].second].name);
        const std::size_t oaza = oazaPrefix(key);
        for (std::u16string_view form : {std::u16string_view(key), std::u16string_view(key).substr(oaza)}) {
          if (form.empty() || form.size() > kLongestKey) continue;
          d_.formerTownKeys.insert(keyed[i].first, hashOf(form), form, keyed[i].second);
          d_.longestFormerTown = std::uint16_t(std::max<std::size_t>(d_.longestFormerTown, form.size()));
          d_.munis[keyed[i].first].formerTownLengths |= lengthBit(form.size());
        }
      }
    }
  }

 private:
  std::uint32_t recordOf(qint64 id) const {
    const auto it = std::lower_bound(d_.records.begin(), d_.records.end(), id,
                                     [](const Record& r, qint64 v) { return r.id < v; });
    return it != d_.records.end() && it->id == id ? std::uint32_t(it - d_.records.begin()) : kNone;
  }

  AddressIndex::Data& d_;
  QHash<QString, std::uint32_t> muniOf_;  // prefecture + "\t" + municipality
};

}  // namespace

void addHistory(AddressIndex::Data& d, const History& history) {
  HistoryBuilder b(d);
  b.addMunicipalities(history.municipalities);
  b.addTowns(history.towns);
  b.addCodes(history.codes);
}

std::span<const RetiredCode> retiredEntries(const AddressIndex::Data& d, std::uint32_t code) {
  const auto first = std::lower_bound(d.retired.begin(), d.retired.end(), code,
                                      [](const RetiredCode& r, std::uint32_t c) { return r.code < c; });
  auto last = first;
  while (last != d.retired.end() && last->code == code) ++last;
  return {first, last};
}

}  // namespace telmaro::address
