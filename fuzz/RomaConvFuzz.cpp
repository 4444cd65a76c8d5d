// Fuzz target: the romaji conversion pass over arbitrary box text (UTF-16 code units, lone
// surrogates included). Checks the pass's own promises besides not crashing.
#include "romaji/NumericText.h"
#include "romaji/RomaConv.h"
#include "romaji/RomaTable.h"
#include "FuzzRomaTable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const telmaro::RomaTable& table() { return telmaro::fuzz::builtRomaTable(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QString text(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
  if (size >= 2) std::memcpy(text.data(), data, (size / 2) * 2);
  const telmaro::RomaConvResult r = telmaro::F_RomaConv(table(), text);
  if (r.mode == QLatin1String("ZIP")) {
    if (!telmaro::isNumericText(r.key) || r.key.size() < 3 || r.pending) std::abort();
  } else if (r.mode == QLatin1String("KANA")) {
    if (!r.pending) std::abort();
    if (r.label && *r.label != r.key) std::abort();
  } else if (!r.mode.isEmpty() || !r.key.isEmpty()) {
    std::abort();
  }
  return 0;
}
