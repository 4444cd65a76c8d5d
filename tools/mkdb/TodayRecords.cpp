// Today's records by municipality, town, postal code and business office.
#include "mkdb/TodayRecords.h"

#include <algorithm>

namespace telmaro::mkdb {
namespace {

constexpr std::string_view kNotListed = "以下に掲載がない場合";
constexpr std::string_view kWholeArea = "一円";

std::string townKey(std::uint32_t municipality, std::string_view town) {
  std::string key = std::to_string(municipality);
  key += '\t';
  key += town;
  return key;
}

}  // namespace

std::string municipalityKey(std::string_view prefecture, std::string_view city) {
  std::string key;
  key.reserve(prefecture.size() + 1 + city.size());
  key += prefecture;
  key += '\t';
  key += city;
  return key;
}

std::uint32_t TodayRecords::municipalityOf(const PostalRecord& rec) {
  const size_t prefSize = rec.prefKanji.size();
  if (!municipalities_.empty() && lastKey_.size() == prefSize + 1 + rec.cityKanji.size() &&
      lastKey_.compare(0, prefSize, rec.prefKanji) == 0 && lastKey_.compare(prefSize + 1, std::string::npos, rec.cityKanji) == 0)
    return lastIndex_;
  lastKey_ = municipalityKey(rec.prefKanji, rec.cityKanji);
  const auto [it, fresh] = byName_.try_emplace(lastKey_, static_cast<std::uint32_t>(municipalities_.size()));
  if (fresh) municipalities_.push_back({rec.prefKanji, rec.cityKanji, rec.cityCode});
  lastIndex_ = it->second;
  return lastIndex_;
}

void TodayRecords::add(const PostalRecord& rec) {
  const std::uint32_t m = municipalityOf(rec);
  const bool business = !rec.prefKana.has_value();  // as the window tells a business row
  // A municipality code names the municipality its town records give; business offices may
  // write a name of their own.
  if (!business && codeOfTown_.insert(rec.cityCode).second) {
    byCode_[rec.cityCode] = m;
  } else if (business) {
    byCode_.try_emplace(rec.cityCode, m);
  }
  Holder holder{m, business ? std::string() : rec.townKanji.value_or(std::string()), business};
  if (!business && rec.townKanji) towns_.insert(townKey(m, *rec.townKanji));
  if (business && rec.companyKanji) {
    offices_.try_emplace(townKey(m, rec.townKanji.value_or(std::string())) + '\t' + *rec.companyKanji, rec.zipCode);
  }
  if (!business && !rec.townKanji && rec.commentKanji &&
      (*rec.commentKanji == kNotListed || std::string_view(*rec.commentKanji).ends_with(kWholeArea))) {
    auto& codes = catchAll_[m];
    if (std::find(codes.begin(), codes.end(), rec.zipCode) == codes.end()) codes.push_back(rec.zipCode);
  }
  holders_[rec.zipCode].push_back(std::move(holder));
}

std::optional<std::uint32_t> TodayRecords::findMunicipality(std::string_view prefecture, std::string_view city) const {
  const auto it = byName_.find(municipalityKey(prefecture, city));
  if (it == byName_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::uint32_t> TodayRecords::municipalityOfCode(int code) const {
  const auto it = byCode_.find(code);
  if (it == byCode_.end()) return std::nullopt;
  return it->second;
}

bool TodayRecords::hasTown(std::uint32_t municipality, std::string_view town) const {
  return towns_.count(townKey(municipality, town)) > 0;
}

const std::vector<TodayRecords::Holder>* TodayRecords::holdersOf(std::string_view code) const {
  const auto it = holders_.find(std::string(code));
  return it == holders_.end() ? nullptr : &it->second;
}

std::optional<std::string> TodayRecords::officeCode(std::uint32_t municipality, std::string_view address,
                                                    std::string_view name) const {
  std::string key = townKey(municipality, address);
  key += '\t';
  key += name;
  const auto it = offices_.find(key);
  if (it == offices_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> TodayRecords::catchAllCode(std::uint32_t municipality) const {
  const auto it = catchAll_.find(municipality);
  if (it == catchAll_.end() || it->second.size() != 1) return std::nullopt;
  return it->second.front();
}

}  // namespace telmaro::mkdb
