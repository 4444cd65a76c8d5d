// Reading each retired code's last address against today's data.
#include "mkdb/RetiredToday.h"

#include "address/AddressIndex.h"
#include "mkdb/TodayRecords.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace telmaro::mkdb {
namespace {

// Today's municipalities of the address: its own name, or the names that replaced it, most
// records first.
std::vector<std::uint32_t> todayMunicipalities(const RetiredCode& c, const History& history, const TodayRecords& today) {
  const std::string pref = c.prefecture.toStdString();
  if (const auto m = today.findMunicipality(pref, c.municipality.toStdString())) return {*m};
  std::vector<std::pair<qint64, std::uint32_t>> followed;
  for (const FormerMunicipality& f : history.municipalities) {
    if (f.prefecture != c.prefecture || f.oldName != c.municipality || f.todayName.isEmpty()) continue;
    if (const auto m = today.findMunicipality(pref, f.todayName.toStdString())) followed.emplace_back(-f.records, *m);
  }
  std::stable_sort(followed.begin(), followed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::uint32_t> out;
  for (const auto& [records, m] : followed) out.push_back(m);
  return out;
}

// A business office's stored address without what it adds in brackets at the end (a PO box:
// "…１３番１３号（豊平郵便局私書箱第３２号）"), so that the town's code is read for it.
QString withoutBracketedEnd(const QString& address) {
  if (!address.endsWith(u'）')) return address;
  const qsizetype open = address.lastIndexOf(u'（');
  return open > 0 ? address.left(open) : address;
}

// Whether the address is a floor of a building with codes of its own: "（１階）", "（地階・階層不明）".
bool isFloor(const QString& note) { return note.endsWith(u"階）") || note == u"（地階・階層不明）"; }

// Whether the engine read the town the address names rather than a shorter one it begins with
// (大分市南王子町 is not 大分市南 with 王子町 after it): nothing may follow a town area's name
// but the name of a building whose floors had codes (it stands in the town it begins with), and
// only numbers (a chome, a block) may follow a business office's town.
bool readWhole(const AddressReading& read, const RetiredCode& c) {
  if (read.rest.isEmpty()) return true;
  if (c.kind == HistoryKind::Town) return isFloor(c.note);
  if (!read.chome.isEmpty()) return true;
  const QChar first = read.rest.front();
  return first.isDigit() || QStringView(u"一二三四五六七八九十").contains(first);
}

// The one code that the answers agree on: among those that read the town, else among those
// that only a catch-all decided.
std::optional<QString> agreed(const std::vector<std::optional<QString>>& read,
                              const std::vector<std::optional<QString>>& catchAll) {
  for (const auto* codes : {&read, &catchAll}) {
    std::optional<QString> one;
    bool several = false;
    for (const auto& code : *codes) {
      if (!code) continue;
      several = several || (one && *one != *code);
      one = code;
    }
    if (one) return several ? std::nullopt : one;
  }
  return std::nullopt;
}

std::optional<QString> todayCode(const RetiredCode& c, const std::vector<std::uint32_t>& munis,
                                 const TodayRecords& today, const AddressIndex& engine) {
  const std::string town = c.town.toStdString();
  if (c.kind == HistoryKind::Business && !c.business.isEmpty()) {
    for (std::uint32_t m : munis)
      if (auto code = today.officeCode(m, town, c.business.toStdString())) return QString::fromStdString(*code);
  }
  std::vector<std::optional<QString>> read, catchAll;
  for (std::uint32_t m : munis) {
    const auto& muni = today.municipality(m);
    if (c.town.isEmpty()) {
      if (const auto code = today.catchAllCode(m)) catchAll.push_back(QString::fromStdString(*code));
      continue;
    }
    const QString address = c.kind == HistoryKind::Business ? withoutBracketedEnd(c.town) : c.town;
    const AddressAnswer answer =
        engine.resolve(QString::fromStdString(muni.prefecture + muni.city) + address);
    if (!answer.code || answer.level == AddressLevel::Business) continue;
    if (answer.read.town.isEmpty() || answer.reasons.has(AddressReason::TownNotFound)) {
      // An office's stored town may be written short (三崎町 for 神田三崎町): its catch-all is
      // no answer. A town area the data no longer lists is what the catch-all stands for.
      if (c.kind == HistoryKind::Town) catchAll.push_back(answer.code);
    } else if (readWhole(answer.read, c)) {
      read.push_back(answer.code);
    }
  }
  return agreed(read, catchAll);
}

}  // namespace

void decideTodayCodes(History& history, const TodayRecords& today, const AddressIndex& engine) {
  for (RetiredCode& c : history.codes) {
    c.todayCode = todayCode(c, todayMunicipalities(c, history, today), today, engine);
  }
}

}  // namespace telmaro::mkdb
