// One download with Qt Network, run to its end in a local event loop.
#include "download/Fetcher.h"

#include "download/UrlRules.h"
#include "mkdb/BuildMdb.h"
#include "mkdb/InputFile.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include <cerrno>
#include <deque>
#include <memory>

namespace telmaro::download {
namespace {

// How often the rate of an answer is taken, at most.
constexpr int kRateSampleMs = 1000;

// How much of an answer is kept to show in a message.
constexpr qsizetype kHeadBytes = 512;
constexpr int kShownChars = 80;

QString seconds(int ms) { return QString::number(ms / 1000.0, 'g', 3) + QStringLiteral(" s"); }

QString bytesText(qint64 n) { return QString::number(n) + (n == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes")); }

// "15 minutes", "1.5 s": a limit as the messages give it.
QString durationText(int ms) {
  // Only whole minutes are shown as minutes: 900000 gives "15 minutes", while 90000 leaves a
  // remainder and falls through to "90 s".
  if (ms >= 60000 && ms % 60000 == 0) {
    const int minutes = ms / 60000;
    return QString::number(minutes) + (minutes == 1 ? QStringLiteral(" minute") : QStringLiteral(" minutes"));
  }
  return seconds(ms);
}

// "HTTP 404 Not Found, text/html, beginning "<!DOCTYPE..."": what the server sent.
QString answerText(const QNetworkReply& reply, const QByteArray& head) {
  const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  QString text = status.isValid() ? QStringLiteral("HTTP %1").arg(status.toInt()) : QStringLiteral("no HTTP status");
  const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
  // The reason phrase and content type are the server's own words, so they pass through
  // firstBytesAsText, which bounds their length and replaces control characters before they reach
  // a message.
  if (!reason.isEmpty()) text += QLatin1Char(' ') + firstBytesAsText(reason.toUtf8(), 40);
  const QString type = reply.header(QNetworkRequest::ContentTypeHeader).toString();
  text += QStringLiteral(", ") + (type.isEmpty() ? QStringLiteral("no content type") : firstBytesAsText(type.toUtf8(), 60));
  text += head.isEmpty() ? QStringLiteral(", empty")
                         : QStringLiteral(", beginning \"%1\"").arg(firstBytesAsText(head, kShownChars));
  return text;
}

}  // namespace

QString rateText(double bytesPerSecond) {
  if (bytesPerSecond < 1024) {
    const qint64 n = qint64(bytesPerSecond);
    return QString::number(n) + (n == 1 ? QStringLiteral(" byte/s") : QStringLiteral(" bytes/s"));
  }
  const double kb = bytesPerSecond / 1024;
  // From 100 KB/s on the figure is a whole number, because 'g' with three digits would turn 1500
  // into exponent form.
  return (kb < 100 ? QString::number(kb, 'g', 3) : QString::number(kb, 'f', 0)) + QStringLiteral(" KB/s");
}

QString firstBytesAsText(const QByteArray& bytes, int max) {
  // Read as UTF-8 (what servers mostly send), bytes that are not showing as U+FFFD; line
  // breaks and runs of blanks become one blank, other control characters "?".
  const QString decoded = QString::fromUtf8(bytes);
  QString text;
  qsizetype i = 0;
  // max counts characters put out, not read, and the dots come on top of it. With max 5, "ab
  // cdef" gives "ab cd...": the second blank adds nothing, and the loop stops with "ef" unread.
  for (; i < decoded.size() && text.size() < max; ++i) {
    const QChar c = decoded[i];
    if (c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) {
      if (!text.endsWith(QLatin1Char(' '))) text += QLatin1Char(' ');
    } else if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
      text += QLatin1Char('?');
    } else {
      text += c;
    }
  }
  if (i < decoded.size()) text += QStringLiteral("...");
  return text;
}

// The reply's signals and the timers drive the transfer through lambdas that share received,
// announced, head and failure. The local loop ends when the reply finishes, whether by itself or
// through abort(), and only then is the outcome judged, from the most specific cause to the most
// general.
FetchResult fetch(QNetworkAccessManager& network, const QUrl& url, const QString& path, const FetchLimits& limits,
                  const std::function<void(qint64, qint64)>& progress, const QDeadlineTimer& deadline) {
  FetchResult result;
  const QString where = shown(url);
  QFile file(path);
  // The file's own name is a temporary one the user never sees: a message names the address.
  const auto cannotStore = [&](int error) {
    // Besides building the message this sets diskFull, so it is called only where the storage
    // error becomes the result. The caller passes errno in, taken right after the failed call.
    result.diskFull = mkdb::isNoRoom(error);
    return where + QStringLiteral(": cannot store what came: ") + file.errorString();
  };
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    result.error = cannotStore(errno);
    return result;
  }

  QNetworkRequest request(url);
  // Under this policy Qt holds a redirect until redirectAllowed is emitted, which gives the
  // redirected handler below the chance to refuse the target first.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setMaximumRedirectsAllowed(limits.maxRedirects);
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("telmaro-mkdb"));
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setPeerVerifyMode(QSslSocket::VerifyPeer);  // the certificate must check out; no exceptions are made
  request.setSslConfiguration(tls);

  std::unique_ptr<QNetworkReply> reply(network.get(request));
  QEventLoop loop;
  QTimer connectTimer, stallTimer, rateTimer, totalTimer;
  connectTimer.setSingleShot(true);
  stallTimer.setSingleShot(true);
  totalTimer.setSingleShot(true);
  // (time since the request was sent, bytes received by then), oldest first, for the rate over
  // the last rateWindowMs.
  QElapsedTimer sinceSent;
  std::deque<std::pair<qint64, qint64>> samples;
  std::optional<QString> failure;
  QByteArray head;
  qint64 received = 0, announced = 0;
  const auto stop = [&](const QString& why) {
    // The first reason is kept. abort() makes the reply finish with a cancellation error of its
    // own, which also ends the event loop.
    if (!failure) failure = where + QStringLiteral(": ") + why;
    reply->abort();
  };

  QObject::connect(reply.get(), &QNetworkReply::requestSent, [&] {
    connectTimer.stop();
    stallTimer.start(limits.stallMs);
    // After a redirect a request is sent again. The clock and first sample are set only once, so
    // the rate is measured across redirects.
    if (!sinceSent.isValid()) {
      sinceSent.start();
      samples.emplace_back(0, received);
      // A tenth of the window, held between 1 ms and kRateSampleMs: a window of 60000 gives 1000
      // ms, one of 2000 gives 200 ms.
      rateTimer.start(std::min(kRateSampleMs, std::max(1, limits.rateWindowMs / 10)));
    }
  });
  QObject::connect(reply.get(), &QNetworkReply::redirected, [&](const QUrl& target) {
    if (auto why = refuseRedirect(target)) return stop(*why);
    // Following a redirect may need a new connection, so the connection limit applies afresh until
    // requestSent switches back to the stall limit.
    stallTimer.stop();
    connectTimer.start(limits.connectMs);
    emit reply->redirectAllowed();
  });
  QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, [&] {
    stallTimer.start(limits.stallMs);
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // Zero stands for an unknown length. It passes the size check here and turns off the
    // completeness check after the loop.
    announced = length.isValid() ? length.toLongLong() : 0;
    if (announced > limits.maxBytes)
      stop(QStringLiteral("the server announces %1, more than the limit of %2")
               .arg(bytesText(announced), bytesText(limits.maxBytes)));
  });
  QObject::connect(reply.get(), &QIODevice::readyRead, [&] {
    stallTimer.start(limits.stallMs);
    const QByteArray chunk = reply->readAll();
    received += chunk.size();
    // The announced length may be missing or wrong, so the bytes that really came are counted too.
    // Checking before the write keeps the file within maxBytes.
    if (received > limits.maxBytes)
      return stop(QStringLiteral("the answer exceeds the limit of %1").arg(bytesText(limits.maxBytes)));
    if (head.size() < kHeadBytes) head += chunk.left(kHeadBytes - head.size());
    if (file.write(chunk) != chunk.size()) {
      // errno is saved at once, before another call can change it.
      const int error = errno;
      if (!failure) failure = cannotStore(error);
      return reply->abort();
    }
    if (progress) progress(received, announced);
  });
  QObject::connect(&connectTimer, &QTimer::timeout,
                   [&] { stop(QStringLiteral("no connection within %1").arg(seconds(limits.connectMs))); });
  QObject::connect(&stallTimer, &QTimer::timeout, [&] {
    stop(QStringLiteral("the server sent nothing for %1 (after %2)").arg(seconds(limits.stallMs), bytesText(received)));
  });
  QObject::connect(&rateTimer, &QTimer::timeout, [&] {
    const qint64 now = sinceSent.elapsed();
    samples.emplace_back(now, received);
    // The oldest sample kept is the last one at least a window back.
    while (samples.size() > 2 && samples[1].first <= now - limits.rateWindowMs) samples.pop_front();
    const auto [then, bytesThen] = samples.front();
    // No verdict is given before a full window has passed, so a slow start alone does not end the
    // download. After that, 30000 bytes in 60000 ms make 500 bytes a second, below a minRate of
    // 1024.
    if (now - then < limits.rateWindowMs) return;
    const double rate = double(received - bytesThen) * 1000.0 / double(now - then);
    if (rate < double(limits.minRate)) {
      stop(QStringLiteral("too slow: %1 in the last %2 (%3), less than the %4 a download must keep up; stopped after %5")
               .arg(bytesText(received - bytesThen), seconds(int(now - then)), rateText(rate),
                    rateText(double(limits.minRate)), bytesText(received)));
    }
  });
  QObject::connect(&totalTimer, &QTimer::timeout, [&] {
    stop(QStringLiteral("the downloads took longer than their limit of %1 in all; stopped after %2")
             .arg(durationText(limits.totalMs), bytesText(received)));
  });
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  connectTimer.start(limits.connectMs);
  // The deadline is shared by several downloads, so only what remains of it is granted here. If it
  // has already passed, the timer gets 0 and fires as soon as the loop runs.
  if (!deadline.isForever()) totalTimer.start(static_cast<int>(std::max<qint64>(0, deadline.remainingTime())));
  // If the reply has already finished, its signal will not come again and nothing would quit the
  // loop on that account.
  if (!reply->isFinished()) loop.exec();
  connectTimer.stop();
  stallTimer.stop();
  rateTimer.stop();
  totalTimer.stop();
  result.bytes = received;

  // This comes first because an aborted reply also carries an error, whose text would hide the
  // real reason.
  if (failure) {
    result.error = failure;
    return result;
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const int code = status.isValid() ? status.toInt() : 0;
  // Without a status no HTTP answer arrived, as when the name look-up or the connection fails, so
  // Qt's own error text is the message.
  if (!status.isValid() && reply->error() != QNetworkReply::NoError) {
    result.error = where + QStringLiteral(": ") + reply->errorString();
    return result;
  }
  // Qt reports statuses such as 404 as reply errors too. Testing the code before reply->error()
  // lets the message quote the answer and sets answeredWrongly.
  if (code < 200 || code > 299) {
    result.answeredWrongly = true;
    result.error = where + QStringLiteral(": not the file: got ") + answerText(*reply, head);
    return result;
  }
  if (reply->error() != QNetworkReply::NoError) {
    result.error = QStringLiteral("%1: the transfer broke off after %2: %3")
                       .arg(where, bytesText(received), reply->errorString());
    return result;
  }
  // A shortfall counts only against an announced length: 1500000 bytes of an announced 2000000
  // fail here even if Qt reported no error.
  if (announced > 0 && received < announced) {
    result.error = QStringLiteral("%1: cut short: %2 of %3").arg(where, QString::number(received), bytesText(announced));
    return result;
  }
  // A success status may still come with an HTML page, so the kept first bytes decide.
  if (!mkdb::looksLikeZip(std::string_view(head.constData(), static_cast<size_t>(head.size())))) {
    result.answeredWrongly = true;
    result.error = where + QStringLiteral(": not a zip archive: got ") + answerText(*reply, head);
    return result;
  }
  // QFile buffers writes, so a full disk may show only when the rest is flushed.
  if (!file.flush()) {
    result.error = cannotStore(errno);
    return result;
  }
  file.close();
  return result;
}

}  // namespace telmaro::download
