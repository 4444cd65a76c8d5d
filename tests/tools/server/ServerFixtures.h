// The server's tests: a database of a few records made on the spot, the server run in-process
// on a free port between 18000 and 18999, and a client that sends bytes exactly as given and
// reads the answer with the HTTP library's own parser.
#pragma once

#include "server/HttpServer.h"
#include "server/ServedDatabase.h"
#include "server/ServerRoutes.h"
#include "support/Fixtures.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace telmaro::server::test {

// Listens on 127.0.0.1 on a free port between 18000 and 18999, tried in a random order;
// aborts the test program when none is free.
unsigned short listenOnFreePort(HttpServer& server);

// A free port between 18000 and 18999 for a server program to listen on (nobody else listens
// there when this returns; the program should take it at once).
unsigned short freePort();

struct Response {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  bool keepAlive = false;
  std::string header(const std::string& name) const;
};

// One connection, blocking, with a time limit on each read.
class RawClient {
 public:
  explicit RawClient(unsigned short port);
  ~RawClient();
  bool send(std::string_view bytes);
  // The next answer, or nullopt when the connection ended (or nothing came within timeout).
  std::optional<Response> read(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // True when the server closes the connection within timeout without sending anything more.
  bool closedWithin(std::chrono::milliseconds timeout);

  struct Impl;

 private:
  std::unique_ptr<Impl> d_;
};

// A request on a connection of its own: "GET target HTTP/1.1" with Host, extra header lines
// (each ending in CRLF) and body.
Response request(unsigned short port, std::string_view method, std::string_view target, std::string_view extraHeaders = {},
                 std::string_view body = {});

// The small database of telmaro::test::smallPostalData, in a folder of its own.
struct SmallDatabase {
  telmaro::test::TempDir dir;
  QString path;
  SmallDatabase();
};

// The server as the program runs it, over the database at path, on a free port.
struct ServedSetup {
  explicit ServedSetup(const QString& path, HttpLimits limits = {}, RouteOptions options = {}, int threads = 4);
  std::unique_ptr<ServedDatabase> data;
  std::unique_ptr<ServerRoutes> routes;
  std::unique_ptr<HttpServer> server;
  unsigned short port = 0;
};

}  // namespace telmaro::server::test
