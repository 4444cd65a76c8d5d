// What a key release in the search box does, for every form of input the box accepts.
#pragma once

#include "romaji/KeyRelease.h"

#include <QString>

#include <optional>

namespace telmaro {

struct RomaTable;
struct SearchState;

// Commits a single pending N before a search, as an input method commits a final n: when
// gSrchMode is "KANA" and gRomaBuf is "N" (tenjin), gSrchKey gains a ﾝ, gRomaBuf is emptied (a
// second search finds nothing left to commit) and the result is labelText followed by ﾝ, the
// label's new text. Otherwise nothing changes and the result is std::nullopt.
std::optional<QString> commitPendingN(const QString& labelText, SearchState& state);

// searchBoxKeyUp with convertSearchInput as the pass, and one addition: Enter with a key made
// first commits a pending N (commitPendingN); the outcome then carries the committed text as
// the search text and as the label's new text. Otherwise Enter asks for a search with
// labelText and changes nothing, and any other release runs the pass and writes gSrchKey and
// gSrchMode always, gRomaBuf only after a "KANA" pass. Never fails.
SearchBoxKeyUp searchInputKeyUp(int keyCode, const QString& boxText, const QString& labelText,
                                const RomaTable& table, SearchState& state);

}  // namespace telmaro
