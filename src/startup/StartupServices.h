// The platform services that the start-up calls. The program passes Qt-based ones (src/ui);
// tests pass scripted ones.
#pragma once

#include "platform/MessageBoxes.h"
#include "startup/AppLocations.h"

#include <QString>

namespace telmaro {

class StartupServices : public MessageBoxes {
 public:
  // The directory that holds the program's executable, without a trailing separator.
  virtual QString programDirectory() const = 0;

  // Where the settings file and the database are looked for. By default everything sits in
  // programDirectory(), as for a program run from its own folder.
  virtual AppLocations locations() const { return portableLocations(programDirectory()); }

  // True when an ordinary file (not a directory, FIFO or device) exists at path.
  virtual bool isOrdinaryFile(const QString& path) const = 0;

  // A Yes/No question as yesNo, with detail (the engine's reason, say) shown beneath the text in
  // the same box; an empty detail shows nothing more.
  virtual bool yesNoWithDetail(const QString& text, const QString& caption, const QString& detail) {
    (void)detail;
    return yesNo(text, caption);
  }

  // The database file picker: the full path of the confirmed file when its name is TELMARO.MDB
  // in any letter case, otherwise "". offeredName goes into the dialog's name box.
  virtual QString F_GetMDB(const QString& offeredName) = 0;
};

}  // namespace telmaro
