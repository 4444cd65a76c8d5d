// Fuzz target: the server's routes over whatever a client sends after the HTTP library has read
// it: the first line of the input is the method and the request target, the rest the body. The
// routes answer from a small database made when the target starts. Checks besides not crashing:
// a status the server uses, every error a JSON object whose "status" is the answer's and whose
// message is not empty, and a look-up's answer exactly the line telmaro-lookup writes.
#include "address/AddressIndex.h"
#include "db/Database.h"
#include "lookup/AnswerLines.h"
#include "server/RequestTarget.h"
#include "server/ServedDatabase.h"
#include "server/ServerRoutes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

namespace {

constexpr const char* kDatabase =
    "CREATE TABLE ZIPDATA (id INTEGER PRIMARY KEY, 新郵便番号 TEXT, 都道府県名漢字 TEXT, 市区町村名漢字 TEXT,"
    " 町域名漢字 TEXT, 地方自治体コード INTEGER, 都道府県名カタカナ TEXT, 市区町村名カタカナ TEXT, 町域名カタカナ TEXT,"
    " 会社名漢字 TEXT, 会社名カタカナ TEXT, コメント漢字 TEXT, コメントカナ TEXT);"
    "CREATE TABLE 県TBL (県CD INTEGER PRIMARY KEY, 県名 TEXT NOT NULL);"
    "INSERT INTO 県TBL VALUES (1,'北海道'),(13,'東京都');"
    "INSERT INTO ZIPDATA VALUES"
    " (1,'0600000','北海道','札幌市中央区',NULL,1101,'ﾎｯｶｲﾄﾞｳ','ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ',NULL,NULL,NULL,'以下に掲載がない場合','ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ'),"
    " (2,'0600042','北海道','札幌市中央区','大通西',1101,'ﾎｯｶｲﾄﾞｳ','ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ','ｵｵﾄﾞｵﾘﾆｼ',NULL,NULL,'（１～１９丁目）','(1-19ﾁｮｳﾒ)'),"
    " (3,'1600022','東京都','新宿区','新宿',13104,'ﾄｳｷｮｳﾄ','ｼﾝｼﾞｭｸｸ','ｼﾝｼﾞｭｸ',NULL,NULL,NULL,NULL),"
    " (4,'1638001','東京都','新宿区','西新宿２丁目８－１',13104,NULL,NULL,NULL,'東京都庁','ﾄｳｷﾖｳﾄﾁﾖｳ',NULL,NULL);";

struct Served {
  QTemporaryDir dir;
  std::unique_ptr<telmaro::server::ServedDatabase> data;
  std::unique_ptr<telmaro::server::ServerRoutes> routes;
};

const Served& served() {
  static Served s = [] {
    Served made;
    const QString path = made.dir.filePath(QStringLiteral("TELMARO.MDB"));
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK ||
        sqlite3_exec(db, kDatabase, nullptr, nullptr, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "cannot make the database\n");
      std::abort();
    }
    sqlite3_close(db);
    QString error;
    auto first = telmaro::server::readSnapshot(path, error);
    if (!first) std::abort();
    made.data = std::make_unique<telmaro::server::ServedDatabase>(first);
    made.routes = std::make_unique<telmaro::server::ServerRoutes>(
        *made.data, telmaro::server::RouteOptions{{"https://forms.example.jp"}});
    return made;
  }();
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t lineEnd = input.find('\n');
  const std::string line = input.substr(0, lineEnd);
  const std::size_t blank = line.find(' ');
  telmaro::server::HttpRequest request;
  request.method = blank == std::string::npos ? std::string("GET") : line.substr(0, blank);
  request.target = blank == std::string::npos ? line : line.substr(blank + 1);
  if (request.method == "POST") {
    request.body = lineEnd == std::string::npos ? std::string() : input.substr(lineEnd + 1);
    request.contentType = "text/plain";
  }
  request.origin = size % 2 ? "https://forms.example.jp" : "";
  const telmaro::server::HttpReply reply = served().routes->handle(request);

  static const std::set<int> kStatuses = {200, 204, 400, 404, 405, 413, 415};
  if (!kStatuses.count(reply.status)) {
    std::fprintf(stderr, "status %d\n", reply.status);
    std::abort();
  }
  if (reply.status >= 400 && reply.contentType.rfind("application/json", 0) == 0) {
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(reply.body)).object();
    if (o.value(QStringLiteral("status")).toInt() != reply.status || o.value(QStringLiteral("message")).toString().isEmpty()) {
      std::fprintf(stderr, "error body: %s\n", reply.body.c_str());
      std::abort();
    }
  }
  const telmaro::server::ReadTarget read = telmaro::server::readTarget(request.target);
  if (request.method == "GET" && reply.status == 200 && read.target.path == "/api/v1/lookup") {
    const QString q = *read.target.param(u"q");
    std::string expected;
    telmaro::lookup::AnswerLines(telmaro::lookup::AnswerLines::Form::Json)
        .append(expected, q, served().data->current()->index->resolve(q));
    if (reply.body != expected) {
      std::fprintf(stderr, "lookup answer differs:\n%s\n%s\n", reply.body.c_str(), expected.c_str());
      std::abort();
    }
  }
  return 0;
}
