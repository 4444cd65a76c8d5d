// The key-release decision of the search box over the input pass.
#include "input/BoxKeyRelease.h"

#include "input/SearchInput.h"
#include "romaji/SearchState.h"

namespace telmaro {

std::optional<QString> commitPendingN(const QString& labelText, SearchState& state) {
  if (state.gSrchMode != u"KANA" || state.gRomaBuf != u"N") return std::nullopt;
  state.gSrchKey += u'ﾝ';
  state.gRomaBuf.clear();
  return labelText + u'ﾝ';
}

SearchBoxKeyUp searchInputKeyUp(int keyCode, const QString& boxText, const QString& labelText,
                                const RomaTable& table, SearchState& state) {
  SearchBoxKeyUp outcome;
  if (keyCode == kKeyEnter && !state.gSrchKey.isEmpty()) {
    outcome.kind = SearchBoxKeyUp::Kind::Search;
    outcome.label = commitPendingN(labelText, state);
    outcome.searchText = outcome.label.value_or(labelText);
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
