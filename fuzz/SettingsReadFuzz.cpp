// Fuzz target: the settings-file reader over arbitrary contents, read from memory (no file is
// written, so it runs fast). Besides not crashing, the values read are at most 511 bytes, none
// of them is the marker "@@@", and neither they nor whether the section was found depend on how
// the bytes arrive: read whole, and in pieces of a size the input chooses, as reads from a file
// might deliver them.
#include "startup/SettingsFile.h"

#include <QByteArrayView>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  telmaro::SettingsState whole{QStringLiteral("TELMARO"), {}, {}, {}};
  const bool noneWhole = telmaro::readSettingsText(whole, bytes);
  telmaro::SettingsState pieces{QStringLiteral("TELMARO"), {}, {}, {}};
  const bool noneInPieces = telmaro::readSettingsText(pieces, bytes, piece);
  if (noneWhole != noneInPieces || whole.gMDBpath != pieces.gMDBpath || whole.gMDBnme != pieces.gMDBnme ||
      whole.gTBLnme != pieces.gTBLnme)
    std::abort();
  for (const QString* v : {&whole.gMDBpath, &whole.gMDBnme, &whole.gTBLnme}) {
    // Bytes that are no UTF-8 come back as U+FFFD, which is longer than the byte it replaces.
    if (v->contains(QChar::ReplacementCharacter)) continue;
    if (v->toUtf8().size() > 511 || *v == QLatin1String("@@@")) std::abort();
  }
  return 0;
}
