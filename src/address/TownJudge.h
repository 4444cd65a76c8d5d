// Deciding between the records of one town from what an address says after the town's name:
// its sub-area name, its numbers (chome, block, house), its floor, its street direction.
#pragma once

#include "address/AddressAnswer.h"
#include "address/AddressText.h"
#include "address/TownNote.h"

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace telmaro::address {

// The numbers at the start of a normalised text: 25丁目3-1 gives 25, 3, 1 with the mark after
// each (kChome, "-", 0 for none).
struct AddressNumbers {
  static constexpr int kMax = 4;
  std::uint32_t n[kMax] = {};
  char16_t mark[kMax] = {};
  int count = 0;
  std::size_t end = 0;  // where the numbers and their last mark end

  bool explicitChome() const { return count > 0 && mark[0] == kChome; }
  // The first number may be a chome though not marked so: 25-3-1, or 25 alone.
  bool mayBeChome() const { return count > 0 && n[0] <= 99 && (mark[0] == u'-' || mark[0] == 0 || explicitChome()); }
  // Three numbers joined by hyphens, the first a possible chome: the usual writing of
  // chome-block-house (2-8-1), not of a block number.
  bool chomeTriple() const { return count >= 3 && mark[0] == u'-' && mark[1] == u'-' && n[0] <= 99; }
};
AddressNumbers readNumbers(std::u16string_view text);

// A floor named in an address: 30階, 30F, B1, 地下1階; or none.
struct FloorReading {
  enum class Kind : std::uint8_t { None, Basement, Floor, Several };  // Several: 16、20～25階
  Kind kind = Kind::None;
  std::uint32_t floor = 0;
};
FloorReading readFloor(std::u16string_view text);

// What the address says after the town's name.
struct TownTail {
  std::u16string_view text;  // normalised, from just after the town's name
  std::u16string direction;  // a Kyoto street direction written before or after the town, in directionForm
};

// The verdict on each record of a town, and what decided it.
struct TownVerdict {
  explicit TownVerdict(std::pmr::memory_resource* memory = std::pmr::get_default_resource()) : fits(memory) {}
  std::pmr::vector<Fit> fits;                // one per record of the town
  telmaro::AddressLevel level = telmaro::AddressLevel::Town;  // the level a decision would have
  std::optional<std::uint32_t> chome;        // the chome the address was read to name
  std::size_t consumed = 0;                  // the characters of text read (sub-area, chome)
  std::size_t nameEnd = 0;                   // where the sub-area's name the text begins with ends; 0: none
};

// Judges each record's note against tail. A record whose note is empty covers, in a town of
// several records, what the others do not (as （その他） does). The verdict's list is allocated
// from memory.
TownVerdict judgeTown(std::span<const TownNote> notes, const TownTail& tail,
                      std::pmr::memory_resource* memory = std::pmr::get_default_resource());

// Judges the records of a building town (every note a floor) by the floor in text.
TownVerdict judgeFloors(std::span<const TownNote> notes, std::u16string_view text,
                        std::pmr::memory_resource* memory = std::pmr::get_default_resource());

}  // namespace telmaro::address
