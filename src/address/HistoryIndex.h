// What earlier editions of the data had, in the address index: former municipality and ward
// names as name forms of today's municipalities, and retired postal codes with today's records
// for their last addresses. Private to src/address.
#pragma once

#include "address/IndexData.h"
#include "db/HistoryTables.h"

namespace telmaro::address {

// Adds history to the built index d. Former names whose today's municipality d lacks, and rows
// that name nothing d has, are left out; so is everything when history is empty.
void addHistory(AddressIndex::Data& d, const History& history);

// The retired code's entries in d.retired (a code of several town areas has one each).
std::span<const RetiredCode> retiredEntries(const AddressIndex::Data& d, std::uint32_t code);

}  // namespace telmaro::address
