// What a key release in the search box does: search at once, or run a conversion pass.
#pragma once

#include <QString>

#include <optional>

namespace telmaro {

struct RomaConvResult;
struct RomaTable;
struct SearchState;

// The key code of Enter. The window passes 13 for both Qt::Key_Return and Qt::Key_Enter
// (whatever modifiers are held) and any other key's code as it comes: no other Qt key code is
// 13, and only Enter is told apart.
inline constexpr int kKeyEnter = 13;

struct SearchBoxKeyUp {
  enum class Kind {
    Search,   // call F_SERTCH with searchText; no pass ran and the state is untouched
    PassRan,  // a pass ran and its results are in the state; set the label when label is present
  };
  Kind kind = Kind::PassRan;
  QString searchText;            // Search: the label's current text
  // The label's new text, to be shown before any search; absent keeps the label as it is.
  std::optional<QString> label;
};

// The key-release handler of the search box as a decision. Enter with a non-empty gSrchKey
// asks for a search with labelText and changes nothing. Any other release runs F_RomaConv on
// boxText and writes gSrchKey and gSrchMode always, gRomaBuf only after a "KANA" pass. The
// caller applies the label and calls the search; this function shows nothing and never fails.
SearchBoxKeyUp searchBoxKeyUp(int keyCode, const QString& boxText, const QString& labelText,
                              const RomaTable& table, SearchState& state);

// The PassRan outcome of a pass that has run: its key and mode into the state always, its pending
// letters only after a "KANA" pass, its label into the outcome.
SearchBoxKeyUp passRan(RomaConvResult&& pass, SearchState& state);

}  // namespace telmaro
