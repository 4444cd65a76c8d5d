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

// What the caption adds when the data is old: Japan Post republishes every month.
inline const QString kOldDataNote = QStringLiteral("（3か月以上前のデータです）");

// Whether edition is more than three months before today: old from the day after the same day
// three months on (the month's last day where it has no such day), so 2026年5月26日版 is old from
// 2026-08-27 on and 2026年11月30日版 from 2027-03-01. False for an invalid today.
bool isOldEdition(const QDate& edition, const QDate& today);

// The main window's caption: "TELMARO  郵便番号データ 2025年9月30日版", followed by kOldDataNote
// when the edition is old on today, or "TELMARO" alone when the edition is unknown.
QString editionCaption(const std::optional<QDate>& edition, const QDate& today = {});

}  // namespace telmaro
