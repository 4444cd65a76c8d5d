// Font substitutes for the Gothic fonts the windows are laid out with.
#include "ui/Fonts.h"

#include <QFont>
#include <QString>

namespace telmaro {

void installFontSubstitutes() {
  QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
}

}  // namespace telmaro
