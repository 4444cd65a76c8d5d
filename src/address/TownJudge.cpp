// Judging a town's records against the rest of an address.
#include "address/TownJudge.h"

#include "address/AddressFold.h"
#include "address/AddressForms.h"
#include "address/AddressText.h"

#include <algorithm>

namespace telmaro::address {
namespace {

// Compares the enumerators themselves, so this and the comparisons in judgeTown need No to rank
// below Maybe and Maybe below Yes.
Fit best(Fit a, Fit b) { return a > b ? a : b; }

// A mark between the floors of a list or range: 16、20～25階, 3～5F, 16・17階 (a break).
bool isFloorListMark(char16_t c) { return c == u'~' || c == u'、' || c == u',' || c == kBreak; }

// Characters of text with no canonical form are skipped before each comparison, while prefix must
// be canonical already. length therefore counts characters of the raw text, stops right after the
// last one matched, and is written only on success.
bool startsWithCanonical(std::u16string_view text, std::u16string_view prefix, std::size_t* length) {
  std::size_t i = 0, j = 0;
  while (j < prefix.size()) {
    while (i < text.size() && !canonical(text[i])) ++i;
    if (i == text.size() || canonical(text[i]) != prefix[j]) return false;
    ++i;
    ++j;
  }
  if (length) *length = i;
  return true;
}

// An empty list of ranges gives No.
Fit anyRange(const std::vector<NumberRange>& ranges, const std::uint32_t* numbers, int count) {
  Fit fit = Fit::No;
  for (const NumberRange& r : ranges) {
    fit = best(fit, r.fit(numbers, count));
    if (fit == Fit::Yes) break;
  }
  return fit;
}

// The sub-area the address names: the longest name of the town's notes that the text begins
// with (after a 字 or 大字), or that follows its chome (南郷通３丁目北).
struct NameReading {
  // A view into the note's own item, so it must not outlive the notes.
  std::u16string_view name;  // empty: none
  std::size_t end = 0;       // where the numbers after it begin
  bool afterChome = false;
};

// lead is readNumbers of the text after its 大字 or 字 (oaza characters).
NameReading readName(std::span<const TownNote> notes, std::u16string_view text, std::size_t oaza,
                     const AddressNumbers& lead) {
  NameReading found;
  const std::u16string_view body = text.substr(oaza);
  for (const TownNote& note : notes) {
    for (const NoteItem& item : note.items) {
      if (item.name.empty() || item.name.size() <= found.name.size()) continue;
      std::size_t length = 0;
      if (startsWithCanonical(body, item.name, &length)) {
        found = {item.name, oaza + length, false};
      } else if (lead.explicitChome() && startsWithCanonical(body.substr(lead.end), item.name, &length)) {
        found = {item.name, oaza + lead.end + length, true};
      }
    }
  }
  if (!found.name.empty() || body.empty() || isDigit(body[0])) return found;
  // Written another way than the note writes it (井ノ上 for 井上, 字 inside, a variant kanji).
  FoldedText folded;
  foldInto(body, 0, body.size(), folded);
  std::size_t longest = 0;
  for (const TownNote& note : notes) {
    for (const NoteItem& item : note.items) {
      if (item.name.empty()) continue;
      const std::u16string form = foldedForm(item.name);
      if (form.size() <= longest || folded.chars.compare(0, form.size(), form) != 0) continue;
      longest = form.size();
      found = {item.name, oaza + folded.endOf(form.size()), false};
    }
  }
  return found;
}

// The level is filled in even when the fit is No: judgeTown uses it to learn what kind of numbers
// the town's records are told apart by.
struct ItemFit {
  Fit fit = Fit::No;
  AddressLevel level = AddressLevel::Town;
};

// One item against the address. numbers are read after the sub-area name when the item names one.
ItemFit judgeItem(const NoteItem& item, const NameReading& name, const AddressNumbers& plain,
                  const AddressNumbers& named, std::u16string_view text, const std::u16string& direction,
                  bool townHasChome) {
  using Kind = NoteItem::Kind;
  ItemFit out;
  if (item.kind == Kind::Unread) return {Fit::Maybe, AddressLevel::Town};
  if (!item.name.empty()) {
    // Only items with the longest name found go on; one whose shorter name also begins the text
    // gets No here.
    if (item.name != name.name) return out;
  } else if (!name.name.empty()) {
    return out;  // the address names a sub-area this item does not
  }
  const AddressNumbers& nums = item.name.empty() ? plain : named;
  // The first number must then be a chome and cannot be a banchi, so the banchi cases below answer
  // No. In a town with chome items 2-8-1 counts as such, while 2-8 stays open to both readings.
  const bool blockOnly = nums.explicitChome() || (townHasChome && nums.chomeTriple());
  switch (item.kind) {
    case Kind::Whole:
      out.fit = Fit::Yes;
      return out;
    case Kind::Other:
    case Kind::Unread:
      return out;
    case Kind::AnyBanchi:
      out.level = AddressLevel::Banchi;
      out.fit = blockOnly ? Fit::No : nums.count == 0 ? Fit::Maybe : Fit::Yes;
      return out;
    case Kind::NumbersOnly: {
      const std::size_t oaza = oazaPrefix(text);
      out.level = AddressLevel::Banchi;
      // Looks at the raw text and not at the numbers read: a digit first is Yes whatever follows
      // it, no text at all is Maybe, and other words are No.
      if (oaza < text.size() && isDigit(text[oaza])) {
        out.fit = Fit::Yes;
      } else {
        out.fit = text.size() <= oaza ? Fit::Maybe : Fit::No;
      }
      return out;
    }
    case Kind::Direction:
      if (direction.empty()) return {Fit::Maybe, AddressLevel::Town};
      // Compared character for character, so both sides have to be in directionForm.
      for (const std::u16string& d : item.directions) {
        if (d == direction) return {Fit::Yes, AddressLevel::Town};
      }
      return out;
    case Kind::Floor:
    case Kind::LowOrNone:
      return {Fit::Maybe, AddressLevel::Building};  // a floor outside a building town says nothing
    case Kind::Numbers:
      break;
  }
  if (item.asksChome()) {
    out.level = AddressLevel::Chome;
    if (nums.count == 0) {
      out.fit = Fit::Maybe;
      return out;
    }
    if (!nums.mayBeChome()) return out;
    const std::uint32_t chome = nums.n[0];
    if (!item.anyChome && anyRange(item.chome, &chome, 1) != Fit::Yes) return out;
    if (item.numbers.empty()) {
      out.fit = Fit::Yes;
      return out;
    }
    // The chome is dropped and the rest compared with the item's numbers: 25-3-1 passes 3 and 1.
    // With the chome alone the count is 0, and a range then answers Maybe.
    out.fit = anyRange(item.numbers, nums.n + 1, std::min(nums.count - 1, AddressNumbers::kMax - 1));
    return out;
  }
  out.level = AddressLevel::Banchi;
  if (blockOnly) return out;
  if (nums.count == 0) {
    out.fit = Fit::Maybe;
    return out;
  }
  out.fit = anyRange(item.numbers, nums.n, nums.count);
  return out;
}

}  // namespace

// Reads runs of digits for as long as a mark joins them, up to kMax. 25丁目3-1 gives 25, 3, 1 and an
// end of 6; a mark after the last number is taken too, so end lies beyond it.
AddressNumbers readNumbers(std::u16string_view text) {
  AddressNumbers a;
  std::size_t i = 0;
  while (i < text.size() && isDigit(text[i]) && a.count < AddressNumbers::kMax) {
    std::uint64_t v = 0;
    while (i < text.size() && isDigit(text[i])) {
      // Stops growing at nine digits, which fit 32 bits, while the loop still consumes the
      // remaining digits so that end stays right.
      if (v < 100'000'000) v = v * 10 + std::uint64_t(text[i] - u'0');
      ++i;
    }
    const int k = a.count++;
    a.n[k] = std::uint32_t(v);
    a.mark[k] = 0;
    a.end = i;
    if (i < text.size() && isMark(text[i])) {
      a.mark[k] = text[i];
      ++i;
      a.end = i;
      if (i < text.size() && isDigit(text[i])) continue;
    }
    break;
  }
  return a;
}

// Scans from the left and returns at the first floor it recognises; numbers with no floor mark,
// such as block numbers, are passed over.
FloorReading readFloor(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool basementWord = text.substr(i, 2) == std::u16string_view(u"地下");
    if (text.substr(i, 2) == std::u16string_view(u"地階")) return {FloorReading::Kind::Basement, 0};
    // A B right after another capital is taken as part of a word, not as a basement mark.
    if (basementWord || (c == u'B' && i + 1 < text.size() && isDigit(text[i + 1]) &&
                         (i == 0 || !(text[i - 1] >= u'A' && text[i - 1] <= u'Z')))) {
      std::size_t j = i + (basementWord ? 2 : 1);
      if (j < text.size() && isDigit(text[j])) return {FloorReading::Kind::Basement, 0};
      if (basementWord) continue;
    }
    if (!isDigit(c) || (i > 0 && isDigit(text[i - 1]))) continue;
    std::size_t j = i;
    std::uint32_t n = 0;
    while (j < text.size() && isDigit(text[j])) {
      if (n < 100000) n = n * 10 + std::uint32_t(text[j] - u'0');
      ++j;
    }
    if (j < text.size() && (text[j] == u'階' || text[j] == u'F')) {
      if (i > 0 && text[i - 1] == u'B') return {FloorReading::Kind::Basement, 0};
      if (i > 0 && isFloorListMark(text[i - 1])) return {FloorReading::Kind::Several, 0};
      return {FloorReading::Kind::Floor, n};
    }
    // A list or range of floors: 16、20～25階, 3～5F.
    if (j < text.size() && isFloorListMark(text[j]) && j + 1 < text.size() && isDigit(text[j + 1])) {
      std::size_t k = j + 1;
      while (k < text.size() && (isDigit(text[k]) || isFloorListMark(text[k]))) ++k;
      // The whole list must end in a floor mark: from the 16 of 16、20～25階 the scan runs over 20～25
      // to 階. Without one the digits are ordinary numbers and the search goes on.
      if (k < text.size() && (text[k] == u'階' || text[k] == u'F')) return {FloorReading::Kind::Several, 0};
    }
  }
  return {};
}

TownVerdict judgeFloors(std::span<const TownNote> notes, std::u16string_view text,
                        std::pmr::memory_resource* memory) {
  TownVerdict v(memory);
  v.fits.reserve(notes.size());
  v.level = AddressLevel::Building;
  const FloorReading floor = readFloor(text);
  for (const TownNote& note : notes) {
    Fit fit = Fit::No;
    for (const NoteItem& item : note.items) {
      if (floor.kind == FloorReading::Kind::Several) {
        fit = best(fit, Fit::Maybe);
      } else if (item.kind == NoteItem::Kind::Floor) {
        fit = best(fit, floor.kind == FloorReading::Kind::Floor && floor.floor == item.floor ? Fit::Yes : Fit::No);
      } else if (item.kind == NoteItem::Kind::LowOrNone) {
        // A basement and an address with no floor both belong to this record; only a numbered
        // floor rules it out.
        fit = best(fit, floor.kind == FloorReading::Kind::Floor ? Fit::No : Fit::Yes);
      } else {
        fit = best(fit, Fit::Maybe);
      }
    }
    v.fits.push_back(fit);
  }
  return v;
}

TownVerdict judgeTown(std::span<const TownNote> notes, const TownTail& tail, std::pmr::memory_resource* memory) {
  TownVerdict v(memory);
  v.fits.assign(notes.size(), Fit::No);
  // The most common town: one record with no note. It covers every address of the town, and
  // the text after the name says nothing more.
  if (notes.size() == 1 && notes.front().items.empty() && !notes.front().exceptBuildings) {
    v.fits.front() = Fit::Yes;
    return v;
  }
  const bool several = notes.size() > 1;
  bool townHasChome = false;
  for (const TownNote& note : notes) {
    for (const NoteItem& item : note.items) townHasChome |= item.asksChome();
  }
  const std::size_t oaza = oazaPrefix(tail.text);
  const AddressNumbers plain = readNumbers(tail.text.substr(oaza));
  const NameReading name = readName(notes, tail.text, oaza, plain);
  if (!name.name.empty() && !name.afterChome) v.nameEnd = name.end;
  // The numbers after the sub-area's name count only when the text names one.
  const AddressNumbers named =
      name.name.empty() || name.afterChome ? AddressNumbers{} : readNumbers(tail.text.substr(name.end));

  // First every record by its own items; then the records that cover the rest.
  std::pmr::vector<bool> coversRest(notes.size(), false, memory);
  std::pmr::vector<AddressLevel> levels(notes.size(), AddressLevel::Town, memory);
  Fit othersBest = Fit::No;
  AddressLevel siblingsLevel = AddressLevel::Town;
  for (std::size_t r = 0; r < notes.size(); ++r) {
    const TownNote& note = notes[r];
    if (note.items.empty() && !note.exceptBuildings) {
      if (several) {
        coversRest[r] = true;
        continue;
      }
      v.fits[r] = Fit::Yes;
      continue;
    }
    if (note.exceptBuildings) {
      v.fits[r] = Fit::Yes;
      continue;
    }
    Fit fit = Fit::No;
    AddressLevel level = AddressLevel::Town;
    for (const NoteItem& item : note.items) {
      if (item.kind == NoteItem::Kind::Other) {
        coversRest[r] = true;
        continue;
      }
      const ItemFit f = judgeItem(item, name, plain, named, tail.text, tail.direction, townHasChome);
      if (f.level == AddressLevel::Chome) siblingsLevel = AddressLevel::Chome;
      if (f.level == AddressLevel::Banchi && siblingsLevel != AddressLevel::Chome) siblingsLevel = AddressLevel::Banchi;
      if (f.fit > fit) {
        fit = f.fit;
        level = f.level;
      }
    }
    v.fits[r] = fit;
    levels[r] = level;
    othersBest = best(othersBest, fit);
  }
  const Fit rest = othersBest == Fit::Yes ? Fit::No : othersBest == Fit::Maybe ? Fit::Maybe : Fit::Yes;
  for (std::size_t r = 0; r < notes.size(); ++r) {
    if (coversRest[r] && rest > v.fits[r]) {
      v.fits[r] = rest;
      levels[r] = siblingsLevel;
    }
  }

  // The level of the record that would decide, and the chome the address was read to give.
  AddressLevel level = AddressLevel::Town;
  for (std::size_t r = 0; r < notes.size(); ++r) {
    if (v.fits[r] == Fit::Yes) level = levels[r];
  }
  v.level = level;
  const AddressNumbers& nums = name.name.empty() ? plain : named;
  if (level == AddressLevel::Chome && nums.mayBeChome()) {
    v.chome = nums.n[0];
    // Only the chome itself, 25丁目 or 25-, not the block numbers after it.
    std::size_t end = !name.name.empty() && !name.afterChome ? name.end : oaza;
    while (end < tail.text.size() && isDigit(tail.text[end])) ++end;
    if (end < tail.text.size() && isMark(tail.text[end])) ++end;
    v.consumed = end;
  }
  return v;
}

}  // namespace telmaro::address
