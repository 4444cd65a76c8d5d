// The server's test fixtures.
#include "ServerFixtures.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <vector>

namespace telmaro::server::test {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

std::vector<unsigned short> portsInRandomOrder() {
  std::vector<unsigned short> ports(1000);
  std::iota(ports.begin(), ports.end(), static_cast<unsigned short>(18000));
  std::shuffle(ports.begin(), ports.end(), std::mt19937(std::random_device{}()));
  return ports;
}

}  // namespace

unsigned short listenOnFreePort(HttpServer& server) {
  for (unsigned short port : portsInRandomOrder()) {
    if (!server.listen("127.0.0.1", port)) return port;
  }
  std::fprintf(stderr, "no free port between 18000 and 18999\n");
  std::abort();
}

unsigned short freePort() {
  net::io_context ioc;
  for (unsigned short port : portsInRandomOrder()) {
    tcp::acceptor acceptor(ioc);
    beast::error_code ec;
    acceptor.open(tcp::v4(), ec);
    acceptor.bind(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
    if (!ec) return port;
  }
  std::fprintf(stderr, "no free port between 18000 and 18999\n");
  std::abort();
}

std::string Response::header(const std::string& name) const {
  const auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

struct RawClient::Impl {
  net::io_context ioc;
  tcp::socket socket{ioc};
  beast::flat_buffer buffer;
};

RawClient::RawClient(unsigned short port) : d_(std::make_unique<Impl>()) {
  beast::error_code ec;
  d_->socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
}

RawClient::~RawClient() = default;

bool RawClient::send(std::string_view bytes) {
  beast::error_code ec;
  net::write(d_->socket, net::buffer(bytes.data(), bytes.size()), ec);
  return !ec;
}

static void setReadTimeout(tcp::socket& socket, std::chrono::milliseconds timeout) {
  timeval tv{};
  tv.tv_sec = long(timeout.count() / 1000);
  tv.tv_usec = long(timeout.count() % 1000) * 1000;
  ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

std::optional<Response> RawClient::read(std::chrono::milliseconds timeout) {
  setReadTimeout(d_->socket, timeout);
  http::response_parser<http::string_body> parser;
  parser.body_limit(std::uint64_t(1) << 30);
  beast::error_code ec;
  http::read(d_->socket, d_->buffer, parser, ec);
  if (ec) return std::nullopt;
  const auto& res = parser.get();
  Response r;
  r.status = int(res.result_int());
  for (const auto& field : res) {
    std::string name(field.name_string());
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    r.headers[name] = std::string(field.value());
  }
  r.body = res.body();
  r.keepAlive = res.keep_alive();
  return r;
}

bool RawClient::closedWithin(std::chrono::milliseconds timeout) {
  setReadTimeout(d_->socket, timeout);
  char byte;
  beast::error_code ec;
  const std::size_t n = d_->socket.read_some(net::buffer(&byte, 1), ec);
  return n == 0 && (ec == net::error::eof || ec == net::error::connection_reset);
}

Response request(unsigned short port, std::string_view method, std::string_view target, std::string_view extraHeaders,
                 std::string_view body) {
  RawClient client(port);
  std::string text = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  text += extraHeaders;
  if (!body.empty() || method == "POST") text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  text += "\r\n";
  text += body;
  client.send(text);
  return client.read().value_or(Response{});
}

SmallDatabase::SmallDatabase() : path(dir.file(QStringLiteral("TELMARO.MDB"))) {
  telmaro::test::makeDatabase(path, telmaro::test::smallPostalData());
}

ServedSetup::ServedSetup(const QString& path, HttpLimits limits, RouteOptions options, int threads) {
  QString error;
  std::shared_ptr<const DataSnapshot> first = readSnapshot(path, error);
  if (!first) {
    std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(path), qPrintable(error));
    std::abort();
  }
  data = std::make_unique<ServedDatabase>(first);
  routes = std::make_unique<ServerRoutes>(*data, std::move(options));
  server = std::make_unique<HttpServer>([r = routes.get()](const HttpRequest& q) { return r->handle(q); }, limits);
  port = listenOnFreePort(*server);
  server->start(threads);
}

}  // namespace telmaro::server::test
