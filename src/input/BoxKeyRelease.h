// What a key release in the search box does, for every form of input the box accepts.
#pragma once

#include "romaji/KeyRelease.h"

#include <QString>

namespace telmaro {

struct RomaTable;
struct SearchState;

// searchBoxKeyUp with convertSearchInput as the pass, and one addition: Enter with a key made
// commits a single pending N, as an input method commits a final n. When gSrchMode is "KANA"
// and gRomaBuf is "N" (tenjin), the search text is the label's text followed by ﾝ; the outcome
// then carries that text as the label's new text, gSrchKey gains the ﾝ and gRomaBuf is
// emptied, so that a second Enter searches for the same text. Otherwise Enter asks for a
// search with labelText and changes nothing, and any other release runs the pass and writes
// gSrchKey and gSrchMode always, gRomaBuf only after a "KANA" pass. Never fails.
SearchBoxKeyUp searchInputKeyUp(int keyCode, const QString& boxText, const QString& labelText,
                                const RomaTable& table, SearchState& state);

}  // namespace telmaro
