// Which addresses the refresh may download from: https anywhere, plain http only on this
// machine (a test's or a local mirror's server), and redirects only to https.
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace telmaro::download {

// Japan Post's download folder, as of 2026.
inline constexpr const char* kJapanPostBase = "https://www.post.japanpost.jp/service/search/zipcode/download/";

// True for 127.0.0.0/8, ::1 and "localhost".
bool isLoopbackHost(const QString& host);

// Why base cannot serve as the folder to download from (not an absolute http(s) address,
// plain http to another machine, a user name or password in it), or nothing when it can.
std::optional<QString> refuseBase(const QUrl& base);

// base with a trailing slash, so that relative names resolve inside it.
QUrl asFolder(QUrl base);

// Why a redirect to target is not followed: anything but https, even from a loopback base.
std::optional<QString> refuseRedirect(const QUrl& target);

// url as shown in messages, without a password.
QString shown(const QUrl& url);

}  // namespace telmaro::download
