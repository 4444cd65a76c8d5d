// The connection layer against clients that break the rules or take too long: every malformed
// or oversized request gets its status and a JSON message, slow and idle clients are closed,
// no more connections are held than allowed, and well-behaved clients keep their connection.
#include "ServerFixtures.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <thread>

namespace telmaro::server::test {
namespace {

using namespace std::chrono_literals;

HttpLimits smallLimits() {
  HttpLimits limits;
  limits.maxTarget = 200;
  limits.maxHeader = 1024;
  limits.maxBody = 4096;
  limits.headerTime = 400ms;
  limits.bodyTime = 400ms;
  limits.writeTime = 2000ms;
  limits.maxConnections = 3;
  limits.maxBodiesInFlight = 6000;
  return limits;
}

struct Served {
  SmallDatabase db;
  ServedSetup setup{db.path, smallLimits()};
  unsigned short port() const { return setup.port; }
};

// The body is JSON whose "status" is the answer's and whose "message" says something.
void expectJsonError(const Response& r, int status, const std::string& name, const std::string& what) {
  EXPECT_EQ(r.status, status) << what << "\n" << r.body;
  EXPECT_EQ(r.header("content-type"), "application/json; charset=utf-8") << what;
  const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
  EXPECT_EQ(o.value("status").toInt(), status) << what;
  EXPECT_FALSE(o.value("message").toString().isEmpty()) << what;
  if (!name.empty()) {
    EXPECT_EQ(o.value("error").toString().toStdString(), name) << what;
  }
}

TEST(HttpLimits, EveryBadRequestIsAnsweredWithItsStatusAndAJsonMessage) {
  Served s;
  const std::string longTarget = "/api/v1/lookup?q=" + std::string(300, 'a');
  std::string manyHeaders;
  for (int i = 0; i < 40; ++i) manyHeaders += "X-Filler-" + std::to_string(i) + ": " + std::string(40, 'x') + "\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    int status;
    std::string name;
  };
  const Case cases[] = {
      {"not HTTP", "HELLO THERE\r\n\r\n", 400, "bad-request"},
      {"a header line without a colon", "GET /healthz HTTP/1.1\r\nHost 127.0.0.1\r\n\r\n", 400, "bad-request"},
      {"a target over the bound", "GET " + longTarget + " HTTP/1.1\r\nHost: x\r\n\r\n", 414, "uri-too-long"},
      {"a request line that never ends", "GET /" + std::string(3000, 'a'), 414, "uri-too-long"},
      {"headers over the bound", "GET /healthz HTTP/1.1\r\nHost: x\r\n" + manyHeaders + "\r\n", 431, "headers-too-large"},
      {"a body over the bound", "POST /api/v1/lookup HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\n", 413,
       "body-too-large"},
      {"a chunked body over the bound",
       "POST /api/v1/lookup HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n1388\r\n" + std::string(5000, 'a') +
           "\r\n0\r\n\r\n",
       413, "body-too-large"},
      {"PUT", "PUT /api/v1/lookup HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc", 405, "method-not-allowed"},
      {"DELETE of the page", "DELETE / HTTP/1.1\r\nHost: x\r\n\r\n", 405, "method-not-allowed"},
      {"HEAD", "HEAD /healthz HTTP/1.1\r\nHost: x\r\n\r\n", 405, "method-not-allowed"},
      {"POST where only GET is", "POST /api/search HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 405,
       "method-not-allowed"},
      {"an unknown path", "GET /etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n", 404, "not-found"},
      {"a path out of the tree", "GET /../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n", 404, "not-found"},
      {"a % without two hex digits", "GET /api/v1/lookup?q=%E6%9G HTTP/1.1\r\nHost: x\r\n\r\n", 400, "bad-encoding"},
      {"a % at the end", "GET /api/v1/lookup?q=abc% HTTP/1.1\r\nHost: x\r\n\r\n", 400, "bad-encoding"},
      {"a % before letters", "GET /api/search?zipcode=%zz HTTP/1.1\r\nHost: x\r\n\r\n", 400, "bad-encoding"},
      {"bytes that are not UTF-8", "GET /api/v1/lookup?q=%FF%FE HTTP/1.1\r\nHost: x\r\n\r\n", 400, "bad-utf8"},
      {"a cut UTF-8 sequence", "GET /api/v1/lookup?q=%E6%9C%AD%E5 HTTP/1.1\r\nHost: x\r\n\r\n", 400, "bad-utf8"},
      {"an overlong UTF-8 form", "GET /api/v1/lookup?q=%C0%AF HTTP/1.1\r\nHost: x\r\n\r\n", 400, "bad-utf8"},
      {"a body that is not UTF-8",
       "POST /api/v1/lookup HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\nContent-Length: 3\r\n\r\n\xff\xfe\n", 400,
       "bad-utf8"},
      {"a body that is not text",
       "POST /api/v1/lookup HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}", 415,
       "unsupported-media-type"},
      {"no q", "GET /api/v1/lookup HTTP/1.1\r\nHost: x\r\n\r\n", 400, "missing-parameter"},
  };
  for (const Case& c : cases) {
    RawClient client(s.port());
    ASSERT_TRUE(client.send(c.bytes)) << c.what;
    const std::optional<Response> r = client.read();
    ASSERT_TRUE(r) << c.what;
    expectJsonError(*r, c.status, c.name, c.what);
    if (c.status == 405) {
      EXPECT_FALSE(r->header("allow").empty()) << c.what;
    }
  }
}

TEST(HttpLimits, SlowAndIdleClientsAreClosed) {
  Served s;
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"connected, sending nothing", ""},
      {"half a request line", "GET /heal"},
      {"the headers without their end", "GET /healthz HTTP/1.1\r\nHost: x\r\n"},
      {"a body shorter than its length", "POST /api/v1/lookup HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n1600022\n"},
  };
  for (const Case& c : cases) {
    RawClient client(s.port());
    if (!c.bytes.empty()) {
      ASSERT_TRUE(client.send(c.bytes)) << c.what;
    }
    const auto began = std::chrono::steady_clock::now();
    EXPECT_TRUE(client.closedWithin(5s)) << c.what;
    EXPECT_GE(std::chrono::steady_clock::now() - began, 300ms) << c.what << ": closed before its time";
  }
  // A client that trickles its headers a byte at a time is closed too, although it keeps sending.
  RawClient trickle(s.port());
  const std::string header = "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(100, 'a');
  bool cut = false;
  for (char c : header) {
    if (!trickle.send(std::string(1, c))) {
      cut = true;
      break;
    }
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(cut || trickle.closedWithin(2s));
}

TEST(HttpLimits, KeepAlivePipeliningAndExpectContinue) {
  Served s;
  RawClient client(s.port());
  ASSERT_TRUE(client.send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
  const std::optional<Response> first = client.read();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  EXPECT_TRUE(first->keepAlive);
  // Two requests in one write: two answers, in order, on the same connection.
  ASSERT_TRUE(client.send("GET /api/search?zipcode=1600022 HTTP/1.1\r\nHost: x\r\n\r\n"
                          "GET /api/search?zipcode=0640941 HTTP/1.1\r\nHost: x\r\n\r\n"));
  const std::optional<Response> a = client.read(), b = client.read();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->body.find("1600022"), std::string::npos) << a->body;
  EXPECT_NE(b->body.find("0640941"), std::string::npos) << b->body;
  // Then idle: closed after the header time.
  EXPECT_TRUE(client.closedWithin(5s));

  RawClient waiting(s.port());
  ASSERT_TRUE(waiting.send("POST /api/v1/lookup HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\n"
                           "Content-Length: 8\r\nExpect: 100-continue\r\n\r\n"));
  const std::optional<Response> go = waiting.read();
  ASSERT_TRUE(go);
  EXPECT_EQ(go->status, 100);
  ASSERT_TRUE(waiting.send("1600022\n"));
  const std::optional<Response> answer = waiting.read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->header("content-type"), "application/x-ndjson; charset=utf-8");

  // HTTP/1.0 without keep-alive: answered, then closed.
  RawClient old(s.port());
  ASSERT_TRUE(old.send("GET /healthz HTTP/1.0\r\n\r\n"));
  const std::optional<Response> once = old.read();
  ASSERT_TRUE(once);
  EXPECT_EQ(once->status, 200);
  EXPECT_TRUE(old.closedWithin(2s));
}

TEST(HttpLimits, PostBodiesBeyondTheBudgetWaitTheirTurn) {
  Served s;
  const std::string header =
      "POST /api/v1/lookup HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\nContent-Length: 4000\r\n\r\n";
  RawClient first(s.port());
  ASSERT_TRUE(first.send(header + "1600022\n"));  // 4,000 bytes of the budget taken, the body still coming
  std::this_thread::sleep_for(100ms);
  RawClient second(s.port());
  ASSERT_TRUE(second.send(header));
  const std::optional<Response> refused = second.read();
  ASSERT_TRUE(refused);
  expectJsonError(*refused, 503, "busy", "a second body over the budget");
  EXPECT_EQ(refused->header("retry-after"), "1");
  ASSERT_TRUE(first.send(std::string(4000 - 8, '\n')));
  const std::optional<Response> answered = first.read();
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->status, 200);
  // Answered, its part of the budget is free again.
  const Response after = request(s.port(), "POST", "/api/v1/lookup", "Content-Type: text/plain\r\n", std::string(4000, '\n'));
  EXPECT_EQ(after.status, 200);
}

TEST(HttpLimits, ConnectionsOverTheCapAreRefusedAndTheCapFreesAgain) {
  Served s;
  std::vector<std::unique_ptr<RawClient>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<RawClient>(s.port()));
    ASSERT_TRUE(held.back()->send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(held.back()->read());
  }
  EXPECT_EQ(s.setup.server->openConnections(), 3);
  RawClient extra(s.port());
  const std::optional<Response> refused = extra.read();
  ASSERT_TRUE(refused);
  expectJsonError(*refused, 503, "too-many-connections", "the fourth connection");
  EXPECT_FALSE(refused->keepAlive);

  held.pop_back();
  for (int i = 0; i < 100 && s.setup.server->openConnections() >= 3; ++i) std::this_thread::sleep_for(10ms);
  const Response served = request(s.port(), "GET", "/healthz");
  EXPECT_EQ(served.status, 200);
}

}  // namespace
}  // namespace telmaro::server::test
