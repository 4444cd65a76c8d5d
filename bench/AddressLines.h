// The address lines the engine's benchmarks resolve: made from the real records of a database,
// the same lines for the same count on every run (a fixed seed).
#pragma once

#include "db/Database.h"

#include <QString>

#include <random>
#include <vector>

namespace telmaro::bench {

// count lines made from the town and business records of the database at path: towns with
// chome or block numbers as people write them, in either width, with and without the
// prefecture; business offices' addresses as stored; postal codes. Empty when the file cannot
// be read or holds no records.
inline std::vector<QString> addressLines(const QString& path, int count) {
  struct Row {
    QString code, pref, city, town, note;
    bool office;
  };
  std::vector<Row> rows;
  Connection conn;
  if (conn.open(path)) return {};
  auto rs = conn.execute(QStringLiteral(
      "SELECT 新郵便番号, 都道府県名漢字, 市区町村名漢字, 町域名漢字, coalesce(コメント漢字, ''), 会社名漢字 IS NOT NULL "
      "FROM ZIPDATA WHERE 町域名漢字 IS NOT NULL"));
  for (; rs && !rs->eof(); rs->moveNext()) {
    rows.push_back({*rs->value(0), *rs->value(1), *rs->value(2), *rs->value(3), *rs->value(4), *rs->value(5) == u"1"});
  }
  std::vector<QString> lines;
  if (rows.empty()) return lines;
  std::mt19937 random(20260526);
  const auto number = [&](unsigned below, bool wide) {
    QString n = QString::number(1 + random() % below);
    if (wide) {
      for (QChar& c : n) c = QChar(char16_t(u'０' + (c.unicode() - u'0')));
    }
    return n;
  };
  while (int(lines.size()) < count) {
    const Row& r = rows[random() % rows.size()];
    const bool wide = random() % 4 == 0;
    QString line = random() % 5 == 0 ? r.city : r.pref + r.city;
    switch (r.office ? 0 : 1 + random() % 4) {
      case 0: line += r.town; break;
      case 1: line += r.town + number(5, wide) + QStringLiteral("丁目") + number(30, wide) + u'-' + number(20, wide); break;
      case 2: line += r.town + number(5, wide) + u'-' + number(30, wide) + u'-' + number(20, wide); break;
      case 3: line += r.town + number(999, wide) + QStringLiteral("番地"); break;
      default: line = random() % 2 ? r.code : r.code.left(3) + u'-' + r.code.mid(3); break;
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace telmaro::bench
