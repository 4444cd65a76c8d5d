// The zipcloud-compatible search over the small database: the answer's exact shape for codes in
// the forms forms send them, the Japanese messages of wrong parameters, limit and JSONP.
#include "ServerFixtures.h"

#include <gtest/gtest.h>

namespace telmaro::server::test {
namespace {

const std::string kShinjuku =
    R"({"address1":"東京都","address2":"新宿区","address3":"新宿","kana1":"トウキョウト","kana2":"シンジュクク",)"
    R"("kana3":"シンジュク","prefcode":"13","zipcode":"1600022"})";

std::string found(const std::string& results) { return R"({"message":null,"results":[)" + results + R"(],"status":200})"; }
std::string wrong(const std::string& message) { return R"({"message":")" + message + R"(","results":null,"status":400})"; }

TEST(ZipcloudSearch, AnswersAsTheServiceDoes) {
  SmallDatabase db;
  QString error;
  ServedDatabase data(readSnapshot(db.path, error));
  const ServerRoutes routes(data, {});
  struct Case {
    std::string query;
    std::string body;
  };
  const Case cases[] = {
      {"zipcode=1600022", found(kShinjuku)},
      {"zipcode=160-0022", found(kShinjuku)},
      {"zipcode=%EF%BC%91%EF%BC%96%EF%BC%90%EF%BC%8D%EF%BC%90%EF%BC%90%EF%BC%92%EF%BC%92", found(kShinjuku)},  // １６０－００２２
      {"zipcode=1600022&limit=1", found(kShinjuku)},
      {"limit=5&zipcode=1600022", found(kShinjuku)},
      // A town record without a town name (以下に掲載がない場合): the name and its kana empty.
      {"zipcode=0600000",
       found(R"({"address1":"北海道","address2":"札幌市中央区","address3":"","kana1":"ホッカイドウ","kana2":"サッポロシチュウオウク",)"
             R"("kana3":"","prefcode":"1","zipcode":"0600000"})")},
      // A business office's code: its stored address as the town, no kana of its own.
      {"zipcode=1638001",
       found(R"({"address1":"東京都","address2":"新宿区","address3":"西新宿２丁目８－１","kana1":"","kana2":"","kana3":"",)"
             R"("prefcode":"13","zipcode":"1638001"})")},
      {"zipcode=1234567", R"({"message":null,"results":null,"status":200})"},
      {"", wrong("必須パラメータが指定されていません。")},
      {"zipcode=", wrong("必須パラメータが指定されていません。")},
      {"callback=f", wrong("必須パラメータが指定されていません。").insert(0, "f(") + ")"},
      {"zipcode=160002", wrong("パラメータ「郵便番号」の桁数が不正です。")},
      {"zipcode=16000222", wrong("パラメータ「郵便番号」の桁数が不正です。")},
      {"zipcode=160-00", wrong("パラメータ「郵便番号」の桁数が不正です。")},
      {"zipcode=160a022", wrong("パラメータ「郵便番号」に数字以外の文字が指定されています。")},
      {"zipcode=160+0022", wrong("パラメータ「郵便番号」に数字以外の文字が指定されています。")},
      {"zipcode=1600022&limit=x", wrong("パラメータ「最大件数」に数字以外の文字が指定されています。")},
      {"zipcode=1600022&limit=-1", wrong("パラメータ「最大件数」に数字以外の文字が指定されています。")},
      {"zipcode=1600022&limit=0", wrong("パラメータ「最大件数」の値が不正です。")},
      {"zipcode=1600022&callback=fill", "fill(" + found(kShinjuku) + ")"},
      {"zipcode=1600022&callback=jQuery.cb_1", "jQuery.cb_1(" + found(kShinjuku) + ")"},
  };
  for (const Case& c : cases) {
    const HttpReply reply = routes.handle({"GET", "/api/search?" + c.query, {}, {}, {}});
    EXPECT_EQ(reply.status, 200) << c.query;
    EXPECT_EQ(reply.body, c.body) << c.query;
    const bool jsonp = c.query.find("callback=") != std::string::npos;
    EXPECT_EQ(reply.contentType, jsonp ? "text/javascript; charset=utf-8" : "application/json; charset=utf-8") << c.query;
  }
  // A callback that is not a function name is never written into the answer.
  for (const char* callback : {"alert(1)//", "a%3Bb", "1abc", "a..b", "%3Cscript%3E", "a.", ""}) {
    const HttpReply reply = routes.handle({"GET", std::string("/api/search?zipcode=1600022&callback=") + callback, {}, {}, {}});
    EXPECT_EQ(reply.status, 400) << callback;
    EXPECT_EQ(reply.body, wrong("パラメータ「コールバック関数名」が不正です。")) << callback;
    EXPECT_EQ(reply.contentType, "application/json; charset=utf-8") << callback;
  }
}

}  // namespace
}  // namespace telmaro::server::test
