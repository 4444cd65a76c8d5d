// The web page's files, read once from the program's resources.
#include "server/WebPage.h"

#include <QFile>

#include <array>

namespace telmaro::server {
namespace {

std::string resource(const char* name) {
  QFile file(QStringLiteral(":/telmaro-server/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

const std::array<WebAsset, 3>& assets() {
  static const std::array<WebAsset, 3> kAssets = {
      WebAsset{"/", "text/html; charset=utf-8", resource("index.html")},
      WebAsset{"/app.js", "text/javascript; charset=utf-8", resource("app.js")},
      WebAsset{"/style.css", "text/css; charset=utf-8", resource("style.css")},
  };
  return kAssets;
}

}  // namespace

const WebAsset* webAsset(std::string_view path) {
  if (path == "/index.html") path = "/";
  for (const WebAsset& asset : assets()) {
    if (asset.path == path) return &asset;
  }
  return nullptr;
}

HttpReply webAssetReply(const WebAsset& asset) {
  HttpReply reply;
  reply.contentType = std::string(asset.contentType);
  reply.body = asset.bytes;
  reply.headers.emplace_back("Content-Security-Policy",
                             "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
                             "img-src 'self' data:; form-action 'self'; base-uri 'none'; frame-ancestors 'none'");
  reply.headers.emplace_back("Referrer-Policy", "no-referrer");
  reply.headers.emplace_back("X-Frame-Options", "DENY");
  reply.headers.emplace_back("Cache-Control", "no-cache");
  return reply;
}

}  // namespace telmaro::server
