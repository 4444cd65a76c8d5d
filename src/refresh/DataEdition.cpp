// Reading TELMARO_INFO's edition through the program's read-only database access.
#include "refresh/DataEdition.h"

#include "db/Database.h"

#include <QRegularExpression>

namespace telmaro {

std::optional<QDate> readEdition(const QString& databasePath) {
  Connection connection;
  if (connection.open(databasePath)) return std::nullopt;
  DbResult<Recordset> rows =
      connection.execute(QStringLiteral("SELECT value FROM TELMARO_INFO WHERE key = ?1"), {QStringLiteral("edition")});
  if (!rows || rows->eof()) return std::nullopt;
  const std::optional<QString> value = rows->value(0);
  rows->close();
  connection.close();
  if (!value) return std::nullopt;
  // Exactly YYYY-MM-DD: QDate alone would also take "2025-9-30" or a trailing time.
  static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
  if (!form.match(*value).hasMatch()) return std::nullopt;
  const QDate date = QDate::fromString(*value, Qt::ISODate);
  if (!date.isValid()) return std::nullopt;
  return date;
}

QString editionText(const QDate& edition) {
  return QStringLiteral("%1年%2月%3日版").arg(edition.year()).arg(edition.month()).arg(edition.day());
}

bool isOldEdition(const QDate& edition, const QDate& today) {
  return today.isValid() && edition.addMonths(3) < today;
}

QString editionCaption(const std::optional<QDate>& edition, const QDate& today) {
  if (!edition) return QStringLiteral("TELMARO");
  QString caption = QStringLiteral("TELMARO  郵便番号データ ") + editionText(*edition);
  if (isOldEdition(*edition, today)) caption += kOldDataNote;
  return caption;
}

}  // namespace telmaro
