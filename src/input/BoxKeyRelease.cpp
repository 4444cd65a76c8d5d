// The key-release decision of the search box over the input pass.
#include "input/BoxKeyRelease.h"

#include "input/SearchInput.h"
#include "romaji/SearchState.h"

namespace telmaro {

SearchBoxKeyUp searchInputKeyUp(int keyCode, const QString& boxText, const QString& labelText,
                                const RomaTable& table, SearchState& state) {
  SearchBoxKeyUp outcome;
  if (keyCode == kKeyEnter && !state.gSrchKey.isEmpty()) {
    outcome.kind = SearchBoxKeyUp::Kind::Search;
    outcome.searchText = labelText;
    if (state.gSrchMode == u"KANA" && state.gRomaBuf == u"N") {
      outcome.searchText += u'ﾝ';
      outcome.label = outcome.searchText;
      state.gSrchKey += u'ﾝ';
      state.gRomaBuf.clear();
    }
    return outcome;
  }

  RomaConvResult pass = convertSearchInput(table, boxText);
  state.gSrchKey = std::move(pass.key);
  state.gSrchMode = std::move(pass.mode);
  if (pass.pending) state.gRomaBuf = std::move(*pass.pending);
  outcome.kind = SearchBoxKeyUp::Kind::PassRan;
  outcome.label = std::move(pass.label);
  return outcome;
}

}  // namespace telmaro
