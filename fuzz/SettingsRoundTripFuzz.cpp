// Fuzz target: the settings file written and read back, through the file system. The contents
// are written as a file and read; the values (and whether the section was found) must be the
// ones the same bytes give when read from memory, and writing them back and reading again must
// give the same three values (or, for a value that cannot be written on one line, leave the file
// as it was). Slower than the target
// "settings", which reads from memory only, since every input writes and syncs files (fuzz.sh puts
// them on a tmpfs where there is one).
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
  // An ordinary file always reads, unless it holds no section at all.
  const bool noSection = telmaro::F_ReadINI(read, path);
  telmaro::SettingsState inMemory{QStringLiteral("TELMARO"), {}, {}, {}};
  if (telmaro::readSettingsText(inMemory,
                                QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))) !=
      noSection)
    std::abort();
  if (inMemory.gMDBpath != read.gMDBpath || inMemory.gMDBnme != read.gMDBnme || inMemory.gTBLnme != read.gTBLnme)
    std::abort();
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
