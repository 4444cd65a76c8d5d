// Fuzz target: the settings-file reader over arbitrary file contents. Besides not crashing, a
// successful read of UTF-8 text yields values of at most 511 bytes, none of them the marker "@@@", and writing
// them back and reading again gives the same three values.
#include "startup/SettingsFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/TELMARO.INI");
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  telmaro::SettingsState read{QStringLiteral("TELMARO"), {}, {}, {}};
  if (telmaro::F_ReadINI(read, path)) std::abort();  // an ordinary file always reads
  bool validUtf8 = true;
  for (const QString* v : {&read.gMDBpath, &read.gMDBnme, &read.gTBLnme}) {
    // Bytes that are no UTF-8 come back as U+FFFD, which is longer than the byte it replaces.
    if (v->contains(QChar::ReplacementCharacter)) {
      validUtf8 = false;
      continue;
    }
    if (v->toUtf8().size() > 511 || *v == QLatin1String("@@@")) std::abort();
  }
  if (!validUtf8) return 0;
  telmaro::F_WriteINI(read, path);
  telmaro::SettingsState again{QStringLiteral("TELMARO"), {}, {}, {}};
  if (telmaro::F_ReadINI(again, path)) std::abort();
  if (again.gMDBpath != read.gMDBpath || again.gMDBnme != read.gMDBnme || again.gTBLnme != read.gTBLnme) std::abort();
  return 0;
}
