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

  return passRan(convertSearchInput(table, boxText), state);
}

}  // namespace telmaro
