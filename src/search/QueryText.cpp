// The search query text: field part, condition and restrictions joined with the blanks the
// search has always used, every user value bound in place of a "?".
#include "search/QueryText.h"

#include "search/KanjiAddress.h"

#include <vector>

namespace telmaro {

MatchKind matchKindOf(int optionIndex) {
  if (optionIndex == 0) return MatchKind::Exact;
  if (optionIndex == 1) return MatchKind::Prefix;
  return MatchKind::Partial;
}

namespace {

// The key with the match kind's "%" before and after it.
QString patternOf(const QString& key, MatchKind kind) {
  switch (kind) {
    case MatchKind::Exact: return key;
    case MatchKind::Prefix: return key + u'%';
    case MatchKind::Partial: return u'%' + key + u'%';
  }
  return key;
}

// The three condition forms; each appends its text and binds its value.
void equality(QueryText& q, const QString& value) {
  q.sql += QStringLiteral(" = ?");
  q.values.append(value);
}

void pattern(QueryText& q, const QString& value) {
  q.sql += QStringLiteral(" like ? ");
  q.values.append(value);
}

void patternWithoutSpace(QueryText& q, const QString& value) {
  q.sql += QStringLiteral(" like ?");
  q.values.append(value);
}

// The prefecture and city restrictions, appended to the condition. The city restricts only a
// search that does not test the city name itself.
void appendRestrictions(QueryText& q, bool hasFieldPart, bool cityRestricts, int prefIndex, int cityIndex,
                        const QString& cityText) {
  if (prefIndex > 0) {
    // 64-bit so that no index can overflow the bounds.
    const qint64 lower = qint64(prefIndex) * 1000;
    const qint64 upper = (qint64(prefIndex) + 1) * 1000;
    q.sql += hasFieldPart ? QStringLiteral(" and ([地方自治体コード] >= ") : QStringLiteral(" ([地方自治体コード] >= ");
    q.sql += QString::number(lower);
    q.sql += QStringLiteral(" and ");
    q.sql += QStringLiteral(" [地方自治体コード] < ");
    q.sql += QString::number(upper);
    q.sql += QStringLiteral(") ");
  }
  if (cityRestricts && cityIndex > 0) {
    q.sql += QStringLiteral(" and [市区町村名漢字] = ? ");
    q.values.append(cityText);
  }
}

}  // namespace

QueryText buildQueryText(QStringView mode, const QString& key, MatchKind kind, int prefIndex, int cityIndex,
                         const QString& cityText) {
  QueryText q;
  q.sql = QStringLiteral("SELECT * FROM ZIPDATA where ");
  const qsizetype start = q.sql.size();

  if (mode == u"ZIP") {
    q.sql += QStringLiteral("新郵便番号");
    if (key.size() > 6) {
      equality(q, key);
    } else {
      pattern(q, patternOf(key, kind));
    }
  } else if (mode == u"KANA") {
    q.sql += QStringLiteral("([町域名カタカナ]");
    if (kind == MatchKind::Exact) {
      equality(q, key);
    } else {
      pattern(q, patternOf(key, kind));
    }
    if (cityIndex > 0) {
      q.sql += QStringLiteral(" or [市区町村名カタカナ] ");
      if (kind == MatchKind::Exact) {
        equality(q, key);
      } else {
        patternWithoutSpace(q, patternOf(key, kind));
      }
    }
    q.sql += QStringLiteral(") ");
  } else if (mode == u"CIPYPULL" && key != kCityPlaceholder) {
    q.sql += QStringLiteral("市区町村名漢字");
    if (kind == MatchKind::Exact) {
      equality(q, key);
    } else {
      pattern(q, patternOf(key, kind));
    }
  }
  appendRestrictions(q, q.sql.size() > start, mode != u"CIPYPULL", prefIndex, cityIndex, cityText);
  q.sql += u' ';
  return q;
}

QueryText buildKanjiQueryText(const KanjiAddress& address, MatchKind kind, int prefIndex, int cityIndex,
                              const QString& cityText) {
  struct Term {
    QString test;
    QString value;
  };
  QueryText q;
  QStringList readings;
  // One alternative per reading of the key, its terms joined with "and".
  const auto addReading = [&](const std::vector<Term>& terms) {
    QStringList tests;
    for (const Term& term : terms) {
      tests.append(term.test);
      q.values.append(term.value);
    }
    readings.append(tests.size() > 1 ? u'(' + tests.join(QStringLiteral(" and ")) + u')' : tests.front());
  };
  const auto town = [&](const QString& name) { return Term{QStringLiteral("[町域名漢字] like ?"), patternOf(name, kind)}; };
  const Term pref{QStringLiteral("[都道府県名漢字] = ?"), address.prefecture};
  const Term city{QStringLiteral("[市区町村名漢字] = ?"), address.city};

  // The whole key as a town-area name, also when it begins like an address: 山口県流通センター
  // is a town area of 山口市, 大島町 both a municipality and a town area of many.
  addReading({town(address.key)});
  if (!address.prefecture.isEmpty()) {
    const QString rest = address.key.mid(address.prefecture.size());
    std::vector<Term> terms{pref};
    if (!rest.isEmpty()) terms.push_back(town(rest));
    addReading(terms);
  }
  if (!address.city.isEmpty()) {
    std::vector<Term> terms;
    if (!address.prefecture.isEmpty()) terms.push_back(pref);
    terms.push_back(city);
    if (!address.town.isEmpty()) terms.push_back(town(address.town));
    addReading(terms);
  }

  q.sql = QStringLiteral("SELECT * FROM ZIPDATA where (") + readings.join(QStringLiteral(" or ")) + QStringLiteral(") ");
  appendRestrictions(q, true, true, prefIndex, cityIndex, cityText);
  q.sql += u' ';
  return q;
}

QString idListText(const std::vector<qint64>& ids) {
  QString text;
  text.reserve(qsizetype(ids.size()) * 8 + 2);
  text += u'[';
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i) text += u',';
    text += QString::number(ids[i]);
  }
  text += u']';
  return text;
}

QueryText buildRecordListQueryText(const QString& idList, int prefIndex, int cityIndex, const QString& cityText) {
  QueryText q;
  // The list's own positions order the rows: the list is the outer loop of the CROSS JOIN, which
  // SQLite keeps, so its ids come in their order, each record looked up by its id; an id the
  // table lacks gives no row. No ORDER BY: sorting would copy whole rows into records of the
  // sorter, which the limit of a value's length (kMaxValueBytes) holds to as a whole, so that a
  // row whose fields are each within the limit could not be listed.
  q.sql = QStringLiteral(
      "SELECT ZIPDATA.* FROM json_each(?) AS offered CROSS JOIN ZIPDATA ON ZIPDATA.id = offered.value where 1 ");
  q.values.append(idList);
  appendRestrictions(q, true, true, prefIndex, cityIndex, cityText);
  return q;
}

QueryText withoutRecords(const QueryText& query, const QString& idList) {
  QueryText q;
  q.sql = QStringLiteral("SELECT * FROM (") + query.sql +
          QStringLiteral(") where id NOT IN (SELECT value FROM json_each(?)) ");
  q.values = query.values;
  q.values.append(idList);
  return q;
}

}  // namespace telmaro
