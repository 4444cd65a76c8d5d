// The zipcloud-compatible answer.
#include "server/ZipcloudSearch.h"

#include "address/AddressIndex.h"
#include "lookup/AnswerLines.h"
#include "server/RequestTarget.h"


#include <optional>

namespace telmaro::server {
namespace {

using lookup::appendJsonString;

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

// Half-width katakana as full-width, each kana and its voicing mark one letter (ｼﾞ is ジ): the
// compatibility decomposition, which for the database's kana fields (kana, long vowel marks,
// ASCII digits and marks) changes nothing else.
QString fullWidthKana(const QString& kana) { return kana.normalized(QString::NormalizationForm_KC); }

void appendResult(std::string& out, const AddressCandidate& c) {
  const auto field = [&](const char* name, QStringView value, bool last = false) {
    out += '"';
    out += name;
    out += "\":";
    appendJsonString(out, value);
    if (!last) out += ',';
  };
  out += '{';
  field("address1", c.prefecture);
  field("address2", c.city);
  field("address3", c.town);
  field("kana1", fullWidthKana(c.prefectureKana));
  field("kana2", fullWidthKana(c.cityKana));
  field("kana3", fullWidthKana(c.townKana));
  field("prefcode", QString::number(c.cityCode / 1000));
  field("zipcode", c.code, true);
  out += '}';
}

// {"message":null|"...","results":null|[...],"status":200|400}
std::string answerJson(const QString* message, const std::string* results) {
  std::string out = "{\"message\":";
  if (message) {
    appendJsonString(out, *message);
  } else {
    out += "null";
  }
  out += ",\"results\":";
  out += results ? *results : std::string("null");
  out += message ? ",\"status\":400}" : ",\"status\":200}";
  return out;
}

std::string wrongParameter(const char* message) {
  const QString text = QString::fromUtf8(message);
  return answerJson(&text, nullptr);
}

std::string answerFor(const RequestTarget& target, const AddressIndex& index) {
  const std::optional<QString> zipcode = target.param(u"zipcode");
  if (!zipcode || zipcode->isEmpty()) return wrongParameter(kNoZipcodeMessage);
  QString digits;
  for (QChar q : *zipcode) {
    const int d = digitOf(q.unicode());
    if (d >= 0) {
      digits += QChar(u'0' + d);
    } else if (!isHyphen(q.unicode())) {
      return wrongParameter(kZipcodeNotDigitsMessage);
    }
  }
  if (digits.size() != 7) return wrongParameter(kZipcodeLengthMessage);
  int limit = kDefaultLimit;
  if (const std::optional<QString> given = target.param(u"limit")) {
    bool allDigits = !given->isEmpty();
    for (QChar q : *given) allDigits = allDigits && q >= u'0' && q <= u'9';
    if (!allDigits) return wrongParameter(kLimitNotDigitsMessage);
    bool ok = false;
    limit = given->size() > 6 ? 1'000'000 : given->toInt(&ok);
    if (given->size() <= 6 && (!ok || limit < 1)) return wrongParameter(kLimitValueMessage);
  }
  const AddressAnswer answer = index.resolve(digits);
  std::string results;
  int count = 0;
  if (answer.level == AddressLevel::Code) {
    for (const AddressCandidate& c : answer.candidates) {
      if (count >= limit) break;
      if (c.code != digits) continue;
      results += count++ ? "," : "[";
      appendResult(results, c);
    }
  }
  if (count == 0) return answerJson(nullptr, nullptr);
  results += ']';
  return answerJson(nullptr, &results);
}

}  // namespace

HttpReply zipcloudSearch(const RequestTarget& target, const AddressIndex& index) {
  const std::optional<QString> callback = target.param(u"callback");
  HttpReply reply;
  if (callback && !isFunctionName(*callback)) {
    reply.status = 400;
    reply.body = wrongParameter(kCallbackMessage);
    return reply;
  }
  std::string json = answerFor(target, index);
  if (callback) {
    reply.contentType = "text/javascript; charset=utf-8";
    reply.body = callback->toStdString() + "(" + json + ")";
  } else {
    reply.body = std::move(json);
  }
  return reply;
}

}  // namespace telmaro::server
