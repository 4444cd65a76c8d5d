// The address lines the engine's benchmarks resolve: made from the real records of a database,
// the same lines for the same count on every run (a fixed seed), with or without names.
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
struct AddressRow {
  QString code, pref, city, town, note;
  QString office;  // 会社名漢字; empty for a town
};

// The town and business records of the database at path; empty when it cannot be read.
inline std::vector<AddressRow> addressRows(const QString& path) {
  std::vector<AddressRow> rows;
  Connection conn;
  if (conn.open(path)) return {};
  auto rs = conn.execute(QStringLiteral(
      "SELECT 新郵便番号, 都道府県名漢字, 市区町村名漢字, 町域名漢字, coalesce(コメント漢字, ''), coalesce(会社名漢字, '') "
      "FROM ZIPDATA WHERE 町域名漢字 IS NOT NULL"));
  for (; rs && !rs->eof(); rs->moveNext()) {
    rows.push_back({*rs->value(0), *rs->value(1), *rs->value(2), *rs->value(3), *rs->value(4), *rs->value(5)});
  }
  return rows;
}

// One address line of row as people write it: an office's stored address, or for a town one of
// its first townForms forms (the town with chome and block numbers three ways, the postal code).
inline QString addressLine(const AddressRow& r, unsigned townForms, std::mt19937& random) {
  const bool wide = random() % 4 == 0;
  const auto number = [&](unsigned below) {
    QString n = QString::number(1 + random() % below);
    if (wide) {
      for (QChar& c : n) c = QChar(char16_t(u'０' + (c.unicode() - u'0')));
    }
    return n;
  };
  QString line = random() % 5 == 0 ? r.city : r.pref + r.city;
  switch (r.office.isEmpty() ? 1 + random() % townForms : 0) {
    case 0: line += r.town; break;
    case 1: line += r.town + number(5) + QStringLiteral("丁目") + number(30) + u'-' + number(20); break;
    case 2: line += r.town + number(5) + u'-' + number(30) + u'-' + number(20); break;
    case 3: line += r.town + number(999) + QStringLiteral("番地"); break;
    default: line = random() % 2 ? r.code : r.code.left(3) + u'-' + r.code.mid(3); break;
  }
  return line;
}

inline std::vector<QString> addressLines(const QString& path, int count) {
  const std::vector<AddressRow> rows = addressRows(path);
  std::vector<QString> lines;
  if (rows.empty()) return lines;
  std::mt19937 random(20260526);
  while (int(lines.size()) < count) {
    const AddressRow& r = rows[random() % rows.size()];
    lines.push_back(addressLine(r, 4, random));
  }
  return lines;
}

// An address with the name of a place written with it, as a list of facilities holds them.
struct NamedLine {
  QString address;
  QString name;
  bool office = false;  // the name is the office's at the address
  QString code;         // the record's postal code
};

// count addresses as addressLines makes them (postal codes aside), each with a name: a business
// office's address with the office's own name, a town's with the name of an office elsewhere,
// which names none at that address.
inline std::vector<NamedLine> namedAddressLines(const QString& path, int count) {
  const std::vector<AddressRow> rows = addressRows(path);
  std::vector<const AddressRow*> offices;
  for (const AddressRow& r : rows)
    if (!r.office.isEmpty()) offices.push_back(&r);
  std::vector<NamedLine> lines;
  if (offices.empty()) return lines;
  std::mt19937 random(20270105);
  while (int(lines.size()) < count) {
    const AddressRow& r = rows[random() % rows.size()];
    const bool office = !r.office.isEmpty();
    NamedLine line;
    line.address = addressLine(r, 3, random);
    line.name = office ? r.office : offices[random() % offices.size()]->office;
    line.office = office;
    line.code = r.code;
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace telmaro::bench
