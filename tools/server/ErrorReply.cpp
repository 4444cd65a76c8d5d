// Error replies as JSON.
#include "server/ErrorReply.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QString>

namespace telmaro::server {
namespace {

QString bytesText(std::size_t n) { return QLocale::c().toString(qulonglong(n)).replace(u'.', u','); }

}  // namespace

HttpReply errorReply(int status, std::string_view name, std::string_view message) {
  QJsonObject o;
  o.insert(QStringLiteral("status"), status);
  o.insert(QStringLiteral("error"), QString::fromUtf8(name.data(), qsizetype(name.size())));
  o.insert(QStringLiteral("message"), QString::fromUtf8(message.data(), qsizetype(message.size())));
  HttpReply reply;
  reply.status = status;
  reply.body = QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
  reply.body += '\n';
  return reply;
}

HttpReply badRequestReply() { return errorReply(400, "bad-request", "リクエストを HTTP として読み取れません。"); }

HttpReply bodyTooLargeReply(std::size_t limit) {
  return errorReply(413, "body-too-large",
                    QStringLiteral("リクエストの本文が大きすぎます（%1 バイトまで）。").arg(bytesText(limit)).toStdString());
}

HttpReply targetTooLongReply(std::size_t limit) {
  return errorReply(414, "uri-too-long",
                    QStringLiteral("リクエストの URL が長すぎます（%1 バイトまで）。").arg(bytesText(limit)).toStdString());
}

HttpReply headersTooLargeReply(std::size_t limit) {
  return errorReply(431, "headers-too-large",
                    QStringLiteral("リクエストのヘッダーが大きすぎます（%1 バイトまで）。").arg(bytesText(limit)).toStdString());
}

HttpReply tooManyConnectionsReply() {
  HttpReply reply = errorReply(503, "too-many-connections",
                               "接続数が上限に達しています。しばらくしてからもう一度お試しください。");
  reply.headers.emplace_back("Retry-After", "1");
  return reply;
}

HttpReply busyReply() {
  HttpReply reply = errorReply(503, "busy", "ほかの大きな要求を処理中です。しばらくしてからもう一度お試しください。");
  reply.headers.emplace_back("Retry-After", "1");
  return reply;
}

}  // namespace telmaro::server
