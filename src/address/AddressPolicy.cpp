// The decision rule of the address engine.
#include "address/AddressPolicy.h"

namespace telmaro::address {
namespace {

void addRecordsReason(AddressReasons& reasons, RecordsSay say) {
  switch (say) {
    case RecordsSay::OneCode: break;
    case RecordsSay::ChomeOutside: reasons.add(AddressReason::ChomeOutsideNotes); break;
    case RecordsSay::BanchiOutside: reasons.add(AddressReason::BanchiOutsideNotes); break;
    case RecordsSay::NumbersNeeded: reasons.add(AddressReason::NumbersNeeded); break;
    case RecordsSay::UnreadNote: reasons.add(AddressReason::UnreadNote); break;
    case RecordsSay::SeveralTowns: reasons.add(AddressReason::SeveralPlaces); break;
  }
}

}  // namespace

AddressDecision decideAddress(const AddressCase& c) {
  AddressDecision d;
  if (c.municipalityMissing) d.reasons.add(AddressReason::MunicipalityMissing);
  if (c.nearMunicipality) d.reasons.add(AddressReason::NearMunicipality);
  if (c.prefectureDisagrees) d.reasons.add(AddressReason::SeveralPlaces);
  const bool doubt = c.nearMunicipality || c.prefectureDisagrees;
  if (c.wholeArea && c.places <= 1 && !c.elsewhere && !c.municipalityMissing) {
    if (!doubt) d.take = AddressTake::WholeArea;
    return d;
  }
  switch (c.found) {
    case TownFound::Exact:
    case TownFound::Folded:
      if (c.places > 1) {
        d.reasons.add(AddressReason::SeveralPlaces);
        return d;
      }
      if (c.elsewhere) {
        d.reasons.add(AddressReason::TownElsewhere);
        return d;
      }
      if (c.continues) {
        d.reasons.add(AddressReason::NearTown);
        return d;
      }
      addRecordsReason(d.reasons, c.records);
      if (c.records == RecordsSay::OneCode && !doubt) d.take = AddressTake::Town;
      return d;
    case TownFound::Near:
      d.reasons.add(AddressReason::NearTown);
      return d;
    case TownFound::None:
      break;
  }
  if (c.municipalityAlone) return d;
  d.reasons.add(AddressReason::TownNotFound);
  if (c.places > 1) {
    d.reasons.add(AddressReason::SeveralPlaces);
    return d;
  }
  if (c.catchAll && !c.unreadStreet && !doubt) d.take = AddressTake::CatchAll;
  return d;
}

}  // namespace telmaro::address
