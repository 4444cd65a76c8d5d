// Downloading one file over http(s) into a local file, with time-outs, a size cap and checks
// on what came back.
#pragma once

#include <QDeadlineTimer>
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
  // A server that keeps sending a trickle never stalls: over any rateWindowMs of the answer it
  // must send at least minRate bytes a second on average.
  int rateWindowMs = 60000;
  qint64 minRate = 1024;
  // All the downloads of one refresh together, from the first request on.
  int totalMs = 15 * 60 * 1000;
};

struct FetchResult {
  std::optional<QString> error;  // the message, naming the address; empty on success
  bool diskFull = false;         // the file could not be written: no room left where it goes
  // The server answered, but with an error status or with something that is not a zip
  // archive: another address of the same file may still serve.
  bool answeredWrongly = false;
  qint64 bytes = 0;
};

// Downloads url into the file at path (created or emptied) and checks that the answer has a
// success status and begins as a zip archive. progress receives the bytes so far and the
// announced length (0 when the server gives none). Gives up at limits (no connection, a stall,
// a rate below limits.minRate over limits.rateWindowMs, too many bytes) and at deadline, which
// stands for limits.totalMs of all downloads together. Messages name the address, never path.
// Runs its own event loop until done. On failure the file may hold part of the answer; the
// caller removes it.
FetchResult fetch(QNetworkAccessManager& network, const QUrl& url, const QString& path, const FetchLimits& limits,
                  const std::function<void(qint64, qint64)>& progress,
                  const QDeadlineTimer& deadline = QDeadlineTimer(QDeadlineTimer::Forever));

// "512 bytes/s" below 1 KB/s, else "1 KB/s", "12.3 KB/s", "250 KB/s".
QString rateText(double bytesPerSecond);

// The first bytes of an answer as text for a message, cut to at most max characters with "..."
// when there was more: UTF-8 read as such (other bytes show as U+FFFD), line breaks and runs
// of blanks as one blank, other control characters as "?".
QString firstBytesAsText(const QByteArray& bytes, int max);

}  // namespace telmaro::download
