// The connections, through Boost.Beast: the listening socket on an io_context of its own, and
// each accepted connection handed in turn to one of the pool's threads, each of which runs an
// io_context of its own, so that a connection lives on one thread and the threads share no queue.
// A connection reads one request at a time and answers it in order.
#include "server/HttpServer.h"

#include "server/ErrorReply.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace telmaro::server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

struct HttpServer::State {
  State(Handler h, HttpLimits l) : handler(std::move(h)), limits(l) {}

  Handler handler;
  HttpLimits limits;
  // Declared before the io_context, so that it outlives the connections the io_context's
  // pending handlers still hold when it is destroyed.
  std::atomic<int> open{0};
  std::atomic<std::size_t> bodyBytes{0};  // reserved by the POST bodies being read or held
  // The workers before the listener's io_context, which is destroyed first: a pending accept
  // holds a socket of the worker it was meant for.
  std::vector<std::unique_ptr<net::io_context>> workers;
  std::vector<net::executor_work_guard<net::io_context::executor_type>> busy;  // keeps the workers running
  net::io_context ioc;  // the listening socket's
  std::size_t nextWorker = 0;
  std::optional<tcp::acceptor> acceptor;
  std::optional<net::steady_timer> acceptPause;
  std::vector<std::thread> threads;
  std::mutex threadsMutex;
  unsigned short port = 0;

  void accept();
  // The io_context the next connection goes to: the workers' in turn, or the listener's own
  // when there are none.
  net::io_context& nextContext() {
    if (workers.empty()) return ioc;
    return *workers[nextWorker++ % workers.size()];
  }
  // Makes threads workers, each on a thread of its own.
  void startWorkers(int threads);
  void stopAll() {
    ioc.stop();
    for (auto& w : workers) w->stop();
  }
};

namespace {

// How long a connection closed after an error answer goes on reading what the client still
// sends, so that the answer reaches it before the close (a socket closed with unread bytes
// makes the system reset the connection, which can drop the answer on the way).
constexpr std::chrono::milliseconds kLingerTime{1'000};
constexpr std::size_t kLingerBytes = 1024 * 1024;

// The first line of what a client sent is longer than a request line whose target keeps to
// maxTarget could be: the method, the target, the version and their blanks.
bool requestLineTooLong(const beast::flat_buffer& buffer, std::size_t maxTarget) {
  const auto data = buffer.data();
  const std::string_view sent(static_cast<const char*>(data.data()), data.size());
  const std::size_t lineMax = maxTarget + 32;
  const std::size_t end = sent.find('\n');
  return end == std::string_view::npos ? sent.size() > lineMax : end > lineMax;
}

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket&& socket, HttpServer::State& state, bool counted)
      : state_(state), stream_(std::move(socket)), counted_(counted) {
    if (counted_) ++state_.open;
    beast::error_code ignored;
    stream_.socket().set_option(tcp::no_delay(true), ignored);
  }
  ~Session() {
    release();
    if (counted_) --state_.open;
  }

  void start() {
    net::dispatch(stream_.get_executor(), beast::bind_front_handler(&Session::readHeader, shared_from_this()));
  }

  // Answers tooManyConnectionsReply at once and closes.
  void reject() {
    net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->send(tooManyConnectionsReply(), true, 11); });
  }

 private:
  const HttpLimits& limits() const { return state_.limits; }

  void readHeader() {
    parser_.emplace();
    parser_->header_limit(std::uint32_t(std::min<std::size_t>(limits().maxHeader, UINT32_MAX)));
    parser_->body_limit(std::uint64_t(limits().maxBody));
    stream_.expires_after(limits().headerTime);
    http::async_read_header(stream_, buffer_, *parser_, beast::bind_front_handler(&Session::onHeader, shared_from_this()));
  }

  void onHeader(beast::error_code ec, std::size_t) {
    if (ec) return failed(ec);
    auto& req = parser_->get();
    if (req.target().size() > limits().maxTarget) return send(targetTooLongReply(limits().maxTarget), true, req.version());
    const bool bodyFollows = !parser_->is_done();
    if (req.method() == http::verb::post && bodyFollows) {
      if (!reserve(parser_->content_length().value_or(limits().maxBody))) return send(busyReply(), true, req.version());
      const auto expect = req.find(http::field::expect);
      if (expect != req.end() && beast::iequals(expect->value(), "100-continue")) {
        auto go = std::make_shared<http::response<http::empty_body>>(http::status::continue_, req.version());
        stream_.expires_after(limits().writeTime);
        http::async_write(stream_, *go, [self = shared_from_this(), go](beast::error_code e, std::size_t) {
          if (e) return self->close();
          self->readBody();
        });
        return;
      }
      return readBody();
    }
    // A body that is not a POST's is never read: answer, then close.
    handle(bodyFollows);
  }

  void readBody() {
    stream_.expires_after(limits().bodyTime);
    http::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&Session::onBody, shared_from_this()));
  }

  void onBody(beast::error_code ec, std::size_t) {
    if (ec) return failed(ec);
    handle(false);
  }

  void handle(bool closeAfter) {
    auto& req = parser_->get();
    HttpRequest request;
    request.method = std::string(req.method_string());
    request.target = std::string(req.target());
    if (const auto origin = req.find(http::field::origin); origin != req.end()) request.origin = std::string(origin->value());
    if (const auto type = req.find(http::field::content_type); type != req.end()) request.contentType = std::string(type->value());
    if (req.method() == http::verb::post) request.body = std::move(req.body());
    HttpReply reply;
    try {
      reply = state_.handler(request);
    } catch (const std::exception&) {
      reply = errorReply(500, "internal", "サーバーの内部でエラーが起きました。");
    }
    request.body = {};
    release();
    send(std::move(reply), closeAfter || !req.keep_alive(), req.version());
  }

  void send(HttpReply reply, bool closeAfter, unsigned version) {
    res_ = {};
    res_.version(version);
    res_.result(unsigned(reply.status));
    if (!reply.contentType.empty()) res_.set(http::field::content_type, reply.contentType);
    res_.set("X-Content-Type-Options", "nosniff");
    for (auto& [name, value] : reply.headers) res_.set(name, value);
    res_.body() = std::move(reply.body);
    res_.keep_alive(!closeAfter);
    res_.prepare_payload();
    closeAfter_ = closeAfter;
    stream_.expires_after(limits().writeTime);
    http::async_write(stream_, res_, beast::bind_front_handler(&Session::onWrite, shared_from_this()));
  }

  void onWrite(beast::error_code ec, std::size_t) {
    res_ = {};
    if (ec) return close();
    if (closeAfter_) return linger();
    readHeader();
  }

  // A failed read: the client went away or was too slow (the stream is closed already), or
  // sent what the connection layer answers itself.
  void failed(beast::error_code ec) {
    if (ec == http::error::header_limit) {
      const unsigned version = 11;
      if (requestLineTooLong(buffer_, limits().maxTarget)) return send(targetTooLongReply(limits().maxTarget), true, version);
      return send(headersTooLargeReply(limits().maxHeader), true, version);
    }
    if (ec == http::error::body_limit) return send(bodyTooLargeReply(limits().maxBody), true, 11);
    const bool httpError = ec.category() == beast::error_code(http::error::bad_target).category();
    if (httpError && ec != http::error::end_of_stream && ec != http::error::partial_message) {
      return send(badRequestReply(), true, 11);
    }
    close();
  }

  // Stops sending, then reads and drops what the client still sends for a moment, so that the
  // answer just written is not lost to a reset.
  void linger() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(kLingerTime);
    drainOnce();
  }

  void drainOnce() {
    buffer_.consume(buffer_.size());
    stream_.async_read_some(buffer_.prepare(64 * 1024), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      self->drained_ += n;
      if (ec || self->drained_ > kLingerBytes) return self->close();
      self->drainOnce();
    });
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  // Takes bytes of the bodies' budget for this connection's POST; false when it would pass it.
  bool reserve(std::size_t bytes) {
    const std::size_t before = state_.bodyBytes.fetch_add(bytes);
    if (before + bytes > limits().maxBodiesInFlight) {
      state_.bodyBytes.fetch_sub(bytes);
      return false;
    }
    reserved_ = bytes;
    return true;
  }
  void release() {
    state_.bodyBytes.fetch_sub(reserved_);
    reserved_ = 0;
  }

  HttpServer::State& state_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> res_;
  bool closeAfter_ = false;
  bool counted_;
  std::size_t drained_ = 0;
  std::size_t reserved_ = 0;  // of the bodies' budget
};

}  // namespace

void HttpServer::State::accept() {
  acceptor->async_accept(nextContext(), [this](beast::error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted) return;
    if (ec) {
      // Out of descriptors or memory for a moment: try again a little later rather than spin.
      acceptPause->expires_after(std::chrono::milliseconds(50));
      acceptPause->async_wait([this](beast::error_code e) {
        if (!e) accept();
      });
      return;
    }
    if (open.load() >= limits.maxConnections) {
      std::make_shared<Session>(std::move(socket), *this, false)->reject();
    } else {
      std::make_shared<Session>(std::move(socket), *this, true)->start();
    }
    accept();
  });
}

HttpServer::HttpServer(Handler handler, HttpLimits limits)
    : state_(std::make_shared<State>(std::move(handler), limits)) {}

HttpServer::~HttpServer() {
  stop();
  std::lock_guard lock(state_->threadsMutex);
  for (std::thread& t : state_->threads) t.join();
  state_->threads.clear();
}

std::optional<std::string> HttpServer::listen(const std::string& address, unsigned short port) {
  beast::error_code ec;
  const net::ip::address ip = net::ip::make_address(address, ec);
  if (ec) return "not an IP address: " + address;
  const tcp::endpoint endpoint(ip, port);
  tcp::acceptor acceptor(state_->ioc);
  if (acceptor.open(endpoint.protocol(), ec); ec) return ec.message();
  acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (acceptor.bind(endpoint, ec); ec) return ec.message();
  if (acceptor.listen(net::socket_base::max_listen_connections, ec); ec) return ec.message();
  state_->port = acceptor.local_endpoint(ec).port();
  state_->acceptor.emplace(std::move(acceptor));
  state_->acceptPause.emplace(state_->ioc);
  state_->accept();
  return std::nullopt;
}

unsigned short HttpServer::port() const { return state_->port; }

void HttpServer::State::startWorkers(int count) {
  std::lock_guard lock(threadsMutex);
  for (int i = 0; i < count; ++i) {
    workers.push_back(std::make_unique<net::io_context>(1));
    busy.push_back(net::make_work_guard(*workers.back()));
  }
  for (auto& w : workers) threads.emplace_back([context = w.get()] { context->run(); });
}

void HttpServer::run(int threads, bool stopOnSignals) {
  std::optional<net::signal_set> signals;
  if (stopOnSignals) {
    signals.emplace(state_->ioc, SIGINT, SIGTERM);
    signals->async_wait([this](beast::error_code ec, int) {
      if (!ec) stop();
    });
  }
  state_->startWorkers(threads);
  state_->ioc.run();
  stop();
  std::lock_guard lock(state_->threadsMutex);
  for (std::thread& t : state_->threads) t.join();
  state_->threads.clear();
}

void HttpServer::start(int threads) {
  state_->startWorkers(threads);
  std::lock_guard lock(state_->threadsMutex);
  state_->threads.emplace_back([state = state_.get()] { state->ioc.run(); });
}

void HttpServer::stop() { state_->stopAll(); }

int HttpServer::openConnections() const { return state_->open.load(); }

}  // namespace telmaro::server
