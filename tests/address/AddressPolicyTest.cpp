// The decision rule as a table: what an address's reading found, and what the answer takes and
// why. No index: the rule alone.
#include "address/AddressPolicy.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace telmaro::address {
namespace {

using F = TownFound;
using R = RecordsSay;
using T = AddressTake;

AddressCase town(F found, R records = R::OneCode) {
  AddressCase c;
  c.found = found;
  c.places = 1;
  c.records = records;
  c.catchAll = true;
  return c;
}

template <class F>
AddressCase with(AddressCase c, F change) {
  change(c);
  return c;
}

TEST(AddressPolicy, DecidesOnlyWhereTheTextSupportsIt) {
  const struct {
    const char* what;
    AddressCase reading;
    T take;
    const char* reasons;
  } cases[] = {
      {"a town read exactly, one code", town(F::Exact), T::Town, ""},
      {"a town read folded, one code", town(F::Folded), T::Town, ""},
      {"its records part by numbers the text lacks", town(F::Exact, R::NumbersNeeded), T::Nothing, "numbers-needed"},
      {"a chome the town does not have", town(F::Exact, R::ChomeOutside), T::Nothing, "chome-outside-notes"},
      {"a block number the town does not have", town(F::Exact, R::BanchiOutside), T::Nothing, "banchi-outside-notes"},
      {"a note the engine does not read", town(F::Exact, R::UnreadNote), T::Nothing, "unread-note"},
      {"a name of several towns of the municipality", town(F::Exact, R::SeveralTowns), T::Nothing, "several-places"},
      {"towns in several municipalities", with(town(F::Exact), [](AddressCase& c) { c.places = 2; }), T::Nothing,
       "several-places"},
      {"a town only another municipality has", with(town(F::Exact), [](AddressCase& c) { c.elsewhere = true; }),
       T::Nothing, "town-elsewhere"},
      {"letters go on past the town's name", with(town(F::Exact), [](AddressCase& c) { c.continues = true; }),
       T::Nothing, "near-town"},
      {"a town only near the text", town(F::Near), T::Nothing, "near-town"},
      {"the municipality left out, one place", with(town(F::Exact), [](AddressCase& c) { c.municipalityMissing = true; }),
       T::Town, "municipality-missing"},
      {"the municipality a character off", with(town(F::Exact), [](AddressCase& c) { c.nearMunicipality = true; }),
       T::Nothing, "near-municipality"},
      {"a municipality the prefecture lacks", with(town(F::Exact), [](AddressCase& c) { c.prefectureDisagrees = true; }),
       T::Nothing, "several-places"},
      {"no town: the catch-all, said so", town(F::None), T::CatchAll, "town-not-found"},
      {"no town and no catch-all", with(town(F::None), [](AddressCase& c) { c.catchAll = false; }), T::Nothing,
       "town-not-found"},
      {"no town in several municipalities", with(town(F::None), [](AddressCase& c) { c.places = 3; }), T::Nothing,
       "town-not-found,several-places"},
      {"no town, a street the engine did not read", with(town(F::None), [](AddressCase& c) { c.unreadStreet = true; }),
       T::Nothing, "town-not-found"},
      {"the municipality alone", with(town(F::None), [](AddressCase& c) { c.municipalityAlone = true; }), T::Nothing,
       ""},
      {"a 一円 municipality: its one code", with(town(F::None), [](AddressCase& c) { c.wholeArea = true; }),
       T::WholeArea, ""},
      {"a 一円 municipality read a character off",
       with(town(F::None), [](AddressCase& c) {
         c.wholeArea = true;
         c.nearMunicipality = true;
       }),
       T::Nothing, "near-municipality"},
  };
  for (const auto& c : cases) {
    const AddressDecision d = decideAddress(c.reading);
    EXPECT_EQ(d.take, c.take) << c.what;
    EXPECT_EQ(d.reasons.names().join(u',').toStdString(), c.reasons) << c.what;
  }
}

}  // namespace
}  // namespace telmaro::address
