// Which addresses the download takes and follows, and how an unexpected answer is quoted.
#include "download/Fetcher.h"
#include "download/UrlRules.h"

#include <gtest/gtest.h>

namespace telmaro::download {
namespace {

TEST(UrlRules, PlainHttpOnlyOnThisMachineRedirectsOnlyToHttps) {
  struct Case {
    const char* url;
    bool base, redirect;
  };
  const std::vector<Case> cases = {
      {"https://www.post.japanpost.jp/service/search/zipcode/download/", true, true},
      {"https://mirror.example.org/zip", true, true},
      {"http://127.0.0.1:8080/", true, false},
      {"http://127.1.2.3/", true, false},
      {"http://localhost/", true, false},
      {"http://LOCALHOST:9/", true, false},
      {"http://[::1]:8080/", true, false},
      {"http://www.post.japanpost.jp/", false, false},
      {"http://127.0.0.1.example.org/", false, false},
      {"http://192.168.1.10/", false, false},
      {"http://[::ffff:10.0.0.1]/", false, false},
      {"ftp://127.0.0.1/", false, false},
      {"file:///srv/mirror/", false, false},
      {"https://user:secret@mirror.example.org/", false, true},
      {"/relative/folder/", false, false},
  };
  for (const auto& c : cases) {
    const QUrl url(QString::fromLatin1(c.url));
    EXPECT_EQ(!refuseBase(url).has_value(), c.base) << c.url;
    EXPECT_EQ(!refuseRedirect(url).has_value(), c.redirect) << c.url;
  }
  EXPECT_FALSE(refuseBase(QUrl("https://user:secret@mirror.example.org/"))->contains("secret"));
  EXPECT_EQ(asFolder(QUrl("https://m.example.org/a?x=1#f")).toString(), "https://m.example.org/a/");
}

TEST(UrlRules, QuotesTheFirstBytesOfAnAnswerAsText) {
  struct Case {
    QByteArray bytes;
    int max;
    QString text;
  };
  const std::vector<Case> cases = {
      {"", 10, ""},
      {"<html>", 10, "<html>"},
      {"<html>\r\n  <body>", 40, "<html> <body>"},
      {"0123456789abc", 10, "0123456789..."},
      {"\x1b[2J\x07ok", 10, "?[2J?ok"},
      {"\xe3\x83\x9a\xe3\x83\xbc\xe3\x82\xb8", 10, "ページ"},
      {"\xe3\x83\x9a\xe3\x83\xbc\xe3\x82\xb8", 2, "ペー..."},
      {"PK\x03\x04\xff\xfe", 10, "PK??\xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const auto& c : cases) EXPECT_EQ(firstBytesAsText(c.bytes, c.max), c.text) << c.bytes.toStdString();
}

}  // namespace
}  // namespace telmaro::download
