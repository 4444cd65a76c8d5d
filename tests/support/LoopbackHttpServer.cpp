// The server's thread: one QTcpServer, each connection answered once and then closed (or held).
#include "support/LoopbackHttpServer.h"

#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>

namespace telmaro::test {

// Runs the server in a thread with its own event loop. The constructor of LoopbackHttpServer
// starts the thread and blocks on the promise until the port is known. From then on each request
// is gathered on the server thread, looked up through responseFor and written by answer. The
// routes and the list of requests are shared with the test's thread and guarded by the owner's
// mutex.
class LoopbackHttpServer::Thread : public QThread {
 public:
  Thread(LoopbackHttpServer& owner, const std::optional<Tls>& tls) : owner_(owner), tls_(tls) {}
  std::promise<quint16> listening;

 protected:
  void run() override {
    // Created inside run so that the servers and their sockets belong to this thread and its event
    // loop. Only the chosen one listens.
    QTcpServer plain;
    QSslServer secure;
    QTcpServer& server = tls_ ? secure : plain;
    if (tls_) {
      QSslConfiguration config = QSslConfiguration::defaultConfiguration();
      config.setLocalCertificate(QSslCertificate(tls_->certificate));
      config.setPrivateKey(QSslKey(tls_->key, QSsl::Rsa));
      config.setPeerVerifyMode(QSslSocket::VerifyNone);
      secure.setSslConfiguration(config);
    }
    if (!server.listen(QHostAddress::LocalHost, 0)) {
      // The promise must be fulfilled on this path too, or the constructor would wait forever; 0
      // stands for failure.
      listening.set_value(0);
      return;
    }
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
      // One signal may stand for several waiting connections.
      while (QTcpSocket* socket = server.nextPendingConnection()) {
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
          // Further bytes after the head must not trigger a second answer.
          if (request->contains("\r\n\r\n")) return;  // answered already
          *request += socket->readAll();
          // The head may arrive in pieces, so the answer waits for the blank line that ends it.
          if (request->contains("\r\n\r\n")) answer(*socket, *request);
        });
      }
    });
    listening.set_value(server.serverPort());
    exec();
  }

 private:
  void answer(QTcpSocket& socket, const QByteArray& request) {
    // "GET /a.zip HTTP/1.1" splits into three words, and the second, "/a.zip", is the route. A
    // query string stays part of it.
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = words.size() >= 2 ? QString::fromLatin1(words[1]) : QString();
    const Response r = owner_.responseFor(path).value_or(
        LoopbackHttpServer::html(404, "Not Found", "<html><body><h1>Not Found</h1></body></html>"));
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + r.reason + "\r\n";
    if (!r.contentType.isEmpty()) head += "Content-Type: " + r.contentType + "\r\n";
    // Counts the whole body even if sendBytes cuts it: with 1000 bytes and sendBytes 400, the
    // client is promised 1000 and gets 400.
    if (r.announceLength) head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    for (const auto& [name, value] : r.headers) head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket.write(head);
    const QByteArray body = r.sendBytes < 0 ? r.body : r.body.left(r.sendBytes);
    if (r.trickleMs > 0) {
      auto* timer = new QTimer(&socket);
      auto sent = std::make_shared<qsizetype>(0);
      // body and r are copied because answer returns long before the last tick. The socket is the
      // context object, so the callback ends with it.
      QObject::connect(timer, &QTimer::timeout, &socket, [&socket, timer, sent, body, r] {
        socket.write(body.mid(*sent, r.trickleBytes));
        socket.flush();
        *sent += r.trickleBytes;
        // With 10 bytes and trickleBytes 4, the pieces are 4, 4 and 2; the count reaches 12 on the
        // third tick and the sending ends.
        if (*sent >= body.size()) {
          timer->stop();
          if (!r.hang) socket.disconnectFromHost();
        }
      });
      // Stops the writing when the client leaves early.
      QObject::connect(&socket, &QTcpSocket::disconnected, timer, &QTimer::stop);
      timer->start(r.trickleMs);
      return;
    }
    socket.write(body);
    socket.flush();
    // Bytes still waiting are sent before the connection closes.
    if (!r.hang) socket.disconnectFromHost();
  }

  LoopbackHttpServer& owner_;
  std::optional<Tls> tls_;
};

LoopbackHttpServer::LoopbackHttpServer(const std::optional<Tls>& tls)
    : thread_(std::make_unique<Thread>(*this, tls)), tls_(tls.has_value()) {
  auto listening = thread_->listening.get_future();
  // Started here and not in the initialiser list, because the thread uses mutex_ and routes_,
  // which are constructed after thread_.
  thread_->start();
  port_ = listening.get();
  if (port_ == 0) {
    std::fprintf(stderr, "the test's HTTP server cannot listen on 127.0.0.1\n");
    std::abort();
  }
}

LoopbackHttpServer::~LoopbackHttpServer() {
  thread_->quit();
  // The thread holds a reference to this object, so it must have ended before the members go.
  thread_->wait();
}

void LoopbackHttpServer::serve(const QString& path, const Response& response) {
  std::lock_guard lock(mutex_);
  routes_[path] = response;
}

LoopbackHttpServer::Response LoopbackHttpServer::zip(const QByteArray& body) {
  Response r;
  r.body = body;
  return r;
}

LoopbackHttpServer::Response LoopbackHttpServer::html(int status, const QByteArray& reason, const QByteArray& body) {
  Response r;
  r.status = status;
  r.reason = reason;
  r.contentType = "text/html; charset=utf-8";
  r.body = body;
  return r;
}

QString LoopbackHttpServer::baseUrl() const {
  return QStringLiteral("%1://127.0.0.1:%2/").arg(tls_ ? QStringLiteral("https") : QStringLiteral("http")).arg(port_);
}

QStringList LoopbackHttpServer::requested() const {
  std::lock_guard lock(mutex_);
  return requested_;
}

std::optional<LoopbackHttpServer::Response> LoopbackHttpServer::responseFor(const QString& path) {
  std::lock_guard lock(mutex_);
  // Noted before the lookup, so paths that get 404 and repeated requests are listed too.
  requested_ << path;
  const auto it = routes_.constFind(path);
  if (it == routes_.constEnd()) return std::nullopt;
  // Returned as a copy, so serve may replace the route while this answer is still going out.
  return *it;
}

}  // namespace telmaro::test
