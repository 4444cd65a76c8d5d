// Font substitutes for the Gothic fonts the windows are laid out with. A font asked for by a
// family name the font database does not hold sends Qt through its fallback search before the
// substitute is tried; resolving each name to an installed family once spares every widget that.
#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>

namespace telmaro {
namespace {

const QString kGothic = QStringLiteral("ＭＳ ゴシック");
const QString kProportionalGothic = QStringLiteral("ＭＳ Ｐゴシック");

QString& gothicFamily() {
  static QString family = kGothic;
  return family;
}

QString& proportionalGothicFamily() {
  static QString family = kProportionalGothic;
  return family;
}

// name where the system has it, else substitute where it has that, else name (Qt's own
// fallback then picks a font). Looked up in the list of installed families: asking the font
// database about an unknown name would resolve it as an alias first.
QString installedFamily(const QStringList& families, const QString& name, const QString& substitute) {
  if (families.contains(name)) return name;
  if (families.contains(substitute)) return substitute;
  return name;
}

QFont sized(const QString& family, qreal points) {
  QFont font(family);
  font.setPointSizeF(points);
  return font;
}

}  // namespace

void installFontSubstitutes() {
  const QString ipaGothic = QStringLiteral("IPAGothic");
  const QString ipaPGothic = QStringLiteral("IPAPGothic");
  QFont::insertSubstitution(kGothic, ipaGothic);
  QFont::insertSubstitution(kProportionalGothic, ipaPGothic);
  const QStringList families = QFontDatabase::families();
  gothicFamily() = installedFamily(families, kGothic, ipaGothic);
  proportionalGothicFamily() = installedFamily(families, kProportionalGothic, ipaPGothic);
}

QFont gothicFont(qreal points) { return sized(gothicFamily(), points); }

QFont proportionalGothicFont(qreal points) { return sized(proportionalGothicFamily(), points); }

}  // namespace telmaro
