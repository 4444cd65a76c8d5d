// The edition of the postal data in a database file, and the main window's caption that shows it.
#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace telmaro {

// The edition recorded by telmaro-mkdb in TELMARO_INFO (key "edition", value YYYY-MM-DD).
// std::nullopt when it is unknown: the file cannot be opened, has no such table or key, or the
// value is not a valid date in that exact form. Opens the file read-only, shows nothing, and
// releases what it opened.
std::optional<QDate> readEdition(const QString& databasePath);

// "2025年9月30日版": the edition as the window writes it.
QString editionText(const QDate& edition);

// The main window's caption: "TELMARO  郵便番号データ 2025年9月30日版", or "TELMARO" alone when
// the edition is unknown.
QString editionCaption(const std::optional<QDate>& edition);

}  // namespace telmaro
