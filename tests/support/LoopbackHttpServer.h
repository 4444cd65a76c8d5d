// A small HTTP/1.1 server on 127.0.0.1 for the download tests, running in a thread of its own
// so that a test can block on a child process meanwhile. Each path answers as told: any status
// and body, a body cut short, left hanging or sent a trickle at a time, a redirect. Unknown
// paths get 404.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

namespace telmaro::test {

class LoopbackHttpServer {
 public:
  struct Response {
    int status = 200;
    QByteArray reason = "OK";
    QByteArray contentType = "application/zip";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;  // more header lines, e.g. Location
    bool announceLength = true;  // send Content-Length (of the whole body)
    qint64 sendBytes = -1;       // send only this many bytes of the body (-1: all)
    bool hang = false;           // after sending, keep the connection open and send nothing more
    // When above 0: the body goes out trickleBytes at a time, one piece every trickleMs, and
    // the connection is closed after the last (a server that is slow but never stalls).
    int trickleMs = 0;
    int trickleBytes = 1;
  };

  // A certificate and its private key (PEM) to answer over TLS with.
  struct Tls {
    QByteArray certificate, key;
  };

  // Listens on a free port of 127.0.0.1, over TLS when tls is given; aborts the test program
  // when it cannot.
  explicit LoopbackHttpServer(const std::optional<Tls>& tls = std::nullopt);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // path begins with "/"; replaces an earlier answer for it.
  void serve(const QString& path, const Response& response);
  static Response zip(const QByteArray& body);
  static Response html(int status, const QByteArray& reason, const QByteArray& body);

  // "http://127.0.0.1:PORT/" ("https://" over TLS).
  QString baseUrl() const;
  quint16 port() const { return port_; }
  // The paths asked for so far, in order.
  QStringList requested() const;

  // For the server thread.
  std::optional<Response> responseFor(const QString& path);

 private:
  class Thread;
  std::unique_ptr<Thread> thread_;
  quint16 port_ = 0;
  bool tls_ = false;
  mutable std::mutex mutex_;
  QMap<QString, Response> routes_;
  QStringList requested_;
};

}  // namespace telmaro::test
