// The server's connections: HTTP/1.1 over TCP through Boost.Beast, with the bounds that keep a
// hostile or broken client from holding the server (the request line, the headers and the body
// bounded, slow and idle clients timed out, a cap on open connections), and every request that
// gets through handed to one handler as an HttpRequest.
//
// The handler runs on the connection's thread of the pool and may be called on several threads
// at once. What the connection layer answers itself (400, 413, 414, 431, 503) it answers with the
// JSON of ErrorReply and closes the connection after; a client too slow for its time limit is
// closed without an answer.
#pragma once

#include "server/HttpMessage.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace telmaro::server {

struct HttpLimits {
  std::size_t maxTarget = 8 * 1024;          // the request target (path and query); longer: 414
  std::size_t maxHeader = 16 * 1024;         // the request line and header fields together; more: 431
  std::size_t maxBody = 16 * 1024 * 1024;    // a POST body; more: 413
  std::chrono::milliseconds headerTime{15'000};  // from the connection or the last answer to a whole header
  std::chrono::milliseconds bodyTime{60'000};    // from the header to the whole body
  std::chrono::milliseconds writeTime{60'000};   // for the client to take an answer
  int maxConnections = 512;                  // open at once; one more is answered 503 and closed
  // The POST bodies all connections may be reading and holding at once (each counted by its
  // Content-Length, or maxBody when chunked); a POST that would pass it is answered 503.
  std::size_t maxBodiesInFlight = 256 * 1024 * 1024;
};

class HttpServer {
 public:
  using Handler = std::function<HttpReply(const HttpRequest&)>;

  HttpServer(Handler handler, HttpLimits limits = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds to address (an IPv4 or IPv6 literal) and port (0: any free port) and listens.
  // Returns the message that says why it cannot, or nullopt.
  std::optional<std::string> listen(const std::string& address, unsigned short port);

  // The port listened on, once listen() succeeded.
  unsigned short port() const;

  // Serves on threads threads (each connection on one of them, in turn; the calling thread
  // accepts) until stop() or SIGINT/SIGTERM (when stopOnSignals); blocks.
  void run(int threads, bool stopOnSignals);

  // Serves on threads threads of its own and one that accepts, and returns at once; stop() or
  // the destructor ends them.
  void start(int threads);

  // Stops serving: open connections are closed, run() returns. Safe from any thread, twice.
  void stop();

  // The connections open now.
  int openConnections() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace telmaro::server
