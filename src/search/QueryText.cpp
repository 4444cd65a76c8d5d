// The search query text: field part, condition and restrictions joined with the blanks the
// search has always used, every user value bound in place of a "?".
#include "search/QueryText.h"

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
  const bool hasFieldPart = q.sql.size() > start;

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
  if (mode != u"CIPYPULL" && cityIndex > 0) {
    q.sql += QStringLiteral(" and [市区町村名漢字] = ? ");
    q.values.append(cityText);
  }
  q.sql += u' ';
  return q;
}

}  // namespace telmaro
