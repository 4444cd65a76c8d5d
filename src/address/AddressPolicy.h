// When the engine decides a postal code: the one rule that every answer to an address follows,
// so that why an answer has no code is found in one place. The reading of the text (which
// municipality, which town and how it was found, what the town's records say of the numbers)
// is summed up in an AddressCase; decideAddress() says what the answer takes and why.
#pragma once

#include "address/AddressAnswer.h"

#include <cstdint>

namespace telmaro::address {

// How the text's town was found in the data.
enum class TownFound : std::uint8_t {
  None,    // not at all
  Exact,   // as the text writes it (widths, numerals, ヶ and the like aside)
  Folded,  // only in the folded form: marks, 大字/字, variant kanji, a district's 区 left out
  Near,    // only near it: its kana, a character off, a leading part of the name left out
};

// Why the records of a town that was found give no one code for the text.
enum class RecordsSay : std::uint8_t {
  OneCode,          // they give one code
  ChomeOutside,     // the chome is none of theirs
  BanchiOutside,    // the block number is none of theirs
  NumbersNeeded,    // they part by numbers (chome, block, floor) that the text does not give
  UnreadNote,       // a note the engine does not read may hold the text
  SeveralTowns,     // the name stands for several towns of the municipality (大町 of two of its districts)
};

struct AddressCase {
  TownFound found = TownFound::None;
  int places = 0;                    // municipalities in which the town was found so (several: each offered)
  bool elsewhere = false;            // ... none of them the municipality written
  bool municipalityMissing = false;  // the text goes from its prefecture straight to the town
  bool nearMunicipality = false;     // the municipality was read by a name a character off
  bool prefectureDisagrees = false;  // the municipality written is none of the prefecture written
  bool continues = false;            // letters after the town's name go on to a name the data lacks
  RecordsSay records = RecordsSay::OneCode;  // (one place) what the town's records say of the text
  bool municipalityAlone = false;    // nothing after the municipality's name
  bool wholeArea = false;            // the municipality has a 一円 record (one code for all of it)
  bool catchAll = false;             // the municipality has a 以下に掲載がない場合 record
  bool unreadStreet = false;         // a street or street direction without a town the engine read
};

// What the answer takes.
enum class AddressTake : std::uint8_t {
  Nothing,    // no code: the candidates stand
  Town,       // the code the town's records give
  WholeArea,  // the municipality's 一円 record
  CatchAll,   // the municipality's 以下に掲載がない場合 record
};

struct AddressDecision {
  AddressTake take = AddressTake::Nothing;
  AddressReasons reasons;
};

// The rule, in order:
//   - a 一円 municipality's one code answers any address of it (one municipality read);
//   - a town found in several municipalities, or only in another than the one written, or under
//     a municipality that disagrees with the prefecture, or read under a municipality a character
//     off, decides nothing: all are offered;
//   - a town found only near the text (kana, a character off, a part left out), or one whose name
//     the text goes on past with letters, decides nothing;
//   - a town found exactly or folded decides the code its records give for the text, if one;
//   - no town found: the municipality's 以下に掲載がない場合 record is Japan Post's answer, and is
//     taken, saying the town was not found; but never when a town fits in any reading.
AddressDecision decideAddress(const AddressCase& c);

}  // namespace telmaro::address
