// What a batch conversion makes of one record's cell: whether the data decides its postal code
// and address, and which of the added fields it can fill.
#pragma once

#include "address/AddressAnswer.h"

#include <QString>

#include <optional>

namespace telmaro {

enum class BatchVerdict : quint8 {
  Decided,   // the data decides the code and the address
  Chosen,    // a person chose one of the candidates
  Several,   // candidates, none decided: needs a person's look
  NotFound,  // nothing read: needs a person's look
  Unsure,    // the code written is the municipality's 以下に掲載がない場合, for a town the data
             // does not list, or the town's where the name beside the address names several of
             // its offices: written, but for a person to look at
};
inline constexpr int kBatchVerdicts = int(BatchVerdict::Unsure) + 1;

struct BatchOutcome {
  BatchVerdict verdict = BatchVerdict::NotFound;
  AddressLevel level = AddressLevel::None;
  int candidates = 0;  // how many records the engine offered

  // The record whose fields are written: the decided or chosen one; for a postal code whose
  // records name several towns, the first of them, of which only the parts they share count.
  std::optional<AddressCandidate> record;
  bool codeDecided = false;        // code and code-hyphen are written
  bool prefectureDecided = false;  // prefecture is written
  bool cityDecided = false;        // city is written
  bool addressDecided = false;     // address, town and kana are written
  AddressReasons reasons;          // the engine's reasons
  QString normalized;              // the engine's address in its standard form (normalizedAddress)
  std::optional<AddressHistory> history;  // the old name or retired code the cell was read by

  // True for the outcomes that need a person's look.
  bool needsLook() const {
    return verdict == BatchVerdict::Several || verdict == BatchVerdict::NotFound || verdict == BatchVerdict::Unsure;
  }
};

// The outcome of the engine's answer for one cell.
//
// An address: Decided when the data decides one code, its record being the first candidate of
// that code; every field is then written (Unsure instead when that code is the municipality's
// 以下に掲載がない場合 for a town the data lacks, or the town's beside several offices of the
// name given). Otherwise Several (candidates) or NotFound
// (none), and only level, candidates and the reasons are written. A postal code written beside an address that the
// address contradicts (givenCodeDisagrees) decides nothing either: one of the two is wrong.
//
// A postal code (level Code): Decided when its records name one town (notes aside), NotFound
// when the data has no such code; when its records name several towns the code is still
// written, and the prefecture and the municipality when all its records share them, but no
// address: Several.
// asciiNumbers: the normalized address's numbers in ASCII (normalizedAddress).
BatchOutcome batchOutcome(const AddressAnswer& answer, bool asciiNumbers = false);

// The outcome once a person has chosen candidate for a record whose answer had level and
// candidates records: Chosen, every field written from candidate.
BatchOutcome chosenOutcome(const AddressCandidate& candidate, AddressLevel level, int candidates);

}  // namespace telmaro
