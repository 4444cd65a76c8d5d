// What the server answers for each path and method: the look-up API, the zipcloud-compatible
// search, the database's information, the health check and the web page; the CORS headers for
// the origins the command line allows, and a JSON error for everything else.
#pragma once

#include "server/HttpMessage.h"

#include <atomic>
#include <string>
#include <vector>

namespace telmaro::server {

class ServedDatabase;

// The most query lines one POST /api/v1/lookup may hold.
inline constexpr std::size_t kMaxPostLines = 100'000;

struct RouteOptions {
  std::vector<std::string> allowedOrigins;  // "*" allows every origin
  // The most bytes of answers one POST may make (a line such as 東京都 alone is answered with
  // every record of the prefecture); more: 413, and the rest is not resolved.
  std::size_t maxPostAnswers = 64 * 1024 * 1024;
  // The POSTs answered at once; one more is answered 503, so that a few large lists cannot take
  // every thread and all the memory.
  int maxPostsAtOnce = 4;
};

class ServerRoutes {
 public:
  ServerRoutes(const ServedDatabase& data, RouteOptions options);

  // The answer to request. Never throws for anything a client sends.
  HttpReply handle(const HttpRequest& request) const;

 private:
  HttpReply route(const HttpRequest& request) const;
  void addCors(const HttpRequest& request, HttpReply& reply, bool preflight) const;

  HttpReply postLookup(const HttpRequest& request) const;

  const ServedDatabase& data_;
  RouteOptions options_;
  mutable std::atomic<int> postsRunning_{0};
};

}  // namespace telmaro::server
