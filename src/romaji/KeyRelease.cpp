// The key-release decision of the search box.
#include "romaji/KeyRelease.h"

#include "romaji/RomaConv.h"
#include "romaji/SearchState.h"

namespace telmaro {

SearchBoxKeyUp searchBoxKeyUp(int keyCode, const QString& boxText, const QString& labelText,
                              const RomaTable& table, SearchState& state) {
  SearchBoxKeyUp outcome;
  if (keyCode == kKeyEnter && !state.gSrchKey.isEmpty()) {
    outcome.kind = SearchBoxKeyUp::Kind::Search;
    outcome.searchText = labelText;
    return outcome;
  }

  return passRan(F_RomaConv(table, boxText), state);
}

SearchBoxKeyUp passRan(RomaConvResult&& pass, SearchState& state) {
  state.gSrchKey = std::move(pass.key);
  state.gSrchMode = std::move(pass.mode);
  if (pass.pending) state.gRomaBuf = std::move(*pass.pending);
  SearchBoxKeyUp outcome;
  outcome.kind = SearchBoxKeyUp::Kind::PassRan;
  outcome.label = std::move(pass.label);
  return outcome;
}

}  // namespace telmaro
