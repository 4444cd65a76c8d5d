// Reading a request target's path and parameters.
#include "server/RequestTarget.h"

#include <QStringDecoder>

namespace telmaro::server {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes that part stands for, or nullopt when a "%" is not followed by two hex digits.
std::optional<QByteArray> percentDecoded(std::string_view part) {
  QByteArray bytes;
  bytes.reserve(qsizetype(part.size()));
  for (std::size_t i = 0; i < part.size(); ++i) {
    const char c = part[i];
    if (c == '+') {
      bytes += ' ';
    } else if (c != '%') {
      bytes += c;
    } else {
      if (i + 2 >= part.size()) return std::nullopt;
      const int high = hexValue(part[i + 1]), low = hexValue(part[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      bytes += char(high * 16 + low);
      i += 2;
    }
  }
  return bytes;
}

// bytes read as UTF-8, or nullopt when they are not valid UTF-8.
std::optional<QString> utf8Text(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

}  // namespace

std::optional<QString> RequestTarget::param(QStringView name) const {
  for (const auto& [n, value] : params) {
    if (n == name) return value;
  }
  return std::nullopt;
}

ReadTarget readTarget(std::string_view target) {
  ReadTarget read;
  const std::size_t question = target.find('?');
  read.target.path = std::string(target.substr(0, question));
  if (question == std::string_view::npos) return read;
  std::string_view query = target.substr(question + 1);
  const std::size_t hash = query.find('#');
  if (hash != std::string_view::npos) query = query.substr(0, hash);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    const std::string_view rawName = pair.substr(0, eq);
    const std::string_view rawValue = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    const std::optional<QByteArray> nameBytes = percentDecoded(rawName);
    const std::optional<QByteArray> valueBytes = percentDecoded(rawValue);
    const QString shownName = nameBytes ? QString::fromUtf8(*nameBytes) : QString::fromLatin1(rawName.data(), qsizetype(rawName.size()));
    if (!nameBytes || !valueBytes) {
      read.fault = TargetFault{"bad-encoding", QStringLiteral("パラメータ「%1」のパーセント符号化が正しくありません（%の後には16進数字2桁が必要です）。")
                                                   .arg(shownName.left(64))
                                                   .toStdString()};
      return read;
    }
    const std::optional<QString> name = utf8Text(*nameBytes);
    const std::optional<QString> value = utf8Text(*valueBytes);
    if (!name || !value) {
      read.fault = TargetFault{"bad-utf8", QStringLiteral("パラメータ「%1」が UTF-8 の文字として読めません。")
                                               .arg(shownName.left(64))
                                               .toStdString()};
      return read;
    }
    read.target.params.emplace_back(*name, *value);
  }
  return read;
}

}  // namespace telmaro::server
