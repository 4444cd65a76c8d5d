// Today's records (the data a database is being built from) held for the history: which
// municipality names, towns, postal codes and business offices they have, so that an earlier
// edition's records can be told apart from them and followed to them.
#pragma once

#include "mkdb/PostalRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace telmaro::mkdb {

// "prefecture\tmunicipality": one municipality or ward, as the records name it.
std::string municipalityKey(std::string_view prefecture, std::string_view city);

class TodayRecords {
 public:
  // One municipality today.
  struct Municipality {
    std::string prefecture;
    std::string city;
    int code = 0;
  };
  // One record of a postal code: its municipality (an index into municipality()) and its town
  // (empty for a catch-all or 一円 record); business offices are kept apart.
  struct Holder {
    std::uint32_t municipality = 0;
    std::string town;
    bool business = false;
  };

  // Takes one record of today's data; call for every record, in any order.
  void add(const PostalRecord& rec);

  const Municipality& municipality(std::uint32_t index) const { return municipalities_[index]; }

  // The municipality named so today, or nothing.
  std::optional<std::uint32_t> findMunicipality(std::string_view prefecture, std::string_view city) const;

  // The municipality that has this municipality code today (the one of its town records when
  // the business offices write it otherwise), or nothing.
  std::optional<std::uint32_t> municipalityOfCode(int code) const;

  // True when today's data has town under the municipality.
  bool hasTown(std::uint32_t municipality, std::string_view town) const;

  // The records of postal code today: none when today's data lacks the code.
  const std::vector<Holder>* holdersOf(std::string_view code) const;

  // The code of the business office named name whose stored address is address, under the
  // municipality, or nothing.
  std::optional<std::string> officeCode(std::uint32_t municipality, std::string_view address,
                                        std::string_view name) const;

  // The municipality's one catch-all code (its 以下に掲載がない場合 or 一円 record), or nothing
  // when it has none or several.
  std::optional<std::string> catchAllCode(std::uint32_t municipality) const;

 private:
  std::uint32_t municipalityOf(const PostalRecord& rec);

  std::vector<Municipality> municipalities_;
  std::unordered_map<std::string, std::uint32_t> byName_;
  std::unordered_map<int, std::uint32_t> byCode_;
  std::unordered_set<int> codeOfTown_;  // codes whose byCode_ entry came from a town record
  std::unordered_set<std::string> towns_;                    // "index\ttown"
  std::unordered_map<std::string, std::vector<Holder>> holders_;
  std::unordered_map<std::string, std::string> offices_;     // "index\taddress\tname" → code
  std::unordered_map<std::uint32_t, std::vector<std::string>> catchAll_;
  // The municipality of the record added last: records come grouped by municipality.
  std::string lastKey_;
  std::uint32_t lastIndex_ = 0;
};

}  // namespace telmaro::mkdb
