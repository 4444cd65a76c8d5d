// Fuzz target: the search box pass over arbitrary box text (UTF-16 code units, lone surrogates
// included), through ICU's transliterators. Checks the pass's promises besides not crashing.
#include "input/SearchInput.h"
#include "romaji/NumericText.h"
#include "romaji/RomaTable.h"
#include "FuzzRomaTable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const telmaro::RomaTable& table() { return telmaro::fuzz::builtRomaTable(); }

bool hasAscii(const QString& text) {
  for (QChar c : text) {
    if (c.unicode() < 0x80) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QString text(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
  if (size >= 2) std::memcpy(text.data(), data, (size / 2) * 2);
  const telmaro::RomaConvResult r = telmaro::convertSearchInput(table(), text);
  const QString button = text.isEmpty() ? QString() : telmaro::searchButtonMode(text);
  if (r.mode == QLatin1String("ZIP")) {
    if (!telmaro::isNumericText(r.key) || r.key.size() < 3 || r.pending) std::abort();
    if (button != QLatin1String("ZIP")) std::abort();  // the button reads the box as the pass does
  } else if (r.mode == QLatin1String("KANA")) {
    if (!r.pending) std::abort();
    if (r.label && *r.label != r.key) std::abort();
    // A kanji key is searched with "like": it must hold no ASCII, so no wildcard of its own.
    if (telmaro::isKanjiKey(r.key) && telmaro::isKanjiKey(text) && hasAscii(r.key)) std::abort();
  } else if (!r.mode.isEmpty() || !r.key.isEmpty()) {
    std::abort();
  }
  return 0;
}
