// The zipcloud-compatible answer.
#include "server/ZipcloudSearch.h"

#include "address/AddressIndex.h"
#include "input/WidthForms.h"
#include "server/RequestTarget.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace telmaro::server {
namespace {

constexpr int kDefaultLimit = 20;
constexpr qsizetype kMaxCallback = 128;

bool isHyphen(char16_t c) { return c == u'-' || c == u'－' || c == u'‐' || c == u'−' || c == u'ー'; }

int digitOf(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'０' && c <= u'９') return c - u'０';
  return -1;
}

// A JavaScript function name, possibly a property path (jQuery.cb_1, window.fill), and nothing
// that could make the answer run something else.
bool isFunctionName(QStringView name) {
  if (name.isEmpty() || name.size() > kMaxCallback) return false;
  bool start = true;
  for (QChar q : name) {
    const char16_t c = q.unicode();
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'$';
    if (c == u'.') {
      if (start) return false;
      start = true;
    } else if (letter || (!start && c >= u'0' && c <= u'9')) {
      start = false;
    } else {
      return false;
    }
  }
  return !start;
}

struct Answer {
  std::optional<QString> message;  // set for a wrong parameter
  QJsonValue results;              // null or an array
};

QJsonObject resultOf(const AddressCandidate& c) {
  QJsonObject r;
  r.insert(QStringLiteral("address1"), c.prefecture);
  r.insert(QStringLiteral("address2"), c.city);
  r.insert(QStringLiteral("address3"), c.town);
  r.insert(QStringLiteral("kana1"), katakanaForm(c.prefectureKana));
  r.insert(QStringLiteral("kana2"), katakanaForm(c.cityKana));
  r.insert(QStringLiteral("kana3"), katakanaForm(c.townKana));
  const int pref = c.cityCode / 1000;
  r.insert(QStringLiteral("prefcode"), QString::number(pref));
  r.insert(QStringLiteral("zipcode"), c.code);
  return r;
}

Answer answerFor(const RequestTarget& target, const AddressIndex& index) {
  const std::optional<QString> zipcode = target.param(u"zipcode");
  if (!zipcode || zipcode->isEmpty()) return {QString::fromUtf8(kNoZipcodeMessage), QJsonValue()};
  QString digits;
  for (QChar q : *zipcode) {
    const int d = digitOf(q.unicode());
    if (d >= 0) {
      digits += QChar(u'0' + d);
    } else if (!isHyphen(q.unicode())) {
      return {QString::fromUtf8(kZipcodeNotDigitsMessage), QJsonValue()};
    }
  }
  if (digits.size() != 7) return {QString::fromUtf8(kZipcodeLengthMessage), QJsonValue()};
  int limit = kDefaultLimit;
  if (const std::optional<QString> given = target.param(u"limit")) {
    bool allDigits = !given->isEmpty();
    for (QChar q : *given) allDigits = allDigits && q >= u'0' && q <= u'9';
    if (!allDigits) return {QString::fromUtf8(kLimitNotDigitsMessage), QJsonValue()};
    bool ok = false;
    limit = given->size() > 6 ? 1'000'000 : given->toInt(&ok);
    if (given->size() <= 6 && (!ok || limit < 1)) return {QString::fromUtf8(kLimitValueMessage), QJsonValue()};
  }
  const AddressAnswer answer = index.resolve(digits);
  if (answer.level != AddressLevel::Code || answer.candidates.empty()) return {std::nullopt, QJsonValue()};
  QJsonArray results;
  for (const AddressCandidate& c : answer.candidates) {
    if (results.size() >= limit) break;
    if (c.code != digits) continue;
    results.append(resultOf(c));
  }
  if (results.isEmpty()) return {std::nullopt, QJsonValue()};
  return {std::nullopt, results};
}

}  // namespace

HttpReply zipcloudSearch(const RequestTarget& target, const AddressIndex& index) {
  const std::optional<QString> callback = target.param(u"callback");
  HttpReply reply;
  if (callback && !isFunctionName(*callback)) {
    QJsonObject o;
    o.insert(QStringLiteral("message"), QString::fromUtf8(kCallbackMessage));
    o.insert(QStringLiteral("results"), QJsonValue());
    o.insert(QStringLiteral("status"), 400);
    reply.status = 400;
    reply.body = QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
    return reply;
  }
  const Answer answer = answerFor(target, index);
  QJsonObject o;
  o.insert(QStringLiteral("message"), answer.message ? QJsonValue(*answer.message) : QJsonValue());
  o.insert(QStringLiteral("results"), answer.results);
  o.insert(QStringLiteral("status"), answer.message ? 400 : 200);
  const QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
  if (callback) {
    reply.contentType = "text/javascript; charset=utf-8";
    reply.body = callback->toStdString() + "(" + json.toStdString() + ")";
  } else {
    reply.body = json.toStdString();
  }
  return reply;
}

}  // namespace telmaro::server
