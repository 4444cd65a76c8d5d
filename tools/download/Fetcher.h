// Downloading one file over http(s) into a local file, with time-outs, a size cap and checks
// on what came back.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace telmaro::download {

struct FetchLimits {
  int connectMs = 30000;             // until the request is sent (name look-up, connect, TLS)
  int stallMs = 60000;               // longest wait for the next bytes of the answer
  qint64 maxBytes = qint64{64} << 20;  // Japan Post's archives are a few megabytes
  int maxRedirects = 5;
};

struct FetchResult {
  std::optional<QString> error;  // the message, naming the address; empty on success
  // The server answered, but with an error status or with something that is not a zip
  // archive: another address of the same file may still serve.
  bool answeredWrongly = false;
  qint64 bytes = 0;
};

// Downloads url into the file at path (created or emptied) and checks that the answer has a
// success status and begins as a zip archive. progress receives the bytes so far and the
// announced length (0 when the server gives none). Runs its own event loop until done. On
// failure the file may hold part of the answer; the caller removes it.
FetchResult fetch(QNetworkAccessManager& network, const QUrl& url, const QString& path, const FetchLimits& limits,
                  const std::function<void(qint64, qint64)>& progress);

// The first bytes of an answer as text for a message, cut to at most max characters with "..."
// when there was more: UTF-8 read as such (other bytes show as U+FFFD), line breaks and runs
// of blanks as one blank, other control characters as "?".
QString firstBytesAsText(const QByteArray& bytes, int max);

}  // namespace telmaro::download
