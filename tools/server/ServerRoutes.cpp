// Routing and the look-up endpoints.
#include "server/ServerRoutes.h"

#include "address/AddressIndex.h"
#include "lookup/AnswerLines.h"
#include "lookup/QueryLines.h"
#include "server/ErrorReply.h"
#include "server/PageAnswer.h"
#include "server/RequestTarget.h"
#include "server/ServedDatabase.h"
#include "server/WebPage.h"
#include "server/ZipcloudSearch.h"

#include <QStringDecoder>

#include <algorithm>
#include <string_view>

namespace telmaro::server {
namespace {

enum class Methods { Get, GetPost };

struct Route {
  std::string_view path;
  Methods methods;
};

constexpr Route kRoutes[] = {
    {"/api/v1/lookup", Methods::GetPost}, {"/api/search", Methods::Get}, {"/api/v1/info", Methods::Get},
    {"/api/v1/page", Methods::Get},       {"/healthz", Methods::Get},
};

const char* allowOf(Methods methods) { return methods == Methods::GetPost ? "GET, POST, OPTIONS" : "GET, OPTIONS"; }

HttpReply methodNotAllowed(Methods methods) {
  HttpReply reply = errorReply(405, "method-not-allowed", "このアドレスでは使えないメソッドです。");
  reply.headers.emplace_back("Allow", allowOf(methods));
  return reply;
}

HttpReply notFound() { return errorReply(404, "not-found", "このアドレスには何もありません。"); }

HttpReply missingQuery() { return errorReply(400, "missing-parameter", "パラメータ「q」で検索する文字列を指定してください。"); }

HttpReply json(std::string body) {
  HttpReply reply;
  reply.body = std::move(body);
  reply.headers.emplace_back("Cache-Control", "no-cache");
  return reply;
}

std::string answerLine(const AddressIndex& index, const QString& text) {
  std::string out;
  lookup::AnswerLines(lookup::AnswerLines::Form::Json).append(out, text, index.resolve(text));
  return out;
}

// text/plain (any charset parameter naming UTF-8), or no type at all.
bool isPlainText(std::string_view type) {
  if (type.empty()) return true;
  std::string lower(type);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  lower.erase(std::remove(lower.begin(), lower.end(), ' '), lower.end());
  if (lower.rfind("text/plain", 0) != 0) return false;
  const std::size_t charset = lower.find("charset=");
  if (charset == std::string::npos) return true;
  const std::string name = lower.substr(charset + 8, lower.find(';', charset) - charset - 8);
  return name == "utf-8" || name == "utf8" || name == "\"utf-8\"";
}

}  // namespace

// POST /api/v1/lookup: one answer line for each line of the body, as telmaro-lookup --json
// writes them for the same lines on its standard input.
HttpReply ServerRoutes::postLookup(const HttpRequest& request) const {
  if (!isPlainText(request.contentType)) {
    return errorReply(415, "unsupported-media-type", "本文は text/plain（UTF-8）で、1行に1件の検索文字列を送ってください。");
  }
  QStringDecoder check(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = check.decode(QByteArrayView(request.body.data(), qsizetype(request.body.size())));
  if (check.hasError()) return errorReply(400, "bad-utf8", "本文が UTF-8 の文字として読めません。");
  const std::size_t lines = std::size_t(std::count(request.body.begin(), request.body.end(), '\n')) +
                            (!request.body.empty() && request.body.back() != '\n' ? 1 : 0);
  if (lines > kMaxPostLines) {
    return errorReply(413, "too-many-lines", "1回に送れるのは 100,000 行までです。分けて送ってください。");
  }
  struct Running {
    std::atomic<int>& count;
    ~Running() { --count; }
  } running{postsRunning_};
  if (++postsRunning_ > options_.maxPostsAtOnce) return busyReply();
  const std::shared_ptr<const DataSnapshot> data = data_.current();
  const AddressIndex& index = *data->index;
  std::size_t offset = 0;
  lookup::QueryLines queries([&](char* buffer, std::size_t size) -> long {
    const std::size_t n = std::min(size, request.body.size() - offset);
    std::copy_n(request.body.data() + offset, n, buffer);
    offset += n;
    return long(n);
  });
  lookup::AnswerLines writer(lookup::AnswerLines::Form::Json);
  HttpReply reply;
  reply.contentType = "application/x-ndjson; charset=utf-8";
  reply.body.reserve(lines * 320);
  while (std::optional<lookup::Query> query = queries.next()) {
    const AddressAnswer answer = query->tooLong ? AddressAnswer{} : index.resolve(query->text);
    writer.append(reply.body, query->text, answer);
    if (reply.body.size() > options_.maxPostAnswers) {
      return errorReply(413, "answers-too-large",
                        QStringLiteral("答えが %1 MiB を超えます。行を分けて送ってください。")
                            .arg(options_.maxPostAnswers / (1024 * 1024))
                            .toStdString());
    }
  }
  reply.headers.emplace_back("Cache-Control", "no-cache");
  return reply;
}

ServerRoutes::ServerRoutes(const ServedDatabase& data, RouteOptions options) : data_(data), options_(std::move(options)) {}

HttpReply ServerRoutes::handle(const HttpRequest& request) const {
  HttpReply reply = route(request);
  addCors(request, reply, request.method == "OPTIONS");
  return reply;
}

void ServerRoutes::addCors(const HttpRequest& request, HttpReply& reply, bool preflight) const {
  if (options_.allowedOrigins.empty()) return;
  reply.headers.emplace_back("Vary", "Origin");
  if (request.origin.empty()) return;
  const auto& allowed = options_.allowedOrigins;
  const bool any = std::find(allowed.begin(), allowed.end(), "*") != allowed.end();
  if (!any && std::find(allowed.begin(), allowed.end(), request.origin) == allowed.end()) return;
  reply.headers.emplace_back("Access-Control-Allow-Origin", any ? "*" : request.origin);
  if (preflight) {
    reply.headers.emplace_back("Access-Control-Allow-Methods", "GET, POST");
    reply.headers.emplace_back("Access-Control-Allow-Headers", "Content-Type");
    reply.headers.emplace_back("Access-Control-Max-Age", "600");
  }
}

HttpReply ServerRoutes::route(const HttpRequest& request) const {
  const ReadTarget read = readTarget(request.target);
  const std::string& path = read.target.path;

  if (const WebAsset* asset = webAsset(path)) {
    if (request.method == "OPTIONS") {
      HttpReply reply;
      reply.status = 204;
      reply.contentType.clear();
      reply.headers.emplace_back("Allow", allowOf(Methods::Get));
      return reply;
    }
    if (request.method != "GET") return methodNotAllowed(Methods::Get);
    return webAssetReply(*asset);
  }
  const Route* route = nullptr;
  for (const Route& r : kRoutes) {
    if (r.path == path) route = &r;
  }
  if (!route) return notFound();
  if (request.method == "OPTIONS") {
    HttpReply reply;
    reply.status = 204;
    reply.contentType.clear();
    reply.headers.emplace_back("Allow", allowOf(route->methods));
    return reply;
  }
  const bool post = request.method == "POST" && route->methods == Methods::GetPost;
  if (request.method != "GET" && !post) return methodNotAllowed(route->methods);
  if (read.fault) return errorReply(400, read.fault->name, read.fault->message);

  const std::shared_ptr<const DataSnapshot> data = data_.current();
  if (path == "/api/v1/lookup") {
    if (post) return postLookup(request);
    const std::optional<QString> q = read.target.param(u"q");
    if (!q) return missingQuery();
    return json(answerLine(*data->index, *q));
  }
  if (path == "/api/search") {
    HttpReply reply = zipcloudSearch(read.target, *data->index);
    reply.headers.emplace_back("Cache-Control", "no-cache");
    return reply;
  }
  if (path == "/api/v1/info") return json(data->infoJson);
  if (path == "/api/v1/page") {
    const std::optional<QString> q = read.target.param(u"q");
    if (!q) return missingQuery();
    return json(pageAnswerJson(*q, *data));
  }
  // /healthz
  std::string body = "{\"status\":\"ok\",\"edition\":";
  body += data->edition ? "\"" + data->edition->toStdString() + "\"" : std::string("null");
  body += "}\n";
  return json(std::move(body));
}

}  // namespace telmaro::server
