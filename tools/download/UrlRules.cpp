// Address checks for the refresh.
#include "download/UrlRules.h"

#include <QHostAddress>

namespace telmaro::download {

bool isLoopbackHost(const QString& host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  QHostAddress address;
  return address.setAddress(host) && address.isLoopback();
}

std::optional<QString> refuseBase(const QUrl& base) {
  if (!base.isValid() || base.isRelative() || base.host().isEmpty())
    return QStringLiteral("%1: not an absolute http or https address").arg(base.toString());
  if (!base.userInfo().isEmpty()) return QStringLiteral("%1: an address with a user name is not taken").arg(shown(base));
  if (base.scheme() == QLatin1String("https")) return std::nullopt;
  if (base.scheme() == QLatin1String("http")) {
    if (isLoopbackHost(base.host())) return std::nullopt;
    return QStringLiteral("%1: plain http is taken only from this machine (127.0.0.1); use https").arg(shown(base));
  }
  return QStringLiteral("%1: not an http or https address").arg(shown(base));
}

QUrl asFolder(QUrl base) {
  QString path = base.path();
  if (!path.endsWith(QLatin1Char('/'))) base.setPath(path + QLatin1Char('/'));
  base.setQuery(QString());
  base.setFragment(QString());
  return base;
}

std::optional<QString> refuseRedirect(const QUrl& target) {
  if (target.scheme() == QLatin1String("https") && !target.host().isEmpty()) return std::nullopt;
  return QStringLiteral("redirected to %1, which is not https: not followed").arg(shown(target));
}

QString shown(const QUrl& url) { return url.toString(QUrl::RemovePassword | QUrl::RemoveUserInfo); }

}  // namespace telmaro::download
