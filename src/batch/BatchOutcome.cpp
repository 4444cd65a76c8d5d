// From the engine's answer to what the batch writes.
#include "batch/BatchOutcome.h"

#include <algorithm>

namespace telmaro {
namespace {

void decideAll(BatchOutcome& o) {
  o.codeDecided = o.prefectureDecided = o.cityDecided = o.addressDecided = true;
}

// The outcome of a postal code's records.
BatchOutcome codeOutcome(const AddressAnswer& answer) {
  BatchOutcome o;
  o.level = answer.level;
  o.candidates = int(answer.candidates.size());
  if (answer.candidates.empty()) return o;  // no such code: NotFound
  const AddressCandidate& first = answer.candidates.front();
  o.record = first;
  o.codeDecided = true;
  auto all = [&](auto same) { return std::all_of(answer.candidates.begin(), answer.candidates.end(), same); };
  o.prefectureDecided = all([&](const AddressCandidate& c) { return c.prefecture == first.prefecture; });
  o.cityDecided = o.prefectureDecided && all([&](const AddressCandidate& c) { return c.city == first.city; });
  o.addressDecided = o.cityDecided && all([&](const AddressCandidate& c) { return c.town == first.town; });
  o.verdict = o.addressDecided ? BatchVerdict::Decided : BatchVerdict::Several;
  return o;
}

// The outcome of an address.
BatchOutcome addressOutcome(const AddressAnswer& answer) {
  BatchOutcome o;
  o.level = answer.level;
  o.candidates = int(answer.candidates.size());
  if (answer.code && !answer.givenCodeDisagrees) {
    const auto decided = std::find_if(answer.candidates.begin(), answer.candidates.end(),
                                      [&](const AddressCandidate& c) { return c.code == *answer.code; });
    if (decided != answer.candidates.end()) {
      // The catch-all of a town the data lacks, and the town's code where the name beside the
      // address names several offices there with codes of their own, are written but looked at.
      const bool unsure = answer.reasons.has(AddressReason::TownNotFound) || answer.reasons.has(AddressReason::SeveralOffices);
      o.verdict = unsure ? BatchVerdict::Unsure : BatchVerdict::Decided;
      o.record = *decided;
      decideAll(o);
      return o;
    }
  }
  o.verdict = answer.candidates.empty() ? BatchVerdict::NotFound : BatchVerdict::Several;
  return o;
}

}  // namespace

BatchOutcome batchOutcome(const AddressAnswer& answer, bool asciiNumbers) {
  BatchOutcome o = answer.level == AddressLevel::Code ? codeOutcome(answer) : addressOutcome(answer);
  o.reasons = answer.reasons;
  o.normalized = normalizedAddress(answer, asciiNumbers);
  o.history = answer.history;
  return o;
}

BatchOutcome chosenOutcome(const AddressCandidate& candidate, AddressLevel level, int candidates) {
  BatchOutcome o;
  o.verdict = BatchVerdict::Chosen;
  o.level = level;
  o.candidates = candidates;
  o.record = candidate;
  decideAll(o);
  return o;
}

}  // namespace telmaro
