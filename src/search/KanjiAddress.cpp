// Finding the prefecture and municipality names at the start of a kanji key.
#include "search/KanjiAddress.h"

#include "db/Database.h"

#include <QStringList>

namespace telmaro {
namespace {

// The longest municipality name has 10 characters (南都留郡富士河口湖町), the longest
// prefecture name 4; the limits leave room beyond both.
constexpr qsizetype kLongestPrefecture = 6;
constexpr qsizetype kLongestCity = 24;

// The placeholders "?, ?, ..." for n values.
QString placeholders(qsizetype n) {
  QString text;
  for (qsizetype i = 0; i < n; ++i) text += i ? QStringLiteral(", ?") : QStringLiteral("?");
  return text;
}

// The rows "(?), (?), ..." of a VALUES list of n values.
QString rowPlaceholders(qsizetype n) {
  QString text;
  for (qsizetype i = 0; i < n; ++i) text += i ? QStringLiteral(", (?)") : QStringLiteral("(?)");
  return text;
}

// The beginnings of text of 1 to limit characters (a surrogate pair is never cut).
QStringList beginningsOf(const QString& text, qsizetype limit) {
  QStringList heads;
  for (qsizetype n = 1; n <= text.size() && n <= limit; ++n) {
    if (text.at(n - 1).isHighSurrogate()) continue;
    heads.append(text.left(n));
  }
  return heads;
}

// The longest text in the first column of the rows that sql gives for params; empty when the
// query fails or gives none.
QString longestAnswer(Connection& conn, const QString& sql, const QStringList& params) {
  DbResult<Recordset> rs = conn.execute(sql, params);
  if (!rs) return QString();
  QString longest;
  while (!rs->eof()) {
    const std::optional<QString> name = rs->value(0);
    if (name && name->size() > longest.size()) longest = *name;
    if (rs->moveNext()) break;
  }
  return longest;
}

}  // namespace

KanjiAddress readKanjiAddress(Connection& conn, const QString& key) {
  KanjiAddress address;
  address.key = key;

  const QStringList prefHeads = beginningsOf(key, kLongestPrefecture);
  if (!prefHeads.isEmpty()) {
    address.prefecture = longestAnswer(
        conn, QStringLiteral("SELECT 県名 FROM 県TBL WHERE 県名 IN (%1)").arg(placeholders(prefHeads.size())),
        prefHeads);
  }
  const QString rest = key.mid(address.prefecture.size());

  QStringList cityHeads = beginningsOf(rest, kLongestCity);
  if (!cityHeads.isEmpty()) {
    // Each beginning is looked up on the municipality index and the look-up stops at the first
    // record, so a large city costs no more than a small one.
    QString sql = QStringLiteral("SELECT heads.column1 FROM (VALUES %1) AS heads WHERE EXISTS (SELECT 1 FROM "
                                 "ZIPDATA WHERE 市区町村名漢字 = heads.column1")
                      .arg(rowPlaceholders(cityHeads.size()));
    if (!address.prefecture.isEmpty()) {
      sql += QStringLiteral(" AND 都道府県名漢字 = ?");
      cityHeads.append(address.prefecture);
    }
    sql += u')';
    address.city = longestAnswer(conn, sql, cityHeads);
  }
  address.town = rest.mid(address.city.size());
  return address;
}

}  // namespace telmaro
