// The database picker's acceptance rule.
#include "startup/MdbPicker.h"

namespace telmaro {

QString acceptedMdbPath(bool confirmed, const QString& chosenPath) {
  if (!confirmed) return QString();
  const QString name = chosenPath.sliced(chosenPath.lastIndexOf(u'/') + 1);
  if (name.toUpper() != kPickerFileName) return QString();
  return chosenPath;
}

}  // namespace telmaro
