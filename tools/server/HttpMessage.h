// What the server's routes see of one HTTP request and give back for it. The HTTP library stays
// behind HttpServer; everything above it works on these two plain values, so that the routes
// are tested without a socket.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace telmaro::server {

struct HttpRequest {
  std::string method;       // as sent: "GET", "POST", "OPTIONS", ...
  std::string target;       // the request target: path and query, still percent-encoded
  std::string origin;       // the Origin header, "" when absent
  std::string contentType;  // the Content-Type header, "" when absent
  std::string body;         // read only for POST; empty otherwise
};

struct HttpReply {
  int status = 200;
  std::string contentType = "application/json; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // added after the server's own
};

}  // namespace telmaro::server
