// The routes without a socket, over the small database: the look-up's answers are telmaro-lookup's
// own lines, a POST answers each line in order, CORS follows the origins allowed, the web page
// comes with its guarding headers, and the page's answer holds the window's thirteen strings.
#include "ServerFixtures.h"

#include "address/AddressIndex.h"
#include "db/HistoryTables.h"
#include "lookup/AnswerLines.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

namespace telmaro::server::test {
namespace {

struct Routes {
  explicit Routes(RouteOptions options = {}) {
    QString error;
    data = std::make_unique<ServedDatabase>(readSnapshot(db.path, error));
    routes = std::make_unique<ServerRoutes>(*data, std::move(options));
  }
  HttpReply get(const std::string& target, const std::string& origin = {}) const {
    return routes->handle({"GET", target, origin, {}, {}});
  }
  HttpReply post(const std::string& body, const std::string& type = "text/plain") const {
    return routes->handle({"POST", "/api/v1/lookup", {}, type, body});
  }
  std::string lookupLine(const QString& text) const {
    std::string line;
    lookup::AnswerLines(lookup::AnswerLines::Form::Json).append(line, text, data->current()->index->resolve(text));
    return line;
  }
  SmallDatabase db;
  std::unique_ptr<ServedDatabase> data;
  std::unique_ptr<ServerRoutes> routes;
};

std::string header(const HttpReply& r, const std::string& name) {
  for (const auto& [n, v] : r.headers) {
    if (n == name) return v;
  }
  return {};
}

std::string encoded(const QString& text) { return QUrl::toPercentEncoding(text).toStdString(); }

TEST(ServerRoutes, LookupGivesTelmaroLookupsLineForEachText) {
  Routes r;
  const QString texts[] = {QStringLiteral("1600022"), QStringLiteral("〒160-0022"), QStringLiteral("東京都新宿区新宿"),
                           QStringLiteral("札幌市中央区大通西5丁目"), QStringLiteral("札幌市中央区旭ケ丘"),
                           QStringLiteral("東京都新宿区西新宿２丁目８－１ 東京都庁"), QStringLiteral("どこでもない"),
                           QStringLiteral("tab\tand \"quotes\""), QString()};
  for (const QString& text : texts) {
    const HttpReply reply = r.get("/api/v1/lookup?q=" + encoded(text));
    EXPECT_EQ(reply.status, 200) << text.toStdString();
    EXPECT_EQ(reply.body, r.lookupLine(text)) << text.toStdString();
    EXPECT_EQ(reply.contentType, "application/json; charset=utf-8");
  }
  // "+" is a blank, as forms send it.
  EXPECT_EQ(r.get("/api/v1/lookup?q=%E6%96%B0%E5%AE%BF+2").body, r.lookupLine(QStringLiteral("新宿 2")));
}

TEST(ServerRoutes, PostAnswersEveryLineInOrder) {
  Routes r;
  struct Case {
    const char* what;
    std::string body;
    std::vector<QString> lines;
  };
  const Case cases[] = {
      {"LF lines", "1600022\n0640941\n", {QStringLiteral("1600022"), QStringLiteral("0640941")}},
      {"CR LF lines and no end", "1600022\r\n東京都新宿区新宿", {QStringLiteral("1600022"), QStringLiteral("東京都新宿区新宿")}},
      {"an empty line", "1600022\n\n0300801\n", {QStringLiteral("1600022"), QString(), QStringLiteral("0300801")}},
      {"a byte-order mark", "\xEF\xBB\xBF" "1600022\n", {QStringLiteral("1600022")}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    const HttpReply reply = r.post(c.body);
    std::string expected;
    for (const QString& line : c.lines) expected += r.lookupLine(line);
    EXPECT_EQ(reply.status, 200) << c.what;
    EXPECT_EQ(reply.body, expected) << c.what;
    EXPECT_EQ(reply.contentType, "application/x-ndjson; charset=utf-8") << c.what;
  }
  std::string many;
  for (std::size_t i = 0; i < kMaxPostLines; ++i) many += "1\n";
  EXPECT_EQ(r.post(many).status, 200);
  EXPECT_EQ(r.post(many + "1\n").status, 413);
  EXPECT_EQ(r.post(many + "1").status, 413);

  const std::pair<std::string, int> types[] = {
      {"text/plain", 200},           {"text/plain; charset=utf-8", 200}, {"Text/Plain;Charset=UTF-8", 200},
      {"", 200},                     {"application/json", 415},          {"text/plain; charset=shift_jis", 415},
      {"text/csv", 415},
  };
  for (const auto& [type, status] : types) EXPECT_EQ(r.post("1600022\n", type).status, status) << type;

  // Lines whose answers pass the bound, and more lists at once than allowed.
  RouteOptions bounded;
  bounded.maxPostAnswers = 2'000;
  Routes small(bounded);
  EXPECT_EQ(small.post("1600022\n1600022\n").status, 200);
  const HttpReply tooLarge = small.post(std::string(20, '\n').replace(0, 0, "北海道\n北海道\n北海道\n北海道\n北海道\n"));
  EXPECT_EQ(tooLarge.status, 413);
  EXPECT_NE(tooLarge.body.find("\"answers-too-large\""), std::string::npos) << tooLarge.body;
  RouteOptions none;
  none.maxPostsAtOnce = 0;
  const HttpReply busy = Routes(none).post("1600022\n");
  EXPECT_EQ(busy.status, 503);
  EXPECT_NE(busy.body.find("\"busy\""), std::string::npos) << busy.body;
}

TEST(ServerRoutes, CorsOnlyForTheOriginsAllowed) {
  struct Case {
    const char* what;
    std::vector<std::string> allowed;
    std::string origin;
    std::string allowOrigin;  // the Access-Control-Allow-Origin expected, "" for none
  };
  const Case cases[] = {
      {"nothing allowed", {}, "https://forms.example.jp", ""},
      {"the origin allowed", {"https://forms.example.jp"}, "https://forms.example.jp", "https://forms.example.jp"},
      {"another origin", {"https://forms.example.jp"}, "https://evil.example", ""},
      {"one of two", {"https://a.example", "https://b.example"}, "https://b.example", "https://b.example"},
      {"every origin", {"*"}, "https://anyone.example", "*"},
      {"no Origin sent", {"https://forms.example.jp"}, "", ""},
  };
  for (const Case& c : cases) {
    Routes r(RouteOptions{c.allowed});
    const HttpReply reply = r.get("/api/search?zipcode=1600022", c.origin);
    EXPECT_EQ(header(reply, "Access-Control-Allow-Origin"), c.allowOrigin) << c.what;
    EXPECT_EQ(header(reply, "Vary"), c.allowed.empty() ? "" : "Origin") << c.what;
    const HttpReply preflight = r.routes->handle({"OPTIONS", "/api/v1/lookup", c.origin, {}, {}});
    EXPECT_EQ(preflight.status, 204) << c.what;
    EXPECT_EQ(header(preflight, "Allow"), "GET, POST, OPTIONS") << c.what;
    EXPECT_EQ(header(preflight, "Access-Control-Allow-Origin"), c.allowOrigin) << c.what;
    EXPECT_EQ(header(preflight, "Access-Control-Allow-Methods"), c.allowOrigin.empty() ? "" : "GET, POST") << c.what;
  }
}

TEST(ServerRoutes, InfoHealthAndThePage) {
  Routes r;
  const QJsonObject info = QJsonDocument::fromJson(QByteArray::fromStdString(r.get("/api/v1/info").body)).object();
  EXPECT_TRUE(info.value("edition").isNull());  // the small database has no TELMARO_INFO
  EXPECT_EQ(info.value("records").toInt(), 6);
  EXPECT_TRUE(info.value("history").isArray());
  EXPECT_TRUE(info.value("sources").toArray().isEmpty());
  EXPECT_EQ(r.get("/healthz").body, "{\"status\":\"ok\",\"edition\":null}\n");

  // A database with its edition, its sources and a history of two earlier editions.
  telmaro::test::TempDir dir;
  const QString path = dir.file(QStringLiteral("TELMARO.MDB"));
  telmaro::test::makeDatabase(
      path, telmaro::test::smallPostalData() + historySchema() +
                "CREATE TABLE TELMARO_INFO (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
                "INSERT INTO TELMARO_INFO VALUES ('edition', '2026-05-26'), ('ken_all.file', 'ken_all.zip'),"
                " ('ken_all.size', '1694790'), ('ken_all.sha256', 'ab12'), ('builder', 'telmaro-mkdb 1.0.0');"
                "INSERT INTO HISTORY_EDITIONS VALUES ('2023-10-23', 'town', 'ken_all-2023-10.zip', 1692495, '" + QString(64, u'c') + "', 124665),"
                " ('2024-11-26', 'business', 'jigyosyo-2024-11.zip', 770000, '" + QString(64, u'e') + "', 22400);");
  QString error;
  const std::shared_ptr<const DataSnapshot> full = readSnapshot(path, error);
  ASSERT_TRUE(full) << error.toStdString();
  const QJsonObject fullInfo = QJsonDocument::fromJson(QByteArray::fromStdString(full->infoJson)).object();
  EXPECT_EQ(fullInfo.value("edition").toString(), "2026-05-26");
  EXPECT_EQ(fullInfo.value("builder").toString(), "telmaro-mkdb 1.0.0");
  const QJsonArray sources = fullInfo.value("sources").toArray();
  ASSERT_EQ(sources.size(), 1);
  EXPECT_EQ(sources[0].toObject().value("sha256").toString(), "ab12");
  EXPECT_EQ(sources[0].toObject().value("size").toInteger(), 1694790);
  const QJsonArray history = fullInfo.value("history").toArray();
  ASSERT_EQ(history.size(), 2) << full->infoJson;
  EXPECT_EQ(history[0].toObject().value("edition").toString(), "2023-10-23");
  EXPECT_EQ(history[0].toObject().value("kind").toString(), "town");
  EXPECT_EQ(history[1].toObject().value("file").toString(), "jigyosyo-2024-11.zip");
  EXPECT_EQ(history[1].toObject().value("records").toInteger(), 22400);

  for (const char* path : {"/", "/index.html", "/app.js", "/style.css"}) {
    const HttpReply page = r.get(path);
    EXPECT_EQ(page.status, 200) << path;
    EXPECT_GT(page.body.size(), 500u) << path;
    EXPECT_NE(header(page, "Content-Security-Policy").find("default-src 'none'"), std::string::npos) << path;
    EXPECT_EQ(header(page, "X-Frame-Options"), "DENY") << path;
  }
  EXPECT_EQ(r.get("/").contentType, "text/html; charset=utf-8");
  EXPECT_NE(r.get("/").body.find("<html lang=\"ja\">"), std::string::npos);
  EXPECT_EQ(r.get("/app.js").contentType, "text/javascript; charset=utf-8");
  // Nothing outside the page: no address of another host in any of its files.
  for (const char* path : {"/", "/app.js", "/style.css"}) {
    const std::string body = r.get(path).body;
    EXPECT_EQ(body.find("http://"), std::string::npos) << path;
    EXPECT_EQ(body.find("https://"), std::string::npos) << path;
  }
  EXPECT_EQ(r.get("/favicon.ico").status, 404);
}

TEST(ServerRoutes, ThePagesAnswerHoldsTheWindowsThirteenStrings) {
  Routes r;
  struct Case {
    QString text;
    QString kind;
    std::vector<QString> firstFields;  // the first record's thirteen strings
    int total;
  };
  const Case cases[] = {
      {QStringLiteral("1600022"), QStringLiteral("address"),
       {QStringLiteral("1600022"), QStringLiteral("160-0022"), QStringLiteral("１６０００２２"), QStringLiteral("１６０－００２２"),
        QStringLiteral("東京都"), QStringLiteral("新宿区新宿"), QStringLiteral("新宿区　新宿"), QStringLiteral("13104"),
        QStringLiteral("ﾄｳｷｮｳﾄ"), QStringLiteral("ｼﾝｼﾞｭｸｸｼﾝｼﾞｭｸ"), QStringLiteral("ｼﾝｼﾞｭｸｸ ｼﾝｼﾞｭｸ"),
        QStringLiteral("東京都　新宿区　新宿"), QStringLiteral("ﾄｳｷｮｳﾄ ｼﾝｼﾞｭｸｸ ｼﾝｼﾞｭｸ")},
       1},
      {QStringLiteral("1638001"), QStringLiteral("address"),
       {QStringLiteral("1638001"), QStringLiteral("163-8001"), QStringLiteral("１６３８００１"), QStringLiteral("１６３－８００１"),
        QStringLiteral("東京都"), QStringLiteral("新宿区西新宿２丁目８－１"), QStringLiteral("新宿区　西新宿２丁目８－１"),
        QStringLiteral("13104"), QStringLiteral(" <事業所>"), QStringLiteral("東京都庁"), QStringLiteral("ﾄｳｷﾖｳﾄﾁﾖｳ"),
        QStringLiteral("東京都　新宿区　西新宿２丁目８－１"), QStringLiteral("      ")},
       1},
      {QStringLiteral("しんじゅく"), QStringLiteral("kana"), {}, 1},
      {QStringLiteral("シンマチ"), QStringLiteral("kana"), {}, 1},
      {QStringLiteral("ｼﾝ"), QStringLiteral("kana"), {}, 2},
      {QStringLiteral("どこでもない"), QStringLiteral("kana"), {}, 0},
      {QStringLiteral("nowhere"), QStringLiteral("address"), {}, 0},
  };
  for (const Case& c : cases) {
    const std::string what = c.text.toStdString();
    const HttpReply reply = r.get("/api/v1/page?q=" + encoded(c.text));
    ASSERT_EQ(reply.status, 200) << what;
    const QJsonObject page = QJsonDocument::fromJson(QByteArray::fromStdString(reply.body)).object();
    EXPECT_EQ(page.value("kind").toString(), c.kind) << what;
    EXPECT_EQ(page.value("total").toInt(), c.total) << what;
    EXPECT_EQ(page.value("answer").toObject().value("input").toString(), c.text) << what;
    const QJsonArray records = page.value("records").toArray();
    EXPECT_EQ(records.size(), c.total) << what;
    if (c.firstFields.empty() || records.isEmpty()) continue;
    const QJsonObject first = records.first().toObject();
    const QJsonArray fields = first.value("fields").toArray();
    ASSERT_EQ(fields.size(), 13) << what;
    for (int i = 0; i < 13; ++i) {
      EXPECT_EQ(fields[i].toString().trimmed(), c.firstFields[std::size_t(i)].trimmed()) << what << " field " << i;
    }
    EXPECT_EQ(first.value("names").toArray().size(), 13) << what;
  }
}

}  // namespace
}  // namespace telmaro::server::test
