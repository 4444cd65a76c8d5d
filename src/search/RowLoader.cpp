// Result-row loading. The field positions are looked up once per record set; each row then
// reads its values by position.
#include "search/RowLoader.h"

#include "platform/MessageBoxes.h"
#include "search/Database.h"
#include "search/Schema.h"

#include <cmath>
#include <optional>

namespace telmaro {

DbError invalidUseOfNull(QStringView field) {
  return DbError{kErrInvalidNull, QStringLiteral("Invalid use of Null: %1").arg(field)};
}

QString cityCodeText(const QString& value) {
  bool ok = false;
  qlonglong n = value.toLongLong(&ok);
  if (!ok) {
    const double d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > 9e15) return value;
    n = std::llround(d);
  }
  const QString digits = QString::number(n < 0 ? -n : n).rightJustified(5, u'0');
  return n < 0 ? u'-' + digits : digits;
}

namespace {

// The position of every field the loader reads; -1 when the record set lacks it.
struct FieldPositions {
  int id, zip, prefKanji, cityKanji, townKanji, cityCode, prefKana, cityKana, townKana;
  int companyKanji, companyKana, commentKanji, commentKana;
};

int positionOf(const Recordset& rs, const QString& name) {
  const DbResult<int> index = rs.fieldIndex(name);
  return index ? *index : -1;  // kErrFieldMissing is silent: the field's steps take their Null branch
}

FieldPositions positionsOf(const Recordset& rs) {
  using namespace schema;
  return FieldPositions{positionOf(rs, kId),          positionOf(rs, kZipCode),      positionOf(rs, kPrefKanji),
                        positionOf(rs, kCityKanji),   positionOf(rs, kTownKanji),    positionOf(rs, kCityCode),
                        positionOf(rs, kPrefKana),    positionOf(rs, kCityKana),     positionOf(rs, kTownKana),
                        positionOf(rs, kCompanyKanji), positionOf(rs, kCompanyKana), positionOf(rs, kCommentKanji),
                        positionOf(rs, kCommentKana)};
}

class RowBuilder {
 public:
  RowBuilder(const Recordset& rs, MessageBoxes& boxes) : rs_(rs), boxes_(boxes), at_(positionsOf(rs)) {}

  ResultRow build() const {
    ResultRow row;
    // 1-3: id, postal code and the two names put in unchanged.
    if (auto zip = required(at_.zip, schema::kZipCode)) {
      row.sub[1] = zip->left(3) + u'-' + zip->right(4);
    }
    if (auto id = required(at_.id, schema::kId)) row.text = id->rightJustified(7, u' ');
    if (auto pref = required(at_.prefKanji, schema::kPrefKanji)) row.sub[2] = *pref;
    if (auto city = required(at_.cityKanji, schema::kCityKanji)) row.sub[3] = *city;
    // 4-6: town area, code, the three kana names.
    row.sub[4] = orBlank(at_.townKanji);
    if (auto code = required(at_.cityCode, schema::kCityCode)) row.sub[6] = cityCodeText(*code);
    row.sub[7] = orBlank(at_.prefKana);
    row.sub[8] = orBlank(at_.cityKana);
    row.sub[9] = orBlank(at_.townKana);
    // 7: the business name wins when the field exists and holds a value; otherwise the comment.
    if (at_.companyKanji >= 0) {
      if (std::optional<QString> company = rs_.value(at_.companyKanji)) {
        row.sub[5] = *company;
        row.sub[10] = at_.companyKana >= 0 ? rs_.value(at_.companyKana).value_or(QString()) : QString();  // "", not " "
        return row;
      }
    }
    row.sub[5] = orBlank(at_.commentKanji);
    row.sub[10] = orBlank(at_.commentKana);
    return row;
  }

 private:
  // A field's value or " " when it is Null or missing.
  QString orBlank(int at) const {
    if (at < 0) return blank();
    std::optional<QString> v = rs_.value(at);
    return v ? *std::move(v) : blank();
  }

  static QString blank() { return QStringLiteral(" "); }

  // A field that must hold a value: nothing (and no message) when the field is missing; a Null
  // is reported and gives nothing.
  std::optional<QString> required(int at, const QString& name) const {
    if (at < 0) return std::nullopt;
    std::optional<QString> v = rs_.value(at);
    if (!v) boxes_.ok(invalidUseOfNull(name).description);
    return v;
  }

  const Recordset& rs_;
  MessageBoxes& boxes_;
  const FieldPositions at_;
};

}  // namespace

std::vector<ResultRow> loadRows(Recordset& rs, MessageBoxes& boxes) {
  std::vector<ResultRow> rows;
  const RowBuilder builder(rs, boxes);
  while (!rs.eof()) {
    rows.push_back(builder.build());
    if (DbStatus failed = rs.moveNext()) {
      boxes.ok(failed->description);
      break;  // the record set is at its end after a failed step
    }
  }
  return rows;
}

}  // namespace telmaro
