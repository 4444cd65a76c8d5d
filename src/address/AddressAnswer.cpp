// The names of the answer's levels and the reading joined for display.
#include "address/AddressAnswer.h"

namespace telmaro {

QString addressLevelName(AddressLevel level) {
  switch (level) {
    case AddressLevel::Code: return QStringLiteral("code");
    case AddressLevel::Business: return QStringLiteral("business");
    case AddressLevel::Building: return QStringLiteral("building");
    case AddressLevel::Chome: return QStringLiteral("chome");
    case AddressLevel::Banchi: return QStringLiteral("banchi");
    case AddressLevel::Town: return QStringLiteral("town");
    case AddressLevel::City: return QStringLiteral("city");
    case AddressLevel::Prefecture: return QStringLiteral("prefecture");
    case AddressLevel::None: break;
  }
  return QStringLiteral("none");
}

QString AddressReading::joined() const {
  QString text;
  for (const QString* part : {&prefecture, &city, &town, &chome, &rest}) {
    if (part->isEmpty()) continue;
    if (!text.isEmpty()) text += u' ';
    text += *part;
  }
  return text;
}

}  // namespace telmaro
